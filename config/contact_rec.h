// contact_rec.h -- contact information, email proxy, content filtering preferences and content access records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/bytes.h"

// Bits of prefs_rec.state_flags.
constexpr uint32_t PREFS_STATE_FRESH = 0x1;    // set for a freshly initialised configuration
constexpr uint32_t PREFS_STATE_MERGED = 0x2;   // merge mark: whole saves after a File > Merge set it

// Size of the registration block carried in prefs_rec (and of the record
// "register" it is filled from).
constexpr size_t PREFS_REGISTER_SIZE = 488;

// The contact information section, 796 bytes, record "prefs": who runs the
// appliance (e-mail, name, company, phone) and the mailbox that receives
// configuration summaries. reserved_216 and register_block are carried
// unchanged (older forms kept a text at +216). Texts are NUL-terminated in
// their fields.
struct prefs_rec {
    uint32_t flags;
    uint32_t reserved;
    char email[52];
    char name[52];
    char company[52];
    char phone[52];
    char reserved_216[36];
    char support_email[52];
    uint8_t register_block[PREFS_REGISTER_SIZE];
    uint32_t state_flags;        // PREFS_STATE_*
};

static_assert(sizeof(prefs_rec) == 796);
static_assert(offsetof(prefs_rec, email) == 8);
static_assert(offsetof(prefs_rec, name) == 60);
static_assert(offsetof(prefs_rec, company) == 112);
static_assert(offsetof(prefs_rec, phone) == 164);
static_assert(offsetof(prefs_rec, reserved_216) == 216);
static_assert(offsetof(prefs_rec, support_email) == 252);
static_assert(offsetof(prefs_rec, register_block) == 304);
static_assert(offsetof(prefs_rec, state_flags) == 792);

// Bits of eproxy_rec.options.
constexpr uint32_t EPROXY_OPT_ENABLED = 0x1;
constexpr uint32_t EPROXY_OPT_USE_MX = 0x2;             // use MX records
constexpr uint32_t EPROXY_OPT_OLD_MAPS = 0x4;           // 392-byte form only: its single blocking list (now MAPS1)
constexpr uint32_t EPROXY_OPT_VERIFY_REVERSE = 0x8;     // verify reverse DNS
constexpr uint32_t EPROXY_OPT_MAPS1 = 0x10;             // blocking lists 1 to 4 enabled
constexpr uint32_t EPROXY_OPT_MAPS2 = 0x20;
constexpr uint32_t EPROXY_OPT_MAPS3 = 0x40;
constexpr uint32_t EPROXY_OPT_MAPS4 = 0x80;

// Number of mail-blocking lists (MAPS 1 to 4).
constexpr int EPROXY_MAPS_COUNT = 4;

// The email proxy section, 776 bytes, record "eproxy": an SMTP relay to
// primary_server (or alternate_server) for the mail of the domains listed
// in domain, checking senders against up to four mail-blocking lists whose
// host names are in maps_host. timeout is in seconds, max_size in
// kilobytes (0 for no limit). Texts are NUL-terminated in their fields.
struct eproxy_rec {
    uint32_t flags;
    uint32_t reserved;
    char primary_server[56];
    char alternate_server[56];
    char domain[128];
    char maps_host[EPROXY_MAPS_COUNT][128];
    uint32_t timeout;
    uint32_t max_connections;
    uint32_t max_size;
    uint32_t options;            // EPROXY_OPT_*
};

static_assert(sizeof(eproxy_rec) == 776);
static_assert(offsetof(eproxy_rec, primary_server) == 8);
static_assert(offsetof(eproxy_rec, alternate_server) == 64);
static_assert(offsetof(eproxy_rec, domain) == 120);
static_assert(offsetof(eproxy_rec, maps_host) == 248);
static_assert(offsetof(eproxy_rec, timeout) == 760);
static_assert(offsetof(eproxy_rec, max_connections) == 764);
static_assert(offsetof(eproxy_rec, max_size) == 768);
static_assert(offsetof(eproxy_rec, options) == 772);

// Bits of blocking_rec.options.
constexpr uint32_t BLOCKING_OPT_TRADITIONAL_PROXY = 0x1;
constexpr uint32_t BLOCKING_OPT_TRANSPARENT_PROXY = 0x4;
constexpr uint32_t BLOCKING_OPT_BLOCK_JAVA = 0x8;
constexpr uint32_t BLOCKING_OPT_BLOCK_JAVASCRIPT = 0x10;
constexpr uint32_t BLOCKING_OPT_BLOCK_ACTIVEX = 0x20;

// Bit of blocking_rec.update_options.
constexpr uint32_t BLOCKING_UPDATE_DAILY = 0x1;   // get daily CyberNOT list updates

// The content filtering preferences section, 144 bytes, record
// "blocking": the web proxies (the traditional one on proxy_port), the
// mobile code they block, the WebSENSE filter server and the day (0 Sunday
// to 6 Saturday) of the scheduled CyberNOT list update. websense_server is
// NUL-terminated inside its 56 bytes (the record's byte 75 is always NUL).
struct blocking_rec {
    uint32_t flags;
    uint32_t reserved;
    uint16_t proxy_port;
    uint8_t pad1[2];             // zero
    uint32_t options;            // BLOCKING_OPT_*
    uint32_t pad2;               // zero
    char websense_server[56];
    uint16_t websense_port;
    uint8_t pad3[2];             // zero
    uint32_t update_options;     // BLOCKING_UPDATE_DAILY
    uint16_t update_day;
    uint8_t pad4[58];            // zero
};

static_assert(sizeof(blocking_rec) == 144);
static_assert(offsetof(blocking_rec, proxy_port) == 8);
static_assert(offsetof(blocking_rec, pad1) == 10);
static_assert(offsetof(blocking_rec, options) == 12);
static_assert(offsetof(blocking_rec, pad2) == 16);
static_assert(offsetof(blocking_rec, websense_server) == 20);
static_assert(offsetof(blocking_rec, websense_port) == 76);
static_assert(offsetof(blocking_rec, pad3) == 78);
static_assert(offsetof(blocking_rec, update_options) == 80);
static_assert(offsetof(blocking_rec, update_day) == 84);
static_assert(offsetof(blocking_rec, pad4) == 86);

// Bits of urlaccess_rec.options.
constexpr uint32_t URLACCESS_OPT_DISABLED = 0x1;
constexpr uint32_t URLACCESS_OPT_WEBSENSE = 0x2;   // WebSENSE validation
constexpr uint32_t URLACCESS_OPT_CYBERNOT = 0x4;   // CyberNOT list

// One content access entry, 208 bytes, an entry of "urlAadd": which
// filtering applies to the addresses of the address object named in
// source; categories holds one bit per CyberNOT category to block.
struct urlaccess_rec {
    char description[160];
    char source[40];
    uint32_t options;            // URLACCESS_OPT_*
    uint32_t categories;
};

static_assert(sizeof(urlaccess_rec) == 208);
static_assert(offsetof(urlaccess_rec, source) == 160);
static_assert(offsetof(urlaccess_rec, options) == 200);
static_assert(offsetof(urlaccess_rec, categories) == 204);
