// test_link_limits.cpp -- no exchange outlasts its bound: a peer that stops
// reading a request, and a reply that drips in byte by byte.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "rmc/rmc_message.h"
#include "store/store.h"

namespace {

constexpr uint8_t KEY[RMC_KEY_SIZE] = {1, 2, 3, 4, 5, 6, 7};
constexpr int SHORT_WAIT_MS = 300;
// Past this the link counts as hanging: the watchdog shuts the socket down,
// so that a fault shows as a failed test rather than a stuck one.
constexpr auto WATCHDOG = std::chrono::seconds(8);

class LinkLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        rmc_set_reply_wait(SHORT_WAIT_MS);
    }
    void TearDown() override
    {
        stop_watchdog();
        ::close(fds[0]);
        ::close(fds[1]);
        rmc_set_reply_wait(RMC_DEFAULT_REPLY_WAIT_MS);
    }

    void start_watchdog()
    {
        watchdog = std::thread([this] {
            const auto until = std::chrono::steady_clock::now() + WATCHDOG;
            while (!done.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done.load())
                ::shutdown(fds[0], SHUT_RDWR);
        });
    }
    void stop_watchdog()
    {
        done.store(true);
        if (watchdog.joinable())
            watchdog.join();
    }

    // A whole message as it travels: sent through a second pair and read back raw.
    static std::vector<uint8_t> wire_message(size_t body_length)
    {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        std::vector<uint8_t> body(body_length, 0x5A);
        std::vector<uint8_t> wire;
        std::thread reader([&] {
            uint8_t buffer[4096];
            ssize_t n;
            while ((n = ::read(pair[1], buffer, sizeof buffer)) > 0)
                wire.insert(wire.end(), buffer, buffer + n);
        });
        rmc_message m{};
        m.command = 230;
        m.length1 = static_cast<uint32_t>(body.size());
        m.body1 = body.data();
        EXPECT_EQ(rmc_send_message(pair[0], &m, RMC_SEND_COPY, KEY), 1);
        ::shutdown(pair[0], SHUT_WR);
        reader.join();
        ::close(pair[0]);
        ::close(pair[1]);
        return wire;
    }

    int fds[2] = {-1, -1};
    std::atomic<bool> done{false};
    std::thread watchdog;
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(LinkLimits, SendToAPeerThatStopsReadingTimesOut)
{
    // Far more than the socket buffers hold; the peer reads nothing.
    std::vector<uint8_t> body(8u << 20, 0x11);
    rmc_message m{};
    m.command = 235;
    m.length1 = static_cast<uint32_t>(body.size());
    m.body1 = body.data();
    start_watchdog();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rmc_send_message(fds[0], &m, RMC_SEND_COPY, KEY), 0);
    const int error = errno;
    const double took = seconds_since(start);
    stop_watchdog();
    EXPECT_EQ(error, SOCK_ERR_REPLY_WAIT);
    EXPECT_EQ(rmc_last_error_text(), std::string(sock_error_text(SOCK_ERR_REPLY_WAIT)));
    EXPECT_LT(took, 4.0);
    // The caller's buffer is still its own and untouched.
    EXPECT_EQ(body[body.size() - 1], 0x11);
}

TEST_F(LinkLimits, ADrippingReplyEndsWithinItsBound)
{
    // The header at once, then 1000 bytes at 50 a second, which would take
    // 20 seconds; each byte comes well within the wait, but the whole reply
    // may take the wait plus its length at the floor rate: about 1.4 seconds.
    const std::vector<uint8_t> wire = wire_message(1000);
    ASSERT_EQ(wire.size(), RMC_HEADER_SIZE + 1000);
    std::thread dripper([&] {
        if (::send(fds[1], wire.data(), RMC_HEADER_SIZE, MSG_NOSIGNAL) != static_cast<ssize_t>(RMC_HEADER_SIZE))
            return;
        for (size_t i = RMC_HEADER_SIZE; i < wire.size(); ++i) {
            if (::send(fds[1], &wire[i], 1, MSG_NOSIGNAL) != 1)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    start_watchdog();
    const auto start = std::chrono::steady_clock::now();
    rmc_message m{};
    EXPECT_EQ(rmc_receive_message(fds[0], &m, 0, KEY), 0);
    const int error = errno;
    const double took = seconds_since(start);
    stop_watchdog();
    ::shutdown(fds[1], SHUT_RDWR);
    dripper.join();
    rmc_free_bodies(&m);
    EXPECT_EQ(error, SOCK_ERR_REPLY_WAIT);
    const double bound = SHORT_WAIT_MS / 1000.0 + double(RMC_HEADER_SIZE + 1000) / RMC_FLOOR_RATE;
    EXPECT_GT(took, bound - 0.3);
    EXPECT_LT(took, bound + 1.0);
}

TEST_F(LinkLimits, AReplyAtAnHonestPaceArrives)
{
    // The same reply in a few bursts, well above the floor rate.
    const std::vector<uint8_t> wire = wire_message(20000);
    std::thread sender([&] {
        for (size_t done_bytes = 0; done_bytes < wire.size(); done_bytes += 5000) {
            const size_t n = std::min<size_t>(5000, wire.size() - done_bytes);
            if (::send(fds[1], wire.data() + done_bytes, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    rmc_message m{};
    EXPECT_EQ(rmc_receive_message(fds[0], &m, 0, KEY), 1) << rmc_last_error_text();
    sender.join();
    EXPECT_EQ(m.length1, 20000u);
    ASSERT_NE(m.body1, nullptr);
    EXPECT_EQ(m.body1[19999], 0x5A);
    rmc_free_bodies(&m);
}
