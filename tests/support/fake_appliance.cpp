// fake_appliance.cpp -- the loopback "RMC1" appliance of the tests.
#include "tests/support/fake_appliance.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "config/admin_rec.h"
#include "config/bytes.h"
#include "config/config_image.h"
#include "platform/random.h"
#include "rmc/blowfish.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_message.h"

namespace {

// A header is 20 bytes of fixed fields (magic, command, reserved word, two body lengths, code,
// second reserved word) followed by the 84-byte text, which makes 104.
constexpr size_t HEADER = 104;
constexpr size_t TEXT_FIELD = 84;
// Checked against each announced length before the bodies are allocated, so a garbled length ends
// the connection instead of claiming gigabytes.
constexpr uint32_t MOST_BODY = 64u << 20;   // the fake's own limit for a request body

// One enciphered piece, from the vector with index 0, as the protocol has it.
void run_piece(const blowfish_schedule& ks, const uint8_t iv[8], uint8_t* p, size_t n, int encrypt)
{
    // The cipher advances its register as it runs, so it gets a copy and the shared vector stays
    // as it was. A fresh copy and index 0 per call make header and bodies decipherable
    // independently of each other.
    uint8_t reg[8];
    std::memcpy(reg, iv, sizeof reg);
    int num = 0;
    blowfish_cfb64(p, p, n, &ks, reg, &num, encrypt);
}

// Takes the record name from the first 40 bytes of a body, or from fewer when the body is shorter,
// so the scan stays inside the vector.
std::string name_in(const std::vector<uint8_t>& body)
{
    const char* p = reinterpret_cast<const char*>(body.data());
    return std::string(p, text_len(p, body.size() < 40 ? body.size() : 40));
}

}  // namespace

// Fixed values make the traffic repeatable from run to run; the session key is the bytes 0xa0 to
// 0xaf. The console side must be given the same vector and network key, which
// link_use_fake_settings does.
FakeAppliance::Options FakeAppliance::test_options()
{
    Options o{};
    const uint8_t iv[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    const uint8_t key[7] = {'T', 'e', 's', 't', 'K', 'e', 'y'};
    std::memcpy(o.iv, iv, sizeof iv);
    std::memcpy(o.network_key, key, sizeof key);
    for (int i = 0; i < 16; ++i)
        o.session_key[i] = static_cast<uint8_t>(0xa0 + i);
    return o;
}

// Most commands answer with one big-endian word as first body: result(1) carries 00 00 00 01.
FakeAppliance::Reply FakeAppliance::result(uint32_t word, int code, const std::string& text)
{
    Reply r;
    r.code = code;
    r.text = text;
    r.body1.resize(4);
    put_be32(r.body1.data(), word);
    return r;
}

// A refusal has a code and a text but no bodies; the connection stays open for further requests.
FakeAppliance::Reply FakeAppliance::refusal(int code, const std::string& text)
{
    Reply r;
    r.code = code;
    r.text = text;
    return r;
}

FakeAppliance::FakeAppliance(const Options& options)
    : options_(options), nic_list_(800, 0), interfaces_(1520, 0), version_(VERSION_DEFAULT)
{
    // Nothing reads this counter back, so a single write leaves it readable for good and wakes the
    // acceptor and all the connection threads polling it.
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || stop_fd_ < 0)
        return;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(options.port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // With port 0 the kernel picks a free port at bind, and getsockname then overwrites sa with
    // the real one. That lets several fakes run at once without agreeing on numbers.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(fd);
        return;
    }
    listen_fd_ = fd;
    port_ = ntohs(sa.sin_port);
    // Started last, because the loop uses the listening socket at once. After an earlier return no
    // thread exists, and the destructor's joinable test covers that.
    acceptor_ = std::thread(&FakeAppliance::accept_loop, this);
}

