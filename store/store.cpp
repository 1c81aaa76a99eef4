// store.cpp -- creating and closing stores, and the dispatch of their operations.
#include "store/store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/socket.h"
#include "rmc/rmc_store.h"
#include "store/disk.h"
#include "store/image_store.h"
#include "store/store_kind.h"

namespace {

// Creates and closes store handles and passes each record operation to the table in the handle's
// ops, which the opener for the chosen kind fills in. A handle lives from store_create to
// store_close, and the operations in between rely on ops being set. Record operations first clear
// the error text and errno, so what stands afterwards belongs to the latest call. The error text
// is shared by the whole process under one mutex, while errno stays per thread.
std::mutex g_error_mutex;
std::string g_last_error;
bool g_has_error = false;

// Every operation starts as an open does: no error text, no error number.
void begin_operation()
{
    rmc_clear_error();
    errno = 0;
}

// Zeroed memory leaves ops and impl null until an opener sets them. Both structs hold plain data
// only, so calloc and free suffice without constructors.
config_store* new_handle()
{
    auto* store = static_cast<config_store*>(std::calloc(1, sizeof(config_store)));
    if (!store)
        return nullptr;
    store->device = static_cast<store_device*>(std::calloc(1, sizeof(store_device)));
    if (!store->device) {
        std::free(store);
        return nullptr;
    }
    // Zero is a valid descriptor, so "none open" has to be -1.
    store->device->raw_handle = -1;
    store->device->descriptor = -1;
    return store;
}

// Releases memory only. Descriptors, streams and impl must already have been released by the
// kind's close or by the failed open.
void free_handle(config_store* store)
{
    if (!store)
        return;
    std::free(store->device);
    std::free(store);
}

}  // namespace

void rmc_clear_error()
{
    std::lock_guard<std::mutex> lock(g_error_mutex);
    g_last_error.clear();
    g_has_error = false;
}

void rmc_set_error_text(const char* text)
{
    std::lock_guard<std::mutex> lock(g_error_mutex);
    g_last_error = text ? text : "";
    g_has_error = text != nullptr;
}

std::string rmc_last_error_text()
{
    // Taken first, before locking or building strings can change errno.
    int err = errno;
    {
        std::lock_guard<std::mutex> lock(g_error_mutex);
        // A text of only white space, such as " \n", counts as unset and falls through to the
        // errno text.
        if (g_has_error && g_last_error.find_first_not_of(" \t\n\v\f\r") != std::string::npos)
            return g_last_error;
    }
    return sock_error_text(err);
}

// On a null return impl has not been taken over and still belongs to the caller.
config_store* store_create_with_ops(const store_ops* ops, void* impl, uint32_t flags)
{
    config_store* store = new_handle();
    if (!store)
        return nullptr;
    store->ops = ops;
    store->impl = impl;
    store->flags = flags;
    store->device->device_flags = DEVICE_OPEN;
    return store;
}

config_store* store_create(const char* name, uint32_t mode, store_progress_fn progress, void* user)
{
    begin_operation();
    if (!name) {
        errno = EINVAL;
        return nullptr;
    }
    config_store* store = new_handle();
    if (!store) {
        errno = ENOMEM;
        return nullptr;
    }
    store->progress = progress;
    store->progress_user = user;

    const bool writing = (mode & STORE_MODE_WRITE) != 0;
    // Tested before every other mode bit, so it overrides even STORE_MODE_REMOTE and the floppy
    // check.
    if (mode & STORE_MODE_STREAM_PATH) {
        if (!stream_store_open(store, name, writing)) {
            int err = errno;
            free_handle(store);
            errno = err;
            return nullptr;
        }
        return store;
    }
    // A configuration saved to a plain file is a stream file.
    const bool stream = writing && !(mode & STORE_MODE_KEEP_IMAGE) && !disk_is_floppy_name(name);
    // For a plain file name, mode 1 gives a stream store, 129 (write and keep image) an image
    // store, and 0 an image open that may still turn into a stream store.
    int opened;
    if (mode & STORE_MODE_REMOTE)
        opened = appliance_store_open(store, name);
    else if (stream)
        opened = stream_store_open(store, name, true);
    else
        opened = image_store_open(store, name, mode);
    if (!opened) {
        // Freeing may change errno, so the opener's reason is carried across it.
        int err = errno;
        free_handle(store);
        errno = err;
        return nullptr;
    }
    return store;
}

// The handle is gone afterwards even when the result is 0, so a failed commit cannot be retried on
// it.
int store_close(config_store* store, int abort)
{
    if (!store)
        return 1;
    int result = store->ops && store->ops->close ? store->ops->close(store, abort) : 1;
    int err = errno;
    free_handle(store);
    errno = err;
    return result;
}

int store_is_remote(const config_store* store)
{
    return store && (store->flags & STORE_REMOTE) ? 1 : 0;
}

void store_set_progress(config_store* store, store_progress_fn progress, void* user)
{
    if (!store)
        return;
    store->progress = progress;
    store->progress_user = user;
}

int store_report_progress(config_store* store, int percent)
{
    if (!store || !store->progress)
        return 0;
    return store->progress(store, percent, store->progress_user);
}

// A record of length zero also returns 0 and ends with ENOENT, so the result alone does not tell
// it from an absent one.
size_t store_read_record(config_store* store, const char* name, void* buffer, size_t size)
{
    begin_operation();
    size_t n = 0;
    if (!store || !name)
        errno = EINVAL;
    else
        n = store->ops->read_record(store, name, buffer, size);
    // A failed read always says why; without a reason the record is absent.
    if (n == 0 && errno == 0)
        errno = ENOENT;
    return n;
}

int store_write_record(config_store* store, const char* name, const void* data, size_t length)
{
    begin_operation();
    // Null data is accepted only with length 0, which writes an empty record.
    if (!store || !name || (!data && length)) {
        errno = EINVAL;
        return 0;
    }
    return store->ops->write_record(store, name, data, length);
}

int store_delete_record(config_store* store, const char* name)
{
    begin_operation();
    if (!store || !name) {
        errno = EINVAL;
        return 0;
    }
    return store->ops->delete_record(store, name);
}

int store_record_exists(config_store* store, const char* name)
{
    begin_operation();
    if (!store || !name)
        return 0;
    return store->ops->record_exists(store, name);
}

int store_is_empty(config_store* store)
{
    begin_operation();
    if (!store)
        return 0;
    return store->ops->is_empty(store);
}

int store_is_valid(config_store* store)
{
    begin_operation();
    if (!store)
        return 0;
    return store->ops->is_valid(store);
}

int store_format(config_store* store)
{
    begin_operation();
    if (!store)
        return 0;
    return store->ops->format(store);
}

int store_request(config_store* store, uint32_t command, const void* body1, size_t length1,
                  const void* body2, size_t length2, store_reply* reply)
{
    begin_operation();
    // Emptied before any check, so a failed request leaves no bodies of an earlier reply behind.
    if (reply) {
        reply->body1.clear();
        reply->body2.clear();
    }
    if (!store || !store->ops->request) {
        errno = EOPNOTSUPP;
        return 0;
    }
    return store->ops->request(store, command, body1, length1, body2, length2, reply);
}
