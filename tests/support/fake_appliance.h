// fake_appliance.h -- an "RMC1" appliance on the loopback interface, for tests
// and for trying the console by hand.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Listens on 127.0.0.1 at a port of the system's choosing and serves every
// connection on a thread of its own: the key handshake under its network
// key, then records by name (commands 1 to 7), the section commands (kept
// as the records the section loaders read back; the DNS server's domains,
// which follow its section, as "do<n>" and "doh<n>" in the order they
// come), the write frame (220,
// 221), the NIC list (91), the version word (244), the interface table
// (247, 248), and the administration commands: the content-list update
// (52), the login challenge and login (210, 211), reports (230), a runtime
// upload (235), halt and reboot (240, 241), its clock (242, 243), the
// e-mailed summary (245), ping and trace route with one reply per output
// text (246) and the message log in pages with its closing reply (249).
// Replies can be replaced per command, a reply can bring further messages
// that no request asked for, and the next replies can be made to misbehave. Every decoded request is logged. Everything it does is
// bounded in time: idle connections are closed, the listener stops after its
// lifetime, and the destructor ends it all.
//
// It is written from the protocol's description and shares no framing code
// with the console, so that a fault of one does not hide in the other.
class FakeAppliance {
public:
    struct Options {
        uint8_t iv[8];
        uint8_t network_key[7];
        uint8_t session_key[16];
        bool random_session_key = false;   // a fresh key per connection
        int idle_ms = 20000;               // a silent connection is closed after this
        int lifetime_ms = 120000;          // no connection is accepted after this
        int port = 0;                      // 0: any free port
    };
    // The tests' own vector and keys (not the console's placeholders).
    static Options test_options();

    // A reply in place of the built-in answer of a command.
    struct Reply {
        int code = 0;
        std::string text;
        std::vector<uint8_t> body1;
        std::vector<uint8_t> body2;
        std::vector<Reply> then;   // sent right after this one, unasked (a closing reply)
    };
    static Reply result(uint32_t word, int code = 0, const std::string& text = "");
    static Reply refusal(int code, const std::string& text = "");
    // A message log page (body 1 of 5128 bytes): flags word, line count, 20
    // lines of 256 bytes; `count` overrides the count written (-1: lines.size()).
    static std::vector<uint8_t> log_page(bool more, const std::vector<std::string>& lines, long count = -1);
    // One ping or trace-route output reply: a word in body 1, the text in body 2.
    static Reply trace_output(const std::string& text);

    // How the next replies misbehave.
    struct Misbehaviour {
        size_t chunk = 0;          // send the reply in pieces of this many bytes, pausing between
        int delay_ms = 0;          // wait before replying
        long close_after = -1;     // send only this many bytes of the reply, then close
        bool wrong_magic = false;  // the header's magic is not "RMC1"
        bool other_key = false;    // encipher the reply under a key the console does not hold
        uint32_t announce1 = 0;    // announce body 1 this long (when above its length: close after)
        bool no_reply = false;     // never answer; the connection stays open
    };

    struct Request {
        int connection;            // 1 for the first connection accepted
        uint16_t command;
        uint16_t reserved;
        int16_t code;
        uint16_t reserved2;
        bool text_zero;            // the error text field was all zero
        std::vector<uint8_t> body1;
        std::vector<uint8_t> body2;
    };

    explicit FakeAppliance(const Options& options = test_options());
    ~FakeAppliance();
    FakeAppliance(const FakeAppliance&) = delete;
    FakeAppliance& operator=(const FakeAppliance&) = delete;

    bool listening() const { return listen_fd_ >= 0; }
    uint16_t port() const { return port_; }
    // "deradod:/127.0.0.1:<port>"
    std::string name() const;
    const Options& options() const { return options_; }

    // Records.
    void put(const std::string& name, const std::vector<uint8_t>& data);
    bool has(const std::string& name) const;
    std::vector<uint8_t> get(const std::string& name) const;
    std::map<std::string, std::vector<uint8_t>> records() const;

