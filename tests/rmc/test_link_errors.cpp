// test_link_errors.cpp -- what a failed request tells the administrator: a
// refusal in the result word, an appliance gone away, a name nobody knows.
#include "tests/rmc/link_fixture.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "config/config_ops.h"
#include "rmc/rmc_admin.h"
#include "rmc/rmc_call.h"
#include "rmc/rmc_connect.h"

namespace {

using LinkErrors = LinkTest;

// A result word of 0 with code 0 and no text is still a failure with words.
TEST_F(LinkErrors, ARefusalInTheResultWordSaysSo)
{
    open();
    struct Call {
        const char* name;
        uint16_t command;
        std::function<uint32_t()> run;
    };
    const std::vector<Call> calls = {
        {"halt", 241, [&] { return rmc_halt_or_reboot(store, 0); }},
        {"set clock", 243, [&] { return rmc_set_clock(store, 1000); }},
        {"write begin", 220, [&] { return rmc_write_begin(store); }},
        {"section", 80, [&] { return rmc_call(store, 80, 4, "abcd", 0, nullptr); }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        fake->queue_reply(call.command, FakeAppliance::result(0));
        EXPECT_EQ(call.run(), 0u);
        EXPECT_EQ(errno, 0);
        EXPECT_EQ(rmc_last_error_text(), RMC_TEXT_REFUSED);
    }
    // A clock at the first second of 1970 is no refusal.
    fake->set_clock(0);
    EXPECT_EQ(rmc_get_clock(store), 0);
    EXPECT_EQ(errno, 0);
}

// A connected TCP pair on loopback: the console's end and the appliance's.
struct LoopbackPair {
    int console = -1;
    int appliance = -1;

    LoopbackPair()
    {
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
            console = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(console, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
                appliance = ::accept(listener, nullptr, nullptr);
        }
        ::close(listener);
    }
    ~LoopbackPair()
    {
        ::close(console);
        if (appliance >= 0)
            ::close(appliance);
    }
    // The appliance dies: its end resets the connection.
    void reset()
    {
        linger lg{1, 0};
        ::setsockopt(appliance, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        ::close(appliance);
        appliance = -1;
    }
};

// However the socket names an appliance that went away (a reset in the
// middle of an exchange, a broken pipe on the next request), the console
// says it in the link's own words.
TEST(LinkGone, ResetAndBrokenPipeAreAClosedConnection)
{
    const uint8_t key[16] = {'k', 'e', 'y'};
    {
        LoopbackPair pair;
        ASSERT_GE(pair.appliance, 0);
        pair.reset();
        rmc_message m{};
        EXPECT_EQ(rmc_receive_message(pair.console, &m, 0, key), 0);
        EXPECT_EQ(errno, ECONNRESET);
        EXPECT_EQ(rmc_last_error_text(), RMC_TEXT_CLOSED);
    }
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    ::close(sv[1]);
    rmc_message m{};
    m.command = 240;
    EXPECT_EQ(rmc_send_message(sv[0], &m, RMC_SEND_COPY, key), 0);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_EQ(rmc_last_error_text(), RMC_TEXT_CLOSED);
    ::close(sv[0]);
}

int lookup_knows_nothing(const char*, uint32_t*)
{
    return EAI_NONAME;
}

TEST(ApplianceNameErrors, AHostNobodyKnowsIsAnUnparsableDestination)
{
    sock_set_lookup(lookup_knows_nothing);
    uint32_t address = 0;
    uint16_t port = 0;
    EXPECT_EQ(rmc_parse_url("deradod:/no-such-appliance:77", &address, &port, nullptr), 0);
    EXPECT_EQ(errno, SOCK_ERR_HOST_NOT_FOUND);
    EXPECT_EQ(rmc_last_error_text(), "Unable to parse network destination.");
    EXPECT_EQ(store_create("deradod:/no-such-appliance", STORE_MODE_REMOTE, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, SOCK_ERR_HOST_NOT_FOUND);
    EXPECT_EQ(rmc_last_error_text(), "Unable to parse network destination.");
    sock_set_lookup(nullptr);
}

}  // namespace
