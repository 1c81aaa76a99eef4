// disk.h -- raw floppy access and whole floppy images: the sector device
// under an image store, its geometry, retries, lock and track transfers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "store/store.h"

// A 1.44 MB floppy: 80 cylinders, 2 heads, 18 sectors of 512 bytes per
// track. Sectors 0 to 2807 hold the runtime image, 2808 to 2879 the
// configuration image area.
constexpr uint32_t DISK_SECTOR_SIZE = 512;
constexpr uint32_t DISK_CYLINDERS = 80;
constexpr uint32_t DISK_HEADS = 2;
constexpr uint32_t DISK_SECTORS_PER_TRACK = 18;
constexpr uint32_t DISK_TRACK_BYTES = DISK_SECTORS_PER_TRACK * DISK_SECTOR_SIZE;   // 9216
constexpr uint32_t DISK_SECTORS = DISK_CYLINDERS * DISK_HEADS * DISK_SECTORS_PER_TRACK;   // 2880
constexpr uint32_t DISK_RUNTIME_SECTORS = 2808;
constexpr size_t DISK_RUNTIME_BYTES = size_t{DISK_RUNTIME_SECTORS} * DISK_SECTOR_SIZE;   // 1,437,696
constexpr size_t DISK_IMAGE_BYTES = size_t{DISK_SECTORS} * DISK_SECTOR_SIZE;             // 1,474,560
constexpr uint32_t DISK_MAX_TRACKS = DISK_CYLINDERS * DISK_HEADS;   // 160
constexpr int DISK_ATTEMPTS = 3;

// Set on a device when a write to it failed or an image write stopped
// early: a store working on a copy of its file does not put that copy in
// place. Never stored.
constexpr uint32_t DEVICE_WRITE_FAILED = 0x100;

// disk_retry_io operations.
constexpr int DISK_OP_READ = 1;
constexpr int DISK_OP_WRITE = 2;
constexpr int DISK_OP_RESET = 3;

// One raw transfer: the drive, the place of its first sector by cylinder,
// head and sector within the track (from 1) and by absolute number, the
// sector count and the buffer.
struct disk_request {
    uint32_t drive;
    uint32_t head;
    uint32_t cylinder;
    uint32_t sector;
    uint32_t count;
    void* buffer;
    uint16_t absolute;
};

// Progress of an image transfer: (user, track or piece number, head,
// sectors per track, percent); a non-zero answer cancels.
using disk_progress_fn = int (*)(void* user, int track, int head, int sectors, int percent);

int disk_is_floppy_name(const char* name);
disk_request disk_make_request(uint32_t drive, uint32_t absolute, uint32_t count, void* buffer);

// Opens the device of a store: a floppy name the raw drive, any other name
// a file (read-write when writing, created when it cannot be opened so).
int disk_open(store_device* device, const char* name, int write);
// Unlocks and closes the store's device (the handle frees it).
void disk_close(config_store* store);

// Whole sectors: count is in bytes, a multiple of 512. The answer is the
// bytes moved (a file moves them in one call and may come up short), or -1.
ssize_t disk_read(store_device* device, uint32_t sector, void* buffer, size_t count);
ssize_t disk_write(store_device* device, uint32_t sector, const void* buffer, size_t count);

int disk_lock(store_device* device);
int disk_unlock(store_device* device);
// 0 success, -1 failure.
int disk_retry_io(store_device* device, int operation, disk_request* request);
int disk_raw_read(store_device* device, disk_request* request);
int disk_raw_write(store_device* device, disk_request* request);
int disk_raw_lock_volume(store_device* device);
int disk_raw_unlock_volume(store_device* device);
int disk_raw_open(store_device* device, uint32_t drive, int write);
void disk_raw_close(store_device* device);
// 18, 15 or 9 by the last sector of track 0 that reads, else 0.
int disk_sectors_per_track(store_device* device);

// The runtime image (runtime_only non-zero: 2808 sectors, 1,437,696 bytes)
// or the whole disk (2880 sectors) from sector 0, between buffer and the
// device of an image store: 1 success, 0 failure. A failed or cancelled
// read leaves the buffer as it was.
int disk_read_image(config_store* store, int runtime_only, void* buffer, disk_progress_fn progress, void* user);
int disk_write_image(config_store* store, int runtime_only, const void* buffer, disk_progress_fn progress,
                     void* user);

// The two forms behind them: track by track on a raw floppy, in 9216-byte
// pieces on a file. 0 success, else failure (EIO when not all sectors moved).
int disk_floppy_read_image(store_device* device, uint32_t sectors, void* buffer, disk_progress_fn progress,
                           void* user);
int disk_floppy_write_image(store_device* device, uint32_t sectors, const void* buffer,
                            disk_progress_fn progress, void* user);
int disk_file_read_image(store_device* device, uint32_t sectors, void* buffer, disk_progress_fn progress,
                         void* user);
int disk_file_write_image(store_device* device, uint32_t sectors, const void* buffer, disk_progress_fn progress,
                          void* user);
