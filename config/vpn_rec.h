// vpn_rec.h -- VPN records and the stored form of the VPN section header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/address_ref.h"
#include "config/bytes.h"   // also brings memcpy

// Bits of vpn_rec.options.
constexpr uint16_t VPN_OPT_DISABLED = 0x0001;
constexpr uint16_t VPN_OPT_AH_KEY_HEX = 0x0002;       // ah_key is hexadecimal text
constexpr uint16_t VPN_OPT_ESP_KEY_HEX = 0x0004;      // esp_key is hexadecimal text
constexpr uint16_t VPN_OPT_IKE = 0x0008;              // clear: a manual VPN
constexpr uint16_t VPN_OPT_REMOTE_KEY_HEX = 0x0010;   // remote_key is hexadecimal text
constexpr uint16_t VPN_OPT_PFS_GROUP1 = 0x0100;       // perfect forward secrecy groups
constexpr uint16_t VPN_OPT_PFS_GROUP2 = 0x0200;
constexpr uint16_t VPN_OPT_PFS_GROUP5 = 0x0400;

// Bit of vpns_rec.local_key_options.
constexpr uint16_t VPNS_LOCAL_KEY_HEX = 0x0010;       // local_key is hexadecimal text

// One VPN, 536 bytes, an entry of "vpnadd". A manual VPN uses the fixed
// keys esp_key and ah_key and the security parameter indexes spi_in and
// spi_out; an IKE VPN negotiates its keys, authenticated by the section's
// local key and its own remote_key. source and destination are the local
// and remote networks; the gateways are IPv4 in network order. Keys are
// NUL-terminated texts. encryption and hash are algorithm ids, 0 for none.
struct vpn_rec {
    char description[160];
    address_ref source;
    address_ref destination;
    uint32_t remote_gateway;   // network order
    uint32_t local_gateway;    // network order, the appliance's end
    char esp_key[68];
    char ah_key[68];
    char remote_key[132];
    uint32_t spi_in;
    uint32_t spi_out;
    uint16_t options;          // VPN_OPT_*
    uint8_t encryption;
    uint8_t hash;
};

static_assert(sizeof(vpn_rec) == 536);
static_assert(offsetof(vpn_rec, source) == 160);
static_assert(offsetof(vpn_rec, destination) == 204);
static_assert(offsetof(vpn_rec, remote_gateway) == 248);
static_assert(offsetof(vpn_rec, local_gateway) == 252);
static_assert(offsetof(vpn_rec, esp_key) == 256);
static_assert(offsetof(vpn_rec, ah_key) == 324);
static_assert(offsetof(vpn_rec, remote_key) == 392);
static_assert(offsetof(vpn_rec, spi_in) == 524);
static_assert(offsetof(vpn_rec, spi_out) == 528);
static_assert(offsetof(vpn_rec, options) == 532);
static_assert(offsetof(vpn_rec, encryption) == 534);
static_assert(offsetof(vpn_rec, hash) == 535);

// The VPN section, record "vpn": the local pre-shared key that all IKE
// VPNs share (NUL-terminated) and the VPN list. Stored as 152 bytes ending
// in {count, pointer slot}; in memory entries is a real pointer to a heap
// array of count VPNs owned by the image (stored as "vpnadd"), so the
// stored form goes through vpns_rec_store/vpns_rec_unstore.
struct vpns_rec {
    uint32_t flags;
    uint32_t reserved;
    uint16_t local_key_options;   // VPNS_LOCAL_KEY_HEX
    char local_key[132];
    uint8_t pad1[2];              // zero
    int32_t count;
    vpn_rec* entries;
};

constexpr size_t VPNS_REC_STORED_SIZE = 152;

// Same as stored up to the pointer.
static_assert(offsetof(vpns_rec, local_key_options) == 8);
static_assert(offsetof(vpns_rec, local_key) == 10);
static_assert(offsetof(vpns_rec, pad1) == 142);
static_assert(offsetof(vpns_rec, count) == 144);

// Writes the 152 stored bytes; the pointer slot is written as 0.
inline void vpns_rec_store(const vpns_rec& r, uint8_t* out)
{
    put_le32(out + 0, r.flags);
    put_le32(out + 4, r.reserved);
    put_le16(out + 8, r.local_key_options);
    std::memcpy(out + 10, r.local_key, sizeof r.local_key);
    std::memcpy(out + 142, r.pad1, sizeof r.pad1);
    put_le32(out + 144, static_cast<uint32_t>(r.count));
    put_le32(out + 148, 0);
}

// Reads the stored fields; entries is left alone (the loader owns it).
inline void vpns_rec_unstore(vpns_rec& r, const uint8_t* in)
{
    r.flags = get_le32(in + 0);
    r.reserved = get_le32(in + 4);
    r.local_key_options = get_le16(in + 8);
    std::memcpy(r.local_key, in + 10, sizeof r.local_key);
    std::memcpy(r.pad1, in + 142, sizeof r.pad1);
    r.count = static_cast<int32_t>(get_le32(in + 144));
}
