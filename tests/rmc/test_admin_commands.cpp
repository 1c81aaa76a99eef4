// test_admin_commands.cpp -- the single-reply administration requests against
// the fake appliance: their bytes on the wire and how their replies are taken.
#include "tests/rmc/link_fixture.h"

#include <cstdlib>
#include <cstring>
#include <functional>

#include "rmc/rmc_admin.h"
#include "rmc/runtime.h"
#include "tests/support/fake_store.h"

namespace {

using AdminCommands = LinkTest;

// At most size - 1 bytes are copied into a zeroed field, so a NUL always follows the text: 60
// letters in a field of 40 leave 39 and a NUL. The size must be at least 1, or size - 1 would
// wrap.
std::vector<uint8_t> text_field(const std::string& text, size_t size)
{
    std::vector<uint8_t> v(size, 0);
    std::memcpy(v.data(), text.data(), std::min(text.size(), size - 1));
    return v;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Fills the callback parameter in the offline calls; both arguments are ignored.
int keep_going(const char*, void*)
{
    return 1;
}

// Every command on a store that is not an appliance connection fails at
// once: nothing is asked of the store, no file is opened.
TEST(AdminOffline, EveryCommandFailsWithoutIo)
{
    FakeStore local(false);
    config_store* s = local.store();
    char challenge[40] = "x";
    // A non-null start value, never dereferenced, lets the report entry prove that the failing
    // call set the pointer to null.
    char* report = reinterpret_cast<char*>(1);
    email_request_rec email{};
    iface_rec table[NETINFO_MAX_INTERFACES] = {};
    // Each entry turns its command's own failure value into true. That value is 0 except for the
    // clock, which answers -1 because 0 is a valid time.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"update lists", [&] { return rmc_update_lists_now(s) == 0; }},
        {"challenge", [&] { return rmc_login_challenge(s, "admin", challenge, sizeof challenge) == 0; }},
        {"login", [&] { return rmc_login(s, "admin", "c", "secret") == 0; }},
        {"report", [&] { return rmc_get_report(s, 3, &report) == 0 && report == nullptr; }},
        {"reboot", [&] { return rmc_halt_or_reboot(s, 1) == 0; }},
        {"get clock", [&] { return rmc_get_clock(s) == -1; }},
        {"set clock", [&] { return rmc_set_clock(s, 1000) == 0; }},
        {"email", [&] { return rmc_email_configuration(s, &email) == 0; }},
        {"ping", [&] { return rmc_host_reachability(s, "10.0.0.1", 0, keep_going, nullptr) == 0; }},
        {"get interfaces", [&] { return rmc_get_interfaces(s, table) == 0; }},
        {"set interfaces", [&] { return rmc_set_interfaces(s, table) == 0; }},
        {"log", [&] { return rmc_read_lines(s, keep_going, nullptr) == 0; }},
        // A path that does not exist: the failure must not be the file's.
        {"upload", [&] { return runtime_upload(s, "/nonexistent/update.rtm") == 0; }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Cleared for each call, so that an EOPNOTSUPP left by the previous command cannot pass
        // for this one's.
        errno = 0;
        EXPECT_TRUE(call());
        EXPECT_EQ(errno, EOPNOTSUPP);
    }
    EXPECT_TRUE(local.calls.empty());
    EXPECT_TRUE(local.requests.empty());
    // The failed challenge call must leave the caller's buffer as it was.
    EXPECT_STREQ(challenge, "x");
}

TEST_F(AdminCommands, ResultWordCommandsOnTheWire)
{
    open();
    // Drops whatever opening the connection logged, so the list compared below starts with the
    // first command.
    fake->clear_log();
    EXPECT_EQ(rmc_update_lists_now(store), 1u);
    EXPECT_EQ(rmc_halt_or_reboot(store, 1), 1u);
    EXPECT_EQ(rmc_halt_or_reboot(store, 0), 1u);
    // Four different bytes make the order visible: this word travels low byte first, as 04 03 02
    // 01, unlike the report number, which goes high byte first.
    EXPECT_EQ(rmc_set_clock(store, 0x01020304), 1u);
    EXPECT_EQ(fake->clock(), 0x01020304u);
    EXPECT_EQ(rmc_get_clock(store), 0x01020304);

    const auto log = fake->requests();
    // Command numbers with their first bodies, in the order of the calls above. The flag of
    // rmc_halt_or_reboot is not sent as data but picks the command: 1 gives 240 and 0 gives 241.
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> expected = {
        {52, {}}, {240, {}}, {241, {}}, {243, {0x04, 0x03, 0x02, 0x01}}, {242, {}},
    };
    // Must stop the test on a mismatch, because the loop indexes expected by positions in log.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].command, expected[i].first) << i;
        EXPECT_EQ(log[i].body1, expected[i].second) << i;
        EXPECT_TRUE(log[i].body2.empty()) << i;
    }

    // The answer is the result word; a refusal and a missing word answer 0.
    fake->queue_reply(240, FakeAppliance::result(0));
    EXPECT_EQ(rmc_halt_or_reboot(store, 1), 0u);
    fake->queue_reply(52, FakeAppliance::refusal(16, "Lists are being updated"));
    EXPECT_EQ(rmc_update_lists_now(store), 0u);
    EXPECT_EQ(errno, 16);
    EXPECT_EQ(rmc_last_error_text(), "Lists are being updated");
    // A reply without any body is not a refusal by the appliance, so the error is EPROTO rather
    // than a number taken from the reply.
    fake->queue_reply(241, FakeAppliance::Reply{});
    EXPECT_EQ(rmc_halt_or_reboot(store, 0), 0u);
    EXPECT_EQ(errno, EPROTO);
}

TEST_F(AdminCommands, ClockIsUnsignedAndBounded)
{
    open();
    // Past 2038: the word carries no sign into the time.
    fake->set_clock(0xFFFFFFF0u);
    // 0xFFFFFFF0 is 4294967280; widened through a signed 32-bit type it would come out as -16.
    EXPECT_EQ(rmc_get_clock(store), int64_t{0xFFFFFFF0});
    fake->set_clock(0);
    EXPECT_EQ(rmc_get_clock(store), 0);
    // A clock of 0 is a good answer, so errno has to stay clear as well.
    EXPECT_EQ(errno, 0);

    fake->queue_reply(242, FakeAppliance::refusal(5));
    EXPECT_EQ(rmc_get_clock(store), -1);
    fake->queue_reply(242, FakeAppliance::Reply{});
    EXPECT_EQ(rmc_get_clock(store), -1);
    EXPECT_EQ(errno, EPROTO);

    // Times the word cannot hold are refused before anything is sent.
    fake->clear_log();
    EXPECT_EQ(rmc_set_clock(store, -1), 0u);
    EXPECT_EQ(errno, ERANGE);
    // 4294967296 is one more than a 32-bit word can hold, while 0xFFFFFFFF, sent below, is the
    // largest value accepted. The int64_t is needed because shifting a 32-bit int by 32 is
    // undefined.
    EXPECT_EQ(rmc_set_clock(store, int64_t{1} << 32), 0u);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(fake->request_count(), 0u);
    EXPECT_EQ(rmc_set_clock(store, 0xFFFFFFFFu), 1u);
    EXPECT_EQ(fake->clock(), 0xFFFFFFFFu);
}

// The challenge obtained first is handed back in the login together with the password, so the two
// calls belong in this order.
TEST_F(AdminCommands, LoginChallengeThenPassword)
{
    open();
    fake->set_account("operator", "s3cret pass");
    fake->set_challenge("c4a1f0d2");
    fake->clear_log();
    char challenge[64];
    ASSERT_EQ(rmc_login_challenge(store, "operator", challenge, sizeof challenge), 1);
    EXPECT_STREQ(challenge, "c4a1f0d2");
    EXPECT_EQ(rmc_login(store, "operator", challenge, "wrong"), 0u);
    EXPECT_EQ(rmc_login(store, "operator", challenge, "s3cret pass"), 1u);

    const auto log = fake->requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].command, 210);
    // The request has the user name in 40 bytes followed by 256 zero bytes, 296 in all, the same
    // length as the login body.
    EXPECT_EQ(log[0].body1, concat({text_field("operator", 40), std::vector<uint8_t>(256, 0)}));
    // Entry 1 is the attempt with the wrong password, so the accepted login is entry 2.
    EXPECT_EQ(log[2].command, 211);
    EXPECT_EQ(log[2].body1, concat({text_field("operator", 40), text_field("c4a1f0d2", 128),
                                    text_field("s3cret pass", 128)}));

    // Long fields are cut so that each ends within its field.
    const std::string long_user(60, 'u');
    const std::string long_password(200, 'p');
    fake->clear_log();
    // The answer is ignored, since only the bytes sent matter here. The fields should hold 39, 127
    // and 127 letters, each followed by a NUL.
    rmc_login(store, long_user.c_str(), std::string(150, 'c').c_str(), long_password.c_str());
    const auto cut = fake->requests().at(0).body1;
    EXPECT_EQ(cut, concat({text_field(long_user, 40), text_field(std::string(150, 'c'), 128),
                           text_field(long_password, 128)}));
}

