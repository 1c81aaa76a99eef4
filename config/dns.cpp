// dns.cpp -- the DNS client, DHCP server and DNS server sections.
#include "config/dns.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/counts.h"
#include "config/section_io.h"
#include "rmc/rmc_call.h"

namespace {

// Gives -1, 0 or 1 as qsort expects. Subtracting the words would not do: 0xC0A80001 - 0x0A000001
// is 0xB6A80000, which is negative as an int and would put the larger address first.
int compare_words(uint32_t x, uint32_t y)
{
    return (x > y) - (x < y);
}

// The number of entries an array really holds: a count of 0 or less, or a
// missing array, means none.
template <typename T>
int32_t held(int32_t count, const T* array)
{
    return (count > 0 && array) ? count : 0;
}

// Moves whole entries as raw bytes, so a pointer inside an entry travels with it. The test also
// keeps a null array and a negative count, which would turn into a huge size_t, away from qsort.
// Entries that compare equal end up in no particular order.
template <typename T>
void sort_entries(T* array, int32_t count, int (*compare)(const void*, const void*))
{
    if (array && count > 1)
        std::qsort(array, static_cast<size_t>(count), sizeof(T), compare);
}

}  // namespace

// ---- DNS client ("dns") ----

namespace {

constexpr size_t DNS_OLD_SIZE = 60;      // {flags, reserved, server, domain[48]}
constexpr size_t DNS_OLDEST_SIZE = 52;   // {server, domain[48]}

// Tells the two older layouts apart by length alone. Both end in the server and a 48-byte domain,
// so one offset covers them: 60 - 8 - 4 and 52 - 0 - 4 both leave 48 bytes of text. Any other
// length is refused. The flags of the 60-byte form are skipped, and the other fields of the record
// stay as the caller left them.
bool dns_convert(void* record, const uint8_t* old, size_t length)
{
    size_t at;
    if (length == DNS_OLD_SIZE)
        at = 8;
    else if (length == DNS_OLDEST_SIZE)
        at = 0;
    else
        return false;
    auto* dns = static_cast<dns_rec*>(record);
    dns->external_server = get_le32(old + at);
    copy_text(dns->domain, sizeof dns->domain, reinterpret_cast<const char*>(old + at + 4),
              length - at - 4);
    return true;
}

}  // namespace

void dns_default(dns_rec* dns)
{
    // Clearing the record also clears the service bits, so dns_is_enabled answers 0 for a default
    // section. The modified bit has to be set after the clear.
    std::memset(dns, 0, sizeof *dns);
    dns->flags |= SECTION_MODIFIED;
}

int dns_load(config_store* store, dns_rec* dns)
{
    // An absent record is the all-zero default, which the load leaves.
    return fixed_load(store, "dns", dns, sizeof *dns, sizeof *dns, dns_convert, nullptr);
}

int dns_save(config_store* store, dns_rec* dns, int use_section_commands)
{
    return fixed_save(store, dns, sizeof *dns, "dns", CMD_DNS, use_section_commands);
}

int dns_is_enabled(const dns_rec* dns)
{
    return (dns->services & (DNS_SVC_EXTERNAL | DNS_SVC_INTERNAL)) != 0;
}

// ---- DHCP server ("dhcps", "dhcpsadd") ----

namespace {

constexpr size_t DHCPS_OLD_STORED_SIZE = 16;   // {flags, reserved, count, pointer}

const list_desc dhcps_desc = {
    "dhcps", "dhcpsadd", CMD_DHCPS, sizeof(dhcps_subnet_rec), nullptr, 0,
    "Error allocating space for DHCP server. %m.", false,
};

// Sorts on two levels: the subnets by first address, then the exclusions within each. The held
// count bounds the loop, so a count without an array touches nothing.
void dhcps_sort(dhcps_rec* dhcps)
{
    int32_t count = held(dhcps->count, dhcps->subnets);
    sort_entries(dhcps->subnets, count, dhcps_subnet_compare);
    for (int32_t i = 0; i < count; i++) {
        dhcps_subnet_rec& subnet = dhcps->subnets[i];
        sort_entries(subnet.exclusions, dhcps_exclusion_count(&subnet), ipaddr_compare);
    }
}

}  // namespace

