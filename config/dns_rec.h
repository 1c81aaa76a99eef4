// dns_rec.h -- DNS client, DHCP server and DNS server records, with the stored forms of their headers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/bytes.h"   // also brings memcpy

// Bits of dns_rec.services.
constexpr uint32_t DNS_SVC_EXTERNAL = 0x1;   // use the external name server
constexpr uint32_t DNS_SVC_INTERNAL = 0x2;   // use the internal name server

// The DNS client section, 80 bytes, record "dns": the name servers the
// appliance asks (IPv4, network order) and its domain, NUL-terminated
// inside its 58 bytes (the record's byte 77 is always NUL).
struct dns_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t services;          // DNS_SVC_*
    uint32_t external_server;   // network order
    uint32_t internal_server;   // network order
    char domain[58];
    uint8_t pad1[2];            // zero
};

static_assert(sizeof(dns_rec) == 80);
static_assert(offsetof(dns_rec, external_server) == 12);
static_assert(offsetof(dns_rec, internal_server) == 16);
static_assert(offsetof(dns_rec, domain) == 20);
static_assert(offsetof(dns_rec, pad1) == 78);

// Bit of dhcps_rec.services.
constexpr uint32_t DHCPS_SVC_ENABLED = 0x1;

// Bit of dhcps_subnet_rec.flags.
constexpr uint32_t DHCPS_SUBNET_DISABLED = 0x1;

// Most exclusion ranges of one subnet.
constexpr int DHCPS_MAX_EXCLUSIONS = 5;

// An address range a subnet does not hand out, 8 bytes (IPv4, network order).
struct dhcps_exclusion_rec {
    uint32_t begin;
    uint32_t end;
};

static_assert(sizeof(dhcps_exclusion_rec) == 8);

// One DHCP subnet, 292 bytes, an entry of "dhcpsadd": the addresses begin
// to end (IPv4, network order, as every address here) handed out with
// netmask, lease_time, domain, name_server and gateway, minus the first
// exclusion_count exclusion ranges. The subnets are kept sorted by begin in
// host order, each subnet's exclusions by their first address.
struct dhcps_subnet_rec {
    uint32_t flags;              // DHCPS_SUBNET_DISABLED
    char description[160];
    uint32_t begin;
    uint32_t end;
    uint32_t netmask;
    uint32_t lease_time;         // the editor shows it as minutes
    char domain[60];
    uint32_t name_server;
    uint32_t gateway;
    int32_t exclusion_count;
    dhcps_exclusion_rec exclusions[DHCPS_MAX_EXCLUSIONS];
};

static_assert(sizeof(dhcps_subnet_rec) == 292);
static_assert(offsetof(dhcps_subnet_rec, description) == 4);
static_assert(offsetof(dhcps_subnet_rec, begin) == 164);
static_assert(offsetof(dhcps_subnet_rec, lease_time) == 176);
static_assert(offsetof(dhcps_subnet_rec, domain) == 180);
static_assert(offsetof(dhcps_subnet_rec, name_server) == 240);
static_assert(offsetof(dhcps_subnet_rec, gateway) == 244);
static_assert(offsetof(dhcps_subnet_rec, exclusion_count) == 248);
static_assert(offsetof(dhcps_subnet_rec, exclusions) == 252);

// The DHCP server section, record "dhcps": a fixed record that carries its
// own subnet count and array. Stored as 20 bytes {flags, reserved,
// services, count, pointer slot}; in memory subnets is a real pointer to a
// heap array of count subnets owned by the image, so the stored form is
// written and read by dhcps_rec_store/dhcps_rec_unstore, never by copying
// the struct.
struct dhcps_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t services;           // DHCPS_SVC_*
    int32_t count;
    dhcps_subnet_rec* subnets;
};

constexpr size_t DHCPS_REC_STORED_SIZE = 20;

static_assert(offsetof(dhcps_rec, count) == 12);   // same as stored up to the pointer

// Writes the 20 stored bytes; the pointer slot is written as 0.
inline void dhcps_rec_store(const dhcps_rec& r, uint8_t* out)
{
    put_le32(out + 0, r.flags);
    put_le32(out + 4, r.reserved);
    put_le32(out + 8, r.services);
    put_le32(out + 12, static_cast<uint32_t>(r.count));
    put_le32(out + 16, 0);
}

