// socket.h -- blocking TCP over POSIX sockets, with waits that another thread
// can cut short, and readable texts for the error numbers of the link.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The Windows Sockets number the appliance link has always reported for a
// reply that did not come within the wait (WSAECONNABORTED); the console's
// messages and its users know it, so it is kept.
constexpr int SOCK_ERR_REPLY_WAIT = 10053;
// The Windows Sockets number of a host name that no lookup knows
// (WSAHOST_NOT_FOUND): the console tells an appliance name it cannot reach
// this way from one that did not answer.
constexpr int SOCK_ERR_HOST_NOT_FOUND = 11001;

// A wake-up another thread can fire to end every wait that watches it, now
// and later. Firing is safe from any thread; the object lives as long as its
// longest user (share it through std::shared_ptr).
struct sock_wake {
    int fd = -1;                         // eventfd, readable once fired
    std::atomic<bool> fired{false};

    sock_wake();
    ~sock_wake();
    sock_wake(const sock_wake&) = delete;
    sock_wake& operator=(const sock_wake&) = delete;

    bool ok() const { return fd >= 0; }
    void fire();
};

// The wakes one wait watches (null entries are skipped).
struct sock_wakes {
    const sock_wake* list[2] = {nullptr, nullptr};
    bool any_fired() const;
};

// Results of sock_wait.
constexpr int SOCK_READY = 1;
constexpr int SOCK_TIMED_OUT = 0;
constexpr int SOCK_FAILED = -1;   // errno says why
constexpr int SOCK_WOKEN = -2;    // a wake fired

// Waits until the socket is readable (events POLLIN) or writable (POLLOUT),
// at most timeout_ms (negative: no limit), unless a wake fires first.
int sock_wait(int fd, short events, int timeout_ms, const sock_wakes& wakes);

// A TCP connection to an IPv4 address and port (both in network order),
// blocking once made. The attempt ends early when a wake fires (ECANCELED).
// Answers the socket, or -1 with errno set.
int sock_connect(uint32_t address, uint16_t port, const sock_wakes& wakes);

// One send or receive of at most `length` bytes that never blocks and never
// raises SIGPIPE; answers what send(2)/recv(2) answer.
ssize_t sock_send_some(int fd, const void* data, size_t length);
ssize_t sock_recv_some(int fd, void* data, size_t length);

// Ends both directions at once; a thread blocked on the socket wakes up and
// the peer sees the connection close.
void sock_shutdown(int fd);

// Closes a socket: abortively (reset, nothing lingers) or after shutting
// both directions down. Answers 0 with errno set when the close failed.
int sock_close(int fd, bool abortive);

// Between exchanges: 1 when the peer has closed the connection (or it
// failed), 0 when it is open, whether or not bytes are waiting.
int sock_peer_closed(int fd);

// Looks a host name up; its first IPv4 address in network order. Answers 0
// with errno set when there is none: SOCK_ERR_HOST_NOT_FOUND for a name no
// lookup knows, else the system's reason.
int sock_lookup_ipv4(const char* host, uint32_t* address);

// Test hook: answers every lookup in place of the system's resolver, as
// getaddrinfo answers (0 with the address, or an EAI_ code); null puts the
// system's back.
using sock_lookup_fn = int (*)(const char* host, uint32_t* address);
void sock_set_lookup(sock_lookup_fn lookup);

// A readable text for an error number the console can show: the link's own
// numbers first, then the system's text.
const char* sock_error_text(int error);
