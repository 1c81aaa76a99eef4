// rmc_message.h -- "RMC1" messages: their layout, how they are enciphered,
// sent and received, and the settings and notices of the appliance link.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/socket.h"
#include "rmc/blowfish.h"
#include "store/store.h"

// The wire header: 104 bytes, enciphered, integers big-endian once read:
//   0 magic "RMC1" (no NUL)   4 command (u16)     6 reserved (u16)
//   8 length of body 1 (u32) 12 length of body 2 (u32)
//  16 error code (i16; 0 in requests, 0 = success in replies)
//  18 reserved (u16)         20 error text (84 bytes, NUL-terminated)
// Body 1 and body 2 follow, each enciphered on its own; an empty body is
// absent from the wire.
constexpr size_t RMC_HEADER_SIZE = 104;
constexpr size_t RMC_ERROR_TEXT_SIZE = 84;
constexpr const char RMC_MAGIC[4] = {'R', 'M', 'C', '1'};

// Keys are 16-byte areas of which the cipher uses the first 7 bytes.
constexpr size_t RMC_KEY_SIZE = 16;
constexpr size_t RMC_KEY_USED = 7;
constexpr size_t RMC_IV_SIZE = BLOWFISH_BLOCK;

// Every send and receive call moves at most this many bytes.
constexpr size_t RMC_CHUNK_SIZE = 32256;

// The most a reply may announce for one body: far above anything the
// appliance answers (the largest record is a few megabytes), so a damaged or
// hostile length is refused before anything is allocated.
constexpr uint32_t RMC_MAX_BODY = 16u << 20;

// The wait for each chunk of a reply, and for each chunk of a request to be
// taken, unless a setting says otherwise.
constexpr int RMC_DEFAULT_REPLY_WAIT_MS = 60000;
// The slowest a whole reply may arrive, in bytes a second: a reply must be
// complete within the reply wait plus its announced length at this rate,
// however it trickles.
constexpr uint64_t RMC_FLOOR_RATE = 1024;

// The link's own texts for what the system would only number: a peer that
// went away (whatever the socket calls it: end of file, a broken pipe, a
// reset), and a request the appliance answered with a result word of 0.
constexpr const char* RMC_TEXT_CLOSED = "The appliance closed the connection.";
constexpr const char* RMC_TEXT_REFUSED = "The appliance refused the request.";

// The last-error text of a failed socket call on the link.
const char* rmc_socket_error_text(int error);

// rmc_send_message's flag: send copies of the bodies and leave the caller's
// buffers alone. Without it the bodies are enciphered in place and freed.
constexpr int RMC_SEND_COPY = 1;
// rmc_receive_message's flag: leave the body pointers already in the
// message alone instead of freeing them first.
constexpr int RMC_RECEIVE_KEEP = 1;

// One message in memory: the header fields in host order and the two
// bodies (malloc'd; whoever holds the message frees them, see
// rmc_free_bodies). Callers zero the message, then set the command, the
// lengths and the bodies.
struct rmc_message {
    char magic[4];
    uint16_t command;
    uint16_t reserved;
    uint32_t length1;
    uint32_t length2;
    int16_t error_code;
    uint16_t reserved2;
    char error_text[RMC_ERROR_TEXT_SIZE];
    uint8_t* body1;
    uint8_t* body2;
};

// Frees both bodies and clears their pointers and lengths.
void rmc_free_bodies(rmc_message* message);

// Sends header, body 1 and body 2 on a socket, each enciphered under `key`
// from the initialisation vector. Afterwards the message holds no bodies.
int rmc_send_message(int socket, rmc_message* message, int flags, const uint8_t key[RMC_KEY_SIZE]);
// Receives one message, allocating its bodies. A reply with a non-zero code
// answers 0 with errno set to the code (its bodies are still received).
int rmc_receive_message(int socket, rmc_message* message, int flags, const uint8_t key[RMC_KEY_SIZE]);
// Receives exactly `count` enciphered bytes and deciphers them.
int rmc_receive_bytes(int socket, void* destination, size_t count, const uint8_t key[RMC_KEY_SIZE]);

// The same on an appliance store's connection, under its connection key.
// Requests answered by several replies send once and receive in turn;
// `whole`, when given, tells a refused reply (still in step) from a failed
// receive (the connection is then out of step and no later receive waits).
int rmc_send(config_store* store, rmc_message* message, int flags);
int rmc_receive(config_store* store, rmc_message* message, int flags, bool* whole = nullptr);

// One piece enciphered or deciphered from the vector (the stored network key
// is kept this way too).
int rmc_encrypt_buffer(void* buffer, size_t count, const uint8_t key[RMC_KEY_SIZE]);
int rmc_decrypt_buffer(const void* source, void* destination, size_t count,
                       const uint8_t key[RMC_KEY_SIZE]);

// ---- settings (the console sets them at start-up from its profile) ----

// The protocol's initialisation vector. It belongs to the appliance: the
// built-in value is a placeholder until it is set to the appliance's.
void rmc_set_iv(const uint8_t iv[RMC_IV_SIZE]);
void rmc_get_iv(uint8_t iv[RMC_IV_SIZE]);

// The wait for each chunk of a reply, in milliseconds (at least 1).
void rmc_set_reply_wait(int milliseconds);
int rmc_reply_wait();

// ---- connection notices ----

// The close event of a notice (the socket layer's FD_CLOSE).
constexpr uint32_t RMC_EVENT_CLOSE = 32;

// Called synchronously, from whatever thread runs the exchange: with (0, 0)
// after a socket error or an expired wait (a notice without an event), and
// with (socket, RMC_EVENT_CLOSE) when a watcher finds that the appliance
// closed the connection between exchanges (rmc_peer_closed).
using rmc_notify_fn = void (*)(uintptr_t socket, uint32_t event, void* user);
void rmc_set_notify(rmc_notify_fn notify, void* user);
void rmc_notify(uintptr_t socket, uint32_t event);

// ---- internal: what the connection code runs exchanges on ----

// A key schedule kept for as long as its key is in use, with the vector it
// starts every piece from.
struct rmc_cipher {
    blowfish_schedule schedule;
    uint8_t iv[RMC_IV_SIZE];
};

// Builds the schedule of the first 7 key bytes and takes the current vector.
void rmc_cipher_init(rmc_cipher* cipher, const uint8_t key[RMC_KEY_SIZE]);
// Wipes the key material.
void rmc_cipher_clear(rmc_cipher* cipher);
// One piece, from the vector with index 0.
void rmc_cipher_run(const rmc_cipher* cipher, const uint8_t* in, uint8_t* out, size_t length,
                    int encrypt);

// One exchange's ground: the socket, the cipher, the wakes that may end a
// wait, and the connection's out-of-step mark (null for a bare socket, whose
// owner decides what to do with it). A connection marked out of step is shut
// down, since the next reply could not be told from a late one.
struct rmc_channel {
    int socket;
    const rmc_cipher* cipher;
    sock_wakes wakes;
    bool* broken;
};

int rmc_channel_send(const rmc_channel& channel, rmc_message* message, int flags);
// `whole`, when given, tells whether a whole message arrived, whatever its
// code: a refused request still got its reply.
int rmc_channel_receive(const rmc_channel& channel, rmc_message* message, int flags,
                        bool* whole = nullptr);
