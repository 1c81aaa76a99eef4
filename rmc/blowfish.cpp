// blowfish.cpp -- Blowfish key schedule, block encryption and CFB-64.
#include "rmc/blowfish.h"

#include "config/bytes.h"

#include <cstring>

namespace {

#include "rmc/blowfish_tables.inc"

static_assert(sizeof blowfish_pi_p == sizeof(blowfish_schedule::p));
static_assert(sizeof blowfish_pi_s == sizeof(blowfish_schedule::s));

inline uint32_t blowfish_f(const blowfish_schedule* k, uint32_t x)
{
    return ((k->s[0][x >> 24] + k->s[1][(x >> 16) & 0xff]) ^ k->s[2][(x >> 8) & 0xff]) +
           k->s[3][x & 0xff];
}

// The 16 rounds on the two halves, inlined where a stream needs them.
inline void encrypt_words(uint32_t& left, uint32_t& right, const blowfish_schedule* k)
{
    const uint32_t* p = k->p;
    uint32_t l = left;
    uint32_t r = right;
    // Two rounds per pass, so the halves trade roles by name instead of by swap.
    for (int i = 0; i < BLOWFISH_ROUNDS; i += 2) {
        l ^= p[i];
        r ^= blowfish_f(k, l);
        r ^= p[i + 1];
        l ^= blowfish_f(k, r);
    }
    left = r ^ p[BLOWFISH_ROUNDS + 1];
    right = l ^ p[BLOWFISH_ROUNDS];
}

// Four independent blocks at once: their rounds interleave, so the table
// loads of one block overlap the others' instead of waiting in turn. The
// lanes are spelled out so that they stay in registers.
inline void encrypt_words4(uint32_t (&left)[4], uint32_t (&right)[4], const blowfish_schedule* k)
{
    const uint32_t* p = k->p;
    uint32_t l0 = left[0], l1 = left[1], l2 = left[2], l3 = left[3];
    uint32_t r0 = right[0], r1 = right[1], r2 = right[2], r3 = right[3];
    for (int i = 0; i < BLOWFISH_ROUNDS; i += 2) {
        const uint32_t pa = p[i], pb = p[i + 1];
        l0 ^= pa, l1 ^= pa, l2 ^= pa, l3 ^= pa;
        r0 ^= blowfish_f(k, l0) ^ pb;
        r1 ^= blowfish_f(k, l1) ^ pb;
        r2 ^= blowfish_f(k, l2) ^ pb;
        r3 ^= blowfish_f(k, l3) ^ pb;
        l0 ^= blowfish_f(k, r0);
        l1 ^= blowfish_f(k, r1);
        l2 ^= blowfish_f(k, r2);
        l3 ^= blowfish_f(k, r3);
    }
    const uint32_t pl = p[BLOWFISH_ROUNDS + 1], pr = p[BLOWFISH_ROUNDS];
    left[0] = r0 ^ pl, left[1] = r1 ^ pl, left[2] = r2 ^ pl, left[3] = r3 ^ pl;
    right[0] = l0 ^ pr, right[1] = l1 ^ pr, right[2] = l2 ^ pr, right[3] = l3 ^ pr;
}

// Blocks deciphered per batch.
constexpr size_t CFB_DECRYPT_BATCH = 4;   // the lanes of encrypt_words4

}   // namespace

void blowfish_encrypt_block(uint32_t block[2], const blowfish_schedule* schedule)
{
    encrypt_words(block[0], block[1], schedule);
}

void blowfish_set_key(blowfish_schedule* schedule, size_t key_len, const uint8_t* key)
{
    std::memcpy(schedule->p, blowfish_pi_p, sizeof schedule->p);
    std::memcpy(schedule->s, blowfish_pi_s, sizeof schedule->s);

    if (key_len > BLOWFISH_MAX_KEY)
        key_len = BLOWFISH_MAX_KEY;
    // The key is taken cyclically, four bytes big-endian per P word. With no
    // key bytes there is nothing to cycle through, so P stays as it is.
    if (key_len > 0) {
        size_t j = 0;
        for (size_t i = 0; i < BLOWFISH_P_WORDS; ++i) {
            uint32_t word = 0;
            for (int b = 0; b < 4; ++b) {
                word = (word << 8) | key[j];
                j = (j + 1 == key_len) ? 0 : j + 1;
            }
            schedule->p[i] ^= word;
        }
    }

    // Each table word in turn is replaced by the encryption of the previous
    // block, starting from the zero block, under the schedule as it stands.
    uint32_t block[2] = {0, 0};
    for (size_t i = 0; i < BLOWFISH_P_WORDS; i += 2) {
        blowfish_encrypt_block(block, schedule);
        schedule->p[i] = block[0];
        schedule->p[i + 1] = block[1];
    }
    for (auto& box : schedule->s) {
        for (size_t i = 0; i < BLOWFISH_S_WORDS; i += 2) {
            blowfish_encrypt_block(block, schedule);
            box[i] = block[0];
            box[i + 1] = block[1];
        }
    }
}

