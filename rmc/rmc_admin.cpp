// rmc_admin.cpp -- the administration requests of the appliance.
#include "rmc/rmc_admin.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/bytes.h"
#include "rmc/rmc_call.h"
#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"

static_assert(sizeof(iface_rec) * NETINFO_MAX_INTERFACES == RMC_INTERFACE_TABLE_SIZE);

// Every command refuses a store that is no appliance connection before it
// touches anything.
bool rmc_admin_store(config_store* store)
{
    if (store_is_remote(store))
        return true;
    rmc_clear_error();
    errno = EOPNOTSUPP;
    return false;
}

bool rmc_admin_fail(int err, const char* text)
{
    rmc_clear_error();
    rmc_set_error_text(text);
    errno = err;
    return false;
}

namespace {

// Frees a message's bodies without touching errno; `wipe` clears them first.
void release(rmc_message* m, bool wipe = false)
{
    int err = errno;
    if (wipe) {
        if (m->body1)
            explicit_bzero(m->body1, m->length1);
        if (m->body2)
            explicit_bzero(m->body2, m->length2);
    }
    rmc_free_bodies(m);
    errno = err;
}

// Sends one request on the connection, copies of its body 1 going out.
bool send_request(config_store* store, uint16_t command, const void* body, size_t length)
{
    rmc_message m{};
    m.command = command;
    m.length1 = static_cast<uint32_t>(length);
    m.body1 = static_cast<uint8_t*>(const_cast<void*>(body));
    return rmc_send(store, &m, RMC_SEND_COPY) != 0;
}

// A request without bodies (or with one) whose reply came with code 0.
bool ask(config_store* store, uint32_t command, const void* body, size_t length, store_reply* reply)
{
    return store_request(store, command, body, length, nullptr, 0, reply) && errno == 0;
}

}  // namespace

uint32_t rmc_update_lists_now(config_store* store)
{
    if (!rmc_admin_store(store))
        return 0;
    return rmc_call(store, RMC_CMD_UPDATE_LISTS, 0, nullptr, 0, nullptr);
}

int rmc_login_challenge(config_store* store, const char* user, char* challenge, size_t out_size)
{
    if (!rmc_admin_store(store))
        return 0;
    if (!challenge || out_size == 0)
        return rmc_admin_fail(EINVAL, "No room for the login challenge.");
    challenge[0] = 0;
    uint8_t body[RMC_LOGIN_BODY_SIZE] = {};
    set_text(reinterpret_cast<char*>(body), RMC_LOGIN_USER_SIZE, user);
    if (!send_request(store, RMC_CMD_LOGIN_CHALLENGE, body, sizeof body))
        return 0;
    // The reply is received here rather than through store_request so that
    // the challenge can be wiped from the link's buffers once it is copied.
    rmc_message m{};
    int ok = rmc_receive(store, &m, RMC_RECEIVE_KEEP);
    if (ok && m.length1 == 0)
        ok = rmc_admin_fail(EPROTO, "The appliance sent no login challenge.");
    if (ok && m.length1 > RMC_LOGIN_USER_SIZE) {
        // The text at offset 40, never read beyond its field or the body.
        size_t field = m.length1 - RMC_LOGIN_USER_SIZE;
        if (field > RMC_LOGIN_CHALLENGE_SIZE)
            field = RMC_LOGIN_CHALLENGE_SIZE;
        copy_text(challenge, out_size, reinterpret_cast<const char*>(m.body1) + RMC_LOGIN_USER_SIZE, field);
    }
    release(&m, true);
    return ok ? 1 : 0;
}

uint32_t rmc_login(config_store* store, const char* user, const char* challenge, const char* password)
{
    if (!rmc_admin_store(store))
        return 0;
    // rmc_call sends an enciphered copy (the cipher overwrites the copy in
    // place before it is freed); this body is wiped here.
    uint8_t body[RMC_LOGIN_BODY_SIZE] = {};
    char* p = reinterpret_cast<char*>(body);
    set_text(p, RMC_LOGIN_USER_SIZE, user);
    set_text(p + RMC_LOGIN_USER_SIZE, RMC_LOGIN_CHALLENGE_SIZE, challenge);
    set_text(p + RMC_LOGIN_USER_SIZE + RMC_LOGIN_CHALLENGE_SIZE, RMC_LOGIN_PASSWORD_SIZE, password);
    uint32_t word = rmc_call(store, RMC_CMD_LOGIN, sizeof body, body, 0, nullptr);
    int err = errno;
    explicit_bzero(body, sizeof body);
    errno = err;
    return word;
}

