// vpn.cpp -- the VPN section: header "vpn", entries "vpnadd" and their
// older forms, the algorithm table and key lengths.
#include "config/vpn.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string.h>   // explicit_bzero

#include "config/bytes.h"
#include "config/section_io.h"

namespace {

// The header before the local key existed: {flags, reserved, count, pointer}.
constexpr size_t VPNS_OLD_STORED_SIZE = 16;

// Where an older entry form kept its fields. Every older form names its
// remote network by address and netmask, the source being implicitly any
// address; the gateways follow the network, then the two manual keys (68
// bytes each), the remote key where the form has one, the two SPIs, the
// option word and the algorithm bytes.
struct vpn_old_layout {
    size_t size;
    size_t description_size;   // the description starts the entry
    size_t network;            // address and netmask
    size_t esp_key;
    size_t ah_key;
    size_t remote_key;         // 0: the form had none
    size_t spi;                // spi_in, then spi_out
    size_t options;            // u16, then encryption and hash bytes
};

constexpr size_t OLD_KEY_SIZE = 68;
constexpr size_t OLD_REMOTE_KEY_SIZE = 132;

constexpr vpn_old_layout vpn_layout_456 = {456, 160, 160, 176, 244, 312, 444, 452};
constexpr vpn_old_layout vpn_layout_324 = {324, 160, 160, 176, 244, 0, 312, 320};
constexpr vpn_old_layout vpn_layout_224 = {224, 60, 60, 76, 144, 0, 212, 220};

const char* old_text(const uint8_t* old, size_t offset)
{
    return reinterpret_cast<const char*>(old + offset);
}

template <const vpn_old_layout& L>
void vpn_convert(void* entry, const uint8_t* old)
{
    auto* vpn = static_cast<vpn_rec*>(entry);
    copy_text(vpn->description, sizeof vpn->description, old_text(old, 0), L.description_size);
    vpn->source.type = 0;
    set_text(vpn->source.object_name, "ANY_IP");
    vpn->destination.type = ADDRESS_REF_LITERAL;
    vpn->destination.set_kind(ADDRESS_KIND_NETWORK);
    vpn->destination.set_address(get_le32(old + L.network));
    vpn->destination.set_address2(get_le32(old + L.network + 4));
    vpn->remote_gateway = get_le32(old + L.network + 8);
    vpn->local_gateway = get_le32(old + L.network + 12);
    copy_text(vpn->esp_key, sizeof vpn->esp_key, old_text(old, L.esp_key), OLD_KEY_SIZE);
    copy_text(vpn->ah_key, sizeof vpn->ah_key, old_text(old, L.ah_key), OLD_KEY_SIZE);
    if (L.remote_key)
        copy_text(vpn->remote_key, sizeof vpn->remote_key, old_text(old, L.remote_key),
                  OLD_REMOTE_KEY_SIZE);
    vpn->spi_in = get_le32(old + L.spi);
    vpn->spi_out = get_le32(old + L.spi + 4);
    vpn->options = get_le16(old + L.options);
    vpn->encryption = old[L.options + 2];
    vpn->hash = old[L.options + 3];
}

static_assert(vpn_layout_456.options + 4 == vpn_layout_456.size);
static_assert(vpn_layout_324.options + 4 == vpn_layout_324.size);
static_assert(vpn_layout_224.options + 4 == vpn_layout_224.size);

const entry_form vpn_forms[] = {
    {vpn_layout_456.size, vpn_convert<vpn_layout_456>},
    {vpn_layout_324.size, vpn_convert<vpn_layout_324>},
    {vpn_layout_224.size, vpn_convert<vpn_layout_224>},
};

const list_desc vpn_desc = {
    "vpn", "vpnadd", CMD_VPN, sizeof(vpn_rec), vpn_forms, 3,
    "Error allocating space for VPNs. %m.", false,
};

// The header holds the local key: wiped, never merely dropped.
void vpns_clear(vpns_rec* vpns)
{
    explicit_bzero(vpns, sizeof *vpns);
}

}  // namespace

