// admin_rec.h -- records of remote administration, logging, time groups,
// IP protocols, accounts, keyboard and the network key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/section_list.h"

// The administration servers of the appliance ("apps", 36 bytes): the web
// server and the remote-administration server, each with its switch, whether
// it may change the configuration and its TCP port; then the console's screen
// saver timeout in seconds.
struct apps_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t www_enabled;
    uint32_t www_allow_updates;
    uint32_t www_port;
    uint32_t rmc_enabled;
    uint32_t rmc_allow_updates;
    uint32_t rmc_port;
    uint32_t screen_saver_timeout;
};
static_assert(sizeof(apps_rec) == 36);
static_assert(offsetof(apps_rec, rmc_port) == 28);

constexpr size_t APPS_OLD_SIZE = 16;  // {www on, www updates, www port, screen saver}

// Remote logging ("log", 44 bytes). Facilities are syslog facility codes
// (facility number times 8), priorities syslog priorities (16 = none). The
// server is an IPv4 address in network order; 0 turns remote logging off.
struct log_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t log_options;   // bit 0: non-standard date format
    uint32_t server;
    uint16_t port;
    uint16_t pad1;
    uint32_t filter_facility;
    uint32_t nat_facility;
    uint32_t open_priority;
    uint32_t close_priority;
    uint32_t www_facility;
    uint32_t www_priority;
};
static_assert(sizeof(log_rec) == 44);
static_assert(offsetof(log_rec, port) == 16);
static_assert(offsetof(log_rec, www_priority) == 40);

constexpr uint16_t LOG_DEFAULT_PORT = 514;   // syslog's port
constexpr uint32_t LOG_PRIORITY_NONE = 16;

// One time group (214 bytes): for day d (0 Sunday .. 6 Saturday) schedule
// bytes 2d and 2d+1 are start and end in 10-minute units from midnight, both
// 0 meaning no time that day.
struct timegroup_rec {
    uint8_t schedule[14];
    char name[40];
    char description[160];
};
static_assert(sizeof(timegroup_rec) == 214);
static_assert(offsetof(timegroup_rec, description) == 54);

constexpr size_t TIMEGROUP_OLD_SIZE = 112;   // {schedule[14], name[18], description[80]}

// An IP protocol name (12 bytes): protocol number and a short name.
struct proto_rec {
    uint16_t number;
    char name[10];
};
static_assert(sizeof(proto_rec) == 12);

constexpr int PROTO_DEFAULT_ROOM = 10;   // the default list leaves room for ten

// One administration account (84 bytes): user ID, MD5-based crypt text of the
// password (empty: no password) and rights bits.
struct account_rec {
    char name[40];
    char password_hash[40];
    uint32_t rights;
};
static_assert(sizeof(account_rec) == 84);

constexpr uint32_t RIGHT_ADMIN = 1;
constexpr uint32_t RIGHT_CONSOLE = 2;
constexpr uint32_t RIGHT_WWW = 4;
constexpr uint32_t RIGHT_RMC = 8;
constexpr uint32_t RIGHTS_ALL = 15;
constexpr int MAX_ACCOUNTS = 6;

// The administration accounts ("password", 516 bytes).
struct password_rec {
    uint32_t flags;
    uint32_t reserved;
    int32_t count;
    account_rec accounts[MAX_ACCOUNTS];
};
static_assert(sizeof(password_rec) == 516);

constexpr size_t PASSWORD_OLD_SIZE = 80;   // {name[40], hash[40]}: one account

// The appliance console's keyboard layout ("keyboard", 12 bytes): 1 United
// States (also what 0 means) up to 13 Swedish.
struct keyboard_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t layout;
};
static_assert(sizeof(keyboard_rec) == 12);

constexpr uint32_t KEYBOARD_US = 1;

// The network key the appliance is to use for its remote-administration link
// ("key", 24 bytes): a 7-byte key in bytes 0-6 of the field, the rest zero;
// all 16 bytes zero means the configuration has no key of its own.
struct key_rec {
    uint32_t flags;
    uint32_t reserved;
    uint8_t key[16];
};
static_assert(sizeof(key_rec) == 24);

// A configuration's version word: product (bits 28-31), major (24-27),
// minor (16-23), patch (8-15), pre-release flag (7), pre-release letter as an
// index from 'a' (0-6).
using version_word = uint32_t;

constexpr version_word VERSION_DEFAULT = 0x13010100;   // product 1, version 3.1.1
