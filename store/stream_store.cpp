// stream_store.cpp -- configuration stream files (".VKcfg"): named records
// behind 36-byte headers, ended by a closing record.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "config/bytes.h"
#include "platform/temp_beside.h"
#include "store/store_kind.h"
#include "store/stream_format.h"

namespace {

// A stream store's state. A stream opened for writing goes to a temporary
// file beside its target, renamed over the target only by a close that
// commits, so a failed or cancelled save keeps the old file.
struct stream_state {
    FILE* file = nullptr;
    bool owns_file = false;
    bool writing = false;
    bool write_failed = false;
    std::string target;
    std::string temp;
};

stream_state* state_of(config_store* store)
{
    return static_cast<stream_state*>(store->impl);
}

FILE* file_of(config_store* store)
{
    return static_cast<FILE*>(store->device->stream);
}

bool read_header(FILE* file, uint8_t header[STREAM_HEADER_SIZE])
{
    return std::fread(header, 1, STREAM_HEADER_SIZE, file) == STREAM_HEADER_SIZE;
}

bool header_has_magic(const uint8_t* header)
{
    return std::strncmp(reinterpret_cast<const char*>(header), STREAM_MAGIC, STREAM_MAGIC_FIELD) == 0;
}

bool header_names(const uint8_t* header, const char* name)
{
    const char* field = reinterpret_cast<const char*>(header + STREAM_NAME_OFFSET);
    size_t n = text_len(field, STREAM_NAME_FIELD);
    return std::strlen(name) == n && std::memcmp(field, name, n) == 0;
}

size_t stream_read(config_store* store, const char* name, void* buffer, size_t size)
{
    FILE* file = file_of(store);
    uint8_t header[STREAM_HEADER_SIZE];
    store->device->device_flags &= ~DEVICE_RECORD_FOUND;

    // Records read in the order they were written cost one header each.
    bool found = read_header(file, header) && header_has_magic(header) && header_names(header, name);
    if (!found) {
        errno = EINVAL;   // a stream must end with its closing record
        std::clearerr(file);
        if (std::fseek(file, 0, SEEK_SET) != 0)
            return 0;
        while (read_header(file, header)) {
            if (!header_has_magic(header)) {
                errno = EINVAL;
                break;
            }
            if (header_names(header, name)) {
                errno = 0;
                found = true;
                break;
            }
            if (header_names(header, STREAM_END_NAME)) {
                errno = ENOENT;
                break;
            }
            uint32_t skip = get_le32(header + STREAM_LENGTH_OFFSET);
            if (std::fseek(file, static_cast<long>(skip), SEEK_CUR) != 0)
                break;
        }
        if (!found)
            return 0;
    }
    store->device->device_flags |= DEVICE_RECORD_FOUND;
    uint32_t length = get_le32(header + STREAM_LENGTH_OFFSET);
    if (length > size) {
        errno = EINVAL;
        return 0;
    }
    if (length && std::fread(buffer, 1, length, file) != length) {
        // A record cut short is a damaged file, not an absent record.
        errno = EIO;
        return 0;
    }
    return length;
}

int stream_write(config_store* store, const char* name, const void* data, size_t length)
{
    if (length > UINT32_MAX) {
        errno = EINVAL;
        return 0;
    }
    uint8_t header[STREAM_HEADER_SIZE];
    stream_make_header(header, name, static_cast<uint32_t>(length));
    FILE* file = file_of(store);
    if (std::fwrite(header, 1, STREAM_HEADER_SIZE, file) != STREAM_HEADER_SIZE ||
        (length && std::fwrite(data, 1, length, file) != length)) {
        if (errno == 0)
            errno = EIO;
        state_of(store)->write_failed = true;
        return 0;
    }
    return 1;
}

int stream_delete(config_store*, const char*)
{
    return 0;   // records of a stream cannot be deleted
}

int stream_exists(config_store*, const char*)
{
    return 1;
}

int stream_is_empty(config_store*)
{
    return 0;
}

int stream_is_valid(config_store*)
{
    return 1;
}

int stream_format(config_store* store)
{
    FILE* file = file_of(store);
    std::clearerr(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return 0;
    stream_state* state = state_of(store);
    if (state->writing) {
        // A new stream is written from the start; nothing of an earlier one may trail it.
        if (std::fflush(file) != 0 || ftruncate(fileno(file), 0) != 0) {
            state->write_failed = true;
            return 0;
        }
    }
    return 1;
}

int stream_request(config_store*, uint32_t, const void*, size_t, const void*, size_t, store_reply*)
{
    errno = EOPNOTSUPP;
    return 0;
}

int stream_close(config_store* store, int abort)
{
    stream_state* state = state_of(store);
    FILE* file = file_of(store);
    int result = 1;
    if (state->writing) {
        bool commit = !(abort & STORE_CLOSE_ABORT) && !state->write_failed;
        if (commit) {
            uint8_t end[STREAM_HEADER_SIZE];
            stream_make_header(end, STREAM_END_NAME, 0);
            commit = std::fwrite(end, 1, STREAM_HEADER_SIZE, file) == STREAM_HEADER_SIZE &&
                     std::fflush(file) == 0 && fsync(fileno(file)) == 0;
        }
        // Put in place while the file is still open and locked, so that no
        // other save takes it for a leftover in between.
        int err = errno;
        if (commit && !temp_commit_beside(state->temp, state->target)) {
            err = errno;
            commit = false;
        }
        std::fclose(file);
        if (!commit) {
            ::unlink(state->temp.c_str());
            result = 0;
            errno = err ? err : EIO;
        }
    } else if (state->owns_file) {
        std::fclose(file);
    }
    store->device->stream = nullptr;
    delete state;
    store->impl = nullptr;
    return result;
}

// Opens a temporary file beside the target: owner-only, as every
// configuration file is (it holds keys in the clear).
FILE* open_temp_beside(const std::string& target, std::string& temp)
{
    int fd = temp_create_beside(target, temp, OWNER_ONLY_FILE_MODE);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
    }
    return file;
}

}  // namespace

