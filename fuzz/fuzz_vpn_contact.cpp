// fuzz_vpn_contact.cpp -- loading the VPN, PPP, contact, email proxy,
// content filtering and content access sections from records of any
// length and content.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/contact.h"
#include "config/ppp.h"
#include "config/vpn.h"
#include "store/store_kind.h"

namespace {

// The input is a run of records: one byte choosing the name, two bytes of
// length (little-endian), then the bytes.
const char* const names[] = {"vpn", "vpnadd", "PPP", "prefs", "register",
                             "eproxy", "blocking", "urlAccess", "urlAadd"};

using records = std::map<std::string, std::vector<uint8_t>>;

size_t fuzz_read(config_store* store, const char* name, void* buffer, size_t size)
{
    auto* held = static_cast<records*>(store->impl);
    auto it = held->find(name);
    if (it == held->end()) {
        errno = ENOENT;
        return 0;
    }
    if (it->second.size() > size) {
        errno = EINVAL;
        return 0;
    }
    if (!it->second.empty())
        std::memcpy(buffer, it->second.data(), it->second.size());
    return it->second.size();
}

// Saves go nowhere: they only walk what was loaded.
int fuzz_write(config_store*, const char*, const void*, size_t) { return 1; }
int fuzz_delete(config_store*, const char*) { return 1; }

const store_ops fuzz_ops = {"fuzz", fuzz_read, fuzz_write, fuzz_delete, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    records held;
    for (size_t at = 0; at + 3 <= size;) {
        const char* name = names[data[at] % (sizeof names / sizeof names[0])];
        size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        if (length > size - at)
            length = size - at;
        held[name].assign(data + at, data + at + length);
        at += length;
    }
    config_store* store = store_create_with_ops(&fuzz_ops, &held, 0);
    if (!store)
        return 0;

    vpns_rec vpns{};
    vpn_load(store, &vpns);
    for (int i = 0; i < vpns.count; i++)
        key_bit_length(vpns.entries[i].esp_key, sizeof vpns.entries[i].esp_key, 1);
    ppp_rec ppp;
    ppp_default(&ppp);
    ppp_load(store, &ppp);
    prefs_rec prefs{};
    prefs_load(store, &prefs);
    eproxy_rec eproxy{};
    eproxy_load(store, &eproxy);
    blocking_rec blocking{};
    blocking_load(store, &blocking);
    section_list<urlaccess_rec> access{};
    urlaccess_load(store, &access);

    vpn_save(store, &vpns, 0);
    prefs_save(store, &prefs, 0);
    urlaccess_save(store, &access, 0);
    vpn_free(&vpns);
    section_list_release(access);
    store_close(store, 0);
    return 0;
}
