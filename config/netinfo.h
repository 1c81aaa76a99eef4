// netinfo.h -- load, save and default of the network information section,
// the interface lookup and the name orders of interfaces and NICs.
#pragma once

#include <cstdint>

#include "config/netinfo_rec.h"
#include "store/store.h"

// Section command of the network information section.
constexpr uint32_t CMD_NETINFO = 90;

// Zeroes the record, names the host "Velk-Box" and marks it modified.
void netinfo_default(netinfo_rec* netinfo);

// Reads "netInfo" in its current or any older form (an absent record is an
// empty section with the default host name). On an appliance the NIC table
// is then brought in line with the appliance's cards and the interfaces are
// replaced by the appliance's own table when it answers one.
int netinfo_load(config_store* store, netinfo_rec* netinfo);

// Sorts the interfaces by name and writes the record (command 90 on an
// appliance when use_section_commands is set).
int netinfo_save(config_store* store, netinfo_rec* netinfo, int use_section_commands);

// On an appliance store: drops the NICs the appliance no longer reports,
// adds the ones it reports that the table lacks (room permitting) and sorts
// the table. Other stores are left alone. Always answers 1: a failed request
// leaves the table as it was.
int netinfo_sync_nics(config_store* store, netinfo_rec* netinfo);

// "local" (exactly) is the built-in loopback interface; any other name is
// looked up among the interfaces in use without regard to case. Null when
// there is no such interface.
iface_rec* netinfo_find_interface(netinfo_rec* netinfo, const char* name);
const iface_rec* netinfo_find_interface(const netinfo_rec* netinfo, const char* name);

// 1 when some named interface is the dial-up one (PPP option or the name "PPP").
int ppp_in_use(const netinfo_rec* netinfo);

// qsort orders. name_compare compares the 40-byte names at the start of two
// entries (interfaces, address objects) without regard to case;
// nic_name_compare puts NICs in driver-and-unit order ("de2" before "de10")
// with "PPP" last.
int name_compare(const void* a, const void* b);
int nic_name_compare(const void* a, const void* b);