const store_ops stream_store_ops = {
    "stream",
    stream_read,
    stream_write,
    stream_delete,
    stream_exists,
    stream_is_empty,
    stream_is_valid,
    stream_format,
    stream_request,
    stream_close,
};

void stream_make_header(uint8_t header[STREAM_HEADER_SIZE], const char* name, uint32_t length)
{
    std::memset(header, 0, STREAM_HEADER_SIZE);
    std::memcpy(header, STREAM_MAGIC, std::strlen(STREAM_MAGIC) + 1);
    size_t n = std::strlen(name);
    if (n > STREAM_NAME_FIELD - 1)
        n = STREAM_NAME_FIELD - 1;
    std::memcpy(header + STREAM_NAME_OFFSET, name, n);
    put_le32(header + STREAM_LENGTH_OFFSET, length);
}

int stream_store_open(config_store* store, const char* path, bool writing)
{
    auto* state = new stream_state;
    FILE* file;
    if (writing) {
        state->target = path;
        file = open_temp_beside(state->target, state->temp);
    } else {
        file = std::fopen(path, "r+be");
    }
    if (!file) {
        int err = errno;
        delete state;
        errno = err;
        return 0;
    }
    state->file = file;
    state->owns_file = true;
    state->writing = writing;
    store->ops = &stream_store_ops;
    store->impl = state;
    store->device->stream = file;
    store->device->device_flags |= DEVICE_OPEN;
    store->flags = STORE_STREAM | STORE_CLOSE_FILE | (writing ? STORE_WRITING : 0);
    return 1;
}

int stream_store_attach(config_store* store, void* file_ptr)
{
    FILE* file = static_cast<FILE*>(file_ptr);
    uint8_t header[STREAM_HEADER_SIZE];
    bool is_stream = read_header(file, header) &&
                     std::memcmp(header, STREAM_MAGIC, std::strlen(STREAM_MAGIC) + 1) == 0;
    std::clearerr(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return 0;
    if (!is_stream) {
        errno = ENOTSUP;
        return 0;
    }
    auto* state = new stream_state;
    state->file = file;
    state->owns_file = true;
    store->ops = &stream_store_ops;
    store->impl = state;
    store->device->stream = file;
    store->device->device_flags |= DEVICE_OPEN;
    store->flags = STORE_STREAM | STORE_CLOSE_FILE;
    return 1;
}
