// test_link_framing.cpp -- messages over loopback: bodies, chunks, flags,
// codes, waits and a misbehaving appliance.
#include "tests/rmc/link_fixture.h"

#include <cstdlib>
#include <cstring>

namespace {

std::vector<uint8_t> pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
    return v;
}

// One exchange of `command` with no bodies; the reply stays in *m.
int ask(config_store* store, uint16_t command, rmc_message* m)
{
    *m = rmc_message{};
    m->command = command;
    if (!rmc_send(store, m, RMC_SEND_COPY))
        return 0;
    return rmc_receive(store, m, RMC_RECEIVE_KEEP);
}

using LinkFraming = LinkTest;

TEST_F(LinkFraming, EmptyAndLargeBodiesBothWays)
{
    open();
    // A reply without bodies is a whole message of 104 bytes.
    fake->set_reply(600, FakeAppliance::Reply{});
    rmc_message m;
    ASSERT_EQ(ask(store, 600, &m), 1);
    EXPECT_EQ(m.length1, 0u);
    EXPECT_EQ(m.length2, 0u);
    EXPECT_EQ(m.body1, nullptr);
    EXPECT_EQ(m.body2, nullptr);
    EXPECT_EQ(m.command, 600);

    // A header-only request is logged as such, reserved fields and text zero.
    fake->clear_log();
    ASSERT_EQ(ask(store, RMC_CMD_WRITE_BEGIN, &m), 1);
    ASSERT_EQ(m.length1, 4u);
    EXPECT_EQ(get_be32(m.body1), 1u);
    rmc_free_bodies(&m);
    auto log = fake->requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, RMC_CMD_WRITE_BEGIN);
    EXPECT_TRUE(log[0].body1.empty());
    EXPECT_TRUE(log[0].body2.empty());
    EXPECT_EQ(log[0].reserved, 0);
    EXPECT_EQ(log[0].code, 0);
    EXPECT_EQ(log[0].reserved2, 0);
    EXPECT_TRUE(log[0].text_zero);

    // 70,000 bytes out and back, in two bodies of a reply as well.
    const std::vector<uint8_t> big = pattern(70000, 3);
    ASSERT_EQ(store_write_record(store, "big", big.data(), big.size()), 1);
    EXPECT_EQ(fake->get("big"), big);
    std::vector<uint8_t> back(70000);
    EXPECT_EQ(store_read_record(store, "big", back.data(), back.size()), 70000u);
    EXPECT_EQ(back, big);

    FakeAppliance::Reply two;
    two.body1 = pattern(5, 9);
    two.body2 = big;
    fake->set_reply(601, two);
    ASSERT_EQ(ask(store, 601, &m), 1);
    ASSERT_EQ(m.length1, 5u);
    ASSERT_EQ(m.length2, 70000u);
    EXPECT_EQ(std::vector<uint8_t>(m.body1, m.body1 + 5), two.body1);
    EXPECT_EQ(std::vector<uint8_t>(m.body2, m.body2 + 70000), big);
    rmc_free_bodies(&m);
}

TEST_F(LinkFraming, CopyAndKeepFlags)
{
    open();
    // With the copy flag the caller's buffers stay as they were, and theirs.
    std::vector<uint8_t> b1 = pattern(44, 1);
    std::vector<uint8_t> b2 = pattern(300, 2);
    const std::vector<uint8_t> b1_before = b1, b2_before = b2;
    set_text(reinterpret_cast<char*>(b1.data()), 40, "copied");
    put_be32(b1.data() + 40, 300);
    const std::vector<uint8_t> request1 = b1;
    rmc_message m{};
    m.command = RMC_CMD_WRITE_RECORD;
    m.length1 = 44;
    m.length2 = 300;
    m.body1 = b1.data();
    m.body2 = b2.data();
    ASSERT_EQ(rmc_send(store, &m, RMC_SEND_COPY), 1);
    EXPECT_EQ(b1, request1);
    EXPECT_EQ(b2, b2_before);
    EXPECT_EQ(m.body1, nullptr);
    EXPECT_EQ(m.body2, nullptr);
    EXPECT_EQ(m.length1 + m.length2, 0u);

    // Keep: a body pointer already in the message is not freed (we free it).
    auto* mine = static_cast<uint8_t*>(std::malloc(8));
    m.body1 = mine;
    m.length1 = 8;
    ASSERT_EQ(rmc_receive(store, &m, RMC_RECEIVE_KEEP), 1);
    EXPECT_NE(m.body1, mine);
    EXPECT_EQ(get_be32(m.body1), 1u);
    std::free(mine);
    EXPECT_EQ(fake->get("copied"), b2_before);

    // Without the copy flag the bodies pass to the call, which frees them;
    // without keep the reply's old bodies are freed first (the sanitizer
    // build finds a leak or a double free here).
    auto* owned1 = static_cast<uint8_t*>(std::malloc(44));
    auto* owned2 = static_cast<uint8_t*>(std::malloc(3));
    std::memcpy(owned1, request1.data(), 40);
    put_be32(owned1 + 40, 3);
    std::memcpy(owned2, "abc", 3);
    m.command = RMC_CMD_WRITE_RECORD;
    rmc_message out{};
    out.command = RMC_CMD_WRITE_RECORD;
    out.length1 = 44;
    out.length2 = 3;
    out.body1 = owned1;
    out.body2 = owned2;
    ASSERT_EQ(rmc_send(store, &out, 0), 1);
    EXPECT_EQ(out.body1, nullptr);
    EXPECT_EQ(out.body2, nullptr);
    ASSERT_EQ(rmc_receive(store, &m, 0), 1);
    EXPECT_EQ(get_be32(m.body1), 1u);
    rmc_free_bodies(&m);
    EXPECT_EQ(fake->get("copied"), std::vector<uint8_t>({'a', 'b', 'c'}));
}

