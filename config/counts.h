// counts.h -- the counts of the fixed arrays inside records, clamped.
#pragma once

// Counts come from files and appliances: every reader of a fixed array goes
// through these, so a damaged count can never index past the array.

#include "config/address_ref.h"
#include "config/admin_rec.h"
#include "config/dns_rec.h"
#include "config/filter_rec.h"
#include "config/netinfo_rec.h"
#include "config/routing_rec.h"

inline int clamp_count(int count, int most)
{
    return count < 0 ? 0 : (count > most ? most : count);
}

inline int netinfo_interface_count(const netinfo_rec* netinfo)
{
    return clamp_count(netinfo->interface_count, NETINFO_MAX_INTERFACES);
}

inline int netinfo_nic_count(const netinfo_rec* netinfo)
{
    return clamp_count(netinfo->nic_count, NETINFO_MAX_NICS);
}

inline int rip_entry_count(const rip_rec* rip)
{
    return clamp_count(rip->count, RIP_MAX_INTERFACES);
}

inline int objaddr_member_count(const objaddr_rec* object)
{
    return clamp_count(object->member_count, OBJADDR_MAX_MEMBERS);
}

inline int dhcps_exclusion_count(const dhcps_subnet_rec* subnet)
{
    return clamp_count(subnet->exclusion_count, DHCPS_MAX_EXCLUSIONS);
}

inline int filter_port_count(const filter_end* end)
{
    return clamp_count(end->port_count, FILTER_MAX_PORTS);
}

inline int password_account_count(const password_rec* password)
{
    return clamp_count(password->count, MAX_ACCOUNTS);
}
