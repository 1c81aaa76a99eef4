// ppp_rec.h -- the PPP (dial-up link) record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/bytes.h"

// Bits of ppp_rec.options.
constexpr uint32_t PPP_OPT_ON_DEMAND = 0x1;           // connect modes
constexpr uint32_t PPP_OPT_ON_ENABLE = 0x2;
constexpr uint32_t PPP_OPT_DEDICATED = 0x4;
constexpr uint32_t PPP_OPT_EVEN_PARITY = 0x10;
constexpr uint32_t PPP_OPT_ODD_PARITY = 0x20;
constexpr uint32_t PPP_OPT_CHAP = 0x40;
constexpr uint32_t PPP_OPT_PAP = 0x80;
constexpr uint32_t PPP_OPT_CTS_RTS = 0x100;           // hardware flow control
constexpr uint32_t PPP_OPT_VJ_ENABLE = 0x1000;        // Van Jacobson compression
constexpr uint32_t PPP_OPT_VJ_ACCEPT = 0x2000;
constexpr uint32_t PPP_OPT_PRED1_ENABLE = 0x4000;     // Predictor 1 compression
constexpr uint32_t PPP_OPT_PRED1_ACCEPT = 0x8000;
constexpr uint32_t PPP_OPT_ACFC_ENABLE = 0x10000;     // address and control field compression
constexpr uint32_t PPP_OPT_ACFC_ACCEPT = 0x20000;
constexpr uint32_t PPP_OPT_LQR_ENABLE = 0x40000;      // line quality reports
constexpr uint32_t PPP_OPT_LQR_ACCEPT = 0x80000;
constexpr uint32_t PPP_OPT_PFC_ENABLE = 0x100000;     // protocol field compression
constexpr uint32_t PPP_OPT_PFC_ACCEPT = 0x200000;
constexpr uint32_t PPP_OPT_MULTILINK = 0x1000000;

// Bits of ppp_rec.debug: what the appliance's dialer traces.
constexpr uint32_t PPP_DEBUG_PHASE = 0x1;
constexpr uint32_t PPP_DEBUG_CHAT = 0x2;
constexpr uint32_t PPP_DEBUG_LQM = 0x4;
constexpr uint32_t PPP_DEBUG_LCP = 0x8;
constexpr uint32_t PPP_DEBUG_TCP = 0x10;
constexpr uint32_t PPP_DEBUG_HDLC = 0x20;
constexpr uint32_t PPP_DEBUG_ASYNC = 0x40;

// Ports a multi-link bundle can list.
constexpr int PPP_MULTILINK_PORTS = 4;

// The PPP section, 596 bytes, record "PPP": how and when the dial-up link
// connects (options), the serial port (COM number) with its retries,
// retry_wait and idle timeout in seconds and speed in baud, the number
// dialled, the local and remote addresses (IPv4, network order) with their
// prefix lengths (0 for none), the login account and the chat scripts that
// dial, log in and abort, the CHAP/PAP account and the serial ports of a
// multi-link bundle (0 for none). Texts are NUL-terminated in their fields;
// passwords are held in the clear because the appliance needs them.
struct ppp_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t options;            // PPP_OPT_*
    uint32_t debug;              // PPP_DEBUG_*
    uint8_t port;
    uint8_t retries;
    uint16_t retry_wait;         // seconds
    uint32_t timeout;            // seconds
    uint32_t speed;              // baud
    char phone[40];
    uint32_t local_address;      // network order
    uint32_t local_prefix;
    uint32_t remote_address;     // network order
    uint32_t remote_prefix;
    char user[52];
    char password[52];
    char login_script[100];
    char abort_keywords[100];
    char dial_script[100];
    char auth_name[52];
    char auth_password[52];
    uint8_t multilink_ports[PPP_MULTILINK_PORTS];
};

static_assert(sizeof(ppp_rec) == 596);
static_assert(offsetof(ppp_rec, port) == 16);
static_assert(offsetof(ppp_rec, retries) == 17);
static_assert(offsetof(ppp_rec, retry_wait) == 18);
static_assert(offsetof(ppp_rec, timeout) == 20);
static_assert(offsetof(ppp_rec, phone) == 28);
static_assert(offsetof(ppp_rec, local_address) == 68);
static_assert(offsetof(ppp_rec, remote_prefix) == 80);
static_assert(offsetof(ppp_rec, user) == 84);
static_assert(offsetof(ppp_rec, password) == 136);
static_assert(offsetof(ppp_rec, login_script) == 188);
static_assert(offsetof(ppp_rec, abort_keywords) == 288);
static_assert(offsetof(ppp_rec, dial_script) == 388);
static_assert(offsetof(ppp_rec, auth_name) == 488);
static_assert(offsetof(ppp_rec, auth_password) == 540);
static_assert(offsetof(ppp_rec, multilink_ports) == 592);
