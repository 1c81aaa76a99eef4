// sector_device.cpp -- floppy drives as Linux block devices (or any file a
// drive is mapped onto), moved in 512-byte sectors.
#include "platform/sector_device.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fd.h>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const g_default_paths[SECTOR_DRIVE_COUNT] = {"/dev/fd0", "/dev/fd1"};

std::mutex g_mutex;   // the paths and the fault plan
std::string g_paths[SECTOR_DRIVE_COUNT] = {g_default_paths[0], g_default_paths[1]};
bool g_faulty = false;
sector_fault g_fault;

bool is_block_device(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISBLK(st.st_mode);
}

// Applies the fault plan to a transfer of count sectors at first: -1 when it
// fails, else the number of sectors it may move.
int64_t plan_transfer(int op, uint32_t first, uint32_t count)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_faulty)
        return count;
    const int64_t end = static_cast<int64_t>(first) + count;
    if ((g_fault.bad_ops & op) && g_fault.failures != 0 && g_fault.bad_sector >= first &&
        g_fault.bad_sector < end) {
        if (g_fault.failures > 0)
            --g_fault.failures;
        return -1;
    }
    if (op == SECTOR_FAULT_WRITE && g_fault.short_write_sector >= first && g_fault.short_write_sector < end)
        return g_fault.short_write_sector - first;
    return count;
}

}  // namespace

void sector_set_drive_path(unsigned drive, const char* path)
{
    if (drive >= SECTOR_DRIVE_COUNT)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_paths[drive] = path ? path : g_default_paths[drive];
}

std::string sector_drive_path(unsigned drive)
{
    if (drive >= SECTOR_DRIVE_COUNT)
        return {};
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_paths[drive];
}

int sector_open_drive(unsigned drive, int write)
{
    if (drive >= SECTOR_DRIVE_COUNT) {
        errno = ENODEV;
        return -1;
    }
    const std::string path = sector_drive_path(drive);
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    struct stat st;
    // O_EXCL without O_CREAT means an exclusive open, for block devices only.
    if (::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
        flags |= O_EXCL;
    return ::open(path.c_str(), flags);
}

void sector_close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

namespace {

// Moves `length` bytes at `offset` in as many calls as the system needs: a
// short answer is the end of a file (errno 0) or a failure part way, whose
// error number (a full disk's ENOSPC) is kept.
template <typename Call>
ssize_t move_all(Call call, size_t length, off_t offset)
{
    size_t done = 0;
    errno = 0;
    while (done < length) {
        ssize_t n = call(done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done ? static_cast<ssize_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t sector_read(int fd, uint32_t first, void* buffer, uint32_t count)
{
    if (plan_transfer(SECTOR_FAULT_READ, first, count) < 0) {
        errno = EIO;
        return -1;
    }
    auto* p = static_cast<uint8_t*>(buffer);
    return move_all([&](size_t at, size_t n, off_t off) { return ::pread(fd, p + at, n, off); },
                    static_cast<size_t>(count) * SECTOR_SIZE, static_cast<off_t>(first) * static_cast<off_t>(SECTOR_SIZE));
}

ssize_t sector_write(int fd, uint32_t first, const void* buffer, uint32_t count)
{
    int64_t allowed = plan_transfer(SECTOR_FAULT_WRITE, first, count);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    if (allowed == 0)
        return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    const size_t length = static_cast<size_t>(allowed) * SECTOR_SIZE;
    const off_t offset = static_cast<off_t>(first) * static_cast<off_t>(SECTOR_SIZE);
    return move_all([&](size_t at, size_t left, off_t off) { return ::pwrite(fd, p + at, left, off); }, length,
                    offset);
}

int sector_lock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
}

int sector_unlock(int fd)
{
    return ::flock(fd, LOCK_UN) == 0 ? 1 : 0;
}

int sector_reset(int fd)
{
    if (!is_block_device(fd))
        return 1;
    // Drops the driver's cached sectors and geometry, so a changed disk is seen.
    return ::ioctl(fd, FDFLUSH) == 0 || errno == ENOTTY || errno == EINVAL ? 1 : 0;
}

void sector_set_fault(const sector_fault* fault)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faulty = fault != nullptr;
    g_fault = fault ? *fault : sector_fault{};
}