void blowfish_cfb64(const uint8_t* in, uint8_t* out, size_t length,
                    const blowfish_schedule* schedule, uint8_t ivec[BLOWFISH_BLOCK],
                    int* num, int encrypt)
{
    // The index names a byte of an 8-byte register; keep it there whatever
    // the caller hands in.
    unsigned n = static_cast<unsigned>(*num) % BLOWFISH_BLOCK;
    size_t i = 0;

    // One byte at a time up to a block boundary (and for the tail); in
    // between whole blocks with the register held in two words.
    auto one_byte = [&] {
        if (n == 0) {
            uint32_t l = get_be32(ivec), r = get_be32(ivec + 4);
            encrypt_words(l, r, schedule);
            put_be32(ivec, l);
            put_be32(ivec + 4, r);
        }
        // Read the input byte before writing: in and out may be one buffer.
        const uint8_t c = in[i];
        const uint8_t o = static_cast<uint8_t>(c ^ ivec[n]);
        out[i] = o;
        ivec[n] = encrypt ? o : c;   // the register always takes the cipher text
        n = (n + 1) % BLOWFISH_BLOCK;
        ++i;
    };
    while (i < length && n != 0)
        one_byte();
    if (length - i >= BLOWFISH_BLOCK) {
        uint32_t l = get_be32(ivec), r = get_be32(ivec + 4);
        // Deciphering, each block's key stream is the encryption of the
        // cipher block before it, all known already: a batch of blocks is
        // enciphered together. (Enciphering has to wait for each block.)
        constexpr size_t batch_bytes = CFB_DECRYPT_BATCH * BLOWFISH_BLOCK;
        for (; !encrypt && length - i >= batch_bytes; i += batch_bytes) {
            uint32_t kl[CFB_DECRYPT_BATCH], kr[CFB_DECRYPT_BATCH];
            uint32_t cl[CFB_DECRYPT_BATCH], cr[CFB_DECRYPT_BATCH];
            // Every cipher block is read before anything is written: in and
            // out may be one buffer.
            for (size_t j = 0; j < CFB_DECRYPT_BATCH; j++) {
                cl[j] = get_be32(in + i + j * BLOWFISH_BLOCK);
                cr[j] = get_be32(in + i + j * BLOWFISH_BLOCK + 4);
                kl[j] = j == 0 ? l : cl[j - 1];
                kr[j] = j == 0 ? r : cr[j - 1];
            }
            encrypt_words4(kl, kr, schedule);
            for (size_t j = 0; j < CFB_DECRYPT_BATCH; j++) {
                put_be32(out + i + j * BLOWFISH_BLOCK, cl[j] ^ kl[j]);
                put_be32(out + i + j * BLOWFISH_BLOCK + 4, cr[j] ^ kr[j]);
            }
            l = cl[CFB_DECRYPT_BATCH - 1];
            r = cr[CFB_DECRYPT_BATCH - 1];
        }
        for (; length - i >= BLOWFISH_BLOCK; i += BLOWFISH_BLOCK) {
            encrypt_words(l, r, schedule);
            const uint32_t pl = get_be32(in + i), pr = get_be32(in + i + 4);
            const uint32_t cl = pl ^ l, cr = pr ^ r;
            put_be32(out + i, cl);
            put_be32(out + i + 4, cr);
            l = encrypt ? cl : pl;
            r = encrypt ? cr : pr;
        }
        // The register holds the last cipher block, used whole: index 0.
        put_be32(ivec, l);
        put_be32(ivec + 4, r);
    }
    while (i < length)
        one_byte();
    *num = static_cast<int>(n);
}
