// rmc_message.cpp -- framing, enciphering and transport of "RMC1" messages.
#include "rmc/rmc_message.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>

#include "config/bytes.h"

namespace {

// Placeholder until the console sets the appliance's own vector.
uint8_t g_iv[RMC_IV_SIZE] = {'V', 'K', 'A', 'D', 'M', 'I', 'N', '0'};
std::mutex g_settings_mutex;
std::atomic<int> g_reply_wait{RMC_DEFAULT_REPLY_WAIT_MS};

rmc_notify_fn g_notify = nullptr;
void* g_notify_user = nullptr;

void wipe(void* p, size_t n)
{
    explicit_bzero(p, n);
}

// What a failed exchange leaves behind. `text_set` says the exchange already
// put a text of its own in place (the appliance's message, or a specific
// one), so the system text of errno must not replace it.
struct outcome {
    bool text_set = false;

    void text(const char* t)
    {
        rmc_set_error_text(t);
        text_set = true;
    }

    // Step 9 of the framing: a failure without a text gets errno's.
    int finish(int ok)
    {
        int err = errno;
        if (!text_set && err > 0)
            rmc_set_error_text(rmc_socket_error_text(err));
        errno = err;
        return ok;
    }
};

// Marks the connection out of step: nothing more can be read from it in
// order, so it is shut down (the watcher then sees it closed).
void out_of_step(const rmc_channel& ch)
{
    if (ch.broken) {
        *ch.broken = true;
        int err = errno;
        sock_shutdown(ch.socket);
        errno = err;
    }
}

bool refuse_broken(const rmc_channel& ch, outcome& out)
{
    if (ch.broken && *ch.broken) {
        errno = ENOTCONN;
        out.text("The connection to the appliance is closed.");
        return true;
    }
    return false;
}

using clock_point = std::chrono::steady_clock::time_point;

// The time a reply of `bytes` may take on top of the reply wait, at the
// floor rate.
std::chrono::milliseconds trickle_allowance(uint64_t bytes)
{
    return std::chrono::milliseconds((bytes * 1000 + RMC_FLOOR_RATE - 1) / RMC_FLOOR_RATE);
}

clock_point reply_deadline(uint64_t bytes)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(rmc_reply_wait()) + trickle_allowance(bytes);
}

// One wait's limit: the reply wait, or less when the deadline comes first;
// 0 once it has passed.
int wait_left(clock_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0)
        return 0;
    return left < rmc_reply_wait() ? static_cast<int>(left) : rmc_reply_wait();
}

// Sends one enciphered piece in chunks. Each chunk must be taken within the
// reply wait, as each chunk of a reply must come within it: an appliance
// that stops reading cannot hold the connection for ever. On failure errno
// says why.
bool send_piece(const rmc_channel& ch, const uint8_t* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const size_t want = length - done < RMC_CHUNK_SIZE ? length - done : RMC_CHUNK_SIZE;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rmc_reply_wait());
        size_t sent = 0;
        while (sent < want) {
            const int limit = wait_left(deadline);
            int w = limit > 0 ? sock_wait(ch.socket, POLLOUT, limit, ch.wakes) : SOCK_TIMED_OUT;
            if (w == SOCK_WOKEN) {
                errno = ECANCELED;
                return false;
            }
            if (w == SOCK_TIMED_OUT) {
                errno = SOCK_ERR_REPLY_WAIT;
                rmc_notify(0, 0);
                return false;
            }
            if (w != SOCK_READY)
                return false;
            ssize_t n = sock_send_some(ch.socket, data + done + sent, want - sent);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                if (n == 0 || errno == 0)
                    errno = EIO;
                rmc_notify(0, 0);
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        done += sent;
    }
    return true;
}

