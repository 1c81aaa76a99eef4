// fake_store.cpp -- the in-memory test store.
#include "tests/support/fake_store.h"

#include <cerrno>
#include <cstring>

#include "config/bytes.h"
#include "store/store_kind.h"

namespace {

// Keeps records in an in-memory map behind the store interface's function table, so code under
// test can use it like any other store. The entry points recover the FakeStore from the handle's
// impl pointer and log the call; all but close then let take_failure end the operation early. What
// gets past that works on the records, or, for a request, takes its answer from next_reply. A
// failure shows as a return of 0 with the reason in errno.
FakeStore* fake(config_store* store)
{
    return static_cast<FakeStore*>(store->impl);
}

// Copies the whole record or nothing: a 10-byte record read into an 8-byte buffer gives 0 and
// EINVAL, not a cut copy. An empty record also returns 0 but leaves errno as it was, so only errno
// tells it from a missing one.
size_t fake_read(config_store* store, const char* name, void* buffer, size_t size)
{
    FakeStore* f = fake(store);
    f->calls.push_back(std::string("read ") + name);
    if (f->take_failure("read", name))
        return 0;
    auto it = f->records.find(name);
    if (it == f->records.end()) {
        errno = ENOENT;
        return 0;
    }
    if (it->second.size() > size) {
        errno = EINVAL;
        return 0;
    }
    // data() of an empty vector may be null, which memcpy must not be given even for length 0.
    if (!it->second.empty())
        std::memcpy(buffer, it->second.data(), it->second.size());
    return it->second.size();
}

int fake_write(config_store* store, const char* name, const void* data, size_t length)
{
    FakeStore* f = fake(store);
    f->calls.push_back(std::string("write ") + name);
    if (f->take_failure("write", name))
        return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    f->records[name] = std::vector<uint8_t>(p, p + length);
    return 1;
}

int fake_delete(config_store* store, const char* name)
{
    FakeStore* f = fake(store);
    f->calls.push_back(std::string("delete ") + name);
    if (f->take_failure("delete", name))
        return 0;
    return f->records.erase(name) ? 1 : 0;
}

int fake_exists(config_store* store, const char* name)
{
    FakeStore* f = fake(store);
    f->calls.push_back(std::string("exists ") + name);
    if (f->take_failure("exists", name))
        return 0;
    return f->records.count(name) ? 1 : 0;
}

int fake_is_empty(config_store* store)
{
    FakeStore* f = fake(store);
    f->calls.push_back("empty");
    if (f->take_failure("empty", ""))
        return 0;
    // An empty_answer of 0 or 1 overrides what the map says; a negative one asks the map.
    int answer = f->empty_answer >= 0 ? f->empty_answer : (f->records.empty() ? 1 : 0);
    if (answer)
        errno = ENOENT;
    return answer;
}

int fake_is_valid(config_store* store)
{
    FakeStore* f = fake(store);
    f->calls.push_back("valid");
    if (f->take_failure("valid", ""))
        return 0;
    if (!f->valid_answer)
        errno = ENOENT;
    return f->valid_answer;
}

int fake_format(config_store* store)
{
    FakeStore* f = fake(store);
    f->calls.push_back("format");
    if (f->take_failure("format", ""))
        return 0;
    f->records.clear();
    return 1;
}

int fake_request(config_store* store, uint32_t command, const void* body1, size_t length1,
                 const void* body2, size_t length2, store_reply* reply)
{
    FakeStore* f = fake(store);
    f->calls.push_back("request " + std::to_string(command));
    FakeStore::Request req{command, {}, {}};
    if (length1)
        req.body1.assign(static_cast<const uint8_t*>(body1), static_cast<const uint8_t*>(body1) + length1);
    if (length2)
        req.body2.assign(static_cast<const uint8_t*>(body2), static_cast<const uint8_t*>(body2) + length2);
    // Recorded before the failure check, so a request that is made to fail still appears in the
    // list.
    f->requests.push_back(std::move(req));
    if (f->take_failure("request", std::to_string(command)))
        return 0;
    FakeStore::Reply r = f->next_reply(command);
    if (r.fail) {
        // A failed exchange must leave a nonzero errno, so an error of 0 becomes EIO.
        errno = r.error ? r.error : EIO;
        return 0;
    }
    if (reply) {
        reply->body1 = r.body1;
        reply->body2 = r.body2;
    }
    // The exchange succeeded, yet the reply may carry an error code: the caller gets 1, the bodies
    // and that code in errno. A code of 0 clears whatever errno held before.
    errno = r.error;
    return 1;
}

int fake_close(config_store* store, int abort)
{
    FakeStore* f = fake(store);
    f->calls.push_back("close");
    f->closed_abort = (abort & STORE_CLOSE_ABORT) != 0;
    return 1;
}

// The entries are matched by position. Delete and exists share a signature, so swapping them would
// still compile.
const store_ops fake_ops = {
    "fake", fake_read, fake_write, fake_delete, fake_exists, fake_is_empty,
    fake_is_valid, fake_format, fake_request, fake_close,
};

}  // namespace

FakeStore::FakeStore(bool remote)
{
    store_ = store_create_with_ops(&fake_ops, this, remote ? STORE_REMOTE : 0);
}

FakeStore::~FakeStore()
{
    // Done in the destructor's body, while the members still exist, because fake_close writes to
    // calls and closed_abort.
    store_close(store_, 0);
}

// The word goes out as four big-endian bytes, so 1 becomes 00 00 00 01.
FakeStore::Reply FakeStore::result(uint32_t word)
{
    Reply r;
    r.body1.resize(4);
    put_be32(r.body1.data(), word);
    return r;
}

FakeStore::Reply FakeStore::failure(int error)
{
    Reply r;
    r.fail = true;
    r.error = error;
    return r;
}

void FakeStore::fail(const std::string& op, int error, const std::string& name, int times)
{
    failures_.push_back({op, name, error, times});
}

// The first matching entry in the order of the fail() calls wins. With times 2 it fails two calls,
// reaches 0 and is skipped from then on, letting a later entry match; a negative count is never
// lowered. For requests the name is the command number in decimal, such as "90".
bool FakeStore::take_failure(const std::string& op, const std::string& name)
{
    for (auto& f : failures_) {
        if (f.op != op || (!f.name.empty() && f.name != name) || f.times == 0)
            continue;
        if (f.times > 0)
            f.times--;
        errno = f.error;
        return true;
    }
    return false;
}

FakeStore::Reply FakeStore::next_reply(uint32_t command)
{
    auto q = queued.find(command);
    // A used-up queue stays in the map, so finding the command is not enough to call front().
    if (q != queued.end() && !q->second.empty()) {
        Reply r = q->second.front();
        q->second.pop_front();
        return r;
    }
    auto s = standing.find(command);
    if (s != standing.end())
        return s->second;
    return result(default_result);
}