TEST_F(AdminCommands, ChallengeIsReadWithinItsFieldAndBody)
{
    open();
    // Longer than the caller's buffer: cut, with a NUL in the last byte.
    fake->set_challenge(std::string(100, 'k'));
    char small[40];
    // Filling with a non-zero byte means the NUL that ends the text must have been written by the
    // call.
    std::memset(small, 0x7f, sizeof small);
    ASSERT_EQ(rmc_login_challenge(store, "admin", small, sizeof small), 1);
    EXPECT_EQ(std::string(small), std::string(39, 'k'));

    // One raw reply body with the return value and text it should produce. The challenge field
    // starts at offset 40, after the user name, and is 128 bytes long.
    struct Case {
        const char* name;
        std::vector<uint8_t> body1;
        int answer;
        std::string challenge;
    };
    // The 50 bytes after the field are also 'z', so a read that looked only for a NUL would run on
    // past the 128 characters expected.
    std::vector<uint8_t> unended(40 + 128 + 50, 'z');   // no NUL in the field
    // The body is 43 bytes long, which leaves three bytes of challenge and no NUL; the end of the
    // body has to end the text.
    std::vector<uint8_t> short_body = concat({text_field("admin", 40), {'a', 'b', 'c'}});
    const Case cases[] = {
        {"no NUL within the field", unended, 1, std::string(128, 'z')},
        {"body ends inside the field", short_body, 1, "abc"},
        {"body shorter than the user field", std::vector<uint8_t>(20, 'q'), 1, ""},
        {"empty body", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAppliance::Reply reply;
        reply.body1 = c.body1;
        fake->queue_reply(210, reply);
        // Larger than the 128-byte field plus its NUL, so the field or the body sets the limit in
        // these cases, not the caller's buffer.
        char out[200];
        std::memset(out, 0x7f, sizeof out);
        // A body too short to reach the challenge still answers 1 with an empty text; only a body
        // with no bytes at all answers 0.
        EXPECT_EQ(rmc_login_challenge(store, "admin", out, sizeof out), c.answer);
        EXPECT_EQ(std::string(out), c.challenge);
    }

    // The number of a refusal arrives in errno and its text in rmc_last_error_text.
    fake->queue_reply(210, FakeAppliance::refusal(13, "Unknown user"));
    char out[40];
    EXPECT_EQ(rmc_login_challenge(store, "nobody", out, sizeof out), 0);
    EXPECT_EQ(errno, 13);
    EXPECT_EQ(rmc_last_error_text(), "Unknown user");
}

TEST_F(AdminCommands, ReportsArriveAsEndedHeapTexts)
{
    open();
    fake->set_report(7, "<html>ARP table</html>");
    fake->clear_log();
    char* text = nullptr;
    ASSERT_EQ(rmc_get_report(store, 7, &text), 1);
    EXPECT_STREQ(text, "<html>ARP table</html>");
    // The caller owns the text after a successful call and releases it with free.
    std::free(text);
    EXPECT_EQ(fake->requests().at(0).body1, word_bytes(7));   // big-endian

    // A body without its NUL is ended within the body.
    FakeAppliance::Reply unended;
    unended.body1 = {'<', 'p', '>'};
    fake->queue_reply(230, unended);
    ASSERT_EQ(rmc_get_report(store, 7, &text), 1);
    EXPECT_STREQ(text, "<p>");
    std::free(text);

    fake->queue_reply(230, FakeAppliance::Reply{});
    EXPECT_EQ(rmc_get_report(store, 7, &text), 0);
    // The variable still held the address freed above, so this shows that a failed call clears the
    // pointer instead of leaving it.
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(rmc_get_report(store, 99, &text), 0);   // the fake refuses unknown reports
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(text, nullptr);
}

TEST_F(AdminCommands, EmailRequestFieldsEndWithinThemselves)
{
    open();
    email_request_rec request;
    std::memset(&request, 'x', sizeof request);   // nothing ended: every field is cut
    // These two fields are ended properly after the fill, so the request mixes normal texts with
    // ones that run to the end of their field.
    set_text(request.subject, "Configuration");
    set_text(request.to, "admin@example.com");
    fake->clear_log();
    EXPECT_EQ(rmc_email_configuration(store, &request), 1u);
    const auto body = fake->requests().at(0).body1;
    // The body is 768 bytes of shorter fields followed by one of 800. Subject starts at 0 and to
    // at 256, and the field between them was left unended.
    ASSERT_EQ(body.size(), 1568u);
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 128), text_field("Configuration", 128));
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + 256, body.begin() + 384), text_field("admin@example.com", 128));
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + 128, body.begin() + 256), text_field(std::string(127, 'x'), 128));
    // The last field keeps 799 of its letters and gives up the final byte to the NUL.
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + 768, body.end()), text_field(std::string(799, 'x'), 800));

    fake->queue_reply(245, FakeAppliance::refusal(5, "Mail server unreachable"));
    EXPECT_EQ(rmc_email_configuration(store, &request), 0u);
    EXPECT_EQ(rmc_last_error_text(), "Mail server unreachable");
}