int dhcps_subnet_compare(const void* a, const void* b)
{
    return compare_words(get_be32(&static_cast<const dhcps_subnet_rec*>(a)->begin),
                         get_be32(&static_cast<const dhcps_subnet_rec*>(b)->begin));
}

int ipaddr_compare(const void* a, const void* b)
{
    return compare_words(get_be32(a), get_be32(b));
}

void dhcps_free(dhcps_rec* dhcps)
{
    std::free(dhcps->subnets);
    dhcps->subnets = nullptr;
    dhcps->count = 0;
}

int dhcps_load(config_store* store, dhcps_rec* dhcps)
{
    // The old array goes first, so every later way out leaves either the new subnets or none.
    dhcps_free(dhcps);
    dhcps->flags = 0;
    dhcps->reserved = 0;
    dhcps->services = 0;
    uint8_t header[DHCPS_REC_STORED_SIZE] = {};
    size_t n = store_read_record(store, dhcps_desc.key, header, sizeof header);
    int32_t count = 0;
    int result = 1;
    if (n == DHCPS_REC_STORED_SIZE) {
        dhcps_rec_unstore(*dhcps, header);
        count = dhcps->count;
    } else if (n == DHCPS_OLD_STORED_SIZE) {
        // The 16-byte header has its count at offset 8. The saved pointer after it means nothing
        // in this process and is not used.
        count = static_cast<int32_t>(get_le32(header + 8));   // the service stays off
    } else {
        // A record of some other length is turned into EINVAL, so the test below fails for it. An
        // absent record (ENOENT) counts as a successful load of an empty section, and any other
        // read error fails.
        if (n != 0)
            errno = EINVAL;
        result = errno == ENOENT;
    }
    // The announced count lives in the local until the array is there; otherwise a failed read
    // would leave a count with no subnets behind it.
    dhcps->count = 0;
    void* subnets = nullptr;
    if (result && count > 0) {
        result = list_read_entries(store, dhcps_desc, count, &subnets);
        if (result) {
            dhcps->subnets = static_cast<dhcps_subnet_rec*>(subnets);
            dhcps->count = count;
            dhcps_sort(dhcps);
        }
    }
    // A section just loaded has nothing to save, whatever bit the stored flags carried.
    dhcps->flags &= ~SECTION_MODIFIED;
    return result;
}

int dhcps_save(config_store* store, dhcps_rec* dhcps, int use_section_commands)
{
    const int32_t count = held(dhcps->count, dhcps->subnets);
    dhcps_sort(dhcps);
    // The corrected count goes into a copy for the header. With a count of 5 and no array, 0 is
    // written while the caller's record keeps its 5.
    dhcps_rec stored = *dhcps;
    stored.count = count;
    uint8_t header[DHCPS_REC_STORED_SIZE];
    dhcps_rec_store(stored, header);
    return list_save_stored(store, dhcps_desc, &dhcps->flags, header, sizeof header, count,
                            dhcps->subnets, use_section_commands);
}

// ---- DNS server ("dnss", "dnssadd", "do<n>", "doh<n>") ----

