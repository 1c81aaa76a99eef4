// md5.h -- the MD5 message digest and the "$1$" MD5-based password hash.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t MD5_DIGEST_SIZE = 16;
constexpr size_t MD5_BLOCK_SIZE = 64;

// An MD5 computation in progress: the four chaining words, the message
// length so far in bits (low word first) and the bytes of a partial block.
struct md5_context {
    uint32_t state[4];
    uint32_t count[2];
    uint8_t buffer[MD5_BLOCK_SIZE];
};

void md5_init(md5_context* ctx);
void md5_update(md5_context* ctx, const void* input, size_t len);
// Writes the digest and wipes the context; start again with md5_init.
void md5_final(uint8_t digest[MD5_DIGEST_SIZE], md5_context* ctx);

// The inner steps. md5_transform mixes one 64-byte block into the chaining
// words; md5_encode and md5_decode move `len` bytes (a multiple of 4) between
// little-endian bytes and words; md5_pad appends the padding and the bit
// length without producing the digest.
void md5_transform(uint32_t state[4], const uint8_t block[MD5_BLOCK_SIZE]);
void md5_encode(uint8_t* out, const uint32_t* in, size_t len);
void md5_decode(uint32_t* out, const uint8_t* in, size_t len);
void md5_pad(md5_context* ctx);

// The hash text: "$1$", at most 8 salt characters, "$", and 22 characters of
// the crypt alphabet, then the NUL.
constexpr const char* MD5CRYPT_MAGIC = "$1$";
constexpr size_t MD5CRYPT_SALT_MAX = 8;
constexpr size_t MD5CRYPT_SIZE = 3 + MD5CRYPT_SALT_MAX + 1 + 22 + 1;   // 35 bytes

// MD5-based crypt of `password` with `salt`. The salt may start with "$1$",
// which is skipped; what follows is used up to its first "$", its end or 8
// characters, so a stored hash serves as the salt to check a password
// against it. Answers a static buffer that the next call overwrites, or null
// when an argument is null. Not for concurrent use: see md5crypt_r.
const char* md5crypt(const char* password, const char* salt);

// The same into `out` (MD5CRYPT_SIZE bytes are always enough): 1 on success;
// 0 when `out` is too small or an argument is null, with `out` left as an
// empty text whenever it has room for one, so no cut hash is ever seen.
int md5crypt_r(const char* password, const char* salt, char* out, size_t out_size);

// Writes `n` characters of the crypt alphabet, 6 bits of `value` each, lowest
// bits first. Writes no terminator.
void crypt_to64(char* dest, uint32_t value, int n);