TEST_F(AdminCommands, InterfaceTableBothWaysAndWrongLengths)
{
    open();
    iface_rec table[NETINFO_MAX_INTERFACES] = {};
    set_text(table[0].name, "EXTERNAL");
    table[0].type = IFACE_TYPE_EXTERNAL;
    table[0].address = 0x0100000a;
    set_text(table[0].nic, "de0");
    // Filling a late slot as well as the first shows that the records in between are carried too,
    // at their right places.
    set_text(table[19].name, "LAST");
    fake->clear_log();
    ASSERT_EQ(rmc_set_interfaces(store, table), 1u);
    const auto sent = fake->requests().at(0).body1;
    ASSERT_EQ(sent.size(), 1520u);
    // The records travel exactly as they lie in memory, so a change to the layout of iface_rec
    // changes the wire format.
    EXPECT_EQ(std::memcmp(sent.data(), table, sent.size()), 0);

    iface_rec back[NETINFO_MAX_INTERFACES];
    ASSERT_EQ(rmc_get_interfaces(store, back), 1);
    // The fake hands back the table it was just sent, so this compares a full round trip.
    EXPECT_EQ(std::memcmp(back, table, sizeof back), 0);

    // Names from the appliance end within their fields.
    std::vector<uint8_t> unended(1520, 'n');
    fake->set_interfaces(unended);
    ASSERT_EQ(rmc_get_interfaces(store, back), 1);
    // The names were filled to the brim, so the last byte of each field is given up for the NUL:
    // 39 of 40 letters, and 19 of 20 for nic.
    EXPECT_EQ(std::string(back[5].name), std::string(39, 'n'));
    EXPECT_EQ(std::string(back[5].nic), std::string(19, 'n'));

    // No table at all, one byte short and one byte over: only exactly 1520 bytes are accepted.
    for (size_t length : {size_t{0}, size_t{1519}, size_t{1521}}) {
        SCOPED_TRACE(length);
        fake->set_interfaces(std::vector<uint8_t>(length, 0));
        // The pattern differs from the zeros in the reply, so even a partial copy into the first
        // byte would show.
        std::memset(back, 0x55, sizeof back);
        EXPECT_EQ(rmc_get_interfaces(store, back), 0);
        EXPECT_EQ(errno, EPROTO);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(back)[0], 0x55);   // left alone
    }
    fake->queue_reply(248, FakeAppliance::refusal(22, "Bad table"));
    EXPECT_EQ(rmc_set_interfaces(store, table), 0u);
    EXPECT_EQ(errno, 22);
}

}  // namespace
