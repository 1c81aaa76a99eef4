// rmc_store.cpp -- the appliance kind of store: opening with the key
// handshake, the record commands, requests, closing and interrupting.
#include "rmc/rmc_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "config/bytes.h"
#include "platform/socket.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_message.h"
#include "store/store_kind.h"

namespace {

// What an open connection keeps besides its socket and key (which live in
// the store's device).
struct appliance_conn {
    // All zero until the handshake succeeds; until then the handshake brings a cipher of its own.
    rmc_cipher cipher{};                    // schedule of the connection key
    std::shared_ptr<sock_wake> interrupt;   // fired by store_interrupt
    std::shared_ptr<sock_wake> cancel;      // the opening thread's cancel, while opening
    // Each channel points at this flag, so a failure in one exchange makes later ones fail at once
    // with ENOTCONN instead of waiting.
    bool broken = false;                    // out of step: shut down
};

// Declared ahead because conn_of compares against its address, while the table itself needs the
// functions below.
extern const store_ops appliance_ops;

appliance_conn* conn_of(const config_store* store)
{
    // The table's address serves as the type tag: only a store that carries it has an
    // appliance_conn behind impl, which makes the cast below valid.
    if (!store || store->ops != &appliance_ops)
        return nullptr;
    return static_cast<appliance_conn*>(store->impl);
}

// The cipher is a parameter because the handshake runs under the network key and everything later
// under the connection key. The channel borrows raw pointers from conn, so it must not outlive it.
rmc_channel channel_of(config_store* store, appliance_conn* conn, const rmc_cipher* cipher)
{
    rmc_channel ch{store->device->descriptor, cipher, {}, &conn->broken};
    ch.wakes.list[0] = conn->interrupt.get();
    // Null once the opening is over, or when no cancel was bound.
    ch.wakes.list[1] = conn->cancel.get();
    return ch;
}

// Frees a message's bodies without touching errno.
void release(rmc_message* m)
{
    int err = errno;
    rmc_free_bodies(m);
    errno = err;
}

// One exchange on the connection: the request with copies of its bodies,
// then the reply into `reply`, whose bodies the caller frees. Answers 1 for a
// reply with code 0; 0 with errno = the code for a refused request (bodies
// received all the same, *replied set), or 0 with errno saying why the
// exchange failed.
int exchange(config_store* store, uint16_t command, const void* body1, size_t length1,
             const void* body2, size_t length2, rmc_message* reply, bool* replied = nullptr)
{
    if (replied)
        *replied = false;
    *reply = rmc_message{};
    // The reply is zeroed before the first check, so callers may release it after any failure.
    appliance_conn* conn = conn_of(store);
    if (!conn) {
        errno = EOPNOTSUPP;
        return 0;
    }
    // The header holds 32-bit lengths; without this check a body of 4294967296 bytes would be
    // announced as 0.
    if (length1 > UINT32_MAX || length2 > UINT32_MAX) {
        errno = EINVAL;
        return 0;
    }
    const rmc_channel ch = channel_of(store, conn, &conn->cipher);
    rmc_message m{};
    m.command = command;
    m.length1 = static_cast<uint32_t>(length1);
    m.length2 = static_cast<uint32_t>(length2);
    // Casting const away is harmless here: with the copy flag the send enciphers and frees its own
    // copies, never these buffers.
    m.body1 = static_cast<uint8_t*>(const_cast<void*>(body1));
    m.body2 = static_cast<uint8_t*>(const_cast<void*>(body2));
    if (!rmc_channel_send(ch, &m, RMC_SEND_COPY))
        return 0;
    // The keep flag fits because the reply was zeroed above and holds no bodies to free.
    return rmc_channel_receive(ch, reply, RMC_RECEIVE_KEEP, replied);
}

// An exchange whose answer is the result word of the reply. A reply without
// a word is a protocol error, never a success.
int word_exchange(config_store* store, uint16_t command, const void* body1, size_t length1,
                  const void* body2, size_t length2, uint32_t* word)
{
    rmc_message reply;
    *word = 0;
    int ok = exchange(store, command, body1, length1, body2, length2, &reply);
    // Four bytes are the least that hold the word; anything after them is ignored.
    if (ok && reply.length1 < 4) {
        errno = EPROTO;
        rmc_set_error_text("The reply of the appliance carried no result.");
        ok = 0;
    }
    if (ok)
        *word = get_be32(reply.body1);
    // The word has been read by now, and release keeps the errno that the caller judges the result
    // by.
    release(&reply);
    return ok;
}

// A fixed-width field, so that a number following the name sits at offset RMC_NAME_FIELD whatever
// the name's length.
void name_field(uint8_t out[RMC_NAME_FIELD], const char* name)
{
    set_text(reinterpret_cast<char*>(out), RMC_NAME_FIELD, name);
}

// Only adds a text: a word of 0 arrives in a reply with code 0, which leaves errno at 0 and no
// error text. The caller still sees errno 0.
void refused(uint32_t word)
{
    if (word == 0 && errno == 0)
        rmc_set_error_text(RMC_TEXT_REFUSED);
}

// Answers the bytes copied. A result of 0 has two meanings that errno separates: 0 for an absent
// record, non-zero for a failed exchange, a refusal or a buffer that is too small.
size_t appliance_read(config_store* store, const char* name, void* buffer, size_t size)
{
    uint8_t body[RMC_NAME_FIELD + 4];
    name_field(body, name);
    // The request tells the appliance the buffer size, capped at what the 32-bit field can carry.
    put_be32(body + RMC_NAME_FIELD, size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size));
    rmc_message reply;
    size_t n = 0;
    if (exchange(store, RMC_CMD_READ_RECORD, body, sizeof body, nullptr, 0, &reply)) {
        // An empty reply is an absent record; a longer one than the buffer
        // was still received whole, so the connection stays in step.
        if (reply.length1 > size) {
            // Nothing is copied, not even the part that would fit.
            errno = EINVAL;
        } else if (reply.length1 > 0) {
            std::memcpy(buffer, reply.body1, reply.length1);
            n = reply.length1;
        }
    }
    release(&reply);
    return n;
}