FakeAppliance::~FakeAppliance()
{
    // The flag goes up before the wake-up write, so a thread that wakes for another reason also
    // sees that it has to stop.
    stopping_ = true;
    if (stop_fd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(stop_fd_, &one, sizeof one);
    }
    // The acceptor is joined before the worker list is taken; otherwise it could still add a
    // thread that nobody joins.
    if (acceptor_.joinable())
        acceptor_.join();
    std::vector<std::thread> workers;
    {
        // The threads are moved out and joined without the lock, since a finishing worker needs
        // the mutex in ended() and would deadlock against a join made under it.
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& t : workers)
        t.join();
    // The descriptors are closed after all joins, as the threads poll them until they return.
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    if (stop_fd_ >= 0)
        ::close(stop_fd_);
}

std::string FakeAppliance::name() const
{
    return "deradod:/127.0.0.1:" + std::to_string(port_);
}

void FakeAppliance::accept_loop()
{
    // The lifetime bounds the accepting of new connections, not those already being served. A
    // steady clock keeps it unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.lifetime_ms);
    while (!stopping_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        int r = ::poll(fds, 2, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        // A result of 0 means the lifetime has run out; a stop request wins over a connection that
        // is waiting at the same moment.
        if (r <= 0 || fds[1].revents)
            break;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Without this, small writes could be held back and merged, which would undo the pieces
        // that send_all makes on purpose.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The serial, counted from 1, and the thread are recorded under one lock, so connections()
        // and the worker list agree.
        std::lock_guard<std::mutex> lock(mutex_);
        int serial = ++accepted_;
        workers_.emplace_back(&FakeAppliance::serve, this, fd, serial);
    }
}

// An interruptible pause: false once the time has passed, true as soon as the fake is stopping.
bool FakeAppliance::wait_stop(int ms)
{
    pollfd p{stop_fd_, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 || stopping_;
}

// Adds the ending and wakes wait_for_endings, which sleeps on the same condition variable.
void FakeAppliance::ended(const std::string& how)
{
    std::lock_guard<std::mutex> lock(mutex_);
    endings_.push_back(how);
    changed_.notify_all();
}

// One connection: requests in, replies out, until it ends.
void FakeAppliance::serve(int fd, int serial)
{
    // Reads exactly n bytes; on failure says how the connection ended.
    auto read_exact = [&](uint8_t* p, size_t n, std::string* why) {
        // TCP may deliver any part of what was asked for, so the loop collects until n bytes are
        // in. The idle limit starts anew with each piece: it bounds the silence between bytes, not
        // the whole read.
        size_t done = 0;
        while (done < n) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
            int r = ::poll(fds, 2, options_.idle_ms);
            if (r < 0 && errno == EINTR)
                continue;
            // Tested before the data, so stopping is prompt even while the peer keeps sending.
            if (fds[1].revents || stopping_) {
                *why = "stopped";
                return false;
            }
            if (r == 0) {
                *why = "idle";
                return false;
            }
            ssize_t got = ::recv(fd, p + done, n - done, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is an orderly close by the peer; a reset is told apart from other errors
            // because tests compare these words through endings().
            if (got <= 0) {
                *why = got == 0 ? "closed" : (errno == ECONNRESET ? "reset" : "dropped");
                return false;
            }
            done += static_cast<size_t>(got);
        }
        return true;
    };
    // A chunk of 0 sends everything in as few calls as possible. Otherwise there is a 1 ms pause
    // between pieces: 104 bytes with chunk 50 go out as 50, 50 and 4.
    auto send_all = [&](const uint8_t* p, size_t n, size_t chunk) {
        size_t done = 0;
        while (done < n) {
            size_t want = chunk && n - done > chunk ? chunk : n - done;
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; the default
            // SIGPIPE would end the whole test process.
            ssize_t sent = ::send(fd, p + done, want, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
            if (chunk && done < n && wait_stop(1))
                return false;
        }
        return true;
    };

    blowfish_schedule network, session, other;
    blowfish_set_key(&network, 7, options_.network_key);
    uint8_t other_key[7];
    // XOR with a nonzero constant changes each byte, so this key differs from the network key
    // whatever that is. It serves replies that the console must fail to read.
    for (int i = 0; i < 7; ++i)
        other_key[i] = static_cast<uint8_t>(options_.network_key[i] ^ 0x5a);
    blowfish_set_key(&other, 7, other_key);
    // A connection starts under the network key and moves to the session key after a successful
    // handshake.
    const blowfish_schedule* current = &network;
    std::string why;
    Session state;

    for (;;) {
        uint8_t header[HEADER];
        if (!read_exact(header, sizeof header, &why))
            break;
        {
            // Kept as received, before the in-place deciphering below. It is overwritten by each
            // header that arrives under the network key, on whichever connection, so the latest
            // one stays.
            std::lock_guard<std::mutex> lock(mutex_);
            if (current == &network)
                first_header_.assign(header, header + sizeof header);
        }
        run_piece(*current, options_.iv, header, sizeof header, BLOWFISH_DECRYPT);
        if (std::memcmp(header, "RMC1", 4) != 0) {
            why = "dropped";   // unreadable: a console with another key
            break;
        }
        Request req{};
        req.connection = serial;
        req.command = get_be16(header + 4);
        req.reserved = get_be16(header + 6);
        const uint32_t n1 = get_be32(header + 8);
        const uint32_t n2 = get_be32(header + 12);
        // Read as signed 16 bits, so 0xffff becomes -1.
        req.code = static_cast<int16_t>(get_be16(header + 16));
        req.reserved2 = get_be16(header + 18);
        req.text_zero = true;
        // Records whether bytes 20 to 103 of the request, the text field, are all zero, so that
        // tests can check it.
        for (size_t i = 20; i < HEADER; ++i)
            req.text_zero = req.text_zero && header[i] == 0;
        if (n1 > MOST_BODY || n2 > MOST_BODY) {
            why = "dropped";
            break;
        }
        req.body1.resize(n1);
        req.body2.resize(n2);
        // Both bodies are taken off the wire in order before either is deciphered, and an empty
        // one is skipped.
        if ((n1 && !read_exact(req.body1.data(), n1, &why)) || (n2 && !read_exact(req.body2.data(), n2, &why)))
            break;
        if (n1)
            run_piece(*current, options_.iv, req.body1.data(), n1, BLOWFISH_DECRYPT);
        if (n2)
            run_piece(*current, options_.iv, req.body2.data(), n2, BLOWFISH_DECRYPT);

        uint8_t session_key[16];
        bool handshake = false;
        // The request is logged and carried out before any misbehaviour is chosen, so a write
        // whose reply is withheld or cut has still changed the records.
        Reply rep = answer(req, state, session_key, &handshake);
        Misbehaviour how;
        // The details in how are filled in when odd is true, which is why the uses below test odd
        // first.
        bool odd = take_misbehaviour(req.command, &how);

        // The reply and the messages that follow it unasked: header and
        // bodies, each enciphered from the vector.
        const blowfish_schedule* key = odd && how.other_key ? &other : current;
        std::vector<uint8_t> wire;
        // Appends one message to the wire. All messages are built before sending, so that
        // close_after can count bytes across them.
        auto encode = [&](const Reply& r, bool first) {
            uint8_t out_header[HEADER] = {};
            std::memcpy(out_header, odd && how.wrong_magic ? "RMC0" : "RMC1", 4);
            put_be16(out_header + 4, req.command);
            // A false length is announced in the direct reply alone; the messages that follow it
            // keep their true sizes.
            const uint32_t announced1 =
                first && odd && how.announce1 ? how.announce1 : static_cast<uint32_t>(r.body1.size());
            put_be32(out_header + 8, announced1);
            put_be32(out_header + 12, static_cast<uint32_t>(r.body2.size()));
            put_be16(out_header + 16, static_cast<uint16_t>(r.code));
            // The text is cut to 83 bytes, and as the header starts zeroed, at least one
            // terminating zero remains.
            std::memcpy(out_header + 20, r.text.data(), r.text.size() < TEXT_FIELD - 1 ? r.text.size() : TEXT_FIELD - 1);
            run_piece(*key, options_.iv, out_header, sizeof out_header, BLOWFISH_ENCRYPT);
            wire.insert(wire.end(), out_header, out_header + sizeof out_header);
            for (const std::vector<uint8_t>* body : {&r.body1, &r.body2}) {
                if (body->empty())
                    continue;
                // Kept as an offset, because the insert may reallocate the vector and leave an
                // earlier pointer dangling.
                const size_t at = wire.size();
                wire.insert(wire.end(), body->begin(), body->end());
                run_piece(*key, options_.iv, wire.data() + at, body->size(), BLOWFISH_ENCRYPT);
            }
        };
        encode(rep, true);
        for (const Reply& next : rep.then)
            encode(next, false);

        if (odd && how.delay_ms > 0 && wait_stop(how.delay_ms)) {
            why = "stopped";
            break;
        }
        if (odd && how.no_reply) {
            // Stays silent until the console gives up or the fake stops.
            uint8_t sink;
            // Swallows whatever else arrives, byte by byte, until the read fails; that failure
            // supplies the reason recorded for the ending.
            while (read_exact(&sink, 1, &why)) {
            }
            break;
        }
        size_t limit = wire.size();
        bool cut = false;
        // Counts enciphered bytes from the start of the reply. For a one-word reply of 108 bytes,
        // 104 sends the header and no body, and 108 or more cuts nothing.
        if (odd && how.close_after >= 0 && static_cast<size_t>(how.close_after) < limit) {
            limit = static_cast<size_t>(how.close_after);
            cut = true;
        }
        if (odd && how.announce1 > rep.body1.size())
            cut = true;   // the rest never comes
        if (!send_all(wire.data(), limit, odd ? how.chunk : 0)) {
            why = stopping_ ? "stopped" : "dropped";
            break;
        }
        if (cut) {
            why = "dropped";
            break;
        }
        // The switch waits until the reply is out, because that reply itself travels under the
        // network key. Seven of the 16 session key bytes are used, as many as in the network key.
        if (handshake) {
            blowfish_set_key(&session, 7, session_key);
            current = &session;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Comes after the close, so a test woken by wait_for_endings finds the socket already gone.
    ended(why);
}

FakeAppliance::Reply FakeAppliance::answer(const Request& req, Session& session, uint8_t session_key[16],
                                           bool* handshake)
{
    // Held for the whole answer, including answer_admin, so no method that locks this mutex may be
    // called from here on.
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(req);
    changed_.notify_all();

    Reply rep;
    bool replaced = false;
    // A queued reply is used once and goes before a standing one; with neither, the built-in
    // behaviour runs. A replaced reply skips that behaviour: a write answered this way stores
    // nothing.
    auto q = queued_.find(req.command);
    if (q != queued_.end() && !q->second.empty()) {
        rep = q->second.front();
        q->second.pop_front();
        replaced = true;
    } else if (auto s = standing_.find(req.command); s != standing_.end()) {
        rep = s->second;
        replaced = true;
    }
    // The handshake also accepts replaced replies, but a nonzero code or a body under 16 bytes
    // leaves *handshake false, and the connection keeps its present key.
    if (req.command == 8) {
        if (!replaced) {
            rep = Reply{};
            rep.body1.assign(options_.session_key, options_.session_key + 16);
            if (options_.random_session_key)
                platform_random_bytes(rep.body1.data(), rep.body1.size());
        }
        *handshake = rep.code == 0 && rep.body1.size() >= 16;
        if (*handshake)
            std::memcpy(session_key, rep.body1.data(), 16);
        return rep;
    }
    if (replaced)
        return rep;

    switch (req.command) {
    case 1: {   // read record
        // The request is a 40-byte name and a 4-byte word. A record that does not exist gives an
        // empty body, not a refusal.
        if (req.body1.size() < 44)
            return refusal(EINVAL, "Bad record request");
        auto it = records_.find(name_in(req.body1));
        if (it != records_.end())
            rep.body1 = it->second;
        return rep;
    }
    case 2: {   // write record
        // The word after the name must equal the size of the second body, or nothing is stored.
        if (req.body1.size() < 44 || get_be32(req.body1.data() + 40) != req.body2.size())
            return refusal(EINVAL, "Bad record write");
        records_[name_in(req.body1)] = req.body2;
        return result(1);
    }
    case 3:     // delete record
        if (req.body1.size() < 40)
            return refusal(EINVAL, "Bad record delete");
        // Answers 1 when the record existed and 0 when there was nothing to delete.
        return result(records_.erase(name_in(req.body1)) ? 1 : 0);
    case 4:
        return result(valid_);
    case 5:
        return result(records_.empty() ? 1 : 0);
    case 7:
        records_.clear();
        return result(1);
    case 13: {  // one DNS server domain: they follow the server's own section in order
        // Command 12 sets the counter to 0, so the domains sent after it become "do0", "do1" and
        // so on, with their hosts in "doh0", "doh1". An empty second body removes hosts left from
        // an earlier save.
        const std::string n = std::to_string(next_domain_++);
        records_["do" + n] = req.body1;
        if (req.body2.empty())
            records_.erase("doh" + n);
        else
            records_["doh" + n] = req.body2;
        return result(1);
    }
    case 220:
    case 221:
        return result(1);
    case 91:
        rep.body1 = nic_list_;
        return rep;
    case 244:
        return result(version_);
    case 247:
        rep.body1 = interfaces_;
        return rep;
    default:
        break;
    }
    bool known = false;
    rep = answer_admin(req, session, &known);
    if (known)
        return rep;
    // A section command keeps the section as the records its loader reads.
    for (size_t i = 0; i < config_section_count; ++i) {
        // The section table gives the record names, so what a section command saves can be read
        // back with command 1. Sections without a key have no record and are passed over.
        const section_desc& d = config_sections[i];
        if (d.command != req.command || !d.key)
            continue;
        records_[d.key] = req.body1;
        if (req.command == 12)
            next_domain_ = 0;
        // An empty list deletes its record, so that entries of an earlier save do not come back.
        if (d.entry_key) {
            if (req.body2.empty())
                records_.erase(d.entry_key);
            else
                records_[d.entry_key] = req.body2;
        }
        return result(1);
    }
    return refusal(EINVAL, "Unknown command");
}

// The administration commands; `known` is cleared for any other command.
// Called with the lock held.
FakeAppliance::Reply FakeAppliance::answer_admin(const Request& req, Session& session, bool* known)
{
    *known = true;
    // Reads a text from a fixed field, limited by both the field and the body; an offset past the
    // end gives an empty text.
    auto text_at = [&](size_t offset, size_t field) {
        if (req.body1.size() <= offset)
            return std::string();
        const char* p = reinterpret_cast<const char*>(req.body1.data() + offset);
        return std::string(p, text_len(p, std::min(field, req.body1.size() - offset)));
    };
    Reply rep;
    switch (req.command) {
    case 52:    // update the content-filter lists
    case 240:   // reboot
    case 241:   // halt
    case 245:   // e-mail the configuration summary
        if (req.command == 245 && req.body1.size() != 1568)
            return refusal(EINVAL, "Bad summary request");
        return result(1);
    case 210: {  // login challenge
        // 296 bytes are a 40-byte user field and a 256-byte challenge field.
        if (req.body1.size() != 296)
            return refusal(EINVAL, "Bad challenge request");
        // User and challenge are remembered per connection, so a later set_challenge does not
        // disturb a login already begun.
        session.user = text_at(0, 40);
        session.challenge = challenge_;
        rep.body1.assign(296, 0);
        std::memcpy(rep.body1.data(), session.user.data(), session.user.size());
        std::memcpy(rep.body1.data() + 40, challenge_.data(), std::min<size_t>(challenge_.size(), 256));
        return rep;
    }
    case 211: {  // login
        if (req.body1.size() != 296)
            return refusal(EINVAL, "Bad login request");
        // The fields are user at 0, challenge at 40 and password at 168. A login needs an earlier
        // command 210 on this connection for the same user; an empty challenge is never accepted.
        // Failure is the word 0, not a refusal.
        const bool accepted = !session.challenge.empty() && text_at(0, 40) == session.user &&
                              session.user == account_user_ && text_at(40, 128) == session.challenge &&
                              text_at(168, 128) == account_password_;
        return result(accepted ? 1 : 0);
    }
    case 230: {  // report
        if (req.body1.size() != 4)
            return refusal(EINVAL, "Bad report request");
        auto it = reports_.find(get_be32(req.body1.data()));
        if (it == reports_.end())
            return refusal(ENOENT, "No such report");
        rep.body1.assign(it->second.begin(), it->second.end());
        // The text is sent with a terminating zero, so "abc" makes a body of 4 bytes.
        rep.body1.push_back(0);
        return rep;
    }
    case 235:    // runtime upload
        if (req.body1.size() != 20)
            return refusal(EINVAL, "Bad runtime header");
        uploaded_header_ = req.body1;
        uploaded_rest_ = req.body2;
        return rep;
    case 242:
        return result(clock_);
    case 243:
        if (req.body1.size() != 4)
            return refusal(EINVAL, "Bad clock");
        // The new clock arrives little-endian, whereas command 242 returns it big-endian through
        // result().
        clock_ = get_le32(req.body1.data());
        return result(1);
    case 246: {  // ping and trace route: one reply per output text, then an empty one
        if (req.body1.size() != 132)
            return refusal(EINVAL, "Bad host request");
        const uint32_t flags = get_le32(req.body1.data());
        // A negative position means that no run is in progress. With two texts set, the first two
        // requests get them in turn, the third gets the empty reply and the next starts over. Flag
        // 2 ends a run early.
        if (session.trace_next < 0)
            session.trace_next = 0;
        if ((flags & 2) || session.trace_next >= static_cast<long>(trace_output_.size())) {
            session.trace_next = -1;
            return rep;
        }
        return trace_output(trace_output_[static_cast<size_t>(session.trace_next++)]);
    }
    case 248:
        if (req.body1.size() != 1520)
            return refusal(EINVAL, "Bad interface table");
        interfaces_ = req.body1;
        return result(1);
    case 249: {  // message log: pages of 20 lines; word 0 stops; then one closing reply
        if (req.body1.size() != 4)
            return refusal(EINVAL, "Bad log request");
        // With 45 lines the pages hold 20, 20 and 5. The opening request gets a page whatever its
        // word is; a later word 0 gets an empty last page.
        const bool go_on = get_le32(req.body1.data()) != 0;
        const bool running = session.log_next >= 0;
        if (!running)
            session.log_next = 0;
        std::vector<std::string> page;
        if (go_on || !running) {
            const size_t first = static_cast<size_t>(session.log_next);
            for (size_t i = first; i < log_lines_.size() && i < first + 20; ++i)
                page.push_back(log_lines_[i]);
            session.log_next += static_cast<long>(page.size());
        }
        const bool more = (go_on || !running) && session.log_next < static_cast<long>(log_lines_.size());
        rep.body1 = log_page(more, page);
        if (!more) {
            session.log_next = -1;
            // Sent straight after the last page without a request of its own, so the console has
            // to read it before its next command.
            rep.then.push_back(Reply{});
        }
        return rep;
    }
    default:
        *known = false;
        return rep;
    }
}

// A page is two little-endian words and 20 fields of 256 bytes: 8 + 5120 = 5128. A non-negative
// count is announced as given, even if it disagrees with the lines; a negative one means their
// real number.
std::vector<uint8_t> FakeAppliance::log_page(bool more, const std::vector<std::string>& lines, long count)
{
    std::vector<uint8_t> page(5128, 0);
    put_le32(page.data(), more ? 1 : 0);
    put_le32(page.data() + 4, count < 0 ? static_cast<uint32_t>(lines.size()) : static_cast<uint32_t>(count));
    // Lines past the twentieth are left out, and a line of 256 bytes or more fills its field with
    // no terminating zero.
    for (size_t i = 0; i < lines.size() && i < 20; ++i)
        std::memcpy(page.data() + 8 + 256 * i, lines[i].data(), std::min<size_t>(lines[i].size(), 256));
    return page;
}

// The word 1 goes in the first body and the text, without a terminating zero, in the second.
FakeAppliance::Reply FakeAppliance::trace_output(const std::string& text)
{
    Reply r = result(1);
    r.body2.assign(text.begin(), text.end());
    return r;
}

// The oldest entry that fits is taken; command 0 fits any request. The entry is erased when its
// count runs out, and the function returns at once because the iterator is then invalid.
bool FakeAppliance::take_misbehaviour(uint16_t command, Misbehaviour* how)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = misbehaviours_.begin(); it != misbehaviours_.end(); ++it) {
        if (it->command != 0 && it->command != command)
            continue;
        *how = it->how;
        if (--it->times <= 0)
            misbehaviours_.erase(it);
        return true;
    }
    return false;
}

void FakeAppliance::put(const std::string& name, const std::vector<uint8_t>& data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    records_[name] = data;
}

bool FakeAppliance::has(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.count(name) != 0;
}

// A missing record and an empty one both give an empty vector; has() tells them apart.
std::vector<uint8_t> FakeAppliance::get(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = records_.find(name);
    return it == records_.end() ? std::vector<uint8_t>{} : it->second;
}

std::map<std::string, std::vector<uint8_t>> FakeAppliance::records() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

// Stays in force for all later requests with this command, except while queued replies are
// waiting.
void FakeAppliance::set_reply(uint16_t command, const Reply& reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    standing_[command] = reply;
}

void FakeAppliance::queue_reply(uint16_t command, const Reply& reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queued_[command].push_back(reply);
}

void FakeAppliance::set_nic_list(const std::vector<uint8_t>& body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    nic_list_ = body;
}

// Takes a body of any size, unlike command 248, which insists on 1520 bytes, so tests can serve a
// malformed table.
void FakeAppliance::set_interfaces(const std::vector<uint8_t>& body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    interfaces_ = body;
}

void FakeAppliance::set_version(uint32_t word)
{
    std::lock_guard<std::mutex> lock(mutex_);
    version_ = word;
}

void FakeAppliance::set_valid(uint32_t word)
{
    std::lock_guard<std::mutex> lock(mutex_);
    valid_ = word;
}

void FakeAppliance::misbehave(const Misbehaviour& how, uint16_t command, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    misbehaviours_.push_back({how, command, times});
}

void FakeAppliance::set_challenge(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    challenge_ = text;
}

// Both are set under one lock, so a login cannot see the new user with the old password.
void FakeAppliance::set_account(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(mutex_);
    account_user_ = user;
    account_password_ = password;
}

void FakeAppliance::set_report(uint32_t number, const std::string& html)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reports_[number] = html;
}

void FakeAppliance::set_clock(uint32_t seconds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = seconds;
}

uint32_t FakeAppliance::clock() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clock_;
}

void FakeAppliance::set_trace_output(const std::vector<std::string>& texts)
{
    std::lock_guard<std::mutex> lock(mutex_);
    trace_output_ = texts;
}

void FakeAppliance::set_log(const std::vector<std::string>& lines)
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_lines_ = lines;
}

