// test_admin_streams.cpp -- ping, trace route and the message log: requests
// answered by a run of replies, stopped midway, cut short or malformed.
#include "tests/rmc/link_fixture.h"

#include <cstring>

#include "rmc/rmc_admin.h"

namespace {

using AdminStreams = LinkTest;

// Collects the texts a run hands out; answers 0 (stop) at text `stop_at`.
struct collector {
    std::vector<std::string> texts;
    // No count of texts equals -1, so a collector left at its default lets the run go on to its
    // end.
    long stop_at = -1;

    // Static, so that it can be passed as a plain function pointer; the collector itself travels
    // through `user`.
    static int take(const char* text, void* user)
    {
        auto* c = static_cast<collector*>(user);
        // The text is copied and stored before the stop test, so the one that stops the run is
        // kept too: stop_at 2 leaves two texts, not one.
        c->texts.emplace_back(text);
        return static_cast<long>(c->texts.size()) == c->stop_at ? 0 : 1;
    }
};

// Numbers count from 0, so numbered("hop ", 3) gives "hop 0", "hop 1" and "hop 2", and the last
// text carries count - 1.
std::vector<std::string> numbered(const std::string& prefix, int count)
{
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i)
        v.push_back(prefix + std::to_string(i));
    return v;
}

// A body too short for its flag word gives all bits set, which keeps a missing word apart from a
// word of 0, the value follow-up requests carry.
uint32_t flags_of(const FakeAppliance::Request& r)
{
    return r.body1.size() >= 4 ? get_le32(r.body1.data()) : 0xffffffffu;
}

// The host text starts after the 4-byte flag word and ends at its NUL or at the end of the body.
// The body must hold at least 4 bytes, because the subtraction is unsigned.
std::string host_of(const FakeAppliance::Request& r)
{
    const char* p = reinterpret_cast<const char*>(r.body1.data() + 4);
    return std::string(p, text_len(p, r.body1.size() - 4));
}

// The connection still answers in step.
void expect_in_step(FakeAppliance& fake, config_store* store)
{
    // A reply left over from the run before would be taken as the answer to this request, and its
    // value would not be the one just set.
    fake.set_clock(12345);
    EXPECT_EQ(rmc_get_clock(store), 12345);
}

TEST_F(AdminStreams, PingHandsOutEachTextAndFollowsUp)
{
    open();
    fake->set_trace_output({"PING 10.0.0.1\n", "64 bytes from 10.0.0.1\n", "--- statistics ---\n"});
    // Drops the requests made by the open, so that log[0] is the request that starts the run.
    fake->clear_log();
    collector out;
    ASSERT_EQ(rmc_host_reachability(store, "10.0.0.1", RMC_TRACE_RESOLVE, collector::take, &out), 1)
        << rmc_last_error_text();
    EXPECT_EQ(out.texts, (std::vector<std::string>{"PING 10.0.0.1\n", "64 bytes from 10.0.0.1\n",
                                                   "--- statistics ---\n"}));
    const auto log = fake->requests();
    // Three texts take four requests: the first starts the run and brings the first text, two more
    // fetch the others, and the fourth learns that nothing is left.
    ASSERT_EQ(log.size(), 4u);
    // 4 bytes of flags and 128 for the host.
    EXPECT_EQ(log[0].body1.size(), 132u);
    EXPECT_EQ(flags_of(log[0]), RMC_TRACE_RESOLVE);   // little-endian
    EXPECT_EQ(log[0].body1[0], RMC_TRACE_RESOLVE);
    EXPECT_EQ(host_of(log[0]), "10.0.0.1");
    // Only the first request names the host and the flags. The follow-ups keep the full size of
    // 132 bytes but are all zero.
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].command, RMC_CMD_HOST_REACHABILITY);
        EXPECT_EQ(log[i].body1, std::vector<uint8_t>(132, 0)) << i;   // flags 0, no host
    }
    expect_in_step(*fake, store);
}

TEST_F(AdminStreams, PingStopsWhenTheCallbackSaysSo)
{
    open();
    fake->set_trace_output(numbered("hop ", 30));
    fake->clear_log();
    collector out;
    out.stop_at = 2;
    ASSERT_EQ(rmc_host_reachability(store, "gateway.example", RMC_TRACE_ROUTE, collector::take, &out), 1);
    EXPECT_EQ(out.texts, (std::vector<std::string>{"hop 0", "hop 1"}));
    const auto log = fake->requests();
    // Thirty texts are ready, but only two are fetched: one by the starting request and one by a
    // follow-up. The third request carries the stop flag in place of asking for "hop 2".
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(flags_of(log[0]), RMC_TRACE_ROUTE);
    EXPECT_EQ(flags_of(log[1]), 0u);
    EXPECT_EQ(flags_of(log[2]), RMC_TRACE_STOP);
    expect_in_step(*fake, store);
}

