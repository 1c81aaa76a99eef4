// dns.h -- load, save and default of the DNS client, DHCP server and DNS server sections.
#pragma once

#include <ctime>

#include "config/dns_rec.h"
#include "store/store.h"

// Section commands of these sections.
constexpr uint32_t CMD_DNS = 10;
constexpr uint32_t CMD_DHCPS = 11;
constexpr uint32_t CMD_DNSS = 12;
constexpr uint32_t CMD_DNSS_DOMAIN = 13;   // one per domain, after CMD_DNSS

// ---- DNS client ("dns") ----

void dns_default(dns_rec* dns);
int dns_load(config_store* store, dns_rec* dns);
int dns_save(config_store* store, dns_rec* dns, int use_section_commands);
// 1 when the appliance asks an external or an internal name server.
int dns_is_enabled(const dns_rec* dns);

// ---- DHCP server ("dhcps", "dhcpsadd") ----

// Loads the header and its subnets; the subnet array held before is
// released first. On failure the section holds no subnets (count 0).
int dhcps_load(config_store* store, dhcps_rec* dhcps);
// Sorts the subnets and their exclusions, then writes them.
int dhcps_save(config_store* store, dhcps_rec* dhcps, int use_section_commands);
// Releases the subnet array and empties the section.
void dhcps_free(dhcps_rec* dhcps);
// qsort orders: subnets by first address, and any entry whose first word is
// an address (exclusion ranges, DNS server networks) by that address, both
// in host order.
int dhcps_subnet_compare(const void* a, const void* b);
int ipaddr_compare(const void* a, const void* b);

// ---- DNS server ("dnss", "dnssadd", and per domain "do<n>", "doh<n>") ----

// Loads the header, its networks and every domain with its hosts; the
// arrays held before are released first. On failure the section holds no
// networks and no domains (both counts 0).
int dnss_load(config_store* store, dnss_rec* dnss);
// Sorts the domains and networks, writes the header and networks, then
// every domain in order (each stamped with a new serial).
int dnss_save(config_store* store, dnss_rec* dnss, int use_section_commands);
// Releases every domain's hosts, the domains and the networks; counts 0.
void dnss_free(dnss_rec* dnss);
// A new domain: all zero but the SOA times.
void dnss_domain_default(dnss_domain_rec* domain);
// Sorts the domain's hosts, stamps its serial and writes it as domain
// number index.
int dnss_domain_save(config_store* store, int index, dnss_domain_rec* domain,
                     int use_section_commands);
// Reads domain number index and its hosts into domain. An absent domain
// record leaves the domain as it was and succeeds. When the record is read,
// the host array the domain held before is released.
int dnss_hosts_load(config_store* store, int index, dnss_domain_rec* domain);
// 1 when the DNS server is enabled.
int dnss_is_enabled(const dnss_rec* dnss);
// qsort orders: domains by name ignoring case, hosts by address in host order.
int dnss_domain_compare(const void* a, const void* b);
int dnss_host_compare(const void* a, const void* b);

// The clock that stamps the domain serials; null restores the system clock.
using dnss_clock_fn = time_t (*)();
void dnss_set_clock(dnss_clock_fn clock);

// SOA times of a new domain, in seconds.
constexpr uint32_t DNSS_DEFAULT_REFRESH = 10800;
constexpr uint32_t DNSS_DEFAULT_RETRY = 3600;
constexpr uint32_t DNSS_DEFAULT_EXPIRE = 604800;
constexpr uint32_t DNSS_DEFAULT_MINIMUM = 86400;
