// filter_rec.h -- filter rules, filter preferences and connection timeouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/address_ref.h"
#include "config/bytes.h"

// The three rule lists share one record type; the type picks the list
// (and its record key and section command).
constexpr int FILTER_TYPE_REMOTE_ACCESS = 0;   // traffic to the appliance itself, "f_blk"
constexpr int FILTER_TYPE_OUTBOUND = 1;        // "f_trans"
constexpr int FILTER_TYPE_PASSTHROUGH = 2;     // IP pass-through, "f_pass"

// Values of filter_rec.protocol that have a name; any other value is an IP
// protocol number. 0 also means all protocols and is stored as 255.
constexpr uint8_t FILTER_PROTO_ICMP = 1;
constexpr uint8_t FILTER_PROTO_TCP = 6;
constexpr uint8_t FILTER_PROTO_UDP = 17;
constexpr uint8_t FILTER_PROTO_ALL = 255;

// Bits of filter_rec.options.
constexpr uint32_t FILTER_OPT_TCP_FLAGS = 0x1;         // tcp_flags is valid
constexpr uint32_t FILTER_OPT_ACCEPT = 0x2;            // clear: deny
constexpr uint32_t FILTER_OPT_NO_LOG = 0x4;
constexpr uint32_t FILTER_OPT_LOG = 0x8;
constexpr uint32_t FILTER_OPT_ALARM = 0x10;
constexpr uint32_t FILTER_OPT_STOP_INTERFACE = 0x20;
constexpr uint32_t FILTER_OPT_TIME_BASED = 0x40;       // uses time_group
constexpr uint32_t FILTER_OPT_PAGE = 0x100;
constexpr uint32_t FILTER_OPT_SNMP_TRAP = 0x200;
constexpr uint32_t FILTER_OPT_ICMP_REPLY = 0x400;      // generate an ICMP reply
constexpr uint32_t FILTER_OPT_BROADCAST = 0x800;
constexpr uint32_t FILTER_OPT_DISABLED = 0x8000;
constexpr uint32_t FILTER_OPT_EMAIL = 0x10000;

// Most ports one end of a rule can list.
constexpr int FILTER_MAX_PORTS = 12;

// Size of a time group's week schedule, which a time-based rule caches.
constexpr size_t FILTER_SCHEDULE_SIZE = 14;

// One end of a filter rule, 72 bytes: the addresses it matches and up to
// 12 ports in host byte order, of which port_count are used. A non-zero
// port_range makes ports[0] and ports[1] a range low:high.
struct filter_end {
    address_ref address;
    uint8_t port_range;
    uint8_t port_count;
    uint8_t pad1[2];      // zero
    uint16_t ports[FILTER_MAX_PORTS];
};

static_assert(sizeof(filter_end) == 72);
static_assert(offsetof(filter_end, port_range) == 44);
static_assert(offsetof(filter_end, port_count) == 45);
static_assert(offsetof(filter_end, pad1) == 46);
static_assert(offsetof(filter_end, ports) == 48);

// A filter rule, 416 bytes, one entry of a filter list. protocol is one of
// FILTER_PROTO_* or an IP protocol number; tcp_flags is matched only with
// FILTER_OPT_TCP_FLAGS. interface names the interface the rule applies to,
// empty for any. reserved3 and reserved4 are carried as stored. schedule is
// a copy of the week schedule of time_group, refreshed when the list is
// loaded.
struct filter_rec {
    char description[160];
    filter_end source;
    filter_end destination;
    uint8_t protocol;
    uint8_t pad1;         // zero
    uint16_t tcp_flags;
    uint32_t options;     // FILTER_OPT_*
    char interface[40];
    uint32_t reserved3;
    uint32_t reserved4;
    uint8_t schedule[FILTER_SCHEDULE_SIZE];
    uint8_t pad2[2];      // zero
    char time_group[40];
};

static_assert(sizeof(filter_rec) == 416);
static_assert(offsetof(filter_rec, source) == 160);
static_assert(offsetof(filter_rec, destination) == 232);
static_assert(offsetof(filter_rec, protocol) == 304);
static_assert(offsetof(filter_rec, pad1) == 305);
static_assert(offsetof(filter_rec, tcp_flags) == 306);
static_assert(offsetof(filter_rec, options) == 308);
static_assert(offsetof(filter_rec, interface) == 312);
static_assert(offsetof(filter_rec, reserved3) == 352);
static_assert(offsetof(filter_rec, reserved4) == 356);
static_assert(offsetof(filter_rec, schedule) == 360);
static_assert(offsetof(filter_rec, pad2) == 374);
static_assert(offsetof(filter_rec, time_group) == 376);

