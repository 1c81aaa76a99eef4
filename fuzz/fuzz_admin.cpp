// fuzz_admin.cpp -- the contents of administration replies of any bytes: the
// NIC list, reports, the clock, the version word, the interface table and
// message log pages, as the console takes them from an appliance connection.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/config_image.h"
#include "config/admin_sections.h"
#include "config/netinfo.h"
#include "rmc/rmc_admin.h"
#include "store/store_kind.h"

namespace {

// The replies of one run, taken in turn: a code byte, then body 1 and body 2,
// each a 16-bit little-endian length and its bytes (cut short where the
// input ends).
struct reply_feed {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    std::vector<uint8_t> take_body()
    {
        size_t n = 0;
        if (at + 2 <= size) {
            n = data[at] | size_t{data[at + 1]} << 8;
            at += 2;
        }
        if (n > size - at)
            n = size - at;
        std::vector<uint8_t> body(data + at, data + at + n);
        at += n;
        return body;
    }
};

int feed_request(config_store* store, uint32_t, const void*, size_t, const void*, size_t, store_reply* reply)
{
    auto* feed = static_cast<reply_feed*>(store->impl);
    if (feed->at >= feed->size) {
        errno = EIO;   // the connection is gone
        return 0;
    }
    const int code = feed->data[feed->at++] % 8;   // mostly refusals of small codes, often none
    reply->body1 = feed->take_body();
    reply->body2 = feed->take_body();
    errno = code == 7 ? 0 : code;
    return 1;
}

size_t no_read(config_store*, const char*, void*, size_t)
{
    errno = ENOENT;
    return 0;
}
int no_write(config_store*, const char*, const void*, size_t) { return 0; }
int no_name(config_store*, const char*) { return 0; }
int no_store(config_store*) { return 0; }
int just_close(config_store* store, int)
{
    store->impl = nullptr;
    return 1;
}

volatile size_t g_seen;   // keeps the length checks from being dropped

// Takes lines until one is empty.
int count_line(const char* text, void* user)
{
    *static_cast<size_t*>(user) += std::strlen(text);
    return text[0] != 0;
}

const store_ops feed_ops = {"fuzz", no_read, no_write, no_name, no_name, no_store,
                            no_store, no_store, feed_request, just_close};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reply_feed feed{data, size};
    config_store* store = store_create_with_ops(&feed_ops, &feed, STORE_REMOTE);
    if (!store)
        return 0;
    auto image = std::make_unique<config_image>();
    netinfo_sync_nics(store, &image->netinfo);
    // Every text taken must end where the console says it does.
    size_t seen = 0;
    char* report = nullptr;
    if (rmc_get_report(store, 1, &report) && report)
        seen += std::strlen(report);
    std::free(report);
    rmc_get_clock(store);
    version_load(store);
    iface_rec table[NETINFO_MAX_INTERFACES];
    if (rmc_get_interfaces(store, table)) {
        for (const iface_rec& row : table)
            seen += std::strlen(row.name) + std::strlen(row.nic);
    }
    rmc_halt_or_reboot(store, 1);
    store_close(store, 0);

    // The same bytes as a page of the message log, cut or padded to one.
    uint8_t page[RMC_LOG_PAGE_SIZE] = {};
    std::memcpy(page, data, size < sizeof page ? size : sizeof page);
    uint32_t next = 0;
    size_t line_bytes = 0;
    rmc_log_page(page, count_line, &line_bytes, &next);
    g_seen = seen + line_bytes;
    return 0;
}
