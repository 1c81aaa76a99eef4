// disk.cpp -- raw floppy sectors with retries, the geometry probe, the
// volume lock and whole-image transfers with progress and cancel.
#include "store/disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sector_device.h"
#include "store/image_store.h"

namespace {

// Drive numbers count from 0, so 0 gives 'A' and 1 gives 'B'; the letter is used only in error
// texts.
char drive_letter(uint32_t drive)
{
    return static_cast<char>('A' + drive);
}

// Decides which handle is in use: raw_handle when the flag is set, descriptor otherwise.
// disk_raw_open sets the flag.
bool is_raw(const store_device* device)
{
    return (device->device_flags & DEVICE_RAW_FLOPPY) != 0;
}

// One image transfer, track by track over a raw floppy (raw) or in
// track-sized pieces over a file: from in when writing, else into out
// (which disk_read_image makes a scratch copy). Cancel ends the transfer as
// a failure even after the last track: the caller asked to stop.
int transfer_image(store_device* device, bool raw, const uint8_t* in, uint8_t* out, uint32_t sectors,
                   disk_progress_fn progress, void* user)
{
    // The direction follows from in alone, so exactly one of in and out is expected to be
    // non-null.
    const bool writing = in != nullptr;
    // The probe runs before any track moves, so a disk of another format is refused without being
    // written to.
    if (raw && disk_sectors_per_track(device) != static_cast<int>(DISK_SECTORS_PER_TRACK)) {
        rmc_set_error_text("The disk in the drive is not a 1.44 MB floppy disk.");
        errno = EIO;
        return -1;
    }
    std::vector<uint8_t> track(DISK_TRACK_BYTES);
    uint32_t done = 0;
    uint32_t cylinder = 0;
    uint32_t head = 0;
    uint32_t pieces = 0;
    bool cancelled = false;
    int failure = 0;   // why a piece did not move, when the system said
    // The piece limit caps a transfer at 160 x 18 = 2880 sectors. A larger request leaves the loop
    // with done short of sectors and fails below.
    while (!cancelled && done < sectors && pieces < DISK_MAX_TRACKS) {
        // Both image sizes divide evenly, 2808 into 156 tracks and 2880 into 160; only another
        // sector count gives a shorter last piece.
        const uint32_t count = std::min(DISK_SECTORS_PER_TRACK, sectors - done);
        const size_t bytes = size_t{count} * DISK_SECTOR_SIZE;
        const size_t offset = size_t{done} * DISK_SECTOR_SIZE;
        if (raw) {
            // One raw call per track, no retries: a bad track fails the image.
            if (writing)
                std::memcpy(track.data(), in + offset, bytes);
            disk_request request = disk_make_request(device->drive, done, count, track.data());
            if ((writing ? disk_raw_write(device, &request) : disk_raw_read(device, &request)) != 0) {
                // Saved at once, because the closing read and reset below may change errno.
                failure = errno;
                break;
            }
            if (!writing)
                std::memcpy(out + offset, track.data(), bytes);
        } else {
            ssize_t n = writing ? disk_write(device, done, in + offset, bytes)
                                : disk_read(device, done, out + offset, bytes);
            // A short count is as much a failure as -1, so a file that ends before the image does
            // fails the read.
            if (n != static_cast<ssize_t>(bytes)) {
                failure = errno;   // 0 at the end of a file
                break;
            }
        }
        done += count;
        // Rounded down: of 2880 sectors, the first track gives 1800 / 2880 = 0 and the 80th gives
        // 50. The product is taken in 64 bits so that it cannot overflow.
        const int percent = static_cast<int>(uint64_t{done} * 100 / sectors);
        // Called after the piece has moved and been counted, so 100 is reported only once the last
        // one is done. A raw transfer reports cylinder and head, a file the piece number and head
        // 0.
        if (progress && progress(user, static_cast<int>(raw ? cylinder : pieces), static_cast<int>(raw ? head : 0),
                                 static_cast<int>(DISK_SECTORS_PER_TRACK), percent))
            cancelled = true;
        ++pieces;
        // Tracks run head 0, head 1, then the next cylinder. These two counters serve only the
        // progress call; disk_make_request works out the position from done.
        head ^= 1;
        if (head == 0)
            ++cylinder;
    }
    if (raw) {
        // Leaves the drive as the appliance's own tools expect to find it.
        uint8_t first[DISK_SECTOR_SIZE];
        // Runs after a failure or a cancel too. Both results are ignored, so they cannot change
        // the outcome of the transfer.
        disk_request request = disk_make_request(device->drive, 0, 1, first);
        disk_raw_read(device, &request);
        disk_retry_io(device, DISK_OP_RESET, &request);
    }
    if (done != sectors || cancelled) {
        // A cancel reports EIO whatever else happened, and so does a stop for which the system
        // gave no reason, such as the end of a file.
        errno = failure && !cancelled ? failure : EIO;
        return -1;
    }
    return 0;
}

// A raw transfer succeeds only when it moved every sector it was asked for.
int raw_result(ssize_t moved, const disk_request* request)
{
    // moved is in bytes and the request counts sectors, so a full track must answer 18 x 512 =
    // 9216.
    if (moved == static_cast<ssize_t>(size_t{request->count} * DISK_SECTOR_SIZE))
        return 0;
    // A transfer cut short by a failure keeps its reason (a full disk).
    if (moved >= 0 && errno == 0)
        errno = EIO;
    return -1;
}

// Starts an image transfer as every store operation starts (no error text,
// no error number): the device of an image store, or null with EINVAL for
// the other kinds.
store_device* begin_image_transfer(config_store* store)
{
    // Clearing errno matters to the transfer itself: raw_result keeps a non-zero errno as the
    // reason for a short transfer, so a stale one would be reported as the cause.
    rmc_clear_error();
    errno = 0;
    if (!store || !image_store_is(store)) {
        rmc_set_error_text("Only a floppy disk or an image file can hold a runtime image.");
        errno = EINVAL;
        return nullptr;
    }
    return store->device;
}

}  // namespace

