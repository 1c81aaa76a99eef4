// user_temp.cpp -- the user's own temporary folder.
#include "platform/user_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int user_temp_dir(std::string& dir)
{
    const char* base = std::getenv("TMPDIR");
    std::string path = (base && *base == '/') ? base : "/tmp";
    path += "/vkadmin-" + std::to_string(static_cast<unsigned long>(getuid()));
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return 0;
    // A shared folder: what stands there may be someone else's.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0) {
        errno = EACCES;
        return 0;
    }
    dir = path;
    return 1;
}
