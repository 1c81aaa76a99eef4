// test_oracles.cpp -- the link's cipher, digest and wire bytes against OpenSSL.
#include <openssl/blowfish.h>
#include <openssl/md5.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <random>
#include <vector>

#include "config/bytes.h"
#include "rmc/blowfish.h"
#include "rmc/md5.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "store/store.h"
#include "tests/support/fake_appliance.h"

namespace {

// Takes the low byte of each draw, so with the fixed seeds below every run sees the same data. The
// tests share one generator across rounds: an added or moved call shifts all the values drawn
// after it.
std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// OpenSSL's CFB-64 over one piece from `iv`, index 0.
std::vector<uint8_t> openssl_cfb(const uint8_t* key, int key_len, const uint8_t iv[8],
                                 std::vector<uint8_t> data, int enc)
{
    // The cipher runs in place on the by-value copy of the data and overwrites the register it is
    // given, so the caller's vector is copied into reg first and stays usable for the next call.
    BF_KEY ks;
    BF_set_key(&ks, key_len, key);
    unsigned char reg[8];
    std::memcpy(reg, iv, 8);
    int num = 0;
    BF_cfb64_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &ks, reg, &num,
                     enc ? BF_ENCRYPT : BF_DECRYPT);
    return data;
}

// Enciphers each message in one piece with OpenSSL and in random pieces with blowfish_cfb64, then
// has OpenSSL decipher the result. The lengths sit around the 8-byte block: none, one byte, one
// short of a block, exactly one, one over, and long runs that end inside a block.
TEST(OpenSslOracle, BlowfishCfb64WithSevenByteKeys)
{
    std::mt19937 rng(1234);
    const size_t lengths[] = {0, 1, 7, 8, 9, 13, 104, 255, 4096, 65536 + 5};
    for (int round = 0; round < 20; ++round) {
        const std::vector<uint8_t> key = random_bytes(rng, 7);
        const std::vector<uint8_t> iv = random_bytes(rng, 8);
        blowfish_schedule ks;
        blowfish_set_key(&ks, key.size(), key.data());
        for (size_t len : lengths) {
            const std::vector<uint8_t> plain = random_bytes(rng, len);
            const std::vector<uint8_t> expected = openssl_cfb(key.data(), 7, iv.data(), plain, 1);

            // In pieces of odd sizes, carrying register and index along.
            std::vector<uint8_t> ours = plain;
            uint8_t reg[8];
            std::memcpy(reg, iv.data(), 8);
            int num = 0;
            size_t pos = 0;
            while (pos < ours.size()) {
                // A piece has 1 to 23 bytes, so the loop moves on at each turn, and pieces begin
                // and end in the middle of blocks. The index in num then has to carry over from
                // call to call.
                size_t piece = std::min<size_t>(ours.size() - pos, 1 + rng() % 23);
                blowfish_cfb64(ours.data() + pos, ours.data() + pos, piece, &ks, reg, &num, BLOWFISH_ENCRYPT);
                pos += piece;
            }
            ASSERT_EQ(ours, expected) << "length " << len << " round " << round;
            // The index is how far the stream has got into the current block: 13 bytes leave 5,
            // and 65541 bytes leave 5 as well.
            EXPECT_EQ(num, static_cast<int>(len % 8));
            EXPECT_EQ(openssl_cfb(key.data(), 7, iv.data(), ours, 0), plain);
        }
    }
}

TEST(OpenSslOracle, BlowfishCfb64DecryptionAtAnyLengthAndOffset)
{
    // Deciphering takes blocks in batches: every length and starting index,
    // in place or not, gives OpenSSL's bytes, register and index.
    std::mt19937 rng(4321);
    for (int round = 0; round < 400; ++round) {
        const std::vector<uint8_t> key = random_bytes(rng, 7);
        const std::vector<uint8_t> iv = random_bytes(rng, 8);
        // The first 100 rounds take the lengths 0 to 99 once each, which covers every remainder
        // around the small block counts; the later ones draw up to 4999 bytes.
        const size_t len = round < 100 ? static_cast<size_t>(round) : rng() % 5000;
        const int start = static_cast<int>(rng() % 8);
        const std::vector<uint8_t> cipher = random_bytes(rng, len);
        BF_KEY theirs_ks;
        BF_set_key(&theirs_ks, 7, key.data());
        std::vector<uint8_t> expected(len);
        uint8_t their_reg[8];
        std::memcpy(their_reg, iv.data(), 8);
        // A start other than 0 means the register is already partly used. With start 3 the first
        // five bytes are combined with iv[3] to iv[7] as they stand, and only then is the register
        // enciphered for the next block.
        int their_num = start;
        BF_cfb64_encrypt(cipher.data(), expected.data(), static_cast<long>(len), &theirs_ks, their_reg, &their_num,
                         BF_DECRYPT);

        blowfish_schedule ks;
        blowfish_set_key(&ks, key.size(), key.data());
        // In CFB the ciphertext feeds the register. Deciphering in place overwrites that
        // ciphertext with plaintext, so the cipher must have taken it up before it writes; the
        // separate buffer alone would not show a mistake in that order.
        for (bool in_place : {false, true}) {
            std::vector<uint8_t> out = in_place ? cipher : std::vector<uint8_t>(len);
            uint8_t reg[8];
            std::memcpy(reg, iv.data(), 8);
            int num = start;
            blowfish_cfb64(in_place ? out.data() : cipher.data(), out.data(), len, &ks, reg, &num, BLOWFISH_DECRYPT);
            ASSERT_EQ(out, expected) << "length " << len << " start " << start << " in place " << in_place;
            // Equal output is not enough: a wrong register or index would spoil only the following
            // call, so both are compared with OpenSSL's.
            EXPECT_EQ(std::memcmp(reg, their_reg, 8), 0);
            EXPECT_EQ(num, their_num);
        }
    }
}

