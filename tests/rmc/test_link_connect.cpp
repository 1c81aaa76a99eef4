// test_link_connect.cpp -- appliance names, the key handshake, cancelling,
// interrupting, closing and watching a connection.
#include "tests/rmc/link_fixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "rmc/rmc_connect.h"
#include "tests/support/fake_store.h"

namespace {

using namespace std::chrono_literals;

// Runs each name through rmc_parse_url and checks address, port and options. A port that is
// missing, 0 or not a number gives 77, while one above 65535 refuses the whole name.
TEST(ApplianceName, ParsesPrefixesPortsAndOptions)
{
    const struct {
        const char* name;
        bool ok;
        const char* address;
        uint16_t port;
        uint32_t options;
    } cases[] = {
        {"deradod:/10.0.0.1", true, "10.0.0.1", 77, 0},
        {"deradod://10.0.0.1:77", true, "10.0.0.1", 77, 0},
        {"deradod:/10.0.0.1:0", true, "10.0.0.1", 77, 0},
        {"deradod:/10.0.0.1:abc", true, "10.0.0.1", 77, 0},
        {"deradod:/10.0.0.1:2000", true, "10.0.0.1", 2000, 0},
        {"deradod:/10.0.0.1:2000,r", true, "10.0.0.1", 2000, RMC_OPTION_R},
        {"deradod:/10.0.0.1:2000,xR", true, "10.0.0.1", 2000, 0},
        {"deradod:/192.168.001.010:65535", true, "192.168.1.10", 65535, 0},   // decimal, not octal
        {"deradod:/10.0.0.1:65536", false, nullptr, 0, 0},                   // never wraps
        {"deradod:/10.0.0.1:99999999999999", false, nullptr, 0, 0},
        {"DERADOD:/10.0.0.1", false, nullptr, 0, 0},
        {"Deradod://10.0.0.1", false, nullptr, 0, 0},
        {"http://10.0.0.1", false, nullptr, 0, 0},
        {"deradod:/", false, nullptr, 0, 0},
        {"deradod:/:77", false, nullptr, 0, 0},
        // A host that starts with a digit is a dotted address, never a name to look up.
        {"deradod:/10.0.0", false, nullptr, 0, 0},
        {"deradod:/10.0.0.256", false, nullptr, 0, 0},
        {"deradod:/10.0.0.1.5", false, nullptr, 0, 0},
        {"deradod:/1example.com", false, nullptr, 0, 0},
        {"deradod:/10.0.0.1,r", false, nullptr, 0, 0},   // options only after a port
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with values that no case expects, so a result that is left unset
        // shows. Options must be cleared to 0 even when the name is refused.
        uint32_t address = 1;
        uint16_t port = 1;
        uint32_t options = 99;
        ASSERT_EQ(rmc_parse_url(c.name, &address, &port, &options), c.ok ? 1 : 0);
        if (!c.ok) {
            EXPECT_EQ(errno, EINVAL);
            EXPECT_EQ(options, 0u);
            continue;
        }
        char text[INET_ADDRSTRLEN];
        // The address comes back in network byte order and goes into in_addr as it is, whereas the
        // port is compared as a plain number.
        in_addr a{address};
        EXPECT_STREQ(inet_ntop(AF_INET, &a, text, sizeof text), c.address);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(options, c.options);
    }
    // Without an address or port to fill, only the prefix counts (no lookup).
    EXPECT_EQ(rmc_parse_url("deradod:/no.such.host.invalid", nullptr, nullptr, nullptr), 1);
    // A host of one letter is enough here, but the prefix must still match in case, as the next
    // check shows.
    EXPECT_EQ(rmc_parse_url("deradod:/x", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(rmc_parse_url("DERADOD:/x", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(rmc_parse_url(nullptr, nullptr, nullptr, nullptr), 0);
}

using LinkConnect = LinkTest;

// Names are compared by what they parse to and not as text: one slash or two, and options after
// the port, make no difference.
TEST_F(LinkConnect, SameUrlComparesAddressAndPort)
{
    open();
    const std::string port = std::to_string(fake->port());
    EXPECT_EQ(store_same_url(store, ("deradod://127.0.0.1:" + port).c_str()), 1);
    EXPECT_EQ(store_same_url(store, ("deradod:/127.0.0.1:" + port + ",r").c_str()), 1);
    EXPECT_EQ(store_same_url(store, ("deradod:/127.0.0.2:" + port).c_str()), 0);
    // A name without a port means 77, so it matches only if the fake happens to listen there.
    EXPECT_EQ(store_same_url(store, "deradod:/127.0.0.1"), fake->port() == 77 ? 1 : 0);
    EXPECT_EQ(store_same_url(store, ("DERADOD:/127.0.0.1:" + port).c_str()), 0);
    EXPECT_EQ(store_same_url(nullptr, fake->name().c_str()), 0);
    FakeStore local;
    // A store that is not on an appliance has no address to compare, so the answer is 0, as for a
    // null store.
    EXPECT_EQ(store_same_url(local.store(), fake->name().c_str()), 0);
}

// The one test that sets the process-wide network key; it puts the tests'
// key back at the end, so the tests after it see the same key.
TEST_F(LinkConnect, HandshakeUnderTheDefaultKeyThenTheSetKey)
{
    open();
    EXPECT_TRUE(store_is_remote(store));
    // The key held by the connection is the one the fake gave out in its handshake reply, all 16
    // bytes of it.
    EXPECT_EQ(std::vector<uint8_t>(store->device->connection_key, store->device->connection_key + 16),
              std::vector<uint8_t>(fake->options().session_key, fake->options().session_key + 16));
    auto log = fake->requests();
    // Opening costs exactly one request, the handshake, and it has no body.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, RMC_CMD_HANDSHAKE);
    EXPECT_TRUE(log[0].body1.empty() && log[0].body2.empty());
    EXPECT_EQ(store_is_valid(store), 1);   // then under the connection key

    // An appliance with another key cannot read the console's first message.
    FakeAppliance::Options other = FakeAppliance::test_options();
    const uint8_t other_key[7] = {'O', 't', 'h', 'e', 'r', 'K', 'y'};
    std::memcpy(other.network_key, other_key, 7);
    // A first byte of its own makes the second appliance's connection key recognisable further
    // down.
    other.session_key[0] = 0x11;
    FakeAppliance second(other);
    EXPECT_EQ(store_create(second.name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr), nullptr);
    // The appliance gives no readable refusal, only an ended connection, so the error text has to
    // point to the network key as the likely cause.
    EXPECT_EQ(errno, EIO);
    EXPECT_NE(rmc_last_error_text().find("network key"), std::string::npos);

    // rmc_set_network_key takes 16 bytes; the key fills the first 7 and the rest stay zero.
    uint8_t key[16] = {};
    std::memcpy(key, other_key, 7);
    rmc_set_network_key(key);
    config_store* keyed = store_create(second.name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
    ASSERT_NE(keyed, nullptr) << rmc_last_error_text();
    // The open that failed above now succeeds with nothing changed but the key, and 0x11 proves
    // which appliance answered.
    EXPECT_EQ(keyed->device->connection_key[0], 0x11);
    // A change of the process-wide key is for later connections only.
    uint8_t tests_key[16] = {};
    std::memcpy(tests_key, fake->options().network_key, 7);
    rmc_set_network_key(tests_key);
    // Both connections go on under the keys from their own handshakes, although the process-wide
    // key was changed after each of them was opened.
    EXPECT_EQ(store_is_valid(keyed), 1);
    store_close(keyed, 0);
    EXPECT_EQ(store_is_valid(store), 1);
}

TEST_F(LinkConnect, RefusedHandshakesFailTheOpen)
{
    const struct {
        const char* what;
        FakeAppliance::Reply reply;
        FakeAppliance::Misbehaviour how;
        int error;
        const char* text;
    } cases[] = {
        {"refused with a code", FakeAppliance::refusal(13, "Too many consoles"), {}, 13, "Too many consoles"},
        {"key too short", FakeAppliance::result(7), {}, EPROTO, "connection key"},
        {"closed", {}, {.close_after = 0}, EIO, "network key"},
        {"under another key", {}, {.other_key = true}, EBADMSG, "network key"},
    };
    // The fake keeps its endings across the cases, so the number to wait for grows by one each
    // time round.
    size_t ended = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty reply means that the case queues none. The 4-byte result word of "key too
        // short" counts as a reply, but holds too little for a 16-byte key.
        if (c.reply.code || !c.reply.body1.empty())
            fake->queue_reply(RMC_CMD_HANDSHAKE, c.reply);
        // Closing after 0 bytes is a real setting, so the test is for 0 or more and not for a
        // value other than zero.
        if (c.how.close_after >= 0 || c.how.other_key)
            fake->misbehave(c.how, RMC_CMD_HANDSHAKE);
        EXPECT_EQ(store_create(fake->name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr), nullptr);
        EXPECT_EQ(errno, c.error);
        EXPECT_NE(rmc_last_error_text().find(c.text), std::string::npos) << rmc_last_error_text();
        // The console closed its side.
        EXPECT_TRUE(fake->wait_for_endings(++ended, 2000));
    }
}

TEST(LinkConnectErrors, RefusedConnectionSaysSo)
{
    // A port that was free a moment ago answers nothing on loopback.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind, and getsockname reads back which
    // it was. The socket is closed before the connect, so nothing accepts there.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    ::close(fd);
    const std::string name = "deradod:/127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
    EXPECT_EQ(store_create(name.c_str(), STORE_MODE_REMOTE, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, ECONNREFUSED);
    // No appliance was reached that could send a text, so the system's own words for the error are
    // used.
    EXPECT_EQ(rmc_last_error_text(), std::strerror(ECONNREFUSED));
}

TEST_F(LinkConnect, CancelEndsAPendingOpen)
{
    rmc_cancel* cancel = rmc_cancel_create();
    ASSERT_NE(cancel, nullptr);

    // Fired before: nothing is even connected.
    rmc_cancel_fire(cancel);
    // The cancel has fired already when it is bound, and the open must notice that before it
    // connects.
    rmc_cancel_bind(cancel);
    EXPECT_EQ(store_create(fake->name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, ECANCELED);
    // Unbound before it is released, so that later opens in this thread do not meet a cancel that
    // is gone.
    rmc_cancel_bind(nullptr);
    rmc_cancel_release(cancel);
    EXPECT_EQ(fake->connections(), 0);

    // Fired while the appliance keeps the handshake waiting.
    cancel = rmc_cancel_create();
    // With the handshake unanswered the open would wait out its time limit, so only the cancel can
    // end it early.
    fake->misbehave({.no_reply = true}, RMC_CMD_HANDSHAKE);
    const auto start = std::chrono::steady_clock::now();
    auto opened = std::async(std::launch::async, [&] {
        // Bound in the thread that performs the open, while the firing comes from the test's
        // thread.
        rmc_cancel_bind(cancel);
        config_store* s = store_create(fake->name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
        // Saved at once, before unbinding can change it; errno belongs to the thread, so it has to
        // travel back with the result.
        int err = errno;
        rmc_cancel_bind(nullptr);
        return std::make_pair(s, err);
    });
    // Gives the other thread time to connect and start waiting; fired sooner, the cancel would
    // only repeat the case above.
    std::this_thread::sleep_for(100ms);
    rmc_cancel_fire(cancel);
    auto [s, err] = opened.get();
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(err, ECANCELED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);   // well within the 5 s wait
    EXPECT_EQ(rmc_cancel_fired(cancel), 1);
    rmc_cancel_release(cancel);
    // The cancelled open must also close its socket, which the appliance sees as an ending.
    EXPECT_TRUE(fake->wait_for_endings(1, 2000));
}

TEST_F(LinkConnect, InterruptEndsABlockedExchangeAndTheLink)
{
    open();
    fake->misbehave({.no_reply = true}, RMC_CMD_READ_RECORD);
    const auto start = std::chrono::steady_clock::now();
    auto read = std::async(std::launch::async, [&] {
        uint8_t buffer[16];
        size_t n = store_read_record(store, "slow", buffer, sizeof buffer);
        // errno is taken in the thread that made the read, because the test's thread has its own.
        return std::make_pair(n, errno);
    });
    std::this_thread::sleep_for(100ms);
    // Called while the other thread is still inside the read on the same store, which must return
    // with ECANCELED.
    EXPECT_EQ(store_interrupt(store), 1);
    auto [n, err] = read.get();
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(err, ECANCELED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // The interrupt costs the whole connection and not just the one exchange: later requests fail
    // with ENOTCONN, and the store has to be opened anew.
    EXPECT_EQ(store_is_valid(store), 0);
    EXPECT_EQ(errno, ENOTCONN);

    FakeStore local;
    // A store without a connection has nothing to interrupt, which 0 reports.
    EXPECT_EQ(store_interrupt(local.store()), 0);
    EXPECT_EQ(store_interrupt(nullptr), 0);
}

TEST_F(LinkConnect, CloseShutsDownOrResets)
{
    open();
    EXPECT_EQ(store_close(store, 0), 1);
    // Cleared after each close, because the pointer is dead and the fixture's next open() sets it
    // again.
    store = nullptr;
    ASSERT_TRUE(fake->wait_for_endings(1, 2000));
    open();
    EXPECT_EQ(store_close(store, STORE_CLOSE_ABORT), 1);
    store = nullptr;
    ASSERT_TRUE(fake->wait_for_endings(2, 2000));
    // The order matches the two closes: a plain one ends the stream normally, while an abort
    // reaches the appliance as a reset.
    EXPECT_EQ(fake->endings(), (std::vector<std::string>{"closed", "reset"}));
}

// LinkTest with a fake that hangs up by itself when nothing is asked for 300 ms, so a test can see
// the far side close without closing anything itself.
class LinkWatch : public LinkTest {
protected:
    FakeAppliance::Options options() override
    {
        FakeAppliance::Options o = FakeAppliance::test_options();
        o.idle_ms = 300;   // the appliance drops an idle console
        return o;
    }
};

TEST_F(LinkWatch, WatcherTellsAClosedConnectionFromAnOpenOne)
{
    open();
    EXPECT_GE(store_socket(store), 0);
    // Must run before the 300 ms are over; a connection that is still open gives 0 and posts no
    // notice.
    EXPECT_EQ(rmc_peer_closed(store), 0);
    EXPECT_TRUE(notices.notices.empty());
    // No request is sent from here on, so the idle limit ends the connection, and the wait returns
    // once the fake has recorded that.
    ASSERT_TRUE(fake->wait_for_endings(1, 3000));
    EXPECT_EQ(rmc_peer_closed(store), 1);
    ASSERT_EQ(notices.notices.size(), 1u);
    // The notice names the socket, which the store still holds: the far side's closing does not
    // release it on the console's side.
    EXPECT_EQ(notices.notices[0].first, static_cast<uintptr_t>(store_socket(store)));
    EXPECT_EQ(notices.notices[0].second, RMC_EVENT_CLOSE);

    FakeStore local(true);
    EXPECT_EQ(store_socket(local.store()), -1);
    // Without a socket there is no peer that could close, so the answer is 0 and not an error.
    EXPECT_EQ(rmc_peer_closed(local.store()), 0);
}

TEST(NetworkKey, DefaultAndNewKeys)
{
    const uint8_t setting[7] = {1, 2, 3, 4, 5, 6, 7};
    rmc_set_default_network_key(setting);
    uint8_t key[16];
    // Filled with a value other than zero, so the nine zeros behind the 7-byte key must have been
    // written by the call.
    std::memset(key, 0xee, sizeof key);
    rmc_default_network_key(key);
    EXPECT_EQ(std::vector<uint8_t>(key, key + 16),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    uint8_t a[16], b[16];
    std::memset(a, 0xee, sizeof a);
    ASSERT_EQ(rmc_make_network_key(a), 1);
    // A second key, made right after the first, shows that each call yields new bytes.
    ASSERT_EQ(rmc_make_network_key(b), 1);
    // Only the first 7 bytes carry the key; bytes 7 to 15 are set to zero over the 0xee fill.
    EXPECT_EQ(std::vector<uint8_t>(a + 7, a + 16), std::vector<uint8_t>(9, 0));
    EXPECT_NE(std::memcmp(a, b, 7), 0);   // 2^-56 to fail by chance
}

}  // namespace
