// fuzz_runtime.cpp -- recognising runtime images and runtime update files of
// any content: the version marks and their text, the update file's header
// and its first archive block.
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "rmc/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The image search reads only what it is given: a copy of exactly the
    // input, so that any read past it is caught.
    std::vector<uint8_t> image(data, data + size);
    version_word version = 0;
    if (runtime_find_version(image.data(), image.size(), &version)) {
        char text[64];
        version_to_text(version, text, sizeof text);
        version_to_text(version, text, 1 + size % sizeof text);
    }

    // The same bytes as a runtime update file, read through its path.
    int fd = memfd_create("fuzz_runtime", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size)) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        runtime_file_check(path);
    }
    ::close(fd);
    return 0;
}
