// md5.cpp -- MD5 after RFC 1321 and the "$1$" password hash built on it.
#include "rmc/md5.h"

#include "config/bytes.h"

#include <cstring>
#include <string.h>   // explicit_bzero

namespace {

// Per-step constants of RFC 1321 section 3.4: T[i] = floor(2^32 * |sin(i + 1)|).
constexpr uint32_t md5_sine_table[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee,
    0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa,
    0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05,
    0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039,
    0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Initial chaining words of RFC 1321 section 3.3.
constexpr uint32_t md5_initial_state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Padding of RFC 1321 section 3.1: a 1 bit, then zeros.
constexpr uint8_t md5_padding[MD5_BLOCK_SIZE] = {0x80};

// Crypt's base-64 alphabet; the "$1$" scheme shares it with the older crypt.
constexpr char crypt_alphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

constexpr int MD5CRYPT_ROUNDS = 1000;   // fixed by the scheme

inline uint32_t rotl(uint32_t x, int s)
{
    return (x << s) | (x >> (32 - s));
}

// The four round functions of RFC 1321 section 3.4, in forms with one
// operation fewer than the text's (same values).
inline uint32_t md5_f(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
inline uint32_t md5_g(uint32_t b, uint32_t c, uint32_t d) { return c ^ (d & (b ^ c)); }
inline uint32_t md5_h(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t md5_i(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// The sixteen little-endian words of a block, read on use.
struct block_words {
    const uint8_t* block;
    uint32_t operator[](int k) const { return get_le32(block + 4 * k); }
};

// One step: a = b + ((a + F(b, c, d) + x + t) <<< s).
template <uint32_t (*F)(uint32_t, uint32_t, uint32_t), int S>
inline void md5_step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t)
{
    a = b + rotl(a + F(b, c, d) + x + t, S);
}

}   // namespace

void md5_encode(uint8_t* out, const uint32_t* in, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4)
        put_le32(out + i, in[i / 4]);
}

void md5_decode(uint32_t* out, const uint8_t* in, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4)
        out[i / 4] = get_le32(in + i);
}

void md5_transform(uint32_t state[4], const uint8_t block[MD5_BLOCK_SIZE])
{
    // The message words are read where they lie: no copy of them (they may
    // be a password) is left behind on the stack.
    const block_words w{block};

    // The 64 steps written out, so that every word index, constant and
    // rotation is fixed at compile time: a loop that picks them at run time
    // is well under half as fast.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    md5_step<md5_f, 7>(a, b, c, d, w[0], md5_sine_table[0]);
    md5_step<md5_f, 12>(d, a, b, c, w[1], md5_sine_table[1]);
    md5_step<md5_f, 17>(c, d, a, b, w[2], md5_sine_table[2]);
    md5_step<md5_f, 22>(b, c, d, a, w[3], md5_sine_table[3]);
    md5_step<md5_f, 7>(a, b, c, d, w[4], md5_sine_table[4]);
    md5_step<md5_f, 12>(d, a, b, c, w[5], md5_sine_table[5]);
    md5_step<md5_f, 17>(c, d, a, b, w[6], md5_sine_table[6]);
    md5_step<md5_f, 22>(b, c, d, a, w[7], md5_sine_table[7]);
    md5_step<md5_f, 7>(a, b, c, d, w[8], md5_sine_table[8]);
    md5_step<md5_f, 12>(d, a, b, c, w[9], md5_sine_table[9]);
    md5_step<md5_f, 17>(c, d, a, b, w[10], md5_sine_table[10]);
    md5_step<md5_f, 22>(b, c, d, a, w[11], md5_sine_table[11]);
    md5_step<md5_f, 7>(a, b, c, d, w[12], md5_sine_table[12]);
    md5_step<md5_f, 12>(d, a, b, c, w[13], md5_sine_table[13]);
    md5_step<md5_f, 17>(c, d, a, b, w[14], md5_sine_table[14]);
    md5_step<md5_f, 22>(b, c, d, a, w[15], md5_sine_table[15]);
    md5_step<md5_g, 5>(a, b, c, d, w[1], md5_sine_table[16]);
    md5_step<md5_g, 9>(d, a, b, c, w[6], md5_sine_table[17]);
    md5_step<md5_g, 14>(c, d, a, b, w[11], md5_sine_table[18]);
    md5_step<md5_g, 20>(b, c, d, a, w[0], md5_sine_table[19]);
    md5_step<md5_g, 5>(a, b, c, d, w[5], md5_sine_table[20]);
    md5_step<md5_g, 9>(d, a, b, c, w[10], md5_sine_table[21]);
    md5_step<md5_g, 14>(c, d, a, b, w[15], md5_sine_table[22]);
    md5_step<md5_g, 20>(b, c, d, a, w[4], md5_sine_table[23]);
    md5_step<md5_g, 5>(a, b, c, d, w[9], md5_sine_table[24]);
    md5_step<md5_g, 9>(d, a, b, c, w[14], md5_sine_table[25]);
    md5_step<md5_g, 14>(c, d, a, b, w[3], md5_sine_table[26]);
    md5_step<md5_g, 20>(b, c, d, a, w[8], md5_sine_table[27]);
    md5_step<md5_g, 5>(a, b, c, d, w[13], md5_sine_table[28]);
    md5_step<md5_g, 9>(d, a, b, c, w[2], md5_sine_table[29]);
    md5_step<md5_g, 14>(c, d, a, b, w[7], md5_sine_table[30]);
    md5_step<md5_g, 20>(b, c, d, a, w[12], md5_sine_table[31]);
    md5_step<md5_h, 4>(a, b, c, d, w[5], md5_sine_table[32]);
    md5_step<md5_h, 11>(d, a, b, c, w[8], md5_sine_table[33]);
    md5_step<md5_h, 16>(c, d, a, b, w[11], md5_sine_table[34]);
    md5_step<md5_h, 23>(b, c, d, a, w[14], md5_sine_table[35]);
    md5_step<md5_h, 4>(a, b, c, d, w[1], md5_sine_table[36]);
    md5_step<md5_h, 11>(d, a, b, c, w[4], md5_sine_table[37]);
    md5_step<md5_h, 16>(c, d, a, b, w[7], md5_sine_table[38]);
    md5_step<md5_h, 23>(b, c, d, a, w[10], md5_sine_table[39]);
    md5_step<md5_h, 4>(a, b, c, d, w[13], md5_sine_table[40]);
    md5_step<md5_h, 11>(d, a, b, c, w[0], md5_sine_table[41]);
    md5_step<md5_h, 16>(c, d, a, b, w[3], md5_sine_table[42]);
    md5_step<md5_h, 23>(b, c, d, a, w[6], md5_sine_table[43]);
    md5_step<md5_h, 4>(a, b, c, d, w[9], md5_sine_table[44]);
    md5_step<md5_h, 11>(d, a, b, c, w[12], md5_sine_table[45]);
    md5_step<md5_h, 16>(c, d, a, b, w[15], md5_sine_table[46]);
    md5_step<md5_h, 23>(b, c, d, a, w[2], md5_sine_table[47]);
    md5_step<md5_i, 6>(a, b, c, d, w[0], md5_sine_table[48]);
    md5_step<md5_i, 10>(d, a, b, c, w[7], md5_sine_table[49]);
    md5_step<md5_i, 15>(c, d, a, b, w[14], md5_sine_table[50]);
    md5_step<md5_i, 21>(b, c, d, a, w[5], md5_sine_table[51]);
    md5_step<md5_i, 6>(a, b, c, d, w[12], md5_sine_table[52]);
    md5_step<md5_i, 10>(d, a, b, c, w[3], md5_sine_table[53]);
    md5_step<md5_i, 15>(c, d, a, b, w[10], md5_sine_table[54]);
    md5_step<md5_i, 21>(b, c, d, a, w[1], md5_sine_table[55]);
    md5_step<md5_i, 6>(a, b, c, d, w[8], md5_sine_table[56]);
    md5_step<md5_i, 10>(d, a, b, c, w[15], md5_sine_table[57]);
    md5_step<md5_i, 15>(c, d, a, b, w[6], md5_sine_table[58]);
    md5_step<md5_i, 21>(b, c, d, a, w[13], md5_sine_table[59]);
    md5_step<md5_i, 6>(a, b, c, d, w[4], md5_sine_table[60]);
    md5_step<md5_i, 10>(d, a, b, c, w[11], md5_sine_table[61]);
    md5_step<md5_i, 15>(c, d, a, b, w[2], md5_sine_table[62]);
    md5_step<md5_i, 21>(b, c, d, a, w[9], md5_sine_table[63]);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void md5_init(md5_context* ctx)
{
    std::memcpy(ctx->state, md5_initial_state, sizeof ctx->state);
    ctx->count[0] = ctx->count[1] = 0;
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void md5_update(md5_context* ctx, const void* input, size_t len)
{
    const auto* in = static_cast<const uint8_t*>(input);
    size_t index = (ctx->count[0] >> 3) & (MD5_BLOCK_SIZE - 1);

    // The bit count is 64 bits kept as two words, low first.
    const uint32_t low_bits = static_cast<uint32_t>(len << 3);
    ctx->count[0] += low_bits;
    if (ctx->count[0] < low_bits)
        ctx->count[1]++;
    ctx->count[1] += static_cast<uint32_t>(len >> 29);

    const size_t room = MD5_BLOCK_SIZE - index;
    size_t i = 0;
    if (len >= room) {
        std::memcpy(ctx->buffer + index, in, room);
        md5_transform(ctx->state, ctx->buffer);
        for (i = room; i + MD5_BLOCK_SIZE <= len; i += MD5_BLOCK_SIZE)
            md5_transform(ctx->state, in + i);
        index = 0;
    }
    if (i < len)
        std::memcpy(ctx->buffer + index, in + i, len - i);
}

void md5_pad(md5_context* ctx)
{
    uint8_t bits[8];
    md5_encode(bits, ctx->count, sizeof bits);   // length before padding

    // Pad to 56 bytes mod 64, leaving room for the length.
    const size_t index = (ctx->count[0] >> 3) & (MD5_BLOCK_SIZE - 1);
    const size_t pad_len = (index < 56) ? (56 - index) : (120 - index);
    md5_update(ctx, md5_padding, pad_len);
    md5_update(ctx, bits, sizeof bits);
}

void md5_final(uint8_t digest[MD5_DIGEST_SIZE], md5_context* ctx)
{
    md5_pad(ctx);
    md5_encode(digest, ctx->state, MD5_DIGEST_SIZE);
    explicit_bzero(ctx, sizeof *ctx);
}

void crypt_to64(char* dest, uint32_t value, int n)
{
    while (n-- > 0) {
        *dest++ = crypt_alphabet[value & 0x3f];
        value >>= 6;
    }
}

int md5crypt_r(const char* password, const char* salt, char* out, size_t out_size)
{
    if (out == nullptr || out_size == 0)
        return 0;
    out[0] = '\0';
    if (password == nullptr || salt == nullptr)
        return 0;

    const size_t magic_len = std::strlen(MD5CRYPT_MAGIC);
    const char* sp = salt;
    if (std::strncmp(sp, MD5CRYPT_MAGIC, magic_len) == 0)
        sp += magic_len;
    size_t sl = 0;
    while (sl < MD5CRYPT_SALT_MAX && sp[sl] != '\0' && sp[sl] != '$')
        ++sl;

    const size_t needed = magic_len + sl + 1 + 22 + 1;
    if (out_size < needed)
        return 0;

    const size_t pl = std::strlen(password);
    uint8_t final[MD5_DIGEST_SIZE];
    md5_context ctx;
    md5_context alt;

    md5_init(&ctx);
    md5_update(&ctx, password, pl);
    md5_update(&ctx, MD5CRYPT_MAGIC, magic_len);
    md5_update(&ctx, sp, sl);

    md5_init(&alt);
    md5_update(&alt, password, pl);
    md5_update(&alt, sp, sl);
    md5_update(&alt, password, pl);
    md5_final(final, &alt);
    for (size_t left = pl; left > 0;) {
        const size_t n = left < MD5_DIGEST_SIZE ? left : MD5_DIGEST_SIZE;
        md5_update(&ctx, final, n);
        left -= n;
    }

    // The scheme feeds a zero byte or the password's first character for
    // each bit of the password length; the zero comes from the cleared
    // digest buffer, so clearing it is part of the scheme.
    std::memset(final, 0, sizeof final);
    for (size_t i = pl; i != 0; i >>= 1) {
        if (i & 1)
            md5_update(&ctx, final, 1);
        else
            md5_update(&ctx, password, 1);
    }
    md5_final(final, &ctx);

    // The rounds are there only to make guessing slow.
    for (int i = 0; i < MD5CRYPT_ROUNDS; ++i) {
        md5_init(&alt);
        if (i & 1)
            md5_update(&alt, password, pl);
        else
            md5_update(&alt, final, MD5_DIGEST_SIZE);
        if (i % 3)
            md5_update(&alt, sp, sl);
        if (i % 7)
            md5_update(&alt, password, pl);
        if (i & 1)
            md5_update(&alt, final, MD5_DIGEST_SIZE);
        else
            md5_update(&alt, password, pl);
        md5_final(final, &alt);
    }

    char* p = out;
    std::memcpy(p, MD5CRYPT_MAGIC, magic_len);
    p += magic_len;
    std::memcpy(p, sp, sl);
    p += sl;
    *p++ = '$';

    // Digest bytes in the scheme's groups of three, the last byte alone.
    static constexpr int groups[5][3] = {{0, 6, 12}, {1, 7, 13}, {2, 8, 14}, {3, 9, 15}, {4, 10, 5}};
    for (const auto& g : groups) {
        const uint32_t v = (uint32_t{final[g[0]]} << 16) | (uint32_t{final[g[1]]} << 8) | final[g[2]];
        crypt_to64(p, v, 4);
        p += 4;
    }
    crypt_to64(p, final[11], 2);
    p += 2;
    *p = '\0';

    explicit_bzero(final, sizeof final);
    return 1;
}

const char* md5crypt(const char* password, const char* salt)
{
    static char result[MD5CRYPT_SIZE];
    return md5crypt_r(password, salt, result, sizeof result) ? result : nullptr;
}