// The whole string must match: "A" or "A:/x" is not a floppy name, and disk_open treats it as a
// file. Null answers 0.
int disk_is_floppy_name(const char* name)
{
    return name && (std::strcmp(name, "A:") == 0 || std::strcmp(name, "B:") == 0 || std::strcmp(name, "a:") == 0 ||
                    std::strcmp(name, "b:") == 0)
               ? 1
               : 0;
}

// Turns an absolute sector into cylinder, head and sector, always by the 1.44 MB layout of 36
// sectors per cylinder. Sector 2807 gives cylinder 77 with 35 left over, hence head 1 and sector
// 18; sector 0 gives cylinder 0, head 0, sector 1.
disk_request disk_make_request(uint32_t drive, uint32_t absolute, uint32_t count, void* buffer)
{
    const uint32_t per_cylinder = DISK_HEADS * DISK_SECTORS_PER_TRACK;
    disk_request request{};
    request.drive = drive;
    request.cylinder = absolute / per_cylinder;
    request.head = (absolute % per_cylinder) >= DISK_SECTORS_PER_TRACK ? 1 : 0;
    request.sector = (absolute % per_cylinder) % DISK_SECTORS_PER_TRACK + 1;
    request.count = count;
    request.buffer = buffer;
    // The field has 16 bits, which is ample for the 2880 sectors of a disk.
    request.absolute = static_cast<uint16_t>(absolute);
    return request;
}

// Answers 1 or 0. The device is changed only on success, so after a failed open it is not marked
// as raw.
int disk_raw_open(store_device* device, uint32_t drive, int write)
{
    int fd = sector_open_drive(drive, write);
    if (fd < 0) {
        // Building the text may change errno, so it is saved first and put back for the caller.
        int err = errno;
        std::string text = std::string("Unable to open floppy drive ") + drive_letter(drive) + ": (" +
                           sector_drive_path(drive) + "): " + std::strerror(err);
        rmc_set_error_text(text.c_str());
        errno = err;
        return 0;
    }
    device->raw_handle = fd;
    device->drive = drive;
    device->device_flags |= DEVICE_RAW_FLOPPY;
    return 1;
}

// The flag stays set, so is_raw still answers true after this; only the handle is reset.
void disk_raw_close(store_device* device)
{
    sector_close(device->raw_handle);
    device->raw_handle = -1;
}