// Reads the stored words; subnets is left alone (the loader owns it).
inline void dhcps_rec_unstore(dhcps_rec& r, const uint8_t* in)
{
    r.flags = get_le32(in + 0);
    r.reserved = get_le32(in + 4);
    r.services = get_le32(in + 8);
    r.count = static_cast<int32_t>(get_le32(in + 12));
}

// Bit of dnss_rec.services.
constexpr uint32_t DNSS_SVC_ENABLED = 0x1;

// Bit of dnss_domain_rec.options.
constexpr uint32_t DNSS_DOMAIN_DISABLED = 0x1;

// Bits of dnss_host_rec.options.
constexpr uint32_t DNSS_HOST_DISABLED = 0x1;
constexpr uint32_t DNSS_HOST_REVERSE = 0x2;   // also a reverse DNS entry

// Fixed counts of name fields.
constexpr int DNSS_SECONDARY_NAMES = 4;
constexpr int DNSS_MAIL_EXCHANGERS = 3;
constexpr int DNSS_HOST_NAMES = 3;

// A network the DNS server answers reverse lookups for, 128 bytes, an
// entry of "dnssadd"; kept sorted by address. IPv4 in network order.
struct dnss_net_rec {
    uint32_t address;
    uint32_t netmask;
    char reverse_zone[120];
};

static_assert(sizeof(dnss_net_rec) == 128);
static_assert(offsetof(dnss_net_rec, netmask) == 4);
static_assert(offsetof(dnss_net_rec, reverse_zone) == 8);

// A host of a DNS domain, 68 bytes, an entry of the record "doh<index>";
// kept sorted by address in host order. Up to three names, each
// NUL-terminated in 20 bytes.
struct dnss_host_rec {
    uint32_t options;    // DNSS_HOST_*
    uint32_t address;    // network order
    char names[DNSS_HOST_NAMES][20];
};

static_assert(sizeof(dnss_host_rec) == 68);
static_assert(offsetof(dnss_host_rec, address) == 4);
static_assert(offsetof(dnss_host_rec, names) == 8);

// A DNS domain (zone), record "do<index>" with the index from 0. refresh,
// retry, expire and minimum are the SOA times in seconds; serial_time (the
// last save, seconds since 1970, 0 for never) and serial_sequence (saves on
// that UTC day) make the SOA serial. address is the domain's own address
// (network order). Stored as 348 bytes ending in {host_count, pointer
// slot}; in memory hosts is a real pointer to a heap array of host_count
// hosts owned by the image (stored separately as "doh<index>"), so the
// stored form goes through dnss_domain_rec_store/dnss_domain_rec_unstore.
struct dnss_domain_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t refresh;
    uint32_t retry;
    uint32_t expire;
    uint32_t minimum;
    uint32_t serial_time;
    uint32_t serial_sequence;
    uint32_t options;            // DNSS_DOMAIN_DISABLED
    char name[80];
    uint32_t address;            // network order
    char description[160];
    char mail_exchangers[DNSS_MAIL_EXCHANGERS][20];
    int32_t host_count;
    dnss_host_rec* hosts;
};

constexpr size_t DNSS_DOMAIN_REC_STORED_SIZE = 348;

// Same as stored up to the pointer.
static_assert(offsetof(dnss_domain_rec, options) == 32);
static_assert(offsetof(dnss_domain_rec, name) == 36);
static_assert(offsetof(dnss_domain_rec, address) == 116);
static_assert(offsetof(dnss_domain_rec, description) == 120);
static_assert(offsetof(dnss_domain_rec, mail_exchangers) == 280);
static_assert(offsetof(dnss_domain_rec, host_count) == 340);

