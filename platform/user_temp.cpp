// user_temp.cpp -- the user's own temporary folder.
#include "platform/user_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// An absolute folder named by the environment, or empty.
std::string env_dir(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

}  // namespace

int user_private_dir(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return 0;
    // What stands there may be someone else's, or open to them.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0077) != 0) {
        errno = EACCES;
        return 0;
    }
    return 1;
}

int user_temp_dir(std::string& dir)
{
    const std::string uid = std::to_string(static_cast<unsigned long>(geteuid()));
    std::string tmp = env_dir("TMPDIR");
    std::string candidates[3] = {(tmp.empty() ? std::string("/tmp") : tmp) + "/vkadmin-" + uid};
    if (std::string runtime = env_dir("XDG_RUNTIME_DIR"); !runtime.empty())
        candidates[1] = runtime + "/vkadmin";
    std::string cache = env_dir("XDG_CACHE_HOME");
    if (cache.empty()) {
        if (std::string home = env_dir("HOME"); !home.empty())
            cache = home + "/.cache";
    }
    // The cache folder itself is the user's own; made private when missing.
    if (!cache.empty() && (mkdir(cache.c_str(), 0700) == 0 || errno == EEXIST))
        candidates[2] = cache + "/vkadmin";
    int err = EACCES;
    for (const std::string& path : candidates) {
        if (path.empty())
            continue;
        if (user_private_dir(path)) {
            dir = path;
            return 1;
        }
        err = errno;
    }
    errno = err;
    return 0;
}
