// netinfo.cpp -- the network information section: its stored forms, the NIC
// and interface refresh from an appliance, lookups and name orders.
#include "config/netinfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "config/bytes.h"
#include "config/counts.h"
#include "config/section_io.h"

namespace {

// Appliance requests made by the loader.
constexpr uint32_t CMD_NIC_LIST = 91;          // answers 20 NIC entries of 40 bytes
constexpr uint32_t CMD_GET_INTERFACES = 247;   // answers the 1520-byte interface table

constexpr size_t NETINFO_1996_SIZE = 1996;     // interfaces of 56 bytes with 20-byte names
constexpr size_t OLD_IFACE_SIZE = 56;
constexpr size_t EARLY_SLOT_SIZE = 36;         // {type, address, netmask, options, nic[20]}
constexpr int EARLY_SLOTS = 3;
constexpr int EARLY_NIC_SLOTS = 5;
constexpr uint32_t NIC_DEFAULT_MTU = 1500;
constexpr size_t NIC_NAME_SIZE = 20;           // iface_rec.nic and nic_rec.name

const char* const DEFAULT_HOST_NAME = "Velk-Box";

// Early forms had three fixed interfaces (one per role, named after it) and
// five NIC slots; they differ only in where things lie.
struct early_form {
    size_t length;
    size_t reserved2, host, host_size, route, slots, nics, nic_size;
    bool has_mac;
    size_t mac_at;
    uint32_t mtu;
};

const early_form early_forms[] = {
    {356, 8, 12, 52, 64, 68, 176, 36, true, 28, 0},
    {328, 0, 4, 52, 56, 60, 168, 32, true, 24, NIC_DEFAULT_MTU},
    {260, 0, 4, 24, 28, 32, 140, 24, false, 0, NIC_DEFAULT_MTU},
};

const char* const early_names[EARLY_SLOTS] = {"EXTERNAL", "PROTECTED", "PSN"};

const char* text_at(const uint8_t* p)
{
    return reinterpret_cast<const char*>(p);
}

unsigned char fold_case(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Compares two texts of known length without regard to (ASCII) case; a
// text that is the start of the other sorts first.
int text_compare_nocase(const char* a, size_t na, const char* b, size_t nb)
{
    const size_t n = std::min(na, nb);
    for (size_t i = 0; i < n; i++) {
        unsigned char ca = fold_case(a[i]), cb = fold_case(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// A text of a fixed field that is empty or only white space.
bool text_is_blank(const char* s, size_t field_size)
{
    const size_t n = text_len(s, field_size);
    for (size_t i = 0; i < n; i++)
        if (!std::strchr(" \t\n\v\f\r", s[i]))
            return false;
    return true;
}

void netinfo_sort_interfaces(netinfo_rec* netinfo)
{
    std::qsort(netinfo->interfaces, static_cast<size_t>(netinfo_interface_count(netinfo)),
               sizeof(iface_rec), name_compare);
}

// A NIC name moves as the whole 20-byte field, as the appliance reports it:
// a name that fills the field has no terminator, and the interfaces must
// keep naming the same card as the NIC table does.
void copy_nic_name(char (&dst)[NIC_NAME_SIZE], const uint8_t* src)
{
    const size_t n = text_len(text_at(src), NIC_NAME_SIZE);
    std::memset(dst, 0, sizeof dst);
    std::memcpy(dst, src, n);
}

// Every stored interface form is {name, type, address, netmask, options,
// nic[20]} with a name field of its own size (none in the early slots).
void iface_decode(iface_rec* dst, const uint8_t* src, size_t name_size)
{
    if (name_size)
        copy_text(dst->name, sizeof dst->name, text_at(src), name_size);
    const uint8_t* p = src + name_size;
    dst->type = get_le32(p);
    dst->address = get_le32(p + 4);
    dst->netmask = get_le32(p + 8);
    dst->options = get_le32(p + 12);
    copy_nic_name(dst->nic, p + 16);
}

bool convert_1996(netinfo_rec* netinfo, const uint8_t* old)
{
    netinfo->reserved2 = get_le32(old + 8);
    copy_text(netinfo->host_name, sizeof netinfo->host_name, text_at(old + 12), 52);
    netinfo->default_route = get_le32(old + 64);
    const int interfaces = clamp_count(static_cast<int32_t>(get_le32(old + 68)), NETINFO_MAX_INTERFACES);
    for (int i = 0; i < interfaces; i++)
        iface_decode(&netinfo->interfaces[i], old + 72 + OLD_IFACE_SIZE * static_cast<size_t>(i), 20);
    netinfo->interface_count = interfaces;
    const int nics = clamp_count(static_cast<int32_t>(get_le32(old + 1192)), NETINFO_MAX_NICS);
    std::memcpy(netinfo->nics, old + 1196, sizeof(nic_rec) * static_cast<size_t>(nics));
    netinfo->nic_count = nics;
    return true;
}

void convert_early(netinfo_rec* netinfo, const uint8_t* old, const early_form& form)
{
    netinfo->reserved2 = get_le32(old + form.reserved2);
    copy_text(netinfo->host_name, sizeof netinfo->host_name, text_at(old + form.host), form.host_size);
    netinfo->default_route = get_le32(old + form.route);
    int interfaces = 0;
    for (int i = 0; i < EARLY_SLOTS; i++) {
        const uint8_t* slot = old + form.slots + EARLY_SLOT_SIZE * static_cast<size_t>(i);
        if (text_is_blank(text_at(slot + 16), 20))
            continue;
        iface_rec& dst = netinfo->interfaces[interfaces++];
        set_text(dst.name, early_names[i]);
        iface_decode(&dst, slot, 0);
    }
    netinfo->interface_count = interfaces;
    int nics = 0;
    for (int k = 0; k < EARLY_NIC_SLOTS; k++) {
        const uint8_t* slot = old + form.nics + form.nic_size * static_cast<size_t>(k);
        if (text_is_blank(text_at(slot), 20))
            continue;
        nic_rec& dst = netinfo->nics[nics++];
        copy_nic_name(dst.name, slot);
        dst.media = get_le32(slot + 20);
        if (form.has_mac)
            std::memcpy(dst.mac_address, slot + form.mac_at, sizeof dst.mac_address);
        dst.mtu = form.mtu;
    }
    netinfo->nic_count = nics;
}

bool netinfo_convert(void* record, const uint8_t* old, size_t length)
{
    auto* netinfo = static_cast<netinfo_rec*>(record);
    if (length == NETINFO_1996_SIZE)
        return convert_1996(netinfo, old);
    for (const early_form& form : early_forms) {
        if (form.length == length) {
            convert_early(netinfo, old, form);
            return true;
        }
    }
    return false;
}

void netinfo_absent(void* record)
{
    set_text(static_cast<netinfo_rec*>(record)->host_name, DEFAULT_HOST_NAME);
}

std::string_view nic_name(const char* name)
{
    return {name, text_len(name, 20)};
}

// Decodes one NIC entry as the appliance reports it; the name is read
// within its field and kept terminated.
void nic_from_wire(nic_rec* nic, const uint8_t* entry)
{
    std::memset(nic, 0, sizeof *nic);
    copy_text(nic->name, sizeof nic->name, text_at(entry), 20);
    nic->media = get_le32(entry + 20);
    nic->reserved = get_le32(entry + 24);
    std::memcpy(nic->mac_address, entry + 28, sizeof nic->mac_address);
    nic->mtu = get_le32(entry + 36);
}

// Sends a request without bodies; true when the appliance answered without
// an error code.
bool ask_appliance(config_store* store, uint32_t command, store_reply* reply)
{
    return store_request(store, command, nullptr, 0, nullptr, 0, reply) && errno == 0;
}

void netinfo_take_interface_table(config_store* store, netinfo_rec* netinfo)
{
    store_reply reply;
    if (!ask_appliance(store, CMD_GET_INTERFACES, &reply) ||
        reply.body1.size() != sizeof(iface_rec) * NETINFO_MAX_INTERFACES)
        return;
    for (int i = 0; i < NETINFO_MAX_INTERFACES; i++)
        iface_decode(&netinfo->interfaces[i], reply.body1.data() + sizeof(iface_rec) * static_cast<size_t>(i),
                     sizeof(iface_rec::name));
}

}  // namespace

void netinfo_default(netinfo_rec* netinfo)
{
    std::memset(netinfo, 0, sizeof *netinfo);
    set_text(netinfo->host_name, DEFAULT_HOST_NAME);
    netinfo->flags |= SECTION_MODIFIED;
}

int netinfo_load(config_store* store, netinfo_rec* netinfo)
{
    if (!fixed_load(store, "netInfo", netinfo, sizeof *netinfo, sizeof *netinfo, netinfo_convert,
                    netinfo_absent))
        return 0;
    netinfo_sort_interfaces(netinfo);
    if (netinfo_sync_nics(store, netinfo) && store_is_remote(store))
        netinfo_take_interface_table(store, netinfo);
    netinfo->flags &= ~SECTION_MODIFIED;
    return 1;
}

int netinfo_save(config_store* store, netinfo_rec* netinfo, int use_section_commands)
{
    netinfo_sort_interfaces(netinfo);
    return fixed_save(store, netinfo, sizeof *netinfo, "netInfo", CMD_NETINFO, use_section_commands);
}

int netinfo_sync_nics(config_store* store, netinfo_rec* netinfo)
{
    if (!store_is_remote(store))
        return 1;
    store_reply reply;
    if (!ask_appliance(store, CMD_NIC_LIST, &reply) || reply.body1.empty())
        return 1;

    // A short answer leaves the missing entries blank.
    std::vector<uint8_t> body(sizeof(nic_rec) * NETINFO_MAX_NICS, 0);
    std::memcpy(body.data(), reply.body1.data(), std::min(body.size(), reply.body1.size()));
    nic_rec reported[NETINFO_MAX_NICS];
    int reported_count = 0;
    while (reported_count < NETINFO_MAX_NICS) {
        const uint8_t* entry = body.data() + sizeof(nic_rec) * static_cast<size_t>(reported_count);
        if (text_is_blank(text_at(entry), 20))
            break;
        nic_from_wire(&reported[reported_count++], entry);
    }
    if (reported_count == 0)
        return 1;

    auto reported_has = [&](const char* name) {
        for (int j = 0; j < reported_count; j++)
            if (nic_name(reported[j].name) == nic_name(name))
                return true;
        return false;
    };
    int count = netinfo_nic_count(netinfo);
    for (int i = count - 1; i >= 0; i--) {
        if (reported_has(netinfo->nics[i].name))
            continue;
        std::memmove(&netinfo->nics[i], &netinfo->nics[i + 1],
                     sizeof(nic_rec) * static_cast<size_t>(count - 1 - i));
        std::memset(&netinfo->nics[count - 1], 0, sizeof(nic_rec));
        count--;
    }
    for (int j = 0; j < reported_count && count < NETINFO_MAX_NICS; j++) {
        bool known = false;
        for (int i = 0; i < count && !known; i++)
            known = nic_name(netinfo->nics[i].name) == nic_name(reported[j].name);
        if (known)
            continue;
        netinfo->nics[count] = reported[j];
        netinfo->nics[count].mtu = NIC_DEFAULT_MTU;
        count++;
    }
    netinfo->nic_count = count;
    std::qsort(netinfo->nics, static_cast<size_t>(count), sizeof(nic_rec), nic_name_compare);
    return 1;
}

const iface_rec* netinfo_find_interface(const netinfo_rec* netinfo, const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "local") == 0) {
        // Refilled on every lookup, so a caller's change never sticks; one
        // per thread, so lookups on two threads never write the same bytes.
        thread_local iface_rec loopback;
        std::memset(&loopback, 0, sizeof loopback);
        set_text(loopback.name, "local");
        loopback.type = IFACE_TYPE_PROTECTED;
        put_be32(&loopback.address, 0x7f000001);   // 127.0.0.1
        put_be32(&loopback.netmask, 0xff000000);   // 255.0.0.0
        loopback.options = IFACE_OPT_LOOPBACK;
        set_text(loopback.nic, "lo0");
        return &loopback;
    }
    const size_t length = std::strlen(name);
    const int count = netinfo_interface_count(netinfo);
    for (int i = 0; i < count; i++) {
        const iface_rec& iface = netinfo->interfaces[i];
        if (text_compare_nocase(iface.name, field_len(iface.name), name, length) == 0)
            return &iface;
    }
    return nullptr;
}

iface_rec* netinfo_find_interface(netinfo_rec* netinfo, const char* name)
{
    return const_cast<iface_rec*>(netinfo_find_interface(static_cast<const netinfo_rec*>(netinfo), name));
}

int ppp_in_use(const netinfo_rec* netinfo)
{
    const int count = netinfo_interface_count(netinfo);
    for (int i = 0; i < count; i++) {
        const iface_rec& iface = netinfo->interfaces[i];
        if (text_is_blank(iface.name, sizeof iface.name))
            continue;
        if ((iface.options & IFACE_OPT_PPP) ||
            text_compare_nocase(iface.name, field_len(iface.name), "PPP", 3) == 0)
            return 1;
    }
    return 0;
}

int name_compare(const void* a, const void* b)
{
    // Interfaces and address objects both begin with a 40-byte name.
    const auto* na = static_cast<const char*>(a);
    const auto* nb = static_cast<const char*>(b);
    return text_compare_nocase(na, text_len(na, 40), nb, text_len(nb, 40));
}

namespace {

// A NIC name as the order sees it: the driver letters and the unit number
// after them (its digits without leading zeros; none is unit 0).
struct nic_order_key {
    bool is_ppp;
    std::string_view letters;
    std::string_view unit;
};

bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

nic_order_key nic_key(const void* entry)
{
    std::string_view name = nic_name(static_cast<const char*>(entry));
    nic_order_key key{};
    key.is_ppp = text_compare_nocase(name.data(), name.size(), "PPP", 3) == 0;
    size_t i = 0;
    while (i < name.size() && is_ascii_letter(name[i]))
        i++;
    key.letters = name.substr(0, i);
    while (i < name.size() && name[i] == '0')
        i++;
    size_t digits = i;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        digits++;
    key.unit = name.substr(i, digits - i);
    return key;
}

}  // namespace

int nic_name_compare(const void* a, const void* b)
{
    // Driver letters first (without case), then the unit as a number, "PPP"
    // after everything. Comparing whole letter runs of both names (not the
    // first name's run against the second's leading bytes) keeps this a true
    // order, so names from the appliance always sort the same way.
    const nic_order_key ka = nic_key(a);
    const nic_order_key kb = nic_key(b);
    if (ka.is_ppp || kb.is_ppp)
        return static_cast<int>(ka.is_ppp) - static_cast<int>(kb.is_ppp);
    int c = text_compare_nocase(ka.letters.data(), ka.letters.size(), kb.letters.data(), kb.letters.size());
    if (c != 0)
        return c;
    if (ka.unit.size() != kb.unit.size())
        return ka.unit.size() < kb.unit.size() ? -1 : 1;
    c = ka.unit.compare(kb.unit);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