// Bits of filtparms_rec.log_flags.
constexpr uint32_t FILTPARMS_LOG_UDP = 0x1;               // default-log protocols, bits 0-3
constexpr uint32_t FILTPARMS_LOG_TCP = 0x2;
constexpr uint32_t FILTPARMS_LOG_ICMP = 0x4;
constexpr uint32_t FILTPARMS_LOG_ALL = 0x8;
constexpr uint32_t FILTPARMS_LOG_RECEIVED = 0x10;
constexpr uint32_t FILTPARMS_LOG_REJECTED = 0x20;
constexpr uint32_t FILTPARMS_LOG_ACCEPTED = 0x40;
constexpr uint32_t FILTPARMS_LOG_MATCHED = 0x80;
constexpr uint32_t FILTPARMS_REVERSE_DNS = 0x100;
constexpr uint32_t FILTPARMS_STEALTH = 0x200;
constexpr uint32_t FILTPARMS_PAGE_AT_THRESHOLD = 0x400;   // page when the alarm threshold is reached
constexpr uint32_t FILTPARMS_DOORKNOB_EMAIL = 0x1000;
constexpr uint32_t FILTPARMS_DOORKNOB_ICMP = 0x2000;
constexpr uint32_t FILTPARMS_DOORKNOB_ALARM = 0x4000;
constexpr uint32_t FILTPARMS_DOORKNOB_LOG = 0x8000;
constexpr uint32_t FILTPARMS_SPOOFING_LOG = 0x10000;
constexpr uint32_t FILTPARMS_SPOOFING_ALARM = 0x20000;
constexpr uint32_t FILTPARMS_SPOOFING_EMAIL = 0x40000;

// Bits of filtparms_rec.services.
constexpr uint8_t FILTPARMS_SVC_SNMP_TRAPS = 0x08;
constexpr uint8_t FILTPARMS_SVC_PAGER = 0x10;
constexpr uint8_t FILTPARMS_SVC_EMAIL = 0x80;             // e-mail server enabled

// The filter preferences section, 376 bytes, record "filtParms": what is
// logged, when alarms are raised (alarm_threshold alarms within
// alarm_window seconds) and how they are sent: e-mail (at most
// alarms_per_email alarms per mail), SNMP traps and the pager (a modem on
// pager_port at pager_speed baud dialling pager_phone and sending
// pager_code). Texts are NUL-terminated in their fields.
struct filtparms_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t log_flags;          // FILTPARMS_LOG_* and the other FILTPARMS_* word bits
    uint32_t alarm_window;       // seconds
    uint32_t alarm_threshold;
    uint32_t alarms_per_email;
    uint8_t services;            // FILTPARMS_SVC_*
    uint8_t pad1[3];             // zero
    char email_server[56];
    char email_from[56];
    char email_to[56];
    char snmp_manager[60];
    uint32_t pager_speed;        // baud
    uint8_t pager_port;
    uint8_t pad2[3];             // zero
    char pager_phone[56];
    char pager_code[56];
};

static_assert(sizeof(filtparms_rec) == 376);
static_assert(offsetof(filtparms_rec, log_flags) == 8);
static_assert(offsetof(filtparms_rec, alarms_per_email) == 20);
static_assert(offsetof(filtparms_rec, services) == 24);
static_assert(offsetof(filtparms_rec, pad1) == 25);
static_assert(offsetof(filtparms_rec, email_server) == 28);
static_assert(offsetof(filtparms_rec, email_from) == 84);
static_assert(offsetof(filtparms_rec, email_to) == 140);
static_assert(offsetof(filtparms_rec, snmp_manager) == 196);
static_assert(offsetof(filtparms_rec, pager_speed) == 256);
static_assert(offsetof(filtparms_rec, pager_port) == 260);
static_assert(offsetof(filtparms_rec, pad2) == 261);
static_assert(offsetof(filtparms_rec, pager_phone) == 264);
static_assert(offsetof(filtparms_rec, pager_code) == 320);

// Bit of timeouts_rec.keepalive_off.
constexpr uint32_t TIMEOUTS_KEEPALIVE_OFF = 0x1;   // TCP keep-alive disabled

// The connection timeouts section, 36 bytes, record "timeouts"; every
// timeout is in seconds.
struct timeouts_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t tcp_timeout;
    uint32_t tcp_ack_wait;     // wait for an ACK
    uint32_t udp_timeout;
    uint32_t icmp_timeout;
    uint32_t timeout5;
    uint32_t close_wait;       // wait after a close
    uint32_t keepalive_off;    // TIMEOUTS_KEEPALIVE_OFF
};

static_assert(sizeof(timeouts_rec) == 36);
static_assert(offsetof(timeouts_rec, tcp_timeout) == 8);
static_assert(offsetof(timeouts_rec, close_wait) == 28);
static_assert(offsetof(timeouts_rec, keepalive_off) == 32);