int disk_open(store_device* device, const char* name, int write)
{
    // Setting bit 0x20 makes the letter lower case, so "B:" and "b:" both give drive 1. The name
    // check has already limited it to A and B.
    if (disk_is_floppy_name(name))
        return disk_raw_open(device, static_cast<uint32_t>((name[0] | 0x20) - 'a'), write);
    int fd = ::open(name, (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    // When both attempts fail, errno comes from this second one. A file created here is readable
    // and writable by its owner only.
    if (fd < 0 && write)
        fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    struct stat st;
    // open() accepts a folder for reading, so the type has to be checked on the descriptor.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        // A folder would read as an empty, unformatted image.
        ::close(fd);
        // Set after close(), which could otherwise overwrite it.
        errno = EISDIR;
        return 0;
    }
    device->descriptor = fd;
    return 1;
}

// The order matters: unlocking goes through raw_handle, so it has to come before the handle is
// closed. For a file the unlock does nothing but clear the flag.
void disk_close(config_store* store)
{
    store_device* device = store->device;
    disk_unlock(device);
    if (is_raw(device))
        disk_raw_close(device);
    if (device->descriptor >= 0)
        ::close(device->descriptor);
    device->descriptor = -1;
    device->device_flags &= ~DEVICE_OPEN;
}

// Only the absolute number, the buffer and the count reach the device; cylinder, head and sector
// of the request are not used here. One attempt, with errno telling the reason on failure.
int disk_raw_read(store_device* device, disk_request* request)
{
    return raw_result(sector_read(device->raw_handle, request->absolute, request->buffer, request->count), request);
}

int disk_raw_write(store_device* device, disk_request* request)
{
    return raw_result(sector_write(device->raw_handle, request->absolute, request->buffer, request->count), request);
}

// Tries a read or write up to DISK_ATTEMPTS times with a drive reset after each failure, the last
// included. Any operation other than read or reset is carried out as a write.
int disk_retry_io(store_device* device, int operation, disk_request* request)
{
    // A reset needs only the handle; the request is ignored.
    if (operation == DISK_OP_RESET)
        return sector_reset(device->raw_handle) ? 0 : -1;
    for (int attempt = 0; attempt < DISK_ATTEMPTS; ++attempt) {
        int rc = operation == DISK_OP_READ ? disk_raw_read(device, request) : disk_raw_write(device, request);
        if (rc == 0)
            return 0;
        // The reset may change errno, and the caller should see why the transfer failed.
        int err = errno;
        sector_reset(device->raw_handle);
        errno = err;
    }
    return -1;
}

// A raw drive is read one sector per request, so each sector gets its own three attempts and one
// weak sector does not force a reread of its neighbours. After -1 the buffer may already hold the
// sectors before the bad one.
ssize_t disk_read(store_device* device, uint32_t sector, void* buffer, size_t count)
{
    const uint32_t sectors = static_cast<uint32_t>(count / DISK_SECTOR_SIZE);
    // A file gets no retries, and its short count goes back to the caller unchanged.
    if (!is_raw(device))
        return sector_read(device->descriptor, sector, buffer, sectors);
    auto* at = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < sectors; ++i) {
        disk_request request = disk_make_request(device->drive, sector + i, 1, at + size_t{i} * DISK_SECTOR_SIZE);
        if (disk_retry_io(device, DISK_OP_READ, &request) != 0)
            return -1;
    }
    return static_cast<ssize_t>(count);
}

// Works as disk_read does, but also records failure on the device, so a store can tell later that
// some write went wrong even if the caller ignored the result.
ssize_t disk_write(store_device* device, uint32_t sector, const void* buffer, size_t count)
{
    const uint32_t sectors = static_cast<uint32_t>(count / DISK_SECTOR_SIZE);
    ssize_t result = static_cast<ssize_t>(count);
    if (!is_raw(device)) {
        result = sector_write(device->descriptor, sector, buffer, sectors);
    } else {
        // A request carries one buffer for both directions; a write only reads it.
        auto* at = static_cast<uint8_t*>(const_cast<void*>(buffer));
        // Stops at the first sector that fails for good; the sectors before it stay written.
        for (uint32_t i = 0; i < sectors && result >= 0; ++i) {
            disk_request request =
                disk_make_request(device->drive, sector + i, 1, at + size_t{i} * DISK_SECTOR_SIZE);
            if (disk_retry_io(device, DISK_OP_WRITE, &request) != 0)
                result = -1;
        }
    }
    // A short write to a file counts as failed too. The flag is only ever set here, so a later
    // good write does not hide an earlier bad one.
    if (result != static_cast<ssize_t>(count))
        device->device_flags |= DEVICE_WRITE_FAILED;
    return result;
}

// Non-zero means success, unlike the raw transfers, which answer 0.
int disk_raw_lock_volume(store_device* device)
{
    return sector_lock(device->raw_handle);
}

int disk_raw_unlock_volume(store_device* device)
{
    return sector_unlock(device->raw_handle);
}

// Locks do not nest: a second call succeeds without doing anything, and a single disk_unlock
// releases the volume. A file answers 1 without being locked or flagged.
int disk_lock(store_device* device)
{
    if (!is_raw(device) || (device->device_flags & DEVICE_LOCKED))
        return 1;
    if (!disk_raw_lock_volume(device)) {
        std::string text = std::string("Floppy drive ") + drive_letter(device->drive) + ": is in use.";
        rmc_set_error_text(text.c_str());
        // Whatever made the lock fail, the caller sees EBUSY; set last, so that building the text
        // cannot disturb it.
        errno = EBUSY;
        return 0;
    }
    device->device_flags |= DEVICE_LOCKED;
    return 1;
}

