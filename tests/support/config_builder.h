// config_builder.h -- configurations for tests: building them and comparing them.
#pragma once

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

// Expects two images to hold the same configuration, section by section,
// arrays included (verification slots are not compared).
void expect_same_config(const config_image& a, const config_image& b, bool ignore_modified);
