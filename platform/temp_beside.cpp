// temp_beside.cpp -- temporary files beside the file they will replace.
#include "platform/temp_beside.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t SUFFIX_LETTERS = 6;   // what mkostemp puts in place of XXXXXX
constexpr int CREATE_ATTEMPTS = 8;

std::atomic<void (*)(const char*)> g_sync_observer{nullptr};

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_suffix_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name temp_create_beside gives a temporary file of `base`.
bool is_temp_name(const char* name, const std::string& base)
{
    const std::string n(name);
    if (n.size() != base.size() + 1 + SUFFIX_LETTERS || n.compare(0, base.size(), base) != 0 || n[base.size()] != '.')
        return false;
    for (size_t i = base.size() + 1; i < n.size(); ++i)
        if (!is_suffix_letter(n[i]))
            return false;
    return true;
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void close_keeping_errno(int fd)
{
    int err = errno;
    ::close(fd);
    errno = err;
}

}  // namespace

int temp_remove_stale(const std::string& target)
{
    const std::string base = base_of(target);
    if (base.empty())
        return 0;
    DIR* dir = opendir(folder_of(target).c_str());
    if (!dir)
        return 0;
    const int dfd = dirfd(dir);
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (!is_temp_name(entry->d_name, base))
            continue;
        // Never through a link, never a device or a pipe that could block.
        int fd = openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        // A save in progress holds its lock; an older program's file is old.
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            now - held.st_mtime >= TEMP_STALE_SECONDS && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dfd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, named) &&
            unlinkat(dfd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    closedir(dir);
    return removed;
}

int temp_create_beside(const std::string& target, std::string& temp, mode_t new_mode)
{
    mode_t mode = new_mode & 0777;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Replacing a file must not get round what writing it would meet.
        if (!(st.st_mode & S_IWUSR)) {
            errno = EACCES;
            return -1;
        }
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return -1;
        mode &= st.st_mode & 0777;
    }
    temp_remove_stale(target);
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        temp = target + ".XXXXXX";
        int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (fchmod(fd, mode) != 0) {
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = err;
            return -1;
        }
        // Locked, and still the file of that name: a cleaner of another
        // process can no longer take it.
        struct stat held;
        struct stat named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
            ::lstat(temp.c_str(), &named) == 0 && same_file(held, named))
            return fd;
        close_keeping_errno(fd);
    }
    errno = EEXIST;
    return -1;
}

int temp_commit_beside(const std::string& temp, const std::string& target)
{
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return 0;
    // The rename is done; a folder that cannot be synced does not undo it.
    const std::string folder = folder_of(target);
    int err = errno;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        const bool synced = fsync(fd) == 0;
        ::close(fd);
        auto observer = g_sync_observer.load();
        if (synced && observer)
            observer(folder.c_str());
    }
    errno = err;
    return 1;
}

void temp_set_sync_observer(void (*observer)(const char* folder))
{
    g_sync_observer.store(observer);
}