// The flag is cleared even when the drive refuses to unlock, so a repeated call answers 1 and does
// not try again.
int disk_unlock(store_device* device)
{
    int result = 1;
    if (is_raw(device) && (device->device_flags & DEVICE_LOCKED))
        result = disk_raw_unlock_volume(device);
    device->device_flags &= ~DEVICE_LOCKED;
    return result;
}

// Finds the format by reading, with no retries, since a missing sector is an expected answer here.
int disk_sectors_per_track(store_device* device)
{
    uint8_t sector[DISK_SECTOR_SIZE];
    disk_request request = disk_make_request(device->drive, 0, 1, sector);
    // Brings the drive to a known state at the start of the disk. Neither result counts; an
    // unreadable disk shows up as 0 from the loop.
    disk_retry_io(device, DISK_OP_RESET, &request);
    disk_raw_read(device, &request);
    // The highest count has to come first: a track of 18 sectors also has a sector 15 and a sector
    // 9, so the other order would report 9 for it.
    for (uint32_t n : {18u, 15u, 9u}) {
        // Absolute sector n - 1 is below 18, so it falls on cylinder 0, head 0, as sector n.
        request = disk_make_request(device->drive, n - 1, 1, sector);
        if (disk_raw_read(device, &request) == 0)
            return static_cast<int>(n);
    }
    return 0;
}

// The four forms below differ only in direction and device kind. They answer 0 or -1, while
// disk_read_image and disk_write_image answer 1 or 0.
int disk_floppy_read_image(store_device* device, uint32_t sectors, void* buffer, disk_progress_fn progress,
                           void* user)
{
    return transfer_image(device, true, nullptr, static_cast<uint8_t*>(buffer), sectors, progress, user);
}

int disk_floppy_write_image(store_device* device, uint32_t sectors, const void* buffer,
                            disk_progress_fn progress, void* user)
{
    return transfer_image(device, true, static_cast<const uint8_t*>(buffer), nullptr, sectors, progress, user);
}

int disk_file_read_image(store_device* device, uint32_t sectors, void* buffer, disk_progress_fn progress,
                         void* user)
{
    return transfer_image(device, false, nullptr, static_cast<uint8_t*>(buffer), sectors, progress, user);
}

int disk_file_write_image(store_device* device, uint32_t sectors, const void* buffer, disk_progress_fn progress,
                          void* user)
{
    return transfer_image(device, false, static_cast<const uint8_t*>(buffer), nullptr, sectors, progress, user);
}

// Answers 1 only when every sector arrived and nobody cancelled. The buffer must hold the full
// size asked for: 1,437,696 bytes for the runtime image, 1,474,560 for the whole disk.
int disk_read_image(config_store* store, int runtime_only, void* buffer, disk_progress_fn progress, void* user)
{
    store_device* device = begin_image_transfer(store);
    if (!device)
        return 0;
    const uint32_t sectors = runtime_only ? DISK_RUNTIME_SECTORS : DISK_SECTORS;
    std::vector<uint8_t> scratch(size_t{sectors} * DISK_SECTOR_SIZE);
    int rc = is_raw(device) ? disk_floppy_read_image(device, sectors, scratch.data(), progress, user)
                            : disk_file_read_image(device, sectors, scratch.data(), progress, user);
    if (rc != 0)
        return 0;
    // Reached only after full success, which is what keeps the caller's buffer untouched by a
    // failed or cancelled read.
    std::memcpy(buffer, scratch.data(), scratch.size());
    return 1;
}

// Writes straight to the store's device, so pieces written before a failure or cancel stay there.
// A store of the wrong kind is refused before anything is written or flagged.
int disk_write_image(config_store* store, int runtime_only, const void* buffer, disk_progress_fn progress,
                     void* user)
{
    store_device* device = begin_image_transfer(store);
    if (!device)
        return 0;
    const uint32_t sectors = runtime_only ? DISK_RUNTIME_SECTORS : DISK_SECTORS;
    int rc = is_raw(device) ? disk_floppy_write_image(device, sectors, buffer, progress, user)
                            : disk_file_write_image(device, sectors, buffer, progress, user);
    if (rc != 0) {
        // Half an image must never replace a file.
        device->device_flags |= DEVICE_WRITE_FAILED;
        return 0;
    }
    return 1;
}
