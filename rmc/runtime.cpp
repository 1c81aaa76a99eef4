// runtime.cpp -- runtime image versions, their text, and runtime update files.
#include "rmc/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/bytes.h"
#include "rmc/rmc_admin.h"
#include "rmc/rmc_message.h"

namespace {

constexpr size_t RUNTIME_CHECK_BYTES = RUNTIME_FILE_HEADER_SIZE + RUNTIME_TAR_BLOCK_SIZE;

const char* const product_suffix[] = {
    nullptr, " Gold", " Bronze", " Sample", " Bench", " VK-S", " VK-Chip", " VK-M", " VK-L",
};

// The mark `mark` at `offset`, followed by `after` more bytes inside the buffer.
bool mark_at(const uint8_t* p, size_t size, size_t offset, const char* mark, size_t after)
{
    const size_t n = std::strlen(mark);
    return offset + n + after <= size && std::memcmp(p + offset, mark, n) == 0;
}

// The runtime file header and the first tar block: the magic in any letter
// case, and "ustar" with its NUL (the GNU form has spaces there instead).
bool parts_match(const uint8_t* header, const uint8_t* block)
{
    return strncasecmp(reinterpret_cast<const char*>(header), RUNTIME_FILE_MAGIC,
                       std::strlen(RUNTIME_FILE_MAGIC)) == 0 &&
           std::memcmp(block + RUNTIME_TAR_MAGIC_OFFSET, "ustar", 6) == 0;
}

// Reads exactly `count` bytes (fewer only at the end of the file).
size_t read_full(int fd, uint8_t* p, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// An open runtime update file and its size; only regular files qualify.
struct runtime_file {
    int fd = -1;
    uint64_t size = 0;

    ~runtime_file()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool open(const char* path)
    {
        if (!path)
            return rmc_admin_fail(EINVAL, "No runtime update file was named.");
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            int err = errno;
            return rmc_admin_fail(err, nullptr);   // the system text of errno
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            int err = errno;
            return rmc_admin_fail(err, nullptr);   // the system text of errno
        }
        if (!S_ISREG(st.st_mode))
            return rmc_admin_fail(EINVAL, "The runtime update is not a plain file.");
        size = static_cast<uint64_t>(st.st_size);
        return true;
    }
};

bool not_runtime_file()
{
    return rmc_admin_fail(EINVAL, "The file is not a runtime update file.");
}

}  // namespace

int runtime_find_version(const void* image, size_t size, version_word* version)
{
    if (!image || !version)
        return 0;
    const auto* p = static_cast<const uint8_t*>(image);
    const size_t long_len = std::strlen(RUNTIME_MARK_LONG);
    const size_t short_len = std::strlen(RUNTIME_MARK_SHORT);
    for (size_t at = 0; at < RUNTIME_MARK_WINDOW; ++at) {
        if (mark_at(p, size, at, RUNTIME_MARK_LONG, 4)) {
            *version = get_be32(p + at + long_len);
            return 1;
        }
        if (mark_at(p, size, at, RUNTIME_MARK_SHORT, 4)) {
            *version = get_be32(p + at + short_len);
            return 1;
        }
    }
    for (size_t at = 0; at < RUNTIME_BOOT_WINDOW; ++at) {
        if (mark_at(p, size, at, RUNTIME_MARK_BOOT, 0)) {
            *version = RUNTIME_BOOT_VERSION;
            return 1;
        }
    }
    return 0;
}

void version_to_text(version_word version, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    const unsigned product = version >> 28;
    std::string out;
    if (product == 0 || product >= sizeof product_suffix / sizeof product_suffix[0]) {
        out = "Unknown product";
    } else {
        char numbers[48];
        std::snprintf(numbers, sizeof numbers, " %ld.%ld.%ld", static_cast<long>((version >> 24) & 0xf),
                      static_cast<long>((version >> 16) & 0xff), static_cast<long>((version >> 8) & 0xff));
        out = std::string("Velk Box") + product_suffix[product] + numbers;
        if (version & 0x80) {
            out += " pre-release ";
            out += static_cast<char>('a' + (version & 0x7f));
        }
    }
    // Cut like pieces appended one by one as far as the buffer allows.
    set_text(text, size, out.c_str());
}

int runtime_file_check(const char* path)
{
    runtime_file file;
    if (!file.open(path))
        return 0;
    uint8_t head[RUNTIME_CHECK_BYTES];
    if (read_full(file.fd, head, sizeof head) != sizeof head ||
        !parts_match(head, head + RUNTIME_FILE_HEADER_SIZE))
        return not_runtime_file();
    return 1;
}

int runtime_upload(config_store* store, const char* path)
{
    if (!rmc_admin_store(store))
        return 0;
    // One open file is sized, checked and sent, so what was checked is what
    // goes out.
    runtime_file file;
    if (!file.open(path))
        return 0;
    if (file.size > RUNTIME_FILE_MAX)
        return rmc_admin_fail(EFBIG, "The runtime update file is far larger than any runtime update.");
    if (file.size < RUNTIME_CHECK_BYTES)
        return not_runtime_file();

    rmc_message m{};
    m.command = RMC_CMD_RUNTIME_UPLOAD;
    m.length1 = RUNTIME_FILE_HEADER_SIZE;
    m.length2 = static_cast<uint32_t>(file.size - RUNTIME_FILE_HEADER_SIZE);
    m.body1 = static_cast<uint8_t*>(std::malloc(m.length1));
    m.body2 = static_cast<uint8_t*>(std::malloc(m.length2));
    if (!m.body1 || !m.body2) {
        rmc_free_bodies(&m);
        return rmc_admin_fail(ENOMEM, "Not enough memory for the runtime update.");
    }
    if (read_full(file.fd, m.body1, m.length1) != m.length1 || read_full(file.fd, m.body2, m.length2) != m.length2) {
        rmc_free_bodies(&m);
        return rmc_admin_fail(EIO, "The runtime update file could not be read whole.");
    }
    if (!parts_match(m.body1, m.body2)) {
        rmc_free_bodies(&m);
        return not_runtime_file();
    }
    // Sent without copies: the send enciphers the bodies in place and frees them.
    if (!rmc_send(store, &m, 0))
        return 0;
    int ok = rmc_receive(store, &m, RMC_RECEIVE_KEEP);
    int err = errno;
    rmc_free_bodies(&m);
    errno = err;
    return ok ? 1 : 0;
}
