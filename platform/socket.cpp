// socket.cpp -- POSIX socket helpers of the appliance link.
#include "platform/socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// Makes, watches and closes the TCP sockets of the link, and looks up host names. A wake pairs an
// atomic flag, which records that it fired, with an eventfd, which makes a sleeping poll return.
// Nothing here reads the eventfd or clears the flag, so a fired wake stays fired. sock_wait
// watches the socket and the wakes together, and sock_connect relies on it so that another thread
// can cancel. Failures leave their number in errno, which sock_error_text can turn into words.
sock_wake::sock_wake() : fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

sock_wake::~sock_wake()
{
    if (fd >= 0)
        ::close(fd);
}

void sock_wake::fire()
{
    // The flag goes up before the write: a poll ended by the eventfd must already find any_fired
    // true, or sock_wait would go round again.
    fired.store(true);
    const uint64_t one = 1;
    // A full counter is still readable, which is all a waiter looks at.
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

bool sock_wakes::any_fired() const
{
    for (const sock_wake* w : list)
        if (w && w->fired.load())
            return true;
    return false;
}

int sock_wait(int fd, short events, int timeout_ms, const sock_wakes& wakes)
{
    // One slot for the socket and one for each entry of sock_wakes; a longer list there needs more
    // room here.
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {fd, events, 0};
    for (const sock_wake* w : wakes.list)
        if (w && w->fd >= 0)
            fds[n++] = {w->fd, POLLIN, 0};
    for (;;) {
        // Asked before sleeping, so a wake fired earlier ends the wait even if its eventfd could
        // not be made.
        if (wakes.any_fired())
            return SOCK_WOKEN;
        int r = ::poll(fds, n, timeout_ms < 0 ? -1 : timeout_ms);
        if (r < 0 && errno == EINTR)
            continue;   // a signal is no reason to give up the wait
        if (r < 0)
            return SOCK_FAILED;
        // Asked again before the result is used: a wake wins over a timeout or a socket that
        // became ready meanwhile.
        if (wakes.any_fired())
            return SOCK_WOKEN;
        if (r == 0)
            return SOCK_TIMED_OUT;
        if (fds[0].revents)
            return SOCK_READY;   // errors and hang-ups show in the next call
    }
}

int sock_connect(uint32_t address, uint16_t port, const sock_wakes& wakes)
{
    if (wakes.any_fired()) {
        errno = ECANCELED;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    auto fail = [fd](int err) {
        ::close(fd);
        // Set after the close, which may itself change errno; err was copied on the way in.
        errno = err;
        return -1;
    };
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = port;
    sa.sin_addr.s_addr = address;
    // Made without blocking, so that a cancel can end a connect in progress.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        int r = sock_wait(fd, POLLOUT, -1, wakes);
        if (r == SOCK_WOKEN)
            return fail(ECANCELED);
        if (r != SOCK_READY)
            return fail(errno ? errno : EIO);
        // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded (0) or
        // why it failed.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            return fail(errno);
        if (err != 0)
            return fail(err);
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    // Requests are small and answered one at a time: do not hold them back.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

ssize_t sock_send_some(int fd, const void* data, size_t length)
{
    return ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

ssize_t sock_recv_some(int fd, void* data, size_t length)
{
    return ::recv(fd, data, length, MSG_DONTWAIT);
}

void sock_shutdown(int fd)
{
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

int sock_close(int fd, bool abortive)
{
    if (fd < 0)
        return 1;
    if (abortive) {
        // Linger switched on with zero seconds makes close discard unsent data and reset the
        // connection.
        linger lg{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    } else {
        ::shutdown(fd, SHUT_RDWR);
    }
    return ::close(fd) == 0 ? 1 : 0;
}

int sock_peer_closed(int fd)
{
    if (fd < 0)
        return 1;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    // Nothing to report, or a poll that failed, counts as still open.
    if (r <= 0)
        return 0;
    char c;
    // Readable can mean data, end of stream or an error, and one byte tells them apart; MSG_PEEK
    // leaves it queued for the next receive.
    ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return 0;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    return 1;
}

namespace {

std::atomic<sock_lookup_fn> g_lookup{nullptr};

}  // namespace

void sock_set_lookup(sock_lookup_fn lookup)
{
    g_lookup.store(lookup);
}

int sock_lookup_ipv4(const char* host, uint32_t* address)
{
    int r;
    if (sock_lookup_fn lookup = g_lookup.load()) {
        r = lookup(host, address);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        r = ::getaddrinfo(host, nullptr, &hints, &list);
        if (r == 0 && !list)
            r = EAI_NONAME;
        if (r == 0) {
            *address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
            ::freeaddrinfo(list);
        }
    }
    if (r == 0)
        return 1;
    // Only EAI_SYSTEM leaves its reason in errno; the other resolver codes are not errno values
    // and are translated below.
    if (r == EAI_SYSTEM && errno)
        return 0;
    errno = r == EAI_MEMORY ? ENOMEM : SOCK_ERR_HOST_NOT_FOUND;
    return 0;
}

const char* sock_error_text(int error)
{
    // Everything else on Linux is a system error number with a system text;
    // the link sets its own texts where it picks a number itself.
    if (error == SOCK_ERR_REPLY_WAIT)
        return "The appliance did not reply in time; the connection was aborted.";
    if (error == SOCK_ERR_HOST_NOT_FOUND)
        return "Unable to parse network destination.";
    return std::strerror(error);
}
