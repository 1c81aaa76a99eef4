// random.cpp -- the strong random source over getrandom(2).
#include "platform/random.h"

#include <cerrno>
#include <sys/random.h>

// Loops until the whole buffer is filled, since one getrandom call may return fewer bytes than
// asked; a zero length succeeds at once.
int platform_random_bytes(void* out, size_t length)
{
    auto* p = static_cast<unsigned char*>(out);
    while (length > 0) {
        ssize_t n = ::getrandom(p, length, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return 1;
}
