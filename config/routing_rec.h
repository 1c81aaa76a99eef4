// routing_rec.h -- RIP, static routes, NAT aliases, static mappings, inbound tunnels and pass-through hosts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/address_ref.h"
#include "config/bytes.h"
#include "config/netinfo_rec.h"

// Older entry forms of these lists name an interface by its IFACE_TYPE_*
// code: 1 "EXTERNAL", 2 "PROTECTED", 4 "PSN".

// RIP keeps one entry per interface, so it has room for the whole
// interface table.
constexpr int RIP_MAX_INTERFACES = NETINFO_MAX_INTERFACES;

// Bits of rip_iface_rec.options.
constexpr uint32_t RIP_IFACE_ENABLED = 0x1;
constexpr uint32_t RIP_IFACE_ACCEPT_V1 = 0x2;
constexpr uint32_t RIP_IFACE_ACCEPT_V2 = 0x4;
constexpr uint32_t RIP_IFACE_SEND_V1 = 0x8;
constexpr uint32_t RIP_IFACE_SEND_V2 = 0x10;
constexpr uint32_t RIP_IFACE_AUTH_CLEAR = 0x20;   // clear-text authentication
constexpr uint32_t RIP_IFACE_AUTH_MD5 = 0x40;

// Bits of rip_rec.options.
constexpr uint32_t RIP_OPT_ENABLED = 0x1;
constexpr uint32_t RIP_OPT_ADVERTISE_DEFAULT = 0x2;   // advertise the default route

// RIP settings of one interface, 64 bytes: the interface name
// (NUL-terminated, byte 39 always NUL), what is sent and accepted, and the
// authentication password, held in the clear because the appliance needs it.
struct rip_iface_rec {
    char name[40];
    uint32_t options;    // RIP_IFACE_*
    char password[20];
};

static_assert(sizeof(rip_iface_rec) == 64);
static_assert(offsetof(rip_iface_rec, options) == 40);
static_assert(offsetof(rip_iface_rec, password) == 44);

// The RIP section, 1296 bytes, record "rip": the first count of the
// interface entries are in use.
struct rip_rec {
    uint32_t flags;
    uint32_t reserved;
    int32_t count;
    rip_iface_rec interfaces[RIP_MAX_INTERFACES];
    uint32_t options;    // RIP_OPT_*
};

static_assert(sizeof(rip_rec) == 1296);
static_assert(offsetof(rip_rec, count) == 8);
static_assert(offsetof(rip_rec, interfaces) == 12);
static_assert(offsetof(rip_rec, options) == 1292);

// A static route, 12 bytes, an entry of "routeadd": traffic for address
// with netmask goes to gateway. IPv4 in network order, as every address of
// the records below.
struct route_rec {
    uint32_t address;
    uint32_t netmask;
    uint32_t gateway;
};

static_assert(sizeof(route_rec) == 12);
static_assert(offsetof(route_rec, gateway) == 8);

// A NAT alias, 48 bytes, an entry of "aliasesadd": an extra address with
// its netmask on the named interface.
struct alias_rec {
    char interface[40];
    uint32_t address;
    uint32_t netmask;
};

static_assert(sizeof(alias_rec) == 48);
static_assert(offsetof(alias_rec, address) == 40);
static_assert(offsetof(alias_rec, netmask) == 44);

// A static address mapping, 48 bytes, an entry of "mapsadd": the inside
// addresses from appear outside as the address to.
struct map_rec {
    address_ref from;
    uint32_t to;
};

static_assert(sizeof(map_rec) == 48);
static_assert(offsetof(map_rec, to) == 44);

// Values of tunnel_rec.protocol.
constexpr uint16_t TUNNEL_PROTO_ICMP = 1;
constexpr uint16_t TUNNEL_PROTO_TCP = 6;
constexpr uint16_t TUNNEL_PROTO_UDP = 17;
constexpr uint16_t TUNNEL_PROTO_ALL = 255;

// Bits of tunnel_rec.options.
constexpr uint32_t TUNNEL_OPT_HIDE = 0x1;
constexpr uint32_t TUNNEL_OPT_FILTER = 0x2;   // no default remote access rule, none looked for

// An inbound tunnel, 24 bytes, an entry of "tunneladd": connections that
// arrive at from_address:from_port on the appliance are forwarded to the
// inside host to_address:to_port. Ports are in network order.
struct tunnel_rec {
    uint16_t protocol;       // TUNNEL_PROTO_*
    uint8_t pad1[2];         // zero
    uint32_t from_address;
    uint16_t from_port;      // network order
    uint8_t pad2[2];         // zero
    uint32_t to_address;
    uint16_t to_port;        // network order
    uint8_t pad3[2];         // zero
    uint32_t options;        // TUNNEL_OPT_*
};

static_assert(sizeof(tunnel_rec) == 24);
static_assert(offsetof(tunnel_rec, pad1) == 2);
static_assert(offsetof(tunnel_rec, from_address) == 4);
static_assert(offsetof(tunnel_rec, from_port) == 8);
static_assert(offsetof(tunnel_rec, pad2) == 10);
static_assert(offsetof(tunnel_rec, to_address) == 12);
static_assert(offsetof(tunnel_rec, to_port) == 16);
static_assert(offsetof(tunnel_rec, pad3) == 18);
static_assert(offsetof(tunnel_rec, options) == 20);

// Bit of passhost_rec.options.
constexpr uint32_t PASSHOST_OPT_INBOUND = 0x1;   // inbound traffic allowed

// An IP pass-through host, 88 bytes, an entry of "passadd": addresses that
// pass the appliance without translation, on the named interface.
struct passhost_rec {
    address_ref address;
    char interface[40];
    uint32_t options;        // PASSHOST_OPT_*
};

static_assert(sizeof(passhost_rec) == 88);
static_assert(offsetof(passhost_rec, interface) == 44);
static_assert(offsetof(passhost_rec, options) == 84);