int appliance_write(config_store* store, const char* name, const void* data, size_t length)
{
    // Checked here as well as in exchange, because the length is also narrowed into the request
    // body below.
    if (length > UINT32_MAX) {
        errno = EINVAL;
        return 0;
    }
    uint8_t body[RMC_NAME_FIELD + 4];
    name_field(body, name);
    // The length travels twice: here after the name, and in the header as the length of body 2,
    // which is the record itself.
    put_be32(body + RMC_NAME_FIELD, static_cast<uint32_t>(length));
    uint32_t word;
    if (!word_exchange(store, RMC_CMD_WRITE_RECORD, body, sizeof body, data, length, &word))
        return 0;
    refused(word);
    return word ? 1 : 0;
}

int appliance_delete(config_store* store, const char* name)
{
    uint8_t body[RMC_NAME_FIELD];
    name_field(body, name);
    uint32_t word;
    // Both a failed exchange and a word of 0 answer 0; errno is non-zero only for the failure.
    return word_exchange(store, RMC_CMD_DELETE_RECORD, body, sizeof body, nullptr, 0, &word) && word
               ? 1
               : 0;
}

int appliance_exists(config_store*, const char*)
{
    return 0;   // the console keeps no directory of the appliance
}

int appliance_is_empty(config_store* store)
{
    uint32_t word;
    // A failed exchange also answers 1, so 1 alone does not prove the appliance empty; errno is
    // then non-zero.
    if (!word_exchange(store, RMC_CMD_IS_EMPTY, nullptr, 0, nullptr, 0, &word))
        return 1;
    return word ? 1 : 0;
}

int appliance_is_valid(config_store* store)
{
    uint32_t word;
    // Here a failed exchange counts as not valid, so 1 does mean that the appliance answered.
    return word_exchange(store, RMC_CMD_IS_VALID, nullptr, 0, nullptr, 0, &word) && word ? 1 : 0;
}

int appliance_format(config_store* store)
{
    uint32_t word;
    if (!word_exchange(store, RMC_CMD_FORMAT, nullptr, 0, nullptr, 0, &word))
        return 0;
    refused(word);
    return word ? 1 : 0;
}