int rmc_get_report(config_store* store, uint32_t number, char** text)
{
    if (text)
        *text = nullptr;
    if (!rmc_admin_store(store))
        return 0;
    if (!text)
        return rmc_admin_fail(EINVAL, "No place for the report.");
    uint8_t body[4];
    put_be32(body, number);
    store_reply reply;
    if (!ask(store, RMC_CMD_GET_REPORT, body, sizeof body, &reply))
        return 0;
    if (reply.body1.empty())
        return rmc_admin_fail(EPROTO, "The appliance sent an empty report.");
    const size_t n = text_len(reinterpret_cast<const char*>(reply.body1.data()), reply.body1.size());
    auto* out = static_cast<char*>(std::malloc(n + 1));
    if (!out)
        return rmc_admin_fail(ENOMEM, "Not enough memory for the report.");
    std::memcpy(out, reply.body1.data(), n);
    out[n] = 0;
    *text = out;
    return 1;
}

uint32_t rmc_halt_or_reboot(config_store* store, int reboot)
{
    if (!rmc_admin_store(store))
        return 0;
    return rmc_call(store, reboot ? RMC_CMD_REBOOT : RMC_CMD_HALT, 0, nullptr, 0, nullptr);
}

int64_t rmc_get_clock(config_store* store)
{
    if (!rmc_admin_store(store))
        return -1;
    // rmc_call answers 0 with errno set for every failure; a clock of 0 comes
    // with errno 0. The word is unsigned: no sign is carried into the time.
    uint32_t word = rmc_call(store, RMC_CMD_GET_CLOCK, 0, nullptr, 0, nullptr);
    if (word == 0 && errno != 0)
        return -1;
    if (word == 0)
        rmc_clear_error();   // the first second of 1970, no refusal
    return static_cast<int64_t>(word);
}

uint32_t rmc_set_clock(config_store* store, int64_t seconds)
{
    if (!rmc_admin_store(store))
        return 0;
    if (seconds < 0 || seconds > static_cast<int64_t>(UINT32_MAX))
        return rmc_admin_fail(ERANGE, "The appliance's clock cannot hold that time.");
    uint8_t body[4];
    put_le32(body, static_cast<uint32_t>(seconds));
    return rmc_call(store, RMC_CMD_SET_CLOCK, sizeof body, body, 0, nullptr);
}

uint32_t rmc_email_configuration(config_store* store, const email_request_rec* request)
{
    if (!rmc_admin_store(store))
        return 0;
    if (!request)
        return rmc_admin_fail(EINVAL, "No summary request to send.");
    // Each text is sent ended within its field, whatever the caller left in it.
    email_request_rec wire;
    auto field = [](char* dst, size_t size, const char* src) { copy_text(dst, size, src, size); };
    field(wire.subject, sizeof wire.subject, request->subject);
    field(wire.from, sizeof wire.from, request->from);
    field(wire.to, sizeof wire.to, request->to);
    field(wire.name, sizeof wire.name, request->name);
    field(wire.company, sizeof wire.company, request->company);
    field(wire.phone, sizeof wire.phone, request->phone);
    field(wire.comment, sizeof wire.comment, request->comment);
    return rmc_call(store, RMC_CMD_EMAIL_CONFIG, sizeof wire, &wire, 0, nullptr);
}

int rmc_host_is_valid(const char* host)
{
    if (!host || !host[0] || host[0] == '-')   // a leading hyphen would read as an option
        return 0;
    size_t n = 0;
    for (; host[n]; ++n) {
        const char c = host[n];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-';
        if (!ok || n >= RMC_HOST_FIELD - 1)
            return 0;
    }
    return 1;
}

int rmc_host_reachability(config_store* store, const char* host, uint32_t flags, rmc_text_fn callback,
                          void* user)
{
    if (!rmc_admin_store(store))
        return 0;
    if (!rmc_host_is_valid(host))
        return rmc_admin_fail(EINVAL, "The host must be a host name or an IPv4 address of at most 127 letters, "
                            "digits, dots and hyphens.");
    uint8_t request[RMC_HOST_REQUEST_SIZE] = {};
    put_le32(request, flags);
    set_text(reinterpret_cast<char*>(request + 4), RMC_HOST_FIELD, host);
    if (!send_request(store, RMC_CMD_HOST_REACHABILITY, request, sizeof request))
        return 0;

    // One reply per request; the appliance ends the run with an empty reply,
    // also after a stop.
    rmc_message m{};
    int ok = rmc_receive(store, &m, RMC_RECEIVE_KEEP);
    while (ok && m.length1 != 0 && m.length2 != 0) {
        const std::string text(reinterpret_cast<const char*>(m.body2),
                               text_len(reinterpret_cast<const char*>(m.body2), m.length2));
        release(&m);
        uint8_t follow[RMC_HOST_REQUEST_SIZE] = {};
        if (callback && !callback(text.c_str(), user))
            put_le32(follow, RMC_TRACE_STOP);
        if (!send_request(store, RMC_CMD_HOST_REACHABILITY, follow, sizeof follow))
            return 0;
        ok = rmc_receive(store, &m, RMC_RECEIVE_KEEP);
    }
    release(&m);
    return ok && errno == 0 ? 1 : 0;
}