TEST(OpenSslOracle, LinkBufferCipherUsesSevenKeyBytesAndTheVector)
{
    uint8_t iv[8];
    rmc_get_iv(iv);
    uint8_t key[16];
    // The key bytes run from 0x30 to 0x3f, all different. The expected text is made from the first
    // seven only, so a cipher that took in an eighth would give other bytes.
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(0x30 + i);   // bytes past the 7th must not count
    std::vector<uint8_t> block(24);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> expected = openssl_cfb(key, 7, iv, block, 1);
    std::vector<uint8_t> ours = block;
    // Encryption works in place, while decryption writes to a second buffer. Both return 1 on
    // success, and both start from the vector: the expected bytes begin there, and the block comes
    // back whole although another call ran in between.
    ASSERT_EQ(rmc_encrypt_buffer(ours.data(), ours.size(), key), 1);
    EXPECT_EQ(ours, expected);
    std::vector<uint8_t> back(ours.size());
    ASSERT_EQ(rmc_decrypt_buffer(ours.data(), back.data(), ours.size(), key), 1);
    EXPECT_EQ(back, block);
}

TEST(OpenSslOracle, Md5OfRandomMessagesWholeAndInPieces)
{
    std::mt19937 rng(99);
    // MD5 pads with one byte and an 8-byte length. 55 bytes still fit one 64-byte block (55 + 1 +
    // 8 = 64) and 56 need a second; 119 and 120 are the same edge one block later.
    for (size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 70000u}) {
        const std::vector<uint8_t> msg = random_bytes(rng, len);
        unsigned char expected[MD5_DIGEST_LENGTH];
        MD5(msg.data(), msg.size(), expected);
        md5_context ctx;
        md5_init(&ctx);
        size_t pos = 0;
        while (pos < msg.size()) {
            // The piece may be 0 bytes long, which also checks that an empty update changes
            // nothing; the loop then simply draws again.
            size_t piece = std::min<size_t>(msg.size() - pos, rng() % 97);
            md5_update(&ctx, msg.data() + pos, piece);
            pos += piece;
        }
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_final(digest, &ctx);
        EXPECT_EQ(std::memcmp(digest, expected, sizeof digest), 0) << "length " << len;
    }
}

// Hashes made with "openssl passwd -1 -salt SALT PASSWORD".
TEST(OpenSslOracle, Md5CryptMatchesOpensslPasswd)
{
    // The salts have 2, 5 and 8 characters, and the empty password has its own row. In the Latin-1
    // row the escape ends at e4, because the s after it is no hex digit.
    const struct {
        const char* password;
        const char* salt;
        const char* hash;
    } cases[] = {
        {"password", "saltstri", "$1$saltstri$qQY4WxjABChYG1ccLpfkz/"},
        {"secret", "12345678", "$1$12345678$hj0uLpdidjPhbMMZeno8X/"},
        {"", "ab", "$1$ab$rn6aQS/o7141mj179E/zA."},
        {"p\xe4ss", "Zz9./", "$1$Zz9./$7eIYi/pe51nqu.UJHvmu6."},   // a Latin-1 byte
        {"!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz"
         "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDE",
         "A.b/C9zz", "$1$A.b/C9zz$WDJEbI0TUORL6gzR6KRmy/"},   // 127 characters, the longest password
    };
    for (const auto& c : cases) {
        char out[MD5CRYPT_SIZE];
        ASSERT_EQ(md5crypt_r(c.password, c.salt, out, sizeof out), 1);
        EXPECT_STREQ(out, c.hash) << c.salt;
    }
}

// ---- the wire bytes of a handshake and a first exchange ----