// Writes the 348 stored bytes; the pointer slot is written as 0.
inline void dnss_domain_rec_store(const dnss_domain_rec& r, uint8_t* out)
{
    put_le32(out + 0, r.flags);
    put_le32(out + 4, r.reserved);
    put_le32(out + 8, r.refresh);
    put_le32(out + 12, r.retry);
    put_le32(out + 16, r.expire);
    put_le32(out + 20, r.minimum);
    put_le32(out + 24, r.serial_time);
    put_le32(out + 28, r.serial_sequence);
    put_le32(out + 32, r.options);
    std::memcpy(out + 36, r.name, sizeof r.name);
    put_le32(out + 116, r.address);
    std::memcpy(out + 120, r.description, sizeof r.description);
    std::memcpy(out + 280, r.mail_exchangers, sizeof r.mail_exchangers);
    put_le32(out + 340, static_cast<uint32_t>(r.host_count));
    put_le32(out + 344, 0);
}

// Reads the stored fields; hosts is left alone (the loader owns it).
inline void dnss_domain_rec_unstore(dnss_domain_rec& r, const uint8_t* in)
{
    r.flags = get_le32(in + 0);
    r.reserved = get_le32(in + 4);
    r.refresh = get_le32(in + 8);
    r.retry = get_le32(in + 12);
    r.expire = get_le32(in + 16);
    r.minimum = get_le32(in + 20);
    r.serial_time = get_le32(in + 24);
    r.serial_sequence = get_le32(in + 28);
    r.options = get_le32(in + 32);
    std::memcpy(r.name, in + 36, sizeof r.name);
    r.address = get_le32(in + 116);
    std::memcpy(r.description, in + 120, sizeof r.description);
    std::memcpy(r.mail_exchangers, in + 280, sizeof r.mail_exchangers);
    r.host_count = static_cast<int32_t>(get_le32(in + 340));
}

// The DNS server section, record "dnss": the primary and secondary name
// servers and contact mailbox of the zones, the reverse-lookup networks
// and the domains. Stored as 556 bytes in which each array has a pointer
// slot after its count; in memory networks and domains are real pointers
// to heap arrays owned by the image (the networks are stored as "dnssadd",
// each domain as its own records), so the stored form goes through
// dnss_rec_store/dnss_rec_unstore.
struct dnss_rec {
    uint32_t flags;
    uint32_t reserved;
    uint32_t services;           // DNSS_SVC_ENABLED
    char primary_name[80];
    char secondary_names[DNSS_SECONDARY_NAMES][80];
    char contact[128];
    int32_t network_count;
    dnss_net_rec* networks;
    int32_t domain_count;
    dnss_domain_rec* domains;
};

constexpr size_t DNSS_REC_STORED_SIZE = 556;

// Same as stored up to the first pointer.
static_assert(offsetof(dnss_rec, primary_name) == 12);
static_assert(offsetof(dnss_rec, secondary_names) == 92);
static_assert(offsetof(dnss_rec, contact) == 412);
static_assert(offsetof(dnss_rec, network_count) == 540);

// Writes the 556 stored bytes; both pointer slots are written as 0.
inline void dnss_rec_store(const dnss_rec& r, uint8_t* out)
{
    put_le32(out + 0, r.flags);
    put_le32(out + 4, r.reserved);
    put_le32(out + 8, r.services);
    std::memcpy(out + 12, r.primary_name, sizeof r.primary_name);
    std::memcpy(out + 92, r.secondary_names, sizeof r.secondary_names);
    std::memcpy(out + 412, r.contact, sizeof r.contact);
    put_le32(out + 540, static_cast<uint32_t>(r.network_count));
    put_le32(out + 544, 0);
    put_le32(out + 548, static_cast<uint32_t>(r.domain_count));
    put_le32(out + 552, 0);
}

// Reads the stored fields; networks and domains are left alone (the loader
// owns them).
inline void dnss_rec_unstore(dnss_rec& r, const uint8_t* in)
{
    r.flags = get_le32(in + 0);
    r.reserved = get_le32(in + 4);
    r.services = get_le32(in + 8);
    std::memcpy(r.primary_name, in + 12, sizeof r.primary_name);
    std::memcpy(r.secondary_names, in + 92, sizeof r.secondary_names);
    std::memcpy(r.contact, in + 412, sizeof r.contact);
    r.network_count = static_cast<int32_t>(get_le32(in + 540));
    r.domain_count = static_cast<int32_t>(get_le32(in + 548));
}