namespace {

constexpr size_t DNSS_OLD_STORED_SIZE = 552;   // the same fields without services
constexpr size_t DNSS_OLD_NET_SIZE = 8;         // {address, netmask}

const char* const dnss_domains_warning = "Error allocating space for DNS domains. %m.";
const char* const dnss_hosts_warning = "Error allocating space for DNS hosts. %m.";

// Widens an 8-byte network entry, setting just the address and netmask. It is reached through
// dnss_net_forms when the stored entries have the old size.
void dnss_net_convert(void* entry, const uint8_t* old)
{
    auto* net = static_cast<dnss_net_rec*>(entry);
    net->address = get_le32(old);
    net->netmask = get_le32(old + 4);
}

const entry_form dnss_net_forms[] = {{DNSS_OLD_NET_SIZE, dnss_net_convert}};

const list_desc dnss_net_desc = {
    "dnss", "dnssadd", CMD_DNSS, sizeof(dnss_net_rec), dnss_net_forms, 1,
    "Error allocating space for DNS networks. %m.", false,
};

// Picks the fields out of the 552-byte layout by offset. The secondary names follow each other
// every 80 bytes from 88, so k = 1 is read at 168. The counts are taken as stored; dnss_load moves
// them out of the record before the arrays are read. The services are not set, so the server stays
// off.
void dnss_convert_old(dnss_rec* dnss, const uint8_t* old)
{
    auto text = [old](size_t at) { return reinterpret_cast<const char*>(old + at); };
    copy_text(dnss->primary_name, sizeof dnss->primary_name, text(8), sizeof dnss->primary_name);
    for (int k = 0; k < DNSS_SECONDARY_NAMES; k++)
        copy_text(dnss->secondary_names[k], sizeof dnss->secondary_names[k],
                  text(88 + 80 * static_cast<size_t>(k)), sizeof dnss->secondary_names[k]);
    copy_text(dnss->contact, sizeof dnss->contact, text(408), sizeof dnss->contact);
    dnss->network_count = static_cast<int32_t>(get_le32(old + 536));
    dnss->domain_count = static_cast<int32_t>(get_le32(old + 544));
}

// Reads the networks and the domains that the header announces.
int dnss_load_arrays(config_store* store, dnss_rec* dnss, int32_t network_count,
                     int32_t domain_count)
{
    // The networks come from one list read, while each domain has records of its own and is read
    // one by one below. A failure part way returns 0 with the arrays so far still attached;
    // dnss_load then releases them.
    if (network_count > 0) {
        void* networks = nullptr;
        if (!list_read_entries(store, dnss_net_desc, network_count, &networks))
            return 0;
        dnss->networks = static_cast<dnss_net_rec*>(networks);
        dnss->network_count = network_count;
    }
    if (domain_count > 0) {
        if (!list_count_fits(domain_count, DNSS_DOMAIN_REC_STORED_SIZE))
            return 0;
        auto* domains = static_cast<dnss_domain_rec*>(
            section_alloc(static_cast<size_t>(domain_count), sizeof(dnss_domain_rec),
                          dnss_domains_warning));
        if (!domains)
            return 0;
        // Zeroed domains own no hosts, so the count agrees with the array
        // while each is read.
        dnss->domains = domains;
        dnss->domain_count = domain_count;
        for (int32_t i = 0; i < domain_count; i++)
            if (!dnss_hosts_load(store, i, &domains[i]))
                return 0;
    }
    return 1;
}

void dnss_domain_release(dnss_domain_rec* domain)
{
    std::free(domain->hosts);
    domain->hosts = nullptr;
    domain->host_count = 0;
}

dnss_clock_fn g_dnss_clock = nullptr;

bool same_utc_day(time_t a, time_t b)
{
    // Year and day of the year together name a UTC day, so 23:59 and 00:01 two minutes later
    // differ. A time that cannot be converted counts as another day, which restarts the sequence
    // at 1.
    struct tm ta {}, tb {};
    if (!gmtime_r(&a, &ta) || !gmtime_r(&b, &tb))
        return false;
    return ta.tm_year == tb.tm_year && ta.tm_yday == tb.tm_yday;
}

// The SOA serial is the UTC date of the last save and the number of saves
// on that day.
void dnss_stamp_serial(dnss_domain_rec* domain)
{
    time_t now = g_dnss_clock ? g_dnss_clock() : std::time(nullptr);
    // A domain without an earlier stamp is treated as last saved now, so its sequence goes from 0
    // to 1. A second save that day gives 2, and the first save on the next day gives 1 again.
    time_t last = domain->serial_time ? static_cast<time_t>(domain->serial_time) : now;
    if (same_utc_day(now, last))
        domain->serial_sequence++;
    else
        domain->serial_sequence = 1;
    domain->serial_time = static_cast<uint32_t>(now);
}

struct record_names {
    char domain[24];
    char hosts[24];
};

// Maps a domain's position to its two record keys: index 3 gives "do3" and "doh3". Even the
// longest int fits, as "doh-2147483648" takes 15 bytes with its terminator.
record_names dnss_domain_names(int index)
{
    record_names names;
    std::snprintf(names.domain, sizeof names.domain, "do%d", index);
    std::snprintf(names.hosts, sizeof names.hosts, "doh%d", index);
    return names;
}

}  // namespace