    // Answers. A queued reply of a command is used once, before its
    // standing reply, before the built-in answer.
    void set_reply(uint16_t command, const Reply& reply);
    void queue_reply(uint16_t command, const Reply& reply);
    void set_nic_list(const std::vector<uint8_t>& body);     // reply of 91
    void set_interfaces(const std::vector<uint8_t>& body);   // reply of 247
    void set_version(uint32_t word);                         // result of 244
    void set_valid(uint32_t word);                           // result of 4
    // The login: the challenge handed out (210) and the account that 211
    // accepts, with the challenge handed out on the same connection.
    void set_challenge(const std::string& text);
    void set_account(const std::string& user, const std::string& password);
    void set_report(uint32_t number, const std::string& html);   // 230; others are refused
    void set_clock(uint32_t seconds);                            // 242; 243 sets it too
    uint32_t clock() const;
    // The texts a ping or trace route answers, one reply each (246).
    void set_trace_output(const std::vector<std::string>& texts);
    // The message log, served in pages of 20 lines (249).
    void set_log(const std::vector<std::string>& lines);
    // The last runtime upload (235): header and the rest.
    std::vector<uint8_t> uploaded_header() const;
    std::vector<uint8_t> uploaded_rest() const;

    // The next `times` replies to `command` (0: to any command) misbehave.
    void misbehave(const Misbehaviour& how, uint16_t command = 0, int times = 1);

    // What was asked.
    std::vector<Request> requests() const;
    size_t request_count() const;
    void clear_log();
    int connections() const;
    // How the connections that ended ended, in order: "closed" (the console
    // shut it down), "reset" (closed abortively), "idle", "dropped" (by a
    // misbehaviour or an unreadable request), "stopped".
    std::vector<std::string> endings() const;
    // Waits until `count` connections have ended; false on timeout.
    bool wait_for_endings(size_t count, int timeout_ms) const;

    // The raw first 104 bytes the last connection sent, as they came.
    std::vector<uint8_t> first_header_bytes() const;

private:
    void accept_loop();
    void serve(int fd, int serial);
    // What one connection's exchanges in progress have got to.
    struct Session {
        std::string user;        // of the last challenge
        std::string challenge;   // handed out on this connection
        long trace_next = -1;    // next output text of a ping run, -1: none running
        long log_next = -1;      // next line of a log read, -1: none running
    };
    Reply answer(const Request& request, Session& session, uint8_t session_key[16], bool* handshake);
    Reply answer_admin(const Request& request, Session& session, bool* known);
    bool take_misbehaviour(uint16_t command, Misbehaviour* how);
    bool wait_stop(int ms);   // true when stopping
    void ended(const std::string& how);

    Options options_;
    int listen_fd_ = -1;
    int stop_fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::thread> workers_;
    std::map<std::string, std::vector<uint8_t>> records_;
    std::map<uint16_t, std::deque<Reply>> queued_;
    std::map<uint16_t, Reply> standing_;
    struct Pending {
        Misbehaviour how;
        uint16_t command;
        int times;
    };
    std::vector<Pending> misbehaviours_;
    std::vector<uint8_t> nic_list_;
    std::vector<uint8_t> interfaces_;
    uint32_t version_;
    uint32_t valid_ = 1;
    std::string challenge_ = "7f3a9c21e5b04d68";
    std::string account_user_ = "admin";
    std::string account_password_ = "admin-password";
    std::map<uint32_t, std::string> reports_;
    uint32_t clock_ = 0;
    std::vector<std::string> trace_output_;
    std::vector<std::string> log_lines_;
    std::vector<uint8_t> uploaded_header_;
    std::vector<uint8_t> uploaded_rest_;
    int next_domain_ = 0;   // index of the next DNS server domain (command 13)
    std::vector<Request> log_;
    std::vector<std::string> endings_;
    std::vector<uint8_t> first_header_;
    int accepted_ = 0;
};

// Points the console's link at a fake appliance's vector and default network
// key, with a short reply wait for tests.
void link_use_fake_settings(const FakeAppliance::Options& options, int reply_wait_ms = 5000);
