// fuzz_dns.cpp -- loading the DNS client, DHCP server and DNS server sections from stream files of any content.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "config/dns.h"
#include "store/store_kind.h"

namespace {

// Saves go nowhere: they only walk (and sort) what was loaded.
size_t sink_read(config_store*, const char*, void*, size_t) { return 0; }
int sink_write(config_store*, const char*, const void*, size_t) { return 1; }
int sink_delete(config_store*, const char*) { return 1; }
int sink_none(config_store*) { return 0; }
int sink_exists(config_store*, const char*) { return 0; }
int sink_request(config_store*, uint32_t, const void*, size_t, const void*, size_t, store_reply*) { return 0; }
int sink_close(config_store*, int) { return 1; }

// Entries are matched by position, so their order must follow store_ops; sink_none fills three
// slots.
const store_ops sink_ops = {
    "sink", sink_read, sink_write, sink_delete, sink_exists, sink_none,
    sink_none, sink_none, sink_request, sink_close,
};

time_t fixed_clock()
{
    return 1709251200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // fmemopen may refuse a zero-length buffer, so empty input stops here.
    if (size == 0)
        return 0;
    // fmemopen takes a non-const pointer and does not copy the buffer, so this copy must stay
    // alive while the stream is open.
    std::vector<uint8_t> copy(data, data + size);
    FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        return 0;
    config_store* store = store_create_with_ops(nullptr, nullptr, 0);
    // The stream is closed by hand only on this failure path; once attached, it is left to the
    // store.
    if (!store || !stream_store_attach(store, file)) {
        std::fclose(file);
        store_close(store, 0);
        return 0;
    }
    dnss_set_clock(fixed_clock);
    dns_rec dns;
    dhcps_rec dhcps{};
    dnss_rec dnss{};
    dns_load(store, &dns);
    dhcps_load(store, &dhcps);
    dnss_load(store, &dnss);
    store_close(store, 0);

    // The loaded records are locals, so they outlast the first store and can be saved through a
    // second one. If that cannot be created, only the saving is skipped and the frees below still
    // run.
    config_store* sink = store_create_with_ops(&sink_ops, nullptr, 0);
    if (sink) {
        dns_save(sink, &dns, 0);
        dhcps_save(sink, &dhcps, 0);
        dnss_save(sink, &dnss, 0);
        store_close(sink, 0);
    }
    dhcps_free(&dhcps);
    dnss_free(&dnss);
    return 0;
}
