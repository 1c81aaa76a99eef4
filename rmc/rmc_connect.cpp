// rmc_connect.cpp -- appliance names, connections, network keys and cancels.
#include "rmc/rmc_connect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/random.h"
#include "store/store.h"

namespace {

// Turns an appliance name into an address and port, opens connections to it, and keeps the key
// material for the handshake. Names are parsed first, and the parser's results go to the connect
// call, which also picks up whatever cancel the calling thread has bound. The two key buffers and
// the flag are process-wide and are touched only under the mutex, whereas the bound cancel is per
// thread. A cancel handle and a thread's binding share ownership of one wake object, so either may
// go first.
std::mutex g_key_mutex;
// Placeholder until the console sets the appliance's factory default.
uint8_t g_default_key[7] = {'V', 'K', 'D', 'E', 'F', 'K', '0'};
uint8_t g_network_key[16] = {};
bool g_network_key_set = false;

thread_local std::shared_ptr<sock_wake> t_bound_cancel;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Four decimal parts of 0 to 255 separated by dots, nothing else.
bool parse_dotted(const std::string& text, uint32_t* address)
{
    uint32_t value = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
        size_t start = i;
        uint32_t n = 0;
        // Takes up to four digits so that a part such as "1234" is seen as too long below; the cap
        // also keeps n from overflowing.
        while (i < text.size() && is_digit(text[i]) && i - start < 4)
            n = n * 10 + static_cast<uint32_t>(text[i++] - '0');
        if (i == start || i - start > 3 || n > 255)
            return false;
        value = (value << 8) | n;
    }
    if (i != text.size())
        return false;
    *address = htonl(value);
    return true;
}

int parse_failure(const char* text)
{
    rmc_set_error_text(text);
    errno = EINVAL;
    return 0;
}

}  // namespace

int rmc_parse_url(const char* name, uint32_t* address, uint16_t* port, uint32_t* options)
{
    if (options)
        *options = 0;
    if (!name)
        return parse_failure("No appliance name was given.");
    const char* rest;
    if (std::strncmp(name, RMC_PREFIX_LONG, std::strlen(RMC_PREFIX_LONG)) == 0)
        rest = name + std::strlen(RMC_PREFIX_LONG);
    else if (std::strncmp(name, RMC_PREFIX_SHORT, std::strlen(RMC_PREFIX_SHORT)) == 0)
        rest = name + std::strlen(RMC_PREFIX_SHORT);
    else
        return parse_failure("An appliance name begins with \"deradod:/\".");
    // Without a place for both results only the prefix is checked, and no lookup is made.
    if (!address || !port)
        return 1;

    const char* colon = std::strchr(rest, ':');
    std::string host = colon ? std::string(rest, colon) : std::string(rest);
    uint32_t number = 0;
    uint32_t opts = 0;
    if (colon) {
        const char* s = colon + 1;
        for (; is_digit(*s); ++s) {
            number = number * 10 + static_cast<uint32_t>(*s - '0');
            // Checked at each digit, so number never exceeds 655359 and cannot wrap.
            if (number > 65535)
                return parse_failure("The port of the appliance name is above 65535.");
        }
        // Options count only after at least one port digit; letters other than 'r' are skipped.
        if (*s == ',' && s > colon + 1) {
            for (++s; is_letter(*s); ++s)
                if (*s == 'r')
                    opts |= RMC_OPTION_R;
        }
    }

    uint32_t addr = 0;
    // A leading digit commits the host to dotted form; it is never looked up as a name.
    if (!host.empty() && is_digit(host[0])) {
        if (!parse_dotted(host, &addr))
            return parse_failure("The address of the appliance name is not a valid IPv4 address.");
    } else {
        if (host.empty() || !sock_lookup_ipv4(host.c_str(), &addr)) {
            // errno is saved first because setting the error text may change it.
            int err = host.empty() ? EINVAL : errno;
            rmc_set_error_text(host.empty() ? "The appliance name has no host." : sock_error_text(err));
            errno = err;
            return 0;
        }
    }
    *address = addr;
    *port = number ? static_cast<uint16_t>(number) : RMC_DEFAULT_PORT;
    if (options)
        *options = opts;
    return 1;
}

int rmc_connect(uint32_t address, uint16_t port)
{
    // This local reference keeps the wake alive during the connect, since wakes holds only a raw
    // pointer.
    std::shared_ptr<sock_wake> cancel = rmc_bound_cancel();
    sock_wakes wakes;
    wakes.list[0] = cancel.get();
    return sock_connect(address, htons(port), wakes);
}

// ---- network keys ----

void rmc_set_network_key(const uint8_t key[16])
{
    std::lock_guard<std::mutex> lock(g_key_mutex);
    std::memcpy(g_network_key, key, sizeof g_network_key);
    g_network_key_set = true;
}

void rmc_default_network_key(uint8_t key[16])
{
    std::lock_guard<std::mutex> lock(g_key_mutex);
    std::memset(key, 0, 16);
    std::memcpy(key, g_default_key, sizeof g_default_key);
}

int rmc_make_network_key(uint8_t key[16])
{
    std::memset(key, 0, 16);
    // Only the first 7 bytes are random and the other 9 stay zero, the same layout as the default
    // key.
    if (!platform_random_bytes(key, 7)) {
        int err = errno;
        std::memset(key, 0, 16);
        errno = err;
        return 0;
    }
    return 1;
}

void rmc_set_default_network_key(const uint8_t key[7])
{
    std::lock_guard<std::mutex> lock(g_key_mutex);
    std::memcpy(g_default_key, key, sizeof g_default_key);
}

void rmc_handshake_key(uint8_t key[16])
{
    std::lock_guard<std::mutex> lock(g_key_mutex);
    // The flag stays false here, so a later change of the default key still takes effect until a
    // network key is set.
    if (!g_network_key_set) {
        std::memset(g_network_key, 0, sizeof g_network_key);
        std::memcpy(g_network_key, g_default_key, sizeof g_default_key);
    }
    std::memcpy(key, g_network_key, sizeof g_network_key);
}

// ---- cancels ----

struct rmc_cancel {
    std::shared_ptr<sock_wake> wake;
};

rmc_cancel* rmc_cancel_create()
{
    auto* c = new (std::nothrow) rmc_cancel;
    if (!c)
        return nullptr;
    c->wake = std::make_shared<sock_wake>();
    if (!c->wake->ok()) {
        delete c;
        return nullptr;
    }
    return c;
}

void rmc_cancel_fire(rmc_cancel* cancel)
{
    if (cancel)
        cancel->wake->fire();
}

int rmc_cancel_fired(const rmc_cancel* cancel)
{
    return cancel && cancel->wake->fired.load() ? 1 : 0;
}

void rmc_cancel_release(rmc_cancel* cancel)
{
    delete cancel;
}

void rmc_cancel_bind(rmc_cancel* cancel)
{
    // The thread takes its own reference, so releasing the handle does not unbind it; binding null
    // does.
    t_bound_cancel = cancel ? cancel->wake : nullptr;
}

std::shared_ptr<sock_wake> rmc_bound_cancel()
{
    return t_bound_cancel;
}