std::vector<uint8_t> plain_header(uint16_t command, uint32_t n1, uint32_t n2)
{
    // Bytes not set here stay zero, and the comparisons cover all 104, so a stray value in an
    // unused field fails the test. n1 and n2 are the lengths of the two bodies that follow: 16 and
    // 0 announce a 16-byte key and nothing more.
    std::vector<uint8_t> h(104, 0);
    std::memcpy(h.data(), "RMC1", 4);
    put_be16(h.data() + 4, command);
    put_be32(h.data() + 8, n1);
    put_be32(h.data() + 12, n2);
    return h;
}

// A stream socket may hand over fewer bytes than asked for, hence the loop. On an error or a
// closed connection the result is empty, which then fails the caller's comparison.
std::vector<uint8_t> read_n(int fd, size_t n)
{
    std::vector<uint8_t> v(n);
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::recv(fd, v.data() + done, n - done, 0);
        if (got <= 0)
            return {};
        done += static_cast<size_t>(got);
    }
    return v;
}

// MSG_NOSIGNAL turns a write to a closed peer into a failed send instead of a signal that would
// end the whole test program. ASSERT_EQ needs a void function, and it leaves only this helper, not
// the calling test.
void write_all(int fd, const std::vector<uint8_t>& v)
{
    ASSERT_EQ(::send(fd, v.data(), v.size(), MSG_NOSIGNAL), static_cast<ssize_t>(v.size()));
}

TEST(OpenSslOracle, HandshakeAndFirstRequestOnTheWire)
{
    // The settings go in before the handshake key is asked for, and the expected bytes are built
    // from that key and opts.iv.
    const FakeAppliance::Options opts = FakeAppliance::test_options();
    link_use_fake_settings(opts);
    uint8_t network_key[16];
    rmc_handshake_key(network_key);   // the key this process's next handshake uses

    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // The port is left at 0, so the system picks a free one and getsockname reads it back for the
    // name. Listening starts before the client does, so its connect is queued even when accept has
    // not been reached.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    const std::string name = "deradod://127.0.0.1:" + std::to_string(ntohs(sa.sin_port));

    // store_create waits for the reply that this thread sends further down, so it needs a thread
    // of its own. The explicit async policy matters: a deferred call would start only at get(),
    // and accept would wait for it in vain.
    auto opened = std::async(std::launch::async, [&] { return store_create(name.c_str(), STORE_MODE_REMOTE, nullptr, nullptr); });
    int fd = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(fd, 0);

    // The console's first 104 bytes: command 8, no bodies, under the network key.
    const std::vector<uint8_t> hello = read_n(fd, 104);
    EXPECT_EQ(hello, openssl_cfb(network_key, 7, opts.iv, plain_header(8, 0, 0), 1));

    // The reply: header and a 16-byte key, each enciphered from the vector.
    std::vector<uint8_t> session(16);
    // Sixteen different bytes, 0xc0 up to 0xed, so a shifted or shortened copy of the key shows in
    // the comparison below.
    for (int i = 0; i < 16; ++i)
        session[i] = static_cast<uint8_t>(0xc0 + 3 * i);
    // The header is a whole number of blocks (104 = 13 * 8), so one running stream would also
    // reach the key at index 0, but with another register. Two separate calls keep the restart
    // visible.
    write_all(fd, openssl_cfb(network_key, 7, opts.iv, plain_header(8, 16, 0), 1));
    write_all(fd, openssl_cfb(network_key, 7, opts.iv, session, 1));
    config_store* store = opened.get();
    ASSERT_NE(store, nullptr) << rmc_last_error_text();
    EXPECT_EQ(std::vector<uint8_t>(store->device->connection_key, store->device->connection_key + 16), session);

    // The next request goes under the connection key.
    auto valid = std::async(std::launch::async, [&] { return store_is_valid(store); });
    const std::vector<uint8_t> request = read_n(fd, 104);
    // Here the console's bytes are deciphered with the session key and compared in the clear. The
    // answer announces a 4-byte body holding a big-endian 1, which store_is_valid hands back as 1.
    EXPECT_EQ(openssl_cfb(session.data(), 7, opts.iv, request, 0), plain_header(4, 0, 0));
    std::vector<uint8_t> word = {0, 0, 0, 1};
    write_all(fd, openssl_cfb(session.data(), 7, opts.iv, plain_header(4, 4, 0), 1));
    write_all(fd, openssl_cfb(session.data(), 7, opts.iv, word, 1));
    EXPECT_EQ(valid.get(), 1);

    // This thread would have to send any reply, so closing with 0 has to finish without one.
    EXPECT_EQ(store_close(store, 0), 1);
    ::close(fd);
    ::close(listener);
}

}  // namespace