int rmc_get_interfaces(config_store* store, iface_rec table[NETINFO_MAX_INTERFACES])
{
    if (!rmc_admin_store(store))
        return 0;
    store_reply reply;
    if (!ask(store, RMC_CMD_GET_INTERFACES, nullptr, 0, &reply))
        return 0;
    if (reply.body1.size() != RMC_INTERFACE_TABLE_SIZE)
        return rmc_admin_fail(EPROTO, "The appliance sent an interface table of the wrong size.");
    std::memcpy(table, reply.body1.data(), RMC_INTERFACE_TABLE_SIZE);
    for (int i = 0; i < NETINFO_MAX_INTERFACES; ++i) {
        table[i].name[sizeof table[i].name - 1] = 0;
        table[i].nic[sizeof table[i].nic - 1] = 0;
    }
    return 1;
}

uint32_t rmc_set_interfaces(config_store* store, const iface_rec table[NETINFO_MAX_INTERFACES])
{
    if (!rmc_admin_store(store))
        return 0;
    if (!table)
        return rmc_admin_fail(EINVAL, "No interface table to send.");
    return rmc_call(store, RMC_CMD_SET_INTERFACES, RMC_INTERFACE_TABLE_SIZE, table, 0, nullptr);
}

uint32_t rmc_log_page(const uint8_t page[RMC_LOG_PAGE_SIZE], rmc_text_fn callback, void* user, uint32_t* next)
{
    const uint32_t flags = get_le32(page);
    uint32_t lines = get_le32(page + 4);
    if (lines > RMC_LOG_PAGE_LINES)
        lines = RMC_LOG_PAGE_LINES;
    *next = 1;
    for (uint32_t i = 0; i < lines; ++i) {
        const char* field = reinterpret_cast<const char*>(page + 8 + RMC_LOG_LINE_SIZE * i);
        const std::string line(field, text_len(field, RMC_LOG_LINE_SIZE));
        if (callback && !callback(line.c_str(), user)) {
            *next = 0;
            break;
        }
    }
    return flags;
}

int rmc_read_lines(config_store* store, rmc_text_fn callback, void* user)
{
    if (!rmc_admin_store(store))
        return 0;
    uint8_t word[4];
    put_le32(word, 1);
    if (!send_request(store, RMC_CMD_READ_LINES, word, sizeof word))
        return 0;

    rmc_message m{};
    bool in_step = false;
    int ok = rmc_receive(store, &m, RMC_RECEIVE_KEEP, &in_step);
    int err = errno;
    while (ok) {
        if (m.length1 != RMC_LOG_PAGE_SIZE) {
            // Not a page: the log would end short without a word said.
            rmc_admin_fail(EPROTO, "The appliance sent a message log page of the wrong size.");
            err = EPROTO;
            break;
        }
        uint32_t next = 1;
        const uint32_t page_flags = rmc_log_page(m.body1, callback, user, &next);
        release(&m);
        if (!(page_flags & RMC_LOG_MORE))
            break;
        put_le32(word, next);
        if (!send_request(store, RMC_CMD_READ_LINES, word, sizeof word)) {
            in_step = false;
            err = errno;
            break;
        }
        ok = rmc_receive(store, &m, RMC_RECEIVE_KEEP, &in_step);
        err = errno;
    }
    release(&m);

    // The appliance closes the exchange with one more reply. Only a
    // connection still in step is waited on; a failure already met keeps
    // its own number and text.
    if (in_step) {
        const std::string text = err ? rmc_last_error_text() : std::string();
        rmc_message closing{};
        const int closed = rmc_receive(store, &closing, RMC_RECEIVE_KEEP);
        release(&closing);
        if (err) {
            rmc_clear_error();
            rmc_set_error_text(text.c_str());
        } else if (!closed) {
            err = errno;
        }
    }
    errno = err;
    return err == 0 ? 1 : 0;
}
