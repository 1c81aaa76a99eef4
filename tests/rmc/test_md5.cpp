// test_md5.cpp -- MD5 digests and the "$1$" password hash against known values.
#include "rmc/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string hex_digest(const uint8_t d[MD5_DIGEST_SIZE])
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < MD5_DIGEST_SIZE; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

// Feeds `data` in pieces of `step` bytes (all at once when 0).
std::string md5_hex(const std::vector<uint8_t>& data, size_t step = 0)
{
    md5_context ctx;
    md5_init(&ctx);
    if (step == 0) {
        md5_update(&ctx, data.data(), data.size());
    } else {
        for (size_t i = 0; i < data.size(); i += step)
            md5_update(&ctx, data.data() + i, std::min(step, data.size() - i));
    }
    uint8_t d[MD5_DIGEST_SIZE];
    md5_final(d, &ctx);
    return hex_digest(d);
}

std::vector<uint8_t> bytes_of(const std::string& s)
{
    return {s.begin(), s.end()};
}

TEST(Md5, Rfc1321Suite)
{
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5_hex(bytes_of(c.text)), c.digest) << '"' << c.text << '"';
}

TEST(Md5, PaddingBoundariesWholeAndInPieces)
{
    // Lengths around the 56-byte padding limit and the 64-byte block, where
    // the padding spills into a second block or the buffer is exactly full.
    // Expected digests taken from an independent MD5 implementation.
    const struct {
        size_t len;
        const char* digest;
    } cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},  {119, "e84905d4214f4d1ca56c2cdcc152b143"},
        {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"}, {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data(c.len);
        for (size_t i = 0; i < c.len; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 3);
        for (size_t step : {size_t{0}, size_t{1}, size_t{5}, size_t{63}, size_t{64}})
            EXPECT_EQ(md5_hex(data, step), c.digest) << "length " << c.len << " step " << step;
    }
}

TEST(Md5, MillionAs)
{
    EXPECT_EQ(md5_hex(std::vector<uint8_t>(1000000, 'a'), 1000), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, FinalWipesTheContext)
{
    md5_context ctx;
    md5_init(&ctx);
    md5_update(&ctx, "secret", 6);
    uint8_t d[MD5_DIGEST_SIZE];
    md5_final(d, &ctx);
    const md5_context zero{};
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
}

TEST(Md5, EncodeAndDecodeAreLittleEndian)
{
    const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0xfe, 0xdc, 0xba, 0x98};
    uint32_t words[2];
    md5_decode(words, bytes, sizeof bytes);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0x98badcfeu);
    uint8_t back[8];
    md5_encode(back, words, sizeof back);
    EXPECT_EQ(std::memcmp(back, bytes, sizeof bytes), 0);
}

TEST(CryptTo64, SixBitsPerCharacterLowestFirstNoTerminator)
{
    char buf[6];
    std::memset(buf, 'X', sizeof buf);
    // Groups, lowest first: 1 '/', 2 '0', 63 'z', 0 '.'.
    crypt_to64(buf, 1u | (2u << 6) | (63u << 12), 4);
    EXPECT_EQ(std::string(buf, 5), "/0z.X");

    std::memset(buf, 'X', sizeof buf);
    crypt_to64(buf, 0xffffffffu, 0);
    EXPECT_EQ(buf[0], 'X');
}

// Expected hashes cross-checked with a separate "$1$" implementation.
struct crypt_case {
    const char* password;
    const char* salt;
    const char* hash;
};

const crypt_case crypt_cases[] = {
    {"Hello world!", "$1$saltstring", "$1$saltstri$YMyguxXMBpd2TEZ.vS/3q1"},
    {"password", "saltstri", "$1$saltstri$qQY4WxjABChYG1ccLpfkz/"},
    // A stored hash as the salt: only the part between "$1$" and "$" counts.
    {"password", "$1$saltstri$anything after it", "$1$saltstri$qQY4WxjABChYG1ccLpfkz/"},
    // Cut to 8 without the magic too.
    {"secret", "123456789", "$1$12345678$hj0uLpdidjPhbMMZeno8X/"},
    {"password", "$1$", "$1$$I2o9Z7NcvQAKp7wyCTlia0"},
    {"", "ab", "$1$ab$rn6aQS/o7141mj179E/zA."},
    // Longer than one digest: the alternate digest is fed in 16-byte pieces.
    {"a password that is longer than sixteen bytes, by quite a lot", "x",
     "$1$x$auSRLhYsKpv2x0Cah2CIp/"},
};

TEST(Md5Crypt, KnownHashesAndTheCheckPath)
{
    for (const auto& c : crypt_cases) {
        char out[MD5CRYPT_SIZE];
        ASSERT_EQ(md5crypt_r(c.password, c.salt, out, sizeof out), 1) << c.salt;
        EXPECT_EQ(std::string(out), c.hash) << '"' << c.password << "\" / \"" << c.salt << '"';
        // Checking a password hashes it with the stored hash as the salt.
        ASSERT_EQ(md5crypt_r(c.password, c.hash, out, sizeof out), 1);
        EXPECT_EQ(std::string(out), c.hash);
    }
}

TEST(Md5Crypt, StaticFormMatchesReentrantForm)
{
    const char* r = md5crypt("Hello world!", "$1$saltstring");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "$1$saltstri$YMyguxXMBpd2TEZ.vS/3q1");
    EXPECT_EQ(md5crypt(nullptr, "ab"), nullptr);
    EXPECT_EQ(md5crypt("pw", nullptr), nullptr);
}

TEST(Md5Crypt, OutputBufferLimits)
{
    // An 8-character salt fills MD5CRYPT_SIZE exactly; one byte less fails
    // and leaves an empty text, never a cut hash.
    char out[MD5CRYPT_SIZE];
    EXPECT_EQ(md5crypt_r("secret", "12345678", out, sizeof out), 1);
    EXPECT_EQ(std::strlen(out), MD5CRYPT_SIZE - 1);
    EXPECT_EQ(md5crypt_r("secret", "12345678", out, sizeof out - 1), 0);
    EXPECT_STREQ(out, "");
    // A shorter salt needs less room.
    char small[3 + 2 + 1 + 22 + 1];
    EXPECT_EQ(md5crypt_r("", "ab", small, sizeof small), 1);
    EXPECT_STREQ(small, "$1$ab$rn6aQS/o7141mj179E/zA.");
    EXPECT_EQ(md5crypt_r(nullptr, "ab", out, sizeof out), 0);
    EXPECT_EQ(md5crypt_r("pw", "ab", out, 0), 0);
}

}   // namespace