void dnss_set_clock(dnss_clock_fn clock)
{
    g_dnss_clock = clock;
}

int dnss_is_enabled(const dnss_rec* dnss)
{
    return (dnss->services & DNSS_SVC_ENABLED) != 0;
}

int dnss_domain_compare(const void* a, const void* b)
{
    const auto* x = static_cast<const dnss_domain_rec*>(a);
    const auto* y = static_cast<const dnss_domain_rec*>(b);
    // The length limit keeps the comparison inside the field even if a name fills it without a
    // terminator.
    return strncasecmp(x->name, y->name, sizeof x->name);
}

int dnss_host_compare(const void* a, const void* b)
{
    return compare_words(get_be32(&static_cast<const dnss_host_rec*>(a)->address),
                         get_be32(&static_cast<const dnss_host_rec*>(b)->address));
}

void dnss_domain_default(dnss_domain_rec* domain)
{
    // Overwrites the host pointer without freeing it, so a domain that owns hosts must be released
    // first, as dnss_hosts_load does.
    std::memset(domain, 0, sizeof *domain);
    domain->refresh = DNSS_DEFAULT_REFRESH;
    domain->retry = DNSS_DEFAULT_RETRY;
    domain->expire = DNSS_DEFAULT_EXPIRE;
    domain->minimum = DNSS_DEFAULT_MINIMUM;
}

void dnss_free(dnss_rec* dnss)
{
    // The hosts hang off the domain entries, so they have to be freed before the domain array.
    // Flags, names and services are left as they are.
    if (dnss->domains)
        for (int32_t i = 0; i < dnss->domain_count; i++)
            dnss_domain_release(&dnss->domains[i]);
    std::free(dnss->domains);
    dnss->domains = nullptr;
    dnss->domain_count = 0;
    std::free(dnss->networks);
    dnss->networks = nullptr;
    dnss->network_count = 0;
}

int dnss_hosts_load(config_store* store, int index, dnss_domain_rec* domain)
{
    const record_names names = dnss_domain_names(index);
    uint8_t stored[DNSS_DOMAIN_REC_STORED_SIZE] = {};
    size_t n = store_read_record(store, names.domain, stored, sizeof stored);
    if (n == 0 && errno == ENOENT)
        return 1;
    if (n == sizeof stored) {
        // The hosts held before must be freed before the stored fields are unpacked over the
        // domain.
        dnss_domain_release(domain);
        dnss_domain_rec_unstore(*domain, stored);
        int32_t count = domain->host_count;
        // The count stays 0 until the host array is attached, so a release in between finds a
        // consistent domain. A stored count of 0 or less is a domain without hosts and succeeds.
        domain->host_count = 0;
        if (count <= 0)
            return 1;
        const list_desc hosts_desc = {
            names.domain, names.hosts, CMD_DNSS_DOMAIN, sizeof(dnss_host_rec), nullptr, 0,
            dnss_hosts_warning, false,
        };
        void* hosts = nullptr;
        if (list_read_entries(store, hosts_desc, count, &hosts)) {
            domain->hosts = static_cast<dnss_host_rec*>(hosts);
            domain->host_count = count;
            sort_entries(domain->hosts, count, dnss_host_compare);
            return 1;
        }
    } else if (n != 0) {
        errno = EINVAL;
    }
    // Reached by a failed read, a wrong length or unreadable hosts. The domain falls back to an
    // empty default, and errno is kept across the clean-up so the caller sees the first cause.
    int err = errno;
    dnss_domain_release(domain);
    dnss_domain_default(domain);
    errno = err;
    return 0;
}