// Receives `count` enciphered bytes into `dest` and deciphers them there;
// each chunk within the reply wait, and all of them by the deadline.
bool receive_piece(const rmc_channel& ch, uint8_t* dest, size_t count, outcome& out, clock_point deadline)
{
    size_t done = 0;
    errno = 0;
    while (done < count) {
        const int limit = wait_left(deadline);
        int w = limit > 0 ? sock_wait(ch.socket, POLLIN, limit, ch.wakes) : SOCK_TIMED_OUT;
        if (w == SOCK_WOKEN) {
            errno = ECANCELED;
            out.text("The exchange with the appliance was stopped.");
            return false;
        }
        if (w == SOCK_TIMED_OUT) {
            errno = SOCK_ERR_REPLY_WAIT;
            rmc_notify(0, 0);
            return false;
        }
        if (w != SOCK_READY) {
            rmc_notify(0, 0);
            return false;
        }
        size_t want = count - done < RMC_CHUNK_SIZE ? count - done : RMC_CHUNK_SIZE;
        ssize_t n = sock_recv_some(ch.socket, dest + done, want);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n < 0) {
            int err = errno;
            rmc_notify(0, 0);
            errno = err ? err : EIO;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            out.text(RMC_TEXT_CLOSED);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    rmc_cipher_run(ch.cipher, dest, dest, count, BLOWFISH_DECRYPT);
    return true;
}

void encode_header(const rmc_message* m, uint8_t out[RMC_HEADER_SIZE])
{
    std::memset(out, 0, RMC_HEADER_SIZE);
    std::memcpy(out, RMC_MAGIC, sizeof RMC_MAGIC);
    put_be16(out + 4, m->command);
    put_be16(out + 6, m->reserved);
    put_be32(out + 8, m->length1);
    put_be32(out + 12, m->length2);
    put_be16(out + 16, static_cast<uint16_t>(m->error_code));
    put_be16(out + 18, m->reserved2);
    std::memcpy(out + 20, m->error_text, RMC_ERROR_TEXT_SIZE);
}

void decode_header(const uint8_t in[RMC_HEADER_SIZE], rmc_message* m)
{
    std::memcpy(m->magic, in, sizeof m->magic);
    m->command = get_be16(in + 4);
    m->reserved = get_be16(in + 6);
    m->length1 = get_be32(in + 8);
    m->length2 = get_be32(in + 12);
    m->error_code = static_cast<int16_t>(get_be16(in + 16));
    m->reserved2 = get_be16(in + 18);
    std::memcpy(m->error_text, in + 20, RMC_ERROR_TEXT_SIZE);
}

bool text_is_blank(const char* s, size_t n)
{
    for (size_t i = 0; i < n && s[i]; ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n' && s[i] != '\v' &&
            s[i] != '\f')
            return false;
    return true;
}

// Receives one body of the announced length into a fresh buffer.
bool receive_body(const rmc_channel& ch, uint32_t length, uint8_t** body, outcome& out, clock_point deadline)
{
    *body = nullptr;
    if (length == 0)
        return true;
    auto* p = static_cast<uint8_t*>(std::malloc(length));
    if (!p) {
        errno = ENOMEM;
        return false;
    }
    if (!receive_piece(ch, p, length, out, deadline)) {
        std::free(p);
        return false;
    }
    *body = p;
    return true;
}

}  // namespace

const char* rmc_socket_error_text(int error)
{
    // The appliance dropping the link shows as end of file between replies,
    // as a broken pipe when the next request goes out, and as a reset in the
    // middle of one: to the administrator all are the same event.
    if (error == EPIPE || error == ECONNRESET)
        return RMC_TEXT_CLOSED;
    return sock_error_text(error);
}

void rmc_free_bodies(rmc_message* message)
{
    std::free(message->body1);
    std::free(message->body2);
    message->body1 = nullptr;
    message->body2 = nullptr;
    message->length1 = 0;
    message->length2 = 0;
}

// ---- settings and notices ----

void rmc_set_iv(const uint8_t iv[RMC_IV_SIZE])
{
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    std::memcpy(g_iv, iv, RMC_IV_SIZE);
}

void rmc_get_iv(uint8_t iv[RMC_IV_SIZE])
{
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    std::memcpy(iv, g_iv, RMC_IV_SIZE);
}

void rmc_set_reply_wait(int milliseconds)
{
    g_reply_wait.store(milliseconds > 0 ? milliseconds : 1);
}

int rmc_reply_wait()
{
    return g_reply_wait.load();
}

void rmc_set_notify(rmc_notify_fn notify, void* user)
{
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    g_notify = notify;
    g_notify_user = user;
}

void rmc_notify(uintptr_t socket, uint32_t event)
{
    rmc_notify_fn fn;
    void* user;
    {
        std::lock_guard<std::mutex> lock(g_settings_mutex);
        fn = g_notify;
        user = g_notify_user;
    }
    if (fn) {
        int err = errno;
        fn(socket, event, user);
        errno = err;
    }
}

