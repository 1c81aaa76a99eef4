// blowfish.h -- the Blowfish block cipher and its byte-oriented 64-bit cipher-feedback mode.
#pragma once

#include <cstddef>
#include <cstdint>

// Blowfish works on 64-bit blocks in 16 rounds. Its P-array has one word per
// round plus two for the output; the key is folded into those 18 words, four
// bytes each, so bytes past the 72nd would have nowhere to go.
constexpr int BLOWFISH_ROUNDS = 16;
constexpr size_t BLOWFISH_P_WORDS = BLOWFISH_ROUNDS + 2;
constexpr size_t BLOWFISH_S_BOXES = 4;
constexpr size_t BLOWFISH_S_WORDS = 256;
constexpr size_t BLOWFISH_MAX_KEY = BLOWFISH_P_WORDS * 4;   // 72 bytes
constexpr size_t BLOWFISH_BLOCK = 8;                       // bytes in a block

// Values of blowfish_cfb64's `encrypt` argument.
constexpr int BLOWFISH_DECRYPT = 0;
constexpr int BLOWFISH_ENCRYPT = 1;

// A key schedule: the P-array followed by the four S-boxes (1042 words),
// derived from the key by blowfish_set_key. It holds key material: callers
// that keep one beyond a single use should clear it when done.
struct blowfish_schedule {
    uint32_t p[BLOWFISH_P_WORDS];
    uint32_t s[BLOWFISH_S_BOXES][BLOWFISH_S_WORDS];
};

// The standard key schedule from `key_len` bytes of `key`; bytes past the
// 72nd are ignored. An empty key leaves the P-array unmixed and runs the rest
// of the schedule as usual.
void blowfish_set_key(blowfish_schedule* schedule, size_t key_len, const uint8_t* key);

// Encrypts one block in place: block[0] holds the first four bytes of the
// block read big-endian, block[1] the last four.
void blowfish_encrypt_block(uint32_t block[2], const blowfish_schedule* schedule);

// CFB-64 over `length` bytes from `in` to `out` (which may be the same
// buffer). `ivec` is the 8-byte feedback register and `*num` the byte index
// into it (0 to 7); both are updated, so a stream can go on in a later call.
// `encrypt` is BLOWFISH_ENCRYPT or BLOWFISH_DECRYPT (any non-zero encrypts).
void blowfish_cfb64(const uint8_t* in, uint8_t* out, size_t length,
                    const blowfish_schedule* schedule, uint8_t ivec[BLOWFISH_BLOCK],
                    int* num, int encrypt);