int dnss_load(config_store* store, dnss_rec* dnss)
{
    dnss_free(dnss);
    *dnss = dnss_rec{};
    uint8_t stored[DNSS_REC_STORED_SIZE] = {};
    size_t n = store_read_record(store, "dnss", stored, sizeof stored);
    int result = 1;
    if (n == DNSS_REC_STORED_SIZE) {
        dnss_rec_unstore(*dnss, stored);
    } else if (n == DNSS_OLD_STORED_SIZE) {
        dnss_convert_old(dnss, stored);
    } else {
        if (n != 0)
            errno = EINVAL;
        result = errno == ENOENT;
    }
    // The counts are taken out of the record before anything is allocated, so that dnss_free can
    // run at any point. dnss_load_arrays puts each one back together with its array.
    const int32_t network_count = dnss->network_count;
    const int32_t domain_count = dnss->domain_count;
    dnss->network_count = 0;
    dnss->domain_count = 0;
    if (result && !dnss_load_arrays(store, dnss, network_count, domain_count)) {
        int err = errno;
        // Drops the networks too when a domain failed, so the section is not left half loaded. The
        // header's names and services remain.
        dnss_free(dnss);
        errno = err;
        result = 0;
    }
    dnss->flags &= ~SECTION_MODIFIED;
    return result;
}

int dnss_domain_save(config_store* store, int index, dnss_domain_rec* domain,
                     int use_section_commands)
{
    const int32_t count = held(domain->host_count, domain->hosts);
    if (!list_count_fits(count, sizeof(dnss_host_rec)))
        return 0;   // before the serial moves
    sort_entries(domain->hosts, count, dnss_host_compare);
    dnss_stamp_serial(domain);
    // Copied after the stamp, so that the new serial is part of the written record.
    dnss_domain_rec stored = *domain;
    stored.host_count = count;
    uint8_t record[DNSS_DOMAIN_REC_STORED_SIZE];
    dnss_domain_rec_store(stored, record);
    const record_names names = dnss_domain_names(index);
    const list_desc desc = {names.domain, names.hosts, CMD_DNSS_DOMAIN, sizeof(dnss_host_rec),
                            nullptr, 0, nullptr, false};
    return list_save_stored(store, desc, &domain->flags, record, sizeof record, count,
                            domain->hosts, use_section_commands);
}

int dnss_save(config_store* store, dnss_rec* dnss, int use_section_commands)
{
    const int32_t network_count = held(dnss->network_count, dnss->networks);
    const int32_t domain_count = held(dnss->domain_count, dnss->domains);
    // A domain's record number is its place in this order, so adding a name can renumber others:
    // with "b" saved as do0, adding "a" makes "a" do0 and "b" do1. That is why every domain is
    // written again below.
    sort_entries(dnss->domains, domain_count, dnss_domain_compare);
    sort_entries(dnss->networks, network_count, ipaddr_compare);
    dnss_rec stored = *dnss;
    stored.network_count = network_count;
    stored.domain_count = domain_count;
    uint8_t record[DNSS_REC_STORED_SIZE];
    dnss_rec_store(stored, record);
    // The modified bit waits for the domains.
    if (!list_save_stored(store, dnss_net_desc, nullptr, record, sizeof record, network_count,
                          dnss->networks, use_section_commands))
        return 0;
    // Stops at the first domain that fails. The header and the earlier domains are written by
    // then, and the section's modified bit is still as it was, so a later save can go through them
    // all again.
    for (int32_t i = 0; i < domain_count; i++)
        if (!dnss_domain_save(store, static_cast<int>(i), &dnss->domains[i], use_section_commands))
            return 0;
    dnss->flags &= ~SECTION_MODIFIED;
    return 1;
}
