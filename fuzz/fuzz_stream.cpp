// fuzz_stream.cpp -- reading configuration stream files of any content.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "store/store_kind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file is attached the way a plain-file open finds a stream.
    if (size == 0)
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        return 0;
    config_store* store = store_create_with_ops(nullptr, nullptr, 0);
    if (!store || !stream_store_attach(store, file)) {
        std::fclose(file);
        store_close(store, 0);
        return 0;
    }
    static const char* names[] = {"netInfo", "f_trans", "f_transadd", "prefs", "-theEnd-", "version"};
    uint8_t buffer[4096];
    for (const char* name : names)
        store_read_record(store, name, buffer, sizeof buffer);
    store_read_record(store, "netInfo", buffer, 8);
    store_close(store, 0);
    return 0;
}
