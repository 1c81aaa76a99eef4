// fuzz_image.cpp -- opening and reading configuration image areas of any
// content, and freeing and writing records in them.
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "store/store.h"

namespace {

const char* const g_names[] = {"netInfo", "f_trans", "f_transadd", "prefs", "dnss", "version"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes are an image file with its area at sector 0; the file lives
    // only as long as this input.
    char path[] = "/tmp/fuzz_image.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    bool written = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!written) {
        ::unlink(path);
        return 0;
    }

    static uint8_t buffer[8192];
    if (config_store* store = store_create(path, STORE_MODE_ACCEPT_EMPTY, nullptr, nullptr)) {
        for (const char* name : g_names) {
            store_record_exists(store, name);
            store_read_record(store, name, buffer, sizeof buffer);
        }
        store_read_record(store, "netInfo", buffer, 8);
        store_is_empty(store);
        store_is_valid(store);
        store_close(store, 0);
    }

    // Replacing and deleting walk the stored chains too; the copy is dropped.
    const uint32_t mode = STORE_MODE_WRITE | STORE_MODE_KEEP_IMAGE | STORE_MODE_ACCEPT_EMPTY;
    if (config_store* store = store_create(path, mode, nullptr, nullptr)) {
        store_delete_record(store, g_names[size % 6]);
        store_write_record(store, g_names[(size / 6) % 6], buffer, 1000);
        store_read_record(store, g_names[(size / 6) % 6], buffer, sizeof buffer);
        store_close(store, STORE_CLOSE_ABORT);
    }
    ::unlink(path);
    return 0;
}