void vpn_free(vpns_rec* vpns)
{
    if (vpns->entries) {
        if (vpns->count > 0)
            explicit_bzero(vpns->entries, static_cast<size_t>(vpns->count) * sizeof(vpn_rec));
        std::free(vpns->entries);
    }
    vpns->entries = nullptr;
    vpns->count = 0;
}

int vpn_load(config_store* store, vpns_rec* vpns)
{
    vpn_free(vpns);
    vpns_clear(vpns);
    uint8_t stored[VPNS_REC_STORED_SIZE] = {};
    size_t n = store_read_record(store, vpn_desc.key, stored, sizeof stored);
    int ok = 1;
    if (n == VPNS_REC_STORED_SIZE) {
        vpns_rec_unstore(*vpns, stored);
    } else if (n == VPNS_OLD_STORED_SIZE) {
        vpns->flags = get_le32(stored + 0);
        vpns->reserved = get_le32(stored + 4);
        vpns->count = static_cast<int32_t>(get_le32(stored + 8));
    } else {
        if (n != 0)
            errno = EINVAL;
        ok = errno == ENOENT;
    }
    explicit_bzero(stored, sizeof stored);

    const int32_t count = vpns->count;
    vpns->count = 0;
    if (ok && count > 0) {
        void* entries = nullptr;
        if (list_read_entries(store, vpn_desc, count, &entries)) {
            vpns->entries = static_cast<vpn_rec*>(entries);
            vpns->count = count;
        } else {
            // No half section: without its VPNs the local key goes too.
            int err = errno;
            vpns_clear(vpns);
            errno = err;
            ok = 0;
        }
    }
    vpns->flags &= ~SECTION_MODIFIED;
    return ok;
}

int vpn_save(config_store* store, vpns_rec* vpns, int use_section_commands)
{
    const int32_t count = (vpns->count > 0 && vpns->entries) ? vpns->count : 0;
    uint8_t stored[VPNS_REC_STORED_SIZE];
    vpns_rec_store(*vpns, stored);
    put_le32(stored + 144, static_cast<uint32_t>(count));
    int ok = list_save_stored(store, vpn_desc, &vpns->flags, stored, sizeof stored, count,
                              vpns->entries, use_section_commands);
    explicit_bzero(stored, sizeof stored);
    return ok;
}

namespace {

int bits_of(size_t characters, int is_hex)
{
    return static_cast<int>(characters) * (is_hex ? 4 : 8);
}

}  // namespace

int key_bit_length(const char* text, int is_hex)
{
    return text ? bits_of(std::strlen(text), is_hex) : 0;
}

int key_bit_length(const char* text, size_t field_size, int is_hex)
{
    return text ? bits_of(text_len(text, field_size), is_hex) : 0;
}

// clang-format off
const vpn_algorithm vpn_algorithms[] = {
    {1,  "null",      {"simple", "null_enc", "null_enc"},                0,   0},
    {2,  "blowfish",  {"blowfish-cbc", "blowfish", "blowfish"},          40,  64},
    {3,  "cast128",   {"cast128-cbc", "cast128", "cast128"},             40,  64},
    {4,  "des",       {"des-cbc", "des", "des"},                         64,  64},
    {6,  "strong",    {"blowfish 64, cast128 64, des", "blowfish 64, cast128 64, des",
                       "blowfish 64, cast128 64, des"},                  0,   0},
    {21, "hmac-md5",  {"hmac-md5", "md5", "hmac_md5"},                   128, 128},
    {22, "hmac-sha1", {"hmac-sha1", "sha1", "hmac_sha1"},                160, 160},
    {25, "all",       {"hmac_sha1, hmac_md5", "hmac_sha1, hmac_md5",
                       "hmac_sha1, hmac_md5"},                           0,   0},
    {0,  nullptr,     {nullptr, nullptr, nullptr},                       0,   0},
};
// clang-format on

const vpn_algorithm* vpn_algorithm_find(int id)
{
    if (id == 0)
        return nullptr;
    for (const vpn_algorithm* a = vpn_algorithms; a->id != 0; a++)
        if (a->id == id)
            return a;
    return nullptr;
}
