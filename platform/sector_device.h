// sector_device.h -- the sector devices behind floppy drives A: and B:, and
// 512-byte sector transfers on any open descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

constexpr size_t SECTOR_SIZE = 512;
constexpr unsigned SECTOR_DRIVE_COUNT = 2;   // A: and B:

// The device path behind a drive (0 = A:, 1 = B:). The console sets them
// from its settings; a null path puts the built-in default back
// (/dev/fd0, /dev/fd1).
void sector_set_drive_path(unsigned drive, const char* path);
std::string sector_drive_path(unsigned drive);

// Opens a drive's device for reading, or reading and writing: a descriptor,
// or -1 with errno. A block device is opened exclusively, so that nothing
// that has it mounted writes beside us.
int sector_open_drive(unsigned drive, int write);
void sector_close(int fd);

// Transfers count sectors at sector number first in one call: the bytes
// moved (short at the end of a file), or -1 with errno.
ssize_t sector_read(int fd, uint32_t first, void* buffer, uint32_t count);
ssize_t sector_write(int fd, uint32_t first, const void* buffer, uint32_t count);

// The volume lock (flock, exclusive, never waiting) and the drive reset
// (the floppy driver's flush; nothing to do for a plain file): 1/0.
int sector_lock(int fd);
int sector_unlock(int fd);
int sector_reset(int fd);

// Test hook: makes every sector transfer of the process behave like a
// faulty device. A transfer that touches bad_sector with an operation in
// bad_ops (1 reads, 2 writes) fails with EIO, failures times (always when
// negative) before it works again; a write that reaches short_write_sector
// stops just before it. A null plan makes the devices sound again.
struct sector_fault {
    int64_t bad_sector = -1;
    int bad_ops = 3;
    int failures = -1;
    int64_t short_write_sector = -1;
};
constexpr int SECTOR_FAULT_READ = 1;
constexpr int SECTOR_FAULT_WRITE = 2;
void sector_set_fault(const sector_fault* fault);