TEST_F(AdminStreams, PingEndsOnAnEmptyReplyAndReadsTextsWithinTheirBody)
{
    open();
    // An empty body 2 in the first reply: nothing to show, the run is over.
    fake->queue_reply(RMC_CMD_HOST_REACHABILITY, FakeAppliance::result(1));
    // With the log cleared here, the count of 1 below means that the empty reply was not followed
    // up.
    fake->clear_log();
    collector out;
    EXPECT_EQ(rmc_host_reachability(store, "10.0.0.1", 0, collector::take, &out), 1);
    EXPECT_TRUE(out.texts.empty());
    EXPECT_EQ(fake->request_count(), 1u);

    // A text without its NUL ends with its body.
    FakeAppliance::Reply raw = FakeAppliance::result(1);
    // Three bytes and no NUL: the reader has to take the length from the body and not run past it.
    raw.body2 = {'a', 'b', 'c'};
    fake->queue_reply(RMC_CMD_HOST_REACHABILITY, raw);
    // The text above is followed up, so a second reply must be queued; its empty body ends the
    // run.
    fake->queue_reply(RMC_CMD_HOST_REACHABILITY, FakeAppliance::Reply{});
    EXPECT_EQ(rmc_host_reachability(store, "10.0.0.1", 0, collector::take, &out), 1);
    // The collector is shared with the run above, which added nothing, so "abc" stands alone.
    EXPECT_EQ(out.texts, std::vector<std::string>{"abc"});

    // A refusal ends the run with its code and text.
    fake->queue_reply(RMC_CMD_HOST_REACHABILITY, FakeAppliance::refusal(113, "No route to host"));
    EXPECT_EQ(rmc_host_reachability(store, "10.9.9.9", 0, collector::take, &out), 0);
    // The appliance's own code comes through as errno, unlike the EIO of a broken connection.
    EXPECT_EQ(errno, 113);
    EXPECT_EQ(rmc_last_error_text(), "No route to host");
    expect_in_step(*fake, store);
}

TEST_F(AdminStreams, PingCutShortFails)
{
    open();
    fake->set_trace_output(numbered("line ", 5));
    // The connection breaks inside the first reply, so not even the first text reaches the
    // callback, and the run fails instead of ending as if complete.
    fake->misbehave({.close_after = 50}, RMC_CMD_HOST_REACHABILITY, 1);
    collector out;
    EXPECT_EQ(rmc_host_reachability(store, "10.0.0.1", 0, collector::take, &out), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(out.texts.empty());
}

TEST_F(AdminStreams, OnlyHostNamesAndAddressesAreSent)
{
    open();
    // 127 characters and a NUL just fill the 128 bytes of the host field; the 128 characters of
    // `too_long` below leave no room for the NUL.
    const std::string longest(127, 'h');
    for (const std::string& host : {std::string("10.0.0.1"), std::string("Host-1.example.COM"), longest}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(rmc_host_is_valid(host.c_str()), 1);
    }
    fake->clear_log();
    const std::string too_long(128, 'h');
    // Each of these breaks the form of a host name in one way: empty, a character outside the
    // allowed set, a leading dash, a trailing newline, bytes beyond ASCII, or one character too
    // many.
    for (const std::string& host :
         {std::string(""), std::string("a;reboot"), std::string("a b"), std::string("-f"), std::string("$(id)"),
          std::string("host\n"), std::string("10.0.0.1|x"), std::string("h\xc3\xa9te"), too_long}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(rmc_host_is_valid(host.c_str()), 0);
        collector out;
        // The call does its own check, so a caller that skips rmc_host_is_valid gets the same
        // answer, with EINVAL and a text that mentions the host.
        EXPECT_EQ(rmc_host_reachability(store, host.c_str(), 0, collector::take, &out), 0);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_NE(rmc_last_error_text().find("host"), std::string::npos);
    }
    // The null `user` does no harm, since the name is refused before the callback could run.
    EXPECT_EQ(rmc_host_reachability(store, nullptr, 0, collector::take, nullptr), 0);
    // Covers all the calls above: every refusal came before anything was sent.
    EXPECT_EQ(fake->request_count(), 0u);
}

TEST_F(AdminStreams, LogArrivesInPagesAndClosingReply)
{
    open();
    const auto lines = numbered("<6>kernel: line ", 45);
    fake->set_log(lines);
    fake->clear_log();
    collector out;
    ASSERT_EQ(rmc_read_lines(store, collector::take, &out), 1) << rmc_last_error_text();
    EXPECT_EQ(out.texts, lines);
    const auto log = fake->requests();
    ASSERT_EQ(log.size(), 3u);   // pages of 20, 20 and 5; the closing reply is unasked
    // A word of 1 asks for a page; a stopped run sends 0 instead, as LogStoppedMidwayAsksForNoMore
    // shows.
    for (const auto& r : log) {
        EXPECT_EQ(r.command, RMC_CMD_READ_LINES);
        EXPECT_EQ(r.body1, (std::vector<uint8_t>{1, 0, 0, 0}));   // little-endian
    }
    // The closing reply has no request of its own, so rmc_read_lines must read it before it
    // returns; otherwise the clock request would receive it.
    expect_in_step(*fake, store);

    // An empty log is one page of no lines.
    fake->set_log({});
    // take() only appends, so the lines of the first run have to go before the empty log is
    // checked.
    out.texts.clear();
    EXPECT_EQ(rmc_read_lines(store, collector::take, &out), 1);
    EXPECT_TRUE(out.texts.empty());
    expect_in_step(*fake, store);
}

TEST_F(AdminStreams, LogStoppedMidwayAsksForNoMore)
{
    open();
    fake->set_log(numbered("line ", 45));
    fake->clear_log();
    collector out;
    // The third line lies inside the first page of 20, so the 17 lines after it have arrived
    // already but are not handed out.
    out.stop_at = 3;
    ASSERT_EQ(rmc_read_lines(store, collector::take, &out), 1);
    EXPECT_EQ(out.texts, (std::vector<std::string>{"line 0", "line 1", "line 2"}));
    const auto log = fake->requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].body1, (std::vector<uint8_t>{0, 0, 0, 0}));
    expect_in_step(*fake, store);
}