int appliance_request(config_store* store, uint32_t command, const void* body1, size_t length1,
                      const void* body2, size_t length2, store_reply* out)
{
    // The wire command has 16 bits; 65536 would otherwise go out as command 0.
    if (command > UINT16_MAX) {
        errno = EINVAL;
        return 0;
    }
    rmc_message reply;
    bool replied = false;
    // The result is ignored on purpose: what counts is whether a whole reply came. A refused
    // request therefore answers 1 with its bodies filled in, and errno holds the appliance's code.
    exchange(store, static_cast<uint16_t>(command), body1, length1, body2, length2, &reply, &replied);
    int err = errno;
    if (replied && out) {
        // An absent body is a null pointer with length 0, which assigns an empty range.
        out->body1.assign(reply.body1, reply.body1 + reply.length1);
        out->body2.assign(reply.body2, reply.body2 + reply.length2);
    }
    rmc_free_bodies(&reply);
    errno = err;
    return replied ? 1 : 0;
}

int appliance_close(config_store* store, int abort)
{
    // Read directly, not through conn_of; a null is tolerated further down.
    auto* conn = static_cast<appliance_conn*>(store->impl);
    int ok = sock_close(store->device->descriptor, (abort & STORE_CLOSE_ABORT) != 0);
    int err = errno;
    store->device->descriptor = -1;
    store->device->device_flags &= ~DEVICE_OPEN;
    explicit_bzero(store->device->connection_key, sizeof store->device->connection_key);
    if (conn) {
        // The schedule is derived from the key, so it is wiped before its memory goes back to the
        // heap.
        rmc_cipher_clear(&conn->cipher);
        delete conn;
    }
    // With impl null, conn_of finds no connection, so later requests fail with EOPNOTSUPP instead
    // of using freed memory.
    store->impl = nullptr;
    errno = err;
    return ok;
}

// Filled by position, so the order must match the members of store_ops.
const store_ops appliance_ops = {
    "appliance",       appliance_read,     appliance_write,  appliance_delete,
    appliance_exists,  appliance_is_empty, appliance_is_valid, appliance_format,
    appliance_request, appliance_close,
};

}  // namespace

// Sends an empty request under the network key and takes the connection key from the first 16
// bytes of the reply's body 1. The store must already have its ops, impl and descriptor, since
// conn_of and channel_of read them.
int rmc_get_session_key(config_store* store)
{
    appliance_conn* conn = conn_of(store);
    if (!conn) {
        errno = EOPNOTSUPP;
        return 0;
    }
    // The network key as it stands now; a later change is for later
    // connections.
    uint8_t key[RMC_KEY_SIZE];
    rmc_handshake_key(key);
    rmc_cipher network;
    rmc_cipher_init(&network, key);
    explicit_bzero(key, sizeof key);

    const rmc_channel ch = channel_of(store, conn, &network);
    rmc_message m{};
    m.command = RMC_CMD_HANDSHAKE;
    // One message serves both ways: the send leaves it without bodies, so the receive can fill it
    // without freeing anything.
    int ok = rmc_channel_send(ch, &m, RMC_SEND_COPY) && rmc_channel_receive(ch, &m, RMC_RECEIVE_KEEP);
    rmc_cipher_clear(&network);
    if (ok && m.length1 < RMC_KEY_SIZE) {
        errno = EPROTO;
        rmc_set_error_text("The appliance did not send a connection key.");
        ok = 0;
    } else if (!ok && (errno == EIO || errno == ECONNRESET || errno == EPIPE)) {
        // Replaces the general text of a closed connection; errno stays as it was.
        rmc_set_error_text("The appliance closed the connection during the key handshake; "
                           "the network key may be wrong.");
    }
    if (ok) {
        std::memcpy(store->device->connection_key, m.body1, RMC_KEY_SIZE);
        // From here on exchanges use the connection key. The cipher also takes the vector set at
        // this moment, so a later rmc_set_iv does not affect this connection.
        rmc_cipher_init(&conn->cipher, store->device->connection_key);
        // The received body holds the key in plain form and is about to be freed.
        explicit_bzero(m.body1, m.length1);
    }
    release(&m);
    return ok;
}

