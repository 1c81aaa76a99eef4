// test_blowfish.cpp -- Blowfish block vectors, key schedule corners and CFB-64 streaming.
#include "rmc/blowfish.h"

#include "config/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> from_hex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string to_hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string encrypt_ecb(const std::vector<uint8_t>& key, const std::string& plain_hex)
{
    blowfish_schedule ks;
    blowfish_set_key(&ks, key.size(), key.data());
    const std::vector<uint8_t> pt = from_hex(plain_hex);
    uint32_t block[2] = {get_be32(pt.data()), get_be32(pt.data() + 4)};
    blowfish_encrypt_block(block, &ks);
    uint8_t ct[8];
    put_be32(ct, block[0]);
    put_be32(ct + 4, block[1]);
    return to_hex(ct, sizeof ct);
}

struct ecb_case {
    const char* key;
    const char* plain;
    const char* cipher;
};

// From the published Blowfish test set (8-byte keys).
const ecb_case ecb_cases[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
};

TEST(BlowfishBlock, PublishedVectors)
{
    for (const auto& c : ecb_cases)
        EXPECT_EQ(encrypt_ecb(from_hex(c.key), c.plain), c.cipher) << "key " << c.key;
}

// The published set's key-length series: prefixes of one 24-byte key. Short
// keys are cycled through the P-array, so these catch a wrong wrap-around;
// length 7 is the length the link always uses.
TEST(BlowfishBlock, PublishedVariableKeyLengths)
{
    const std::vector<uint8_t> full = from_hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const struct {
        size_t len;
        const char* cipher;
    } cases[] = {
        {1, "F9AD597C49DB005E"},  {2, "E91D21C1D961A6D6"},  {3, "E9C2B70A1BC65CF3"},
        {4, "BE1E639408640F05"},  {5, "B39E44481BDB1E6E"},  {6, "9457AA83B1928C0D"},
        {7, "8BB77032F960629D"},  {8, "E87A244E2CC85E82"},  {9, "15750E7A4F4EC577"},
        {10, "122BA70B3AB64AE0"}, {11, "3A833C9AFFC537F6"}, {12, "9409DA87A90F6BF2"},
        {13, "884F80625060B8B4"}, {14, "1F85031C19E11968"}, {15, "79D9373A714CA34F"},
        {16, "93142887EE3BE15C"}, {17, "03429E838CE2D14B"}, {18, "A4299E27469FF67B"},
        {19, "AFD5AED1C1BC96A8"}, {20, "10851C0E3858DA9F"}, {21, "E6F51ED79B9DB21F"},
        {22, "64A6E14AFD36B46F"}, {23, "80C7D7D45A5479AD"}, {24, "05044B62FA52D080"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> key(full.begin(), full.begin() + static_cast<long>(c.len));
        EXPECT_EQ(encrypt_ecb(key, "FEDCBA9876543210"), c.cipher) << "key length " << c.len;
    }
}

TEST(BlowfishKey, EmptyKeyIsSafeAndActsAsZeroBytes)
{
    // With no bytes to fold in, P is XORed with nothing, as with an all-zero key.
    blowfish_schedule empty, zero;
    const uint8_t z = 0;
    blowfish_set_key(&empty, 0, nullptr);
    blowfish_set_key(&zero, 1, &z);
    EXPECT_EQ(std::memcmp(&empty, &zero, sizeof empty), 0);
}

// Reference vector for CFB-64 over 29 bytes: the text "7654321 Now is the
// time for " with its terminator, 16-byte key, vector FEDCBA9876543210.
const char* const cfb_key = "0123456789ABCDEFF0E1D2C3B4A59687";
const char* const cfb_iv = "FEDCBA9876543210";
const char cfb_plain[] = "7654321 Now is the time for ";
const char* const cfb_cipher = "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3";

struct cfb_fixture : ::testing::Test {
    blowfish_schedule ks{};
    std::vector<uint8_t> plain;

    void SetUp() override
    {
        const std::vector<uint8_t> key = from_hex(cfb_key);
        blowfish_set_key(&ks, key.size(), key.data());
        plain.assign(cfb_plain, cfb_plain + sizeof cfb_plain);
        ASSERT_EQ(plain.size(), 29u);
    }

    // Runs CFB-64 over `data` in place in pieces of the given sizes (the last
    // piece takes the rest), carrying register and index between the calls.
    std::vector<uint8_t> run(std::vector<uint8_t> data, const std::vector<size_t>& pieces,
                             int encrypt, int* final_num = nullptr)
    {
        std::vector<uint8_t> iv = from_hex(cfb_iv);
        int num = 0;
        size_t pos = 0;
        for (size_t piece : pieces) {
            blowfish_cfb64(data.data() + pos, data.data() + pos, piece, &ks, iv.data(), &num, encrypt);
            pos += piece;
        }
        blowfish_cfb64(data.data() + pos, data.data() + pos, data.size() - pos, &ks, iv.data(),
                       &num, encrypt);
        if (final_num)
            *final_num = num;
        return data;
    }
};

TEST_F(cfb_fixture, ReferenceVectorInOneCallAndSeparateBuffers)
{
    std::vector<uint8_t> iv = from_hex(cfb_iv);
    std::vector<uint8_t> out(plain.size(), 0);
    int num = 0;
    blowfish_cfb64(plain.data(), out.data(), plain.size(), &ks, iv.data(), &num, BLOWFISH_ENCRYPT);
    EXPECT_EQ(to_hex(out.data(), out.size()), cfb_cipher);
    EXPECT_EQ(num, 29 % 8);

    // A fresh vector gives the same cipher text again: no state outside the
    // register and the index.
    iv = from_hex(cfb_iv);
    num = 0;
    std::vector<uint8_t> again(plain.size(), 0);
    blowfish_cfb64(plain.data(), again.data(), plain.size(), &ks, iv.data(), &num, BLOWFISH_ENCRYPT);
    EXPECT_EQ(again, out);
}

TEST_F(cfb_fixture, StreamCrossesCallsAtOddLengths)
{
    const std::vector<std::vector<size_t>> splits = {
        {13}, {13, 3}, {1, 1, 1, 5, 7}, {7, 9, 11}, {8, 8, 8}, {0, 29}, {3, 0, 17},
    };
    const std::vector<uint8_t> expected = from_hex(cfb_cipher);
    for (const auto& enc_split : splits) {
        const std::vector<uint8_t> ct = run(plain, enc_split, BLOWFISH_ENCRYPT);
        EXPECT_EQ(ct, expected) << "encrypt split starting " << enc_split[0];
        for (const auto& dec_split : splits)
            EXPECT_EQ(run(ct, dec_split, BLOWFISH_DECRYPT), plain) << "decrypt split starting "
                                                                   << dec_split[0];
    }
}

TEST_F(cfb_fixture, ThirteenBytesRoundTripAndLeaveIndexFive)
{
    // The link's case: a 7-byte key, one piece from a fresh vector.
    const uint8_t key7[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    blowfish_set_key(&ks, sizeof key7, key7);
    const std::vector<uint8_t> piece(plain.begin(), plain.begin() + 13);
    int num = -1;
    const std::vector<uint8_t> ct = run(piece, {}, BLOWFISH_ENCRYPT, &num);
    EXPECT_EQ(num, 5);
    EXPECT_NE(ct, piece);
    EXPECT_EQ(run(ct, {}, BLOWFISH_DECRYPT, &num), piece);
    EXPECT_EQ(num, 5);
}

TEST_F(cfb_fixture, CipherTextFeedsBackSoAnErrorSpreadsOneBlock)
{
    // In CFB a flipped cipher bit flips the same plain bit and garbles the
    // next block, then the stream recovers; a mode that fed back the plain
    // text, or used the wrong byte, would not show this pattern.
    std::vector<uint8_t> ct = run(plain, {}, BLOWFISH_ENCRYPT);
    ct[2] ^= 0x01;
    const std::vector<uint8_t> back = run(ct, {}, BLOWFISH_DECRYPT);
    for (size_t i = 0; i < back.size(); ++i) {
        if (i == 2) {
            EXPECT_EQ(back[i], plain[i] ^ 0x01);
        } else if (i < 8 || i >= 16) {
            EXPECT_EQ(back[i], plain[i]) << "byte " << i;
        }
    }
    EXPECT_NE(std::vector<uint8_t>(back.begin() + 8, back.begin() + 16),
              std::vector<uint8_t>(plain.begin() + 8, plain.begin() + 16));
}

}   // namespace