// ---- the cipher ----

void rmc_cipher_init(rmc_cipher* cipher, const uint8_t key[RMC_KEY_SIZE])
{
    blowfish_set_key(&cipher->schedule, RMC_KEY_USED, key);
    rmc_get_iv(cipher->iv);
}

void rmc_cipher_clear(rmc_cipher* cipher)
{
    wipe(cipher, sizeof *cipher);
}

void rmc_cipher_run(const rmc_cipher* cipher, const uint8_t* in, uint8_t* out, size_t length,
                    int encrypt)
{
    uint8_t reg[RMC_IV_SIZE];
    std::memcpy(reg, cipher->iv, sizeof reg);
    int num = 0;
    blowfish_cfb64(in, out, length, &cipher->schedule, reg, &num, encrypt);
}

int rmc_encrypt_buffer(void* buffer, size_t count, const uint8_t key[RMC_KEY_SIZE])
{
    rmc_cipher c;
    rmc_cipher_init(&c, key);
    auto* p = static_cast<uint8_t*>(buffer);
    rmc_cipher_run(&c, p, p, count, BLOWFISH_ENCRYPT);
    rmc_cipher_clear(&c);
    return 1;
}

int rmc_decrypt_buffer(const void* source, void* destination, size_t count,
                       const uint8_t key[RMC_KEY_SIZE])
{
    rmc_cipher c;
    rmc_cipher_init(&c, key);
    rmc_cipher_run(&c, static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination),
                   count, BLOWFISH_DECRYPT);
    rmc_cipher_clear(&c);
    return 1;
}

// ---- sending and receiving ----

int rmc_channel_send(const rmc_channel& ch, rmc_message* m, int flags)
{
    outcome out;
    const uint32_t n1 = m->length1;
    const uint32_t n2 = m->length2;
    rmc_clear_error();
    errno = 0;

    uint8_t* b1 = n1 ? m->body1 : nullptr;
    uint8_t* b2 = n2 ? m->body2 : nullptr;
    bool ok = (!n1 || b1) && (!n2 || b2);
    // Without the copy flag the caller's buffers pass to this call, which
    // enciphers them in place and frees them.
    bool free_after = !(flags & RMC_SEND_COPY);
    if (!ok) {
        errno = EINVAL;
    } else if (flags & RMC_SEND_COPY) {
        uint8_t* c1 = n1 ? static_cast<uint8_t*>(std::malloc(n1)) : nullptr;
        uint8_t* c2 = n2 ? static_cast<uint8_t*>(std::malloc(n2)) : nullptr;
        if ((n1 && !c1) || (n2 && !c2)) {
            std::free(c1);
            std::free(c2);
            errno = ENOMEM;
            ok = false;
        } else {
            if (n1)
                std::memcpy(c1, b1, n1);
            if (n2)
                std::memcpy(c2, b2, n2);
            b1 = c1;
            b2 = c2;
            free_after = true;
        }
    }
    if (ok && refuse_broken(ch, out))
        ok = false;

    if (ok) {
        uint8_t header[RMC_HEADER_SIZE];
        encode_header(m, header);
        rmc_cipher_run(ch.cipher, header, header, sizeof header, BLOWFISH_ENCRYPT);
        ok = send_piece(ch, header, sizeof header);
        if (ok && n1) {
            rmc_cipher_run(ch.cipher, b1, b1, n1, BLOWFISH_ENCRYPT);
            ok = send_piece(ch, b1, n1);
        }
        if (ok && n2) {
            rmc_cipher_run(ch.cipher, b2, b2, n2, BLOWFISH_ENCRYPT);
            ok = send_piece(ch, b2, n2);
        }
        if (!ok) {
            if (errno == ECANCELED)
                out.text("The exchange with the appliance was stopped.");
            // A request cut short leaves the appliance waiting for the rest.
            out_of_step(ch);
        }
    }

    int err = errno;
    if (free_after) {
        // A send cut short leaves plain text behind (a login's password):
        // nothing a send frees keeps it.
        if (b1)
            wipe(b1, n1);
        if (b2)
            wipe(b2, n2);
        std::free(b1);
        std::free(b2);
    }
    m->body1 = nullptr;
    m->body2 = nullptr;
    m->length1 = 0;
    m->length2 = 0;
    errno = err;
    return out.finish(ok ? 1 : 0);
}

