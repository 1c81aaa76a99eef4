// fuzz_config.cpp -- loading a whole configuration from records of any
// length and content, then saving it.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/config_ops.h"
#include "config/dns.h"
#include "store/store_kind.h"

namespace {

// The input is a run of records: one byte choosing the name, two bytes of
// length (little-endian), then the bytes. The names are every record a
// whole load reads.
const char* const names[] = {
    "netInfo", "apps", "log", "aliases", "aliasesadd", "maps", "mapsadd", "routes", "routeadd",
    "tunnels", "tunneladd", "filtParms", "f_blk", "f_blkadd", "f_trans", "f_transadd", "f_pass",
    "f_passadd", "PPP", "timeouts", "prefs", "register", "eproxy", "dns", "time", "timeadd",
    "proto", "protoadd", "rip", "blocking", "pass", "passadd", "password", "keyboard", "objaddr",
    "objaddradd", "version", "urlAccess", "urlAadd", "dhcps", "dhcpsadd", "dnss", "dnssadd",
    "do0", "doh0", "do1", "doh1", "key", "vpn", "vpnadd",
};

using records = std::map<std::string, std::vector<uint8_t>>;

// Looks the name up in the map behind store->impl and returns the byte count copied. A return of 0
// covers a missing record (ENOENT), an oversized one (EINVAL) and an empty one, which leaves errno
// as it was.
size_t fuzz_read(config_store* store, const char* name, void* buffer, size_t size)
{
    auto* held = static_cast<records*>(store->impl);
    auto it = held->find(name);
    if (it == held->end()) {
        errno = ENOENT;
        return 0;
    }
    // A record longer than the buffer is refused whole, not cut: 10 bytes offered to an 8-byte
    // buffer copy nothing.
    if (it->second.size() > size) {
        errno = EINVAL;
        return 0;
    }
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!it->second.empty())
        std::memcpy(buffer, it->second.data(), it->second.size());
    return it->second.size();
}

// Saves go nowhere: they only walk (and sort) what was loaded.
int fuzz_write(config_store*, const char*, const void*, size_t) { return 1; }
int fuzz_delete(config_store*, const char*) { return 1; }
int fuzz_exists(config_store* store, const char* name) { return static_cast<records*>(store->impl)->count(name) ? 1 : 0; }
int fuzz_is_empty(config_store* store) { return static_cast<records*>(store->impl)->empty() ? 1 : 0; }
int fuzz_yes(config_store*) { return 1; }
int fuzz_request(config_store*, uint32_t, const void*, size_t, const void*, size_t, store_reply*)
{
    errno = EOPNOTSUPP;
    return 0;
}
// Nothing to release: impl points at the map on the harness's stack.
int fuzz_close(config_store*, int) { return 1; }

const store_ops fuzz_ops = {"fuzz", fuzz_read, fuzz_write, fuzz_delete, fuzz_exists, fuzz_is_empty,
                            fuzz_yes, fuzz_yes, fuzz_request, fuzz_close};

// A constant time keeps a run repeatable, so an input that fails once fails again.
time_t fixed_clock()
{
    return 1709251200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    records held;
    // Needs a whole 3-byte header, so one or two leftover bytes are ignored, and size - at below
    // cannot wrap.
    for (size_t at = 0; at + 3 <= size;) {
        // With 50 names, byte 51 picks index 1, "apps". Adding or reordering names changes what
        // saved inputs mean.
        const char* name = names[data[at] % (sizeof names / sizeof names[0])];
        // Low byte first: 0x34 0x12 gives 0x1234, or 4660, before the cut to what is left.
        size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        if (length > size - at)
            length = size - at;
        // A repeated name replaces the earlier bytes, so the last record wins.
        held[name].assign(data + at, data + at + length);
        at += length;
    }
    // The store keeps a pointer to held, which must therefore outlive store_close.
    config_store* store = store_create_with_ops(&fuzz_ops, &held, 0);
    if (!store)
        return 0;
    dnss_set_clock(fixed_clock);
    config_image image{};
    config_load(store, &image);
    config_save(store, &image, 0, 1);
    config_free(&image);
    store_close(store, 0);
    return 0;
}
