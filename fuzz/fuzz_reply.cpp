// fuzz_reply.cpp -- receiving appliance replies of any content: headers and
// bodies as they come off the socket.
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config/bytes.h"
#include "rmc/rmc_message.h"

namespace {

// One key schedule for every run: building it is what a run would
// otherwise spend most of its time on.
const rmc_cipher& fuzz_cipher()
{
    static const rmc_cipher cipher = [] {
        const uint8_t key[16] = {'F', 'u', 'z', 'z', 'K', 'e', 'y'};
        rmc_cipher c;
        rmc_cipher_init(&c, key);
        return c;
    }();
    return cipher;
}

// Enciphers the input the way an appliance would send it, so that the
// parser sees readable replies: each header and the bodies it announces
// are pieces of their own; what the input lacks, the stream lacks.
std::vector<uint8_t> as_sent(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> wire(data, data + size);
    size_t pos = 0;
    while (pos < wire.size()) {
        const size_t header = wire.size() - pos < RMC_HEADER_SIZE ? wire.size() - pos : RMC_HEADER_SIZE;
        uint32_t lengths[2] = {0, 0};
        if (header == RMC_HEADER_SIZE) {
            lengths[0] = get_be32(wire.data() + pos + 8);
            lengths[1] = get_be32(wire.data() + pos + 12);
        }
        rmc_cipher_run(&fuzz_cipher(), wire.data() + pos, wire.data() + pos, header, BLOWFISH_ENCRYPT);
        pos += header;
        for (uint32_t n : lengths) {
            const size_t piece = wire.size() - pos < n ? wire.size() - pos : n;
            rmc_cipher_run(&fuzz_cipher(), wire.data() + pos, wire.data() + pos, piece, BLOWFISH_ENCRYPT);
            pos += piece;
        }
    }
    return wire;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        rmc_set_reply_wait(100);
        return true;
    }();
    (void)once;
    if (size > (1u << 20))
        return 0;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return 0;
    const std::vector<uint8_t> wire = as_sent(data, size);
    std::thread writer([&] {
        size_t done = 0;
        while (done < wire.size()) {
            ssize_t n = ::send(sv[0], wire.data() + done, wire.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::shutdown(sv[0], SHUT_WR);
    });
    // Replies one after another, as a command that pages would read them,
    // on a connection of its own as the appliance store keeps one.
    bool broken = false;
    const rmc_channel channel{sv[1], &fuzz_cipher(), {}, &broken};
    rmc_message m{};
    for (int i = 0; i < 4; ++i) {
        int ok = rmc_channel_receive(channel, &m, i % 2 ? RMC_RECEIVE_KEEP : 0);
        if (m.length1 && m.body1)
            m.body1[m.length1 - 1] ^= 1;   // every announced byte is there to touch
        if (m.length2 && m.body2)
            m.body2[m.length2 - 1] ^= 1;
        rmc_free_bodies(&m);
        if (!ok && errno != m.error_code)
            break;
    }
    ::shutdown(sv[1], SHUT_RDWR);
    writer.join();
    ::close(sv[0]);
    ::close(sv[1]);
    return 0;
}