int rmc_channel_receive(const rmc_channel& ch, rmc_message* m, int flags, bool* whole)
{
    outcome out;
    if (whole)
        *whole = false;
    rmc_clear_error();
    errno = 0;
    if (!(flags & RMC_RECEIVE_KEEP))
        rmc_free_bodies(m);
    m->length1 = 0;
    m->length2 = 0;
    m->body1 = nullptr;
    m->body2 = nullptr;
    if (refuse_broken(ch, out))
        return out.finish(0);

    // A reply that trickles in is bounded as a whole: the reply wait, plus
    // what it announces at the floor rate.
    clock_point deadline = reply_deadline(RMC_HEADER_SIZE);
    uint8_t header[RMC_HEADER_SIZE];
    if (!receive_piece(ch, header, sizeof header, out, deadline)) {
        out_of_step(ch);
        return out.finish(0);
    }
    rmc_message reply{};
    decode_header(header, &reply);
    if (std::memcmp(reply.magic, RMC_MAGIC, sizeof RMC_MAGIC) != 0) {
        // The usual sign of a reply under another key: nothing after it can
        // be found again in the stream.
        errno = EBADMSG;
        out.text("The reply of the appliance could not be read; the network key may be wrong.");
        out_of_step(ch);
        return out.finish(0);
    }
    std::memcpy(m->magic, reply.magic, sizeof m->magic);
    m->command = reply.command;
    m->reserved = reply.reserved;
    m->error_code = reply.error_code;
    m->reserved2 = reply.reserved2;
    std::memcpy(m->error_text, reply.error_text, RMC_ERROR_TEXT_SIZE);
    m->error_text[RMC_ERROR_TEXT_SIZE - 1] = 0;

    if (reply.error_code > 0 && !text_is_blank(reply.error_text, RMC_ERROR_TEXT_SIZE)) {
        char text[RMC_ERROR_TEXT_SIZE + 1] = {};
        std::memcpy(text, reply.error_text, text_len(reply.error_text, RMC_ERROR_TEXT_SIZE));
        out.text(text);
    }

    if (reply.length1 > RMC_MAX_BODY || reply.length2 > RMC_MAX_BODY) {
        errno = EIO;
        out.text("The appliance announced a reply larger than any it sends; the connection was closed.");
        out_of_step(ch);
        return out.finish(0);
    }
    deadline += trickle_allowance(static_cast<uint64_t>(reply.length1) + reply.length2);
    if (!receive_body(ch, reply.length1, &m->body1, out, deadline)) {
        out_of_step(ch);
        return out.finish(0);
    }
    m->length1 = reply.length1;
    if (!receive_body(ch, reply.length2, &m->body2, out, deadline)) {
        out_of_step(ch);
        return out.finish(0);
    }
    m->length2 = reply.length2;
    if (whole)
        *whole = true;

    if (reply.error_code != 0) {
        errno = reply.error_code;   // sign-extended, as the appliance sent it
        return out.finish(0);
    }
    errno = 0;
    return 1;
}

namespace {

// Runs one call of the bare-socket interface under a schedule of `key`,
// wiped afterwards.
template <typename Fn>
int with_key(int socket, const uint8_t key[RMC_KEY_SIZE], Fn fn)
{
    rmc_cipher cipher;
    rmc_cipher_init(&cipher, key);
    const rmc_channel ch{socket, &cipher, {}, nullptr};
    int ok = fn(ch);
    int err = errno;
    rmc_cipher_clear(&cipher);
    errno = err;
    return ok;
}

}  // namespace

int rmc_send_message(int socket, rmc_message* message, int flags, const uint8_t key[RMC_KEY_SIZE])
{
    return with_key(socket, key, [&](const rmc_channel& ch) { return rmc_channel_send(ch, message, flags); });
}

int rmc_receive_message(int socket, rmc_message* message, int flags, const uint8_t key[RMC_KEY_SIZE])
{
    return with_key(socket, key, [&](const rmc_channel& ch) { return rmc_channel_receive(ch, message, flags); });
}

int rmc_receive_bytes(int socket, void* destination, size_t count, const uint8_t key[RMC_KEY_SIZE])
{
    return with_key(socket, key, [&](const rmc_channel& ch) {
        outcome out;
        return receive_piece(ch, static_cast<uint8_t*>(destination), count, out, reply_deadline(count)) ? 1 : 0;
    });
}
