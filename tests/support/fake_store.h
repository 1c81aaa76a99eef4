// fake_store.h -- an in-memory store behind the real store interface, for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "store/store.h"

// Records by name, an appliance flag, scripted replies to requests by
// command number, failures injected per operation and a log of every call.
// Make one, then hand store() to the code under test; the handle is closed
// by the destructor.
class FakeStore {
public:
    struct Reply {
        bool fail = false;        // the exchange itself fails (errno = error)
        int error = 0;            // the reply's error code, or the failure's errno
        std::vector<uint8_t> body1;
        std::vector<uint8_t> body2;
    };

    struct Request {
        uint32_t command;
        std::vector<uint8_t> body1;
        std::vector<uint8_t> body2;
    };

    explicit FakeStore(bool remote = false);
    ~FakeStore();
    FakeStore(const FakeStore&) = delete;
    FakeStore& operator=(const FakeStore&) = delete;

    config_store* store() { return store_; }

    // Records.
    void put(const std::string& name, const std::vector<uint8_t>& data) { records[name] = data; }
    template <typename T>
    void put_struct(const std::string& name, const T& value, size_t length = sizeof(T))
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        records[name] = std::vector<uint8_t>(p, p + length);
    }
    bool has(const std::string& name) const { return records.count(name) != 0; }
    const std::vector<uint8_t>& get(const std::string& name) const { return records.at(name); }

    // Replies to requests: queued replies for a command are used first, in
    // order; then the command's standing reply; then a result word of
    // default_result.
    void queue_reply(uint32_t command, const Reply& reply) { queued[command].push_back(reply); }
    void set_reply(uint32_t command, const Reply& reply) { standing[command] = reply; }
    static Reply result(uint32_t word);
    static Reply failure(int error);

    // Makes the named operation ("read", "write", "delete", "exists",
    // "empty", "valid", "format", "request") fail with this errno, for the
    // given record name or every name when empty. times < 0: always.
    void fail(const std::string& op, int error, const std::string& name = "", int times = -1);

    std::map<std::string, std::vector<uint8_t>> records;
    std::vector<std::string> calls;        // "read netInfo", "request 90", ...
    std::vector<Request> requests;
    uint32_t default_result = 1;
    int empty_answer = -1;                 // store_is_empty: -1 means "no records"
    int valid_answer = 1;
    bool closed_abort = false;

    // Internal: the dispatch table's entry points reach the object here.
    struct Failure {
        std::string op, name;
        int error;
        int times;
    };
    bool take_failure(const std::string& op, const std::string& name);
    Reply next_reply(uint32_t command);

private:
    config_store* store_;
    std::vector<Failure> failures_;
    std::map<uint32_t, std::deque<Reply>> queued;
    std::map<uint32_t, Reply> standing;
};

// Byte helpers for building fixtures.
template <typename T>
std::vector<uint8_t> bytes_of(const T& value, size_t length = sizeof(T))
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(p, p + length);
}
