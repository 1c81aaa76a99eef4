// rmc_admin.h -- the appliance's administration commands: login, reports,
// halt and reboot, its clock, the e-mailed summary, ping and trace route,
// its interface table, its message log and the content-list update.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/netinfo_rec.h"
#include "store/store.h"

// Command numbers of the administration requests.
constexpr uint16_t RMC_CMD_UPDATE_LISTS = 52;
constexpr uint16_t RMC_CMD_LOGIN_CHALLENGE = 210;
constexpr uint16_t RMC_CMD_LOGIN = 211;
constexpr uint16_t RMC_CMD_GET_REPORT = 230;
constexpr uint16_t RMC_CMD_RUNTIME_UPLOAD = 235;
constexpr uint16_t RMC_CMD_REBOOT = 240;
constexpr uint16_t RMC_CMD_HALT = 241;
constexpr uint16_t RMC_CMD_GET_CLOCK = 242;
constexpr uint16_t RMC_CMD_SET_CLOCK = 243;
constexpr uint16_t RMC_CMD_EMAIL_CONFIG = 245;
constexpr uint16_t RMC_CMD_HOST_REACHABILITY = 246;
constexpr uint16_t RMC_CMD_SET_INTERFACES = 248;
constexpr uint16_t RMC_CMD_READ_LINES = 249;

// Login bodies (both commands, and the challenge's reply): the user name
// (40 bytes), the challenge text (128) and the password (128).
constexpr size_t RMC_LOGIN_USER_SIZE = 40;
constexpr size_t RMC_LOGIN_CHALLENGE_SIZE = 128;
constexpr size_t RMC_LOGIN_PASSWORD_SIZE = 128;
constexpr size_t RMC_LOGIN_BODY_SIZE = RMC_LOGIN_USER_SIZE + RMC_LOGIN_CHALLENGE_SIZE + RMC_LOGIN_PASSWORD_SIZE;

// The fields of an e-mailed configuration summary, sent as they lie here
// (1568 bytes); each text ends within its field.
struct email_request_rec {
    char subject[128];
    char from[128];      // an e-mail address
    char to[128];        // an e-mail address
    char name[128];
    char company[128];
    char phone[128];
    char comment[800];   // several lines
};
static_assert(sizeof(email_request_rec) == 1568);

// Bits of the ping and trace-route flags word.
constexpr uint32_t RMC_TRACE_ROUTE = 1;   // clear: ping
constexpr uint32_t RMC_TRACE_STOP = 2;    // follow-up requests only: stop the run
constexpr uint32_t RMC_TRACE_RESOLVE = 4; // resolve addresses to host names
// The host field of the request: up to 127 characters.
constexpr size_t RMC_HOST_FIELD = 128;
constexpr size_t RMC_HOST_REQUEST_SIZE = 4 + RMC_HOST_FIELD;

// A message log page: flags (bit 0: more pages follow), the line count (at
// most 20 are used), then 20 lines of 256 bytes.
constexpr size_t RMC_LOG_PAGE_SIZE = 5128;
constexpr uint32_t RMC_LOG_MORE = 1;
constexpr int RMC_LOG_PAGE_LINES = 20;
constexpr size_t RMC_LOG_LINE_SIZE = 256;

// Output callbacks of ping, trace route and the message log: called with
// each text as it arrives (terminated, read within its field); answering 0
// stops the run.
using rmc_text_fn = int (*)(const char* text, void* user);

// Every function first checks that the store is an appliance connection and
// fails at once without any I/O when it is not (EOPNOTSUPP). A refused
// request fails with errno = the reply's code and the appliance's message as
// the last-error text; a reply without the expected result answers 0 too.

// Asks the appliance to update its content-filter lists now: the result word.
uint32_t rmc_update_lists_now(config_store* store);

// The login challenge for `user` (cut to 39 characters): on success the
// challenge text, cut to `out_size` - 1 characters, is in `challenge`.
int rmc_login_challenge(config_store* store, const char* user, char* challenge, size_t out_size);
// Logs in with the challenge received and the password typed: the result
// word, non-zero when the appliance accepted the password. The password is
// sent only inside the enciphered request and wiped from every buffer here.
uint32_t rmc_login(config_store* store, const char* user, const char* challenge, const char* password);

// Report `number` as a heap text (free it with std::free), ended within the
// reply's body.
int rmc_get_report(config_store* store, uint32_t number, char** text);

// Reboot non-zero: command 240 (reboot); zero: 241 (halt). The result word.
uint32_t rmc_halt_or_reboot(config_store* store, int reboot);

// The appliance's clock in seconds since 1 January 1970 UTC (an unsigned
// 32-bit word), or -1 when it cannot be read.
int64_t rmc_get_clock(config_store* store);
// Sets the clock: the result word. A time before 1970 or past the 32-bit
// word is refused with ERANGE before anything is sent.
uint32_t rmc_set_clock(config_store* store, int64_t seconds);

// Has the appliance e-mail its configuration summary: the result word.
uint32_t rmc_email_configuration(config_store* store, const email_request_rec* request);

// 1 when `host` may be sent for ping or trace route: a host name or a dotted
// IPv4 address, letters, digits, dots and hyphens only, 1 to 127 of them
// (the appliance runs it in a command).
int rmc_host_is_valid(const char* host);
// Ping (flags without RMC_TRACE_ROUTE) or trace route to `host`; each output
// text goes to `callback`, whose 0 asks the appliance to stop. 1 when the
// appliance ended the run without an error code. A host that fails
// rmc_host_is_valid is refused with EINVAL before anything is sent.
int rmc_host_reachability(config_store* store, const char* host, uint32_t flags, rmc_text_fn callback,
                          void* user);

// The appliance's interface table, 20 entries (names ended within their
// fields). A reply of any other length than 1520 bytes is refused (EPROTO).
int rmc_get_interfaces(config_store* store, iface_rec table[NETINFO_MAX_INTERFACES]);
// Sends the interface table: the result word.
uint32_t rmc_set_interfaces(config_store* store, const iface_rec table[NETINFO_MAX_INTERFACES]);

// Reads the message log page by page, handing each line to `callback`;
// when it answers 0 the appliance is asked to stop after this page. 1 when
// the whole exchange ended without an error.
int rmc_read_lines(config_store* store, rmc_text_fn callback, void* user);

// One page of the message log (RMC_LOG_PAGE_SIZE bytes): hands its lines to
// callback in order, at most RMC_LOG_PAGE_LINES whatever the page's count
// says, until the callback answers 0. Answers the page's flags; *next is the
// request word that asks for the following page (0 once the callback
// stopped).
uint32_t rmc_log_page(const uint8_t page[RMC_LOG_PAGE_SIZE], rmc_text_fn callback, void* user, uint32_t* next);

// ---- internal: shared by the appliance requests here and in runtime.cpp ----

// True for an appliance connection; otherwise EOPNOTSUPP, nothing touched.
bool rmc_admin_store(config_store* store);
// Sets errno and the last-error text (null: the system text of errno); answers false.
bool rmc_admin_fail(int err, const char* text);