std::vector<uint8_t> FakeAppliance::uploaded_header() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return uploaded_header_;
}

std::vector<uint8_t> FakeAppliance::uploaded_rest() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return uploaded_rest_;
}

// Returns a copy, as connection threads may append to the log while the test looks at it.
std::vector<FakeAppliance::Request> FakeAppliance::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

size_t FakeAppliance::request_count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_.size();
}

// Forgets the requests alone; the connection count and the endings go on from where they were.
void FakeAppliance::clear_log()
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

int FakeAppliance::connections() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

std::vector<std::string> FakeAppliance::endings() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return endings_;
}

// Counts endings since the fake was built, so it returns at once when enough have happened
// already, and false on timeout. Requests signal the same variable, hence the predicate.
bool FakeAppliance::wait_for_endings(size_t count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return endings_.size() >= count; });
}

std::vector<uint8_t> FakeAppliance::first_header_bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return first_header_;
}

// Vector and network key must equal the fake's, or its first header check fails and it drops the
// connection. The session key is not set here, since the reply to command 8 delivers it.
void link_use_fake_settings(const FakeAppliance::Options& options, int reply_wait_ms)
{
    rmc_set_iv(options.iv);
    rmc_set_default_network_key(options.network_key);
    rmc_set_reply_wait(reply_wait_ms);
}
