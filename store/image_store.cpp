// image_store.cpp -- the image kind of store: a floppy drive, a
// floppy-image file or an image file holding a configuration image area.
#include "store/image_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/temp_beside.h"
#include "store/disk.h"
#include "store/image_area.h"
#include "store/store_kind.h"

namespace {

// An image file opened for writing is worked on as a copy beside it (so
// that sectors we never write, such as a runtime image, keep their bytes),
// renamed over it only by a close that commits: a failed or cancelled save
// keeps the old file. A floppy is written in place.
struct image_state {
    bool on_copy = false;
    std::string target;
    std::string copy;
};

image_state* state_of(config_store* store)
{
    return static_cast<image_state*>(store->impl);
}

// Copies the file at path (when there is one) into fd.
bool copy_file_into(const char* path, int fd)
{
    int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno == ENOENT;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR)
                ok = false;
            else if (w > 0)
                done += w;
        }
        if (!ok)
            break;
    }
    int err = errno;
    ::close(in);
    errno = err;
    return ok;
}

void set_error(const char* format, const char* name)
{
    char text[512];
    std::snprintf(text, sizeof text, format, name);
    rmc_set_error_text(text);
}

// Ends an open that failed: closes what it opened, keeping errno.
int fail_open(config_store* store)
{
    int err = errno ? errno : EIO;
    if (image_state* state = state_of(store)) {
        if (state->on_copy)
            ::unlink(state->copy.c_str());
        delete state;
    }
    disk_close(store);
    store->ops = nullptr;
    store->impl = nullptr;
    errno = err;
    return 0;
}

// A read-only file that begins like a stream file becomes a stream store.
bool attach_stream(config_store* store)
{
    int fd = fcntl(store->device->descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return false;
    }
    if (!stream_store_attach(store, file)) {
        std::fclose(file);
        return false;
    }
    ::close(store->device->descriptor);
    store->device->descriptor = -1;
    return true;
}

bool all_zero(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (bytes[i])
            return false;
    return true;
}

size_t image_read(config_store* store, const char* name, void* buffer, size_t size)
{
    return area_read_record(store, name, buffer, size);
}

int image_write(config_store* store, const char* name, const void* data, size_t length)
{
    return area_write_record(store, name, data, length);
}

int image_delete(config_store* store, const char* name)
{
    return area_delete_record(store, name);
}

int image_exists(config_store* store, const char* name)
{
    store_dir_entry entry;
    return store_find_entry(store, name, &entry);
}

int image_is_empty(config_store* store)
{
    return area_is_empty(store);
}

int image_is_valid(config_store* store)
{
    uint8_t header[AREA_HEADER_BYTES];
    size_t present = 0;
    if (!area_read_header(store, header, &present))
        return 0;
    if (present == AREA_HEADER_BYTES && area_recognise(header))
        return 1;
    errno = ENOENT;
    return 0;
}

int image_format(config_store* store)
{
    return disk_lock(store->device) && store_init_image(store) ? 1 : 0;
}

int image_request(config_store*, uint32_t, const void*, size_t, const void*, size_t, store_reply*)
{
    errno = EOPNOTSUPP;
    return 0;
}

int image_close(config_store* store, int abort)
{
    image_state* state = state_of(store);
    store_device* device = store->device;
    int result = 1;
    int err = 0;
    if (state->on_copy) {
        bool commit = !(abort & STORE_CLOSE_ABORT) && !(device->device_flags & DEVICE_WRITE_FAILED);
        if (commit && fsync(device->descriptor) != 0) {
            err = errno;
            commit = false;
        }
        // Put in place while the copy is still open and locked.
        if (commit && !temp_commit_beside(state->copy, state->target)) {
            err = errno;
            commit = false;
        }
        disk_close(store);
        if (!commit) {
            ::unlink(state->copy.c_str());
            result = 0;
        }
    } else {
        disk_close(store);
    }
    delete state;
    store->impl = nullptr;
    if (!result)
        errno = err ? err : EIO;
    return result;
}

const store_ops image_store_ops = {
    "image",
    image_read,
    image_write,
    image_delete,
    image_exists,
    image_is_empty,
    image_is_valid,
    image_format,
    image_request,
    image_close,
};

}  // namespace

int image_store_is(const config_store* store)
{
    return store && store->ops == &image_store_ops ? 1 : 0;
}

int image_store_open(config_store* store, const char* name, uint32_t mode)
{
    const bool writing = (mode & STORE_MODE_WRITE) != 0;
    const bool floppy = disk_is_floppy_name(name) != 0;
    store_device* device = store->device;
    auto state = std::make_unique<image_state>();

    if (!floppy && writing) {
        int fd = temp_create_beside(name, state->copy, OWNER_ONLY_FILE_MODE);
        if (fd < 0)
            return 0;
        device->descriptor = fd;
        state->on_copy = true;
        state->target = name;
        store->ops = &image_store_ops;
        store->impl = state.release();
        if (!copy_file_into(name, fd))
            return fail_open(store);
    } else {
        if (!disk_open(device, name, writing))
            return 0;
        if (!floppy && attach_stream(store))
            return 1;
        store->ops = &image_store_ops;
        store->impl = state.release();
    }

    store->base_sector = floppy || (mode & STORE_MODE_CONFIG_AREA) ? STORE_CONFIG_AREA_SECTOR : 0;
    if (mode & STORE_MODE_KEEP_IMAGE)
        store->flags |= STORE_WRITING;
    if (!disk_lock(device))
        return fail_open(store);

    uint8_t header[AREA_HEADER_BYTES];
    size_t present = 0;
    if (!area_read_header(store, header, &present))
        return fail_open(store);
    // A file cut short inside its header holds no area.
    const int kind = present == AREA_HEADER_BYTES ? area_recognise(header) : 0;
    errno = ENOENT;
    if (kind == 4) {
        std::memcpy(store->header, header, STORE_HEADER_SIZE);
    } else if (kind == 2 || kind == 3) {
        std::memset(store->header, 0, sizeof store->header);
        std::memcpy(store->header, AREA_MAGIC4, AREA_MAGIC_SIZE);
        if (kind == 2) {
            store->flags = STORE_OLD_NATHDR2;
            std::memcpy(store->old_header2, header, STORE_HEADER_SIZE);
        } else {
            store->flags = STORE_OLD_NATHDR3;
            std::memcpy(store->old_header3, header, STORE_OLD_HEADER3_SIZE);
        }
    } else {
        struct stat st;
        // A small file of other bytes is something else: opening it as an
        // empty configuration would invite saving over it.
        if (!writing && !floppy && fstat(device->descriptor, &st) == 0 &&
            static_cast<uint64_t>(st.st_size) < DISK_RUNTIME_BYTES && !all_zero(header, present)) {
            set_error("%s is not a configuration file.", name);
            errno = EINVAL;
            return fail_open(store);
        }
        if (mode & STORE_MODE_ACCEPT_EMPTY) {
            // Empty, with a current magic so that a first write makes a valid area.
            std::memset(store->header, 0, sizeof store->header);
            std::memcpy(store->header, AREA_MAGIC4, AREA_MAGIC_SIZE);
        } else if (writing) {
            if (!store_init_image(store))
                return fail_open(store);
        } else {
            set_error("No configuration was found in %s.", name);
            errno = ENOENT;
            return fail_open(store);
        }
    }
    device->device_flags |= DEVICE_OPEN;
    return 1;
}
