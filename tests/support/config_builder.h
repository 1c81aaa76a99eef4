// config_builder.h -- configurations for tests: building them and comparing them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "config/config_image.h"

// Initialises the image and gives every section something of its own:
// interfaces, objects, routes, NAT entries, tunnels, pass-through hosts,
// time groups, a DHCP subnet, a DNS server domain with hosts, VPNs, an
// outbound filter and a network key. The filter preferences keep their
// defaults.
void build_sample_config(config_image* image);

// Appends entries to a list section (the array is reallocated).
template <typename T>
T* append_entry(section_list<T>& list);

// Small composable pieces for building the configuration a test needs,
// on an image that config_init (or build_sample_config) prepared. Addresses
// are dotted texts, ports are in host order. A returned pointer points into
// the section's array and is good until the next entry is added to it.

// The stored (network-order) value of a dotted address.
uint32_t ip_of(const char* dotted);

// Address references: a literal host, network (address and netmask) or
// range, or an object by name.
address_ref host_ref(const char* address);
address_ref network_ref(const char* address, const char* netmask);
address_ref range_ref(const char* begin, const char* end);
address_ref object_ref(const char* name);

// An interface and the NIC it names (the NIC is added to the table when
// nic is not empty and the table lacks it).
iface_rec* add_interface(config_image* image, const char* name, uint32_t type, const char* address,
                         const char* netmask, const char* nic, uint32_t options = 0);

// An address object with its members.
objaddr_rec* add_object(config_image* image, const char* name, std::initializer_list<address_ref> members = {});

// A rule at the end of a filter list: protocol, options (FILTER_OPT_*) and
// the two ends; the ends have no ports.
filter_rec* add_filter(section_list<filter_rec>& list, uint8_t protocol, uint32_t options, const address_ref& source,
                       const address_ref& destination);

// A VPN from local_gateway, with its options (VPN_OPT_*) and algorithms.
vpn_rec* add_vpn(config_image* image, uint16_t options, const char* local_gateway, uint8_t encryption, uint8_t hash);

tunnel_rec* add_tunnel(config_image* image, uint16_t protocol, const char* from, uint16_t from_port, const char* to,
                       uint16_t to_port, uint32_t options = 0);
route_rec* add_route(config_image* image, const char* address, const char* netmask, const char* gateway);
alias_rec* add_alias(config_image* image, const char* interface, const char* address, const char* netmask);
map_rec* add_map(config_image* image, const address_ref& from, const char* to);
passhost_rec* add_pass_host(config_image* image, const address_ref& address, const char* interface);
timegroup_rec* add_time_group(config_image* image, const char* name);
urlaccess_rec* add_url_access(config_image* image, const char* source, uint32_t options, uint32_t categories = 0);
dhcps_subnet_rec* add_dhcp_subnet(config_image* image, const char* begin, const char* end, const char* netmask);

// Expects two images to hold the same configuration, section by section,
// arrays included (verification slots are not compared).
void expect_same_config(const config_image& a, const config_image& b, bool ignore_modified);