TEST_F(AdminStreams, LogPagesAreReadWithinTheirFields)
{
    open();
    // A count above 20 uses 20 lines; a line without its NUL ends with its field.
    auto page = FakeAppliance::log_page(false, numbered("l", 20), 500);
    std::memset(page.data() + 8 + 256 * 4, 'w', 256);
    FakeAppliance::Reply reply;
    reply.body1 = page;
    // Stands for the closing reply, which the run reads after its last page.
    reply.then.push_back(FakeAppliance::Reply{});
    fake->queue_reply(RMC_CMD_READ_LINES, reply);
    collector out;
    ASSERT_EQ(rmc_read_lines(store, collector::take, &out), 1);
    ASSERT_EQ(out.texts.size(), 20u);
    // Exactly 256 characters: the text stops at its own field and does not run on into "l5".
    EXPECT_EQ(out.texts[4], std::string(256, 'w'));
    EXPECT_EQ(out.texts[19], "l19");
    expect_in_step(*fake, store);
}

TEST_F(AdminStreams, LogFailuresKeepTheirCauseAndTheStep)
{
    open();
    struct Case {
        const char* name;
        FakeAppliance::Reply reply;
        int err;
        const char* text;
    };
    FakeAppliance::Reply short_page;
    // A whole page is 8 + 20 * 256 = 5128 bytes, so 5127 and 5129 are the nearest sizes on either
    // side that must be refused.
    short_page.body1.assign(5127, 0);
    FakeAppliance::Reply long_page;
    long_page.body1.assign(5129, 0);
    FakeAppliance::Reply refused = FakeAppliance::refusal(5, "Log unavailable");
    std::vector<Case> cases = {
        {"page one byte short", short_page, EPROTO, "wrong size"},
        {"page one byte long", long_page, EPROTO, "wrong size"},
        {"refused", refused, 5, "Log unavailable"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing reply still comes, and is read so that the next
        // request gets its own reply.
        c.reply.then.push_back(FakeAppliance::Reply{});
        fake->queue_reply(RMC_CMD_READ_LINES, c.reply);
        collector out;
        EXPECT_EQ(rmc_read_lines(store, collector::take, &out), 0);
        // A closing reply that reads well must not replace the cause: errno and the text still
        // belong to the page that failed.
        EXPECT_EQ(errno, c.err);
        EXPECT_NE(rmc_last_error_text().find(c.text), std::string::npos) << rmc_last_error_text();
        EXPECT_TRUE(out.texts.empty());
        // Checked within the loop, so that a reply left unread is reported under the case that
        // left it.
        expect_in_step(*fake, store);
    }
}

TEST_F(AdminStreams, LogCutShortWaitsNoMore)
{
    open();
    fake->set_log(numbered("line ", 45));
    // The second page breaks off: its lines never come, nor is a closing
    // reply waited for on the dead connection.
    fake->misbehave({}, RMC_CMD_READ_LINES, 1);
    // The call above uses up the first request with no fault, so this one strikes the second page.
    fake->misbehave({.close_after = 600}, RMC_CMD_READ_LINES, 1);
    collector out;
    EXPECT_EQ(rmc_read_lines(store, collector::take, &out), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_NE(rmc_last_error_text().find("closed"), std::string::npos) << rmc_last_error_text();
    // The first page was handed out before the failure and stays with the caller. The broken page
    // gives no lines at all, not even those that arrived.
    EXPECT_EQ(out.texts, numbered("line ", 20));
}

}  // namespace
