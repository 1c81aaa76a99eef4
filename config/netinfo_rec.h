// netinfo_rec.h -- the network information record: interfaces, NICs, host name, default route.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/bytes.h"

// Capacity of the interface table and of the NIC table: both are fixed
// arrays of 20 in the stored record (and the appliance's own interface table
// is 20 entries of 76 bytes, 1520 bytes).
constexpr int NETINFO_MAX_INTERFACES = 20;
constexpr int NETINFO_MAX_NICS = 20;

// Interface roles held in iface_rec.type (shown as EXTERNAL, PROTECTED, PSN).
// Older record forms identify interfaces by these codes instead of names.
constexpr uint32_t IFACE_TYPE_EXTERNAL = 1;
constexpr uint32_t IFACE_TYPE_PROTECTED = 2;
constexpr uint32_t IFACE_TYPE_PSN = 4;

// Bits of iface_rec.options.
constexpr uint32_t IFACE_OPT_PPP = 0x1;        // the dial-up interface
constexpr uint32_t IFACE_OPT_DHCP = 0x2;       // address obtained by DHCP
constexpr uint32_t IFACE_OPT_LOOPBACK = 0x4;   // only on the built-in "local" interface

// A logical interface, 76 bytes. The name is unique among the interfaces
// (compared without case); "PPP" names the dial-up interface. Address and
// netmask are IPv4 in network order, held as stored. nic names the network
// card that carries the interface. The same 76 bytes make one entry of the
// interface table that the appliance reports.
struct iface_rec {
    char name[40];
    uint32_t type;       // IFACE_TYPE_*
    uint32_t address;    // network order
    uint32_t netmask;    // network order
    uint32_t options;    // IFACE_OPT_*
    char nic[20];
};

static_assert(sizeof(iface_rec) == 76);
static_assert(offsetof(iface_rec, type) == 40);
static_assert(offsetof(iface_rec, address) == 44);
static_assert(offsetof(iface_rec, netmask) == 48);
static_assert(offsetof(iface_rec, options) == 52);
static_assert(offsetof(iface_rec, nic) == 56);

// Bits of nic_rec.media besides the media option code in bits 0-23.
constexpr uint32_t NIC_MEDIA_CODE_MASK = 0x00FFFFFF;
constexpr uint32_t NIC_MEDIA_LINK_UP = 1u << 28;
constexpr uint32_t NIC_MEDIA_LINK_REPORTED = 1u << 29;   // the link-up bit is meaningful

// Media option codes (bits 0-23 of nic_rec.media), as the appliance's NIC
// drivers number them; the comment is the name shown to the user.
constexpr uint32_t NIC_MEDIA_MANUAL = 0x1;              // MANUAL
constexpr uint32_t NIC_MEDIA_AUTO = 0x2;                // AUTO
constexpr uint32_t NIC_MEDIA_4MB_TR = 0x4;              // 4MB_TR
constexpr uint32_t NIC_MEDIA_16MB_TR = 0x8;             // 16MB_TR
constexpr uint32_t NIC_MEDIA_AUI_10MB = 0x10;           // AUI_10MB
constexpr uint32_t NIC_MEDIA_BNC_10MB = 0x20;           // BNC_10MB
constexpr uint32_t NIC_MEDIA_UTP_10MB = 0x40;           // UTP_10MB
constexpr uint32_t NIC_MEDIA_AUTO_TR = 0x80;            // AUTO_TR
constexpr uint32_t NIC_MEDIA_TX_100MB = 0x100;          // TX_100MB
constexpr uint32_t NIC_MEDIA_FX_100MB = 0x200;          // FX_100MB
constexpr uint32_t NIC_MEDIA_T4_100MB = 0x400;          // T4_100MB
constexpr uint32_t NIC_MEDIA_FDDI_SMF = 0x800;          // FDDI_SMF
constexpr uint32_t NIC_MEDIA_FDDI_MMF = 0x1000;         // FDDI_MMF
constexpr uint32_t NIC_MEDIA_FDDI_UTP = 0x2000;         // FDDI_UTP
constexpr uint32_t NIC_MEDIA_100VG_ANYLAN = 0x4000;     // 100VG-AnyLAN
constexpr uint32_t NIC_MEDIA_100BASET2 = 0x8000;        // 100BaseT2
constexpr uint32_t NIC_MEDIA_1000BASEFX = 0x10000;      // 1000BaseFX
constexpr uint32_t NIC_MEDIA_10BASESTP = 0x20000;       // 10baseSTP
constexpr uint32_t NIC_MEDIA_10BASEFL = 0x40000;        // 10baseFL
constexpr uint32_t NIC_MEDIA_1000BASESX = 0x80000;      // 1000baseSX
constexpr uint32_t NIC_MEDIA_1000BASELX = 0x100000;     // 1000baseLX
constexpr uint32_t NIC_MEDIA_1000BASECX = 0x200000;     // 1000baseCX
constexpr uint32_t NIC_MEDIA_1000BASETX = 0x400000;     // 1000baseTX

// A physical network card, 40 bytes, in the form the appliance reports its
// NIC list in. name is the appliance's name for the card (a driver name with
// a unit number); media holds the media option code and the link bits;
// reserved is carried as reported; mtu is in bytes.
struct nic_rec {
    char name[20];
    uint32_t media;      // NIC_MEDIA_*
    uint32_t reserved;
    uint8_t mac_address[6];
    uint8_t pad1[2];     // zero
    uint32_t mtu;
};

static_assert(sizeof(nic_rec) == 40);
static_assert(offsetof(nic_rec, media) == 20);
static_assert(offsetof(nic_rec, reserved) == 24);
static_assert(offsetof(nic_rec, mac_address) == 28);
static_assert(offsetof(nic_rec, pad1) == 34);
static_assert(offsetof(nic_rec, mtu) == 36);

// The network information section, 2396 bytes, stored as the record
// "netInfo". flags bit 0 is the modified bit; reserved is zero; reserved2 is
// carried as stored. host_name is NUL-terminated inside its 52 bytes (the
// record's byte 63 is always NUL). default_route is the default gateway in
// network order, 0 for none. The first interface_count interfaces (sorted by
// name without case) and the first nic_count NICs are in use.
struct netinfo_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t reserved2;
    char host_name[52];
    uint32_t default_route;   // network order
    int32_t interface_count;
    iface_rec interfaces[NETINFO_MAX_INTERFACES];
    int32_t nic_count;
    nic_rec nics[NETINFO_MAX_NICS];
};

static_assert(sizeof(netinfo_rec) == 2396);
static_assert(offsetof(netinfo_rec, reserved2) == 8);
static_assert(offsetof(netinfo_rec, host_name) == 12);
static_assert(offsetof(netinfo_rec, default_route) == 64);
static_assert(offsetof(netinfo_rec, interface_count) == 68);
static_assert(offsetof(netinfo_rec, interfaces) == 72);
static_assert(offsetof(netinfo_rec, nic_count) == 1592);
static_assert(offsetof(netinfo_rec, nics) == 1596);