int appliance_store_open(config_store* store, const char* name)
{
    uint32_t address = 0;
    uint16_t port = 0;
    uint32_t options = 0;
    if (!rmc_parse_url(name, &address, &port, &options))
        return 0;
    // The shared pointer keeps the wake alive through the opening, even if its other holders let
    // go.
    std::shared_ptr<sock_wake> cancel = rmc_bound_cancel();
    // A name lookup cannot be cut short; a cancel fired meanwhile counts now.
    if (cancel && cancel->fired.load()) {
        errno = ECANCELED;
        rmc_set_error_text("Connecting to the appliance was cancelled.");
        return 0;
    }
    int fd = rmc_connect(address, port);
    if (fd < 0) {
        int err = errno;
        rmc_set_error_text(err == ECANCELED ? "Connecting to the appliance was cancelled."
                                            : sock_error_text(err));
        errno = err;
        return 0;
    }

    auto* conn = new (std::nothrow) appliance_conn;
    if (conn) {
        conn->interrupt = std::make_shared<sock_wake>();
        conn->cancel = cancel;
    }
    // The store is still untouched here, so only the connection object and the socket need
    // undoing.
    if (!conn || !conn->interrupt->ok()) {
        delete conn;
        sock_close(fd, true);
        errno = ENOMEM;
        return 0;
    }
    // This must come before the handshake, which finds its connection through ops and impl.
    store->ops = &appliance_ops;
    store->impl = conn;
    store->flags |= STORE_REMOTE;
    store->device->descriptor = fd;
    store->device->address = address;
    store->device->port = port;
    store->device->device_flags |= DEVICE_OPEN;

    if (!rmc_get_session_key(store)) {
        int err = errno;
        if (err == ECANCELED)
            rmc_set_error_text("Connecting to the appliance was cancelled.");
        // Closing clears impl, the descriptor and the keys; ops and the remote flag are undone
        // here, so the store no longer counts as an appliance.
        appliance_close(store, STORE_CLOSE_ABORT);
        store->ops = nullptr;
        store->flags &= ~STORE_REMOTE;
        errno = err;
        return 0;
    }
    // Otherwise firing the cancel later would end ordinary exchanges on the open connection.
    conn->cancel.reset();   // the cancel is for the opening only
    return 1;
}

int store_same_url(config_store* store, const char* name)
{
    if (!store_is_remote(store) || !name)
        return 0;
    uint32_t address = 0;
    uint16_t port = 0;
    if (!rmc_parse_url(name, &address, &port, nullptr))
        return 0;
    return address == store->device->address && port == store->device->port ? 1 : 0;
}

int store_interrupt(config_store* store)
{
    appliance_conn* conn = conn_of(store);
    if (!conn)
        return 0;
    // A wait in progress ends with ECANCELED, and the exchange then marks the connection out of
    // step and shuts it down, so this ends the connection and not just one request. The store must
    // not be closed during the call.
    conn->interrupt->fire();
    return 1;
}

int store_socket(const config_store* store)
{
    return conn_of(store) ? store->device->descriptor : -1;
}

int rmc_peer_closed(config_store* store)
{
    appliance_conn* conn = conn_of(store);
    if (!conn)
        return 0;
    int fd = store->device->descriptor;
    // A connection marked out of step counts as closed without asking the socket.
    if (!conn->broken && !sock_peer_closed(fd))
        return 0;
    // Sent on every call that finds the connection closed, not just the first.
    rmc_notify(static_cast<uintptr_t>(fd), RMC_EVENT_CLOSE);
    return 1;
}

namespace {

// Runs a framing call on the store's connection under its connection key.
template <typename Fn>
int on_connection(config_store* store, Fn fn)
{
    appliance_conn* conn = conn_of(store);
    if (!conn) {
        errno = EOPNOTSUPP;
        return 0;
    }
    return fn(channel_of(store, conn, &conn->cipher));
}

}  // namespace

int rmc_send(config_store* store, rmc_message* message, int flags)
{
    // If the store has no appliance connection, the message is left untouched and its bodies still
    // belong to the caller.
    return on_connection(store, [&](const rmc_channel& ch) { return rmc_channel_send(ch, message, flags); });
}

int rmc_receive(config_store* store, rmc_message* message, int flags, bool* whole)
{
    // Set here too, because without a connection the receive that would clear it is never reached.
    if (whole)
        *whole = false;
    return on_connection(store,
                         [&](const rmc_channel& ch) { return rmc_channel_receive(ch, message, flags, whole); });
}