TEST_F(LinkFraming, CodesWithAndWithoutText)
{
    open();
    const std::string long_text(100, 'x');
    const struct {
        int code;
        const char* text;
        std::string expected_text;
    } cases[] = {
        {5, "Disk on fire", "Disk on fire"},
        {2, "", std::strerror(2)},
        {2, "   ", std::strerror(2)},
        {13, long_text.c_str(), std::string(83, 'x')},   // cut to its field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        FakeAppliance::Reply r = FakeAppliance::refusal(c.code, c.text);
        r.body1 = pattern(10, 4);
        fake->set_reply(610, r);
        rmc_message m;
        EXPECT_EQ(ask(store, 610, &m), 0);
        EXPECT_EQ(errno, c.code);
        EXPECT_EQ(rmc_last_error_text(), c.expected_text);
        // The bodies of a refusal are still read: the link stays in step.
        EXPECT_EQ(m.length1, 10u);
        rmc_free_bodies(&m);
        EXPECT_EQ(store_is_valid(store), 1);
    }
    EXPECT_TRUE(notices.notices.empty());
}

TEST_F(LinkFraming, SamePlainHeaderSameCipherText)
{
    open();
    const std::vector<uint8_t> first = fake->first_header_bytes();
    ASSERT_EQ(first.size(), RMC_HEADER_SIZE);
    config_store* second = store_create(fake->name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fake->first_header_bytes(), first);
    store_close(second, 0);
}

// A short reply wait, so that a silent appliance fails the test quickly.
class LinkMisbehaving : public LinkTest {
protected:
    int reply_wait_ms() override { return 400; }
};

TEST_F(LinkMisbehaving, EachFaultFailsCleanlyAndOnlyReadableRepliesKeepTheLink)
{
    const std::vector<uint8_t> body = pattern(2000, 7);
    const struct {
        const char* what;
        FakeAppliance::Misbehaviour how;
        int error;          // 0: the exchange succeeds
        bool notice;        // a notice without an event
        const char* text;   // part of the last-error text
    } cases[] = {
        {"tiny chunks", {.chunk = 7}, 0, false, ""},
        {"late reply", {.delay_ms = 1500}, SOCK_ERR_REPLY_WAIT, true, "in time"},
        {"closed in the header", {.close_after = 50}, EIO, false, "closed the connection"},
        {"closed in the body", {.close_after = 1000}, EIO, false, "closed the connection"},
        {"wrong magic", {.wrong_magic = true}, EBADMSG, false, "network key"},
        {"under another key", {.other_key = true}, EBADMSG, false, "network key"},
        {"huge body announced", {.announce1 = 0x7fffffff}, EIO, false, "larger than any"},
        {"body shorter than announced", {.announce1 = 2010}, EIO, false, "closed the connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        notices.notices.clear();
        FakeAppliance::Reply r;
        r.body1 = body;
        fake->set_reply(620, r);
        fake->misbehave(c.how, 620);
        rmc_message m;
        int ok = ask(store, 620, &m);
        const int err = errno;
        const std::string text = rmc_last_error_text();
        if (c.error == 0) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(std::vector<uint8_t>(m.body1, m.body1 + m.length1), body);
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(err, c.error);
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
            EXPECT_EQ(m.body1, nullptr);
            // The stream is out of step: the link is shut and says so.
            EXPECT_EQ(store_is_valid(store), 0);
            EXPECT_EQ(errno, ENOTCONN);
            EXPECT_EQ(rmc_peer_closed(store), 1);
        }
        rmc_free_bodies(&m);
        const bool got_plain_notice = !notices.notices.empty() && notices.notices[0] == std::make_pair(uintptr_t{0}, 0u);
        EXPECT_EQ(got_plain_notice, c.notice);
        store_close(store, 0);
        store = nullptr;
    }
}

}  // namespace
