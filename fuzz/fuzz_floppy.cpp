// fuzz_floppy.cpp -- floppy images of any content: the configuration area at
// its real sector (2808) read record by record into a configuration, through
// the file and through a floppy drive mapped onto it, and whole-disk reads.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "config/config_image.h"
#include "config/config_ops.h"
#include "platform/sector_device.h"
#include "store/disk.h"
#include "store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 80 * DISK_SECTOR_SIZE)
        return 0;
    // Byte 0 chooses the way in; the rest lies from sector 2808 on, behind a
    // runtime image of zeros, as on a disk (a short input is a short disk).
    const bool drive = data[0] & 1;
    const bool whole = data[0] & 2;
    int fd = memfd_create("fuzz_floppy", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    const off_t area = off_t{STORE_CONFIG_AREA_SECTOR} * DISK_SECTOR_SIZE;
    bool ok = ftruncate(fd, area) == 0 &&
              ::pwrite(fd, data + 1, size - 1, area) == static_cast<ssize_t>(size - 1);
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (ok) {
        if (drive)
            sector_set_drive_path(0, path);
        const uint32_t mode = STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA;
        if (config_store* store = store_create(drive ? "A:" : path, mode, nullptr, nullptr)) {
            auto image = std::make_unique<config_image>();
            config_init(image.get());
            config_load(store, image.get());
            config_free(image.get());
            if (whole) {
                std::vector<uint8_t> disk(DISK_IMAGE_BYTES);
                disk_read_image(store, 0, disk.data(), nullptr, nullptr);
            }
            store_close(store, 0);
        }
        if (drive)
            sector_set_drive_path(0, nullptr);
    }
    ::close(fd);
    return 0;
}
