// config_builder.cpp -- test configurations.
#include "tests/support/config_builder.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

#include "config/bytes.h"
#include "config/config_ops.h"

namespace {

// Builds configuration images for tests and compares two of them. The add functions take a zeroed
// entry at the end of a table, fill in the given fields and return a pointer, so the caller can
// set the rest. Heap lists grow by realloc, while the interface and NIC tables have fixed room.
// build_sample_config fills a fresh image with linked sample data, and expect_same_config walks
// two images section by section, following pointers to the entries behind them. Addresses and
// tunnel ports are held in network byte order. Bad input throws; differences become test failures.
template <typename T>
T* grow(T*& array, int32_t& count)
{
    // realloc of a null pointer acts as malloc, so an empty list needs no special case. The array
    // must be null or come from the malloc family, and count must be its true length. If realloc
    // fails, the array and count are still unchanged when the exception leaves.
    void* p = std::realloc(array, (static_cast<size_t>(count) + 1) * sizeof(T));
    if (!p)
        throw std::bad_alloc();
    // The block may have moved, so pointers to earlier entries of the same list are no longer
    // valid after an append.
    array = static_cast<T*>(p);
    T* entry = &array[count++];
    // realloc leaves the added bytes undefined. They must be zero, because callers set only some
    // fields and the comparisons below look at whole entries, padding included.
    std::memset(static_cast<void*>(entry), 0, sizeof(T));
    return entry;
}


// Compares the flags, the size and then the entries as raw bytes, so bytes behind the end of a
// text count as well.
template <typename T>
void expect_same_list(const char* what, const section_list<T>& a, const section_list<T>& b, bool ignore_modified)
{
    SCOPED_TRACE(what);
    uint32_t mask = ignore_modified ? ~SECTION_MODIFIED : ~0u;
    EXPECT_EQ(a.flags & mask, b.flags & mask);
    // Must stop here on unequal sizes: the memcmp below uses a's count for both arrays. Only this
    // helper ends, and the caller goes on to the next section.
    ASSERT_EQ(section_list_size(a), section_list_size(b));
    if (section_list_size(a)) {
        EXPECT_EQ(std::memcmp(a.entries, b.entries, sizeof(T) * static_cast<size_t>(a.count)), 0);
    }
}

// Fits only records that start with their 32-bit flags, since the mask is applied to the first
// word. With another layout it would hide a bit of some other field.
template <typename T>
void expect_same_record(const char* what, const T& a, const T& b, bool ignore_modified)
{
    SCOPED_TRACE(what);
    // Copies, because masking the flags must not change the caller's images.
    T x = a, y = b;
    if (ignore_modified) {
        *reinterpret_cast<uint32_t*>(&x) &= ~SECTION_MODIFIED;
        *reinterpret_cast<uint32_t*>(&y) &= ~SECTION_MODIFIED;
    }
    EXPECT_EQ(std::memcmp(&x, &y, sizeof(T)), 0);
}

}  // namespace

uint32_t ip_of(const char* dotted)
{
    in_addr a{};
    if (inet_pton(AF_INET, dotted, &a) != 1)
        throw std::invalid_argument(dotted);
    return a.s_addr;
}

namespace {

// What address2 holds depends on the kind: 0 for a host, the netmask for a network, the last
// address for a range.
address_ref literal_ref(uint32_t kind, uint32_t address, uint32_t address2)
{
    address_ref ref{};
    ref.type = ADDRESS_REF_LITERAL;
    ref.set_kind(kind);
    ref.set_address(address);
    ref.set_address2(address2);
    return ref;
}

}  // namespace

address_ref host_ref(const char* address)
{
    return literal_ref(ADDRESS_KIND_HOST, ip_of(address), 0);
}

address_ref network_ref(const char* address, const char* netmask)
{
    return literal_ref(ADDRESS_KIND_NETWORK, ip_of(address), ip_of(netmask));
}

address_ref range_ref(const char* begin, const char* end)
{
    return literal_ref(ADDRESS_KIND_RANGE, ip_of(begin), ip_of(end));
}

// Refers by name alone and leaves type at zero. Nothing here checks that such an object exists, so
// the caller adds it where a test needs it to be found.
address_ref object_ref(const char* name)
{
    address_ref ref{};
    set_text(ref.object_name, name);
    return ref;
}

// Adds the interface and, unless nic is empty, makes sure the NIC table has a card of that name.
// Two interfaces on one card share a single NIC entry.
iface_rec* add_interface(config_image* image, const char* name, uint32_t type, const char* address,
                         const char* netmask, const char* nic, uint32_t options)
{
    netinfo_rec& n = image->netinfo;
    // The table is a fixed array, so the count is checked at both ends before it serves as an
    // index.
    if (n.interface_count < 0 || n.interface_count >= NETINFO_MAX_INTERFACES)
        throw std::length_error("interface table full");
    iface_rec& i = n.interfaces[n.interface_count++];
    std::memset(&i, 0, sizeof i);
    set_text(i.name, name);
    i.type = type;
    i.address = ip_of(address);
    i.netmask = ip_of(netmask);
    i.options = options;
    set_text(i.nic, nic);
    if (*nic) {
        // Compares with the stored i.nic and not with the argument, so both names have gone
        // through set_text.
        for (int k = 0; k < n.nic_count; k++)
            if (std::strcmp(n.nics[k].name, i.nic) == 0)
                return &i;
        if (n.nic_count < 0 || n.nic_count >= NETINFO_MAX_NICS)
            throw std::length_error("NIC table full");
        nic_rec& card = n.nics[n.nic_count++];
        std::memset(&card, 0, sizeof card);
        set_text(card.name, nic);
    }
    return &i;
}

objaddr_rec* add_object(config_image* image, const char* name, std::initializer_list<address_ref> members)
{
    // Checked before the append, so a refused call leaves the image as it was.
    if (members.size() > static_cast<size_t>(OBJADDR_MAX_MEMBERS))
        throw std::length_error("too many members");
    objaddr_rec* object = append_entry(image->objaddr);
    set_text(object->name, name);
    // member_count starts at 0 in the zeroed entry and ends as the number of members, which keep
    // the order given.
    for (const address_ref& m : members)
        object->members[object->member_count++] = m;
    return object;
}

// Takes the list and not the image, because an image has three filter lists: remote access,
// outbound and pass-through.
filter_rec* add_filter(section_list<filter_rec>& list, uint8_t protocol, uint32_t options, const address_ref& source,
                       const address_ref& destination)
{
    filter_rec* filter = append_entry(list);
    filter->protocol = protocol;
    filter->options = options;
    filter->source.address = source;
    filter->destination.address = destination;
    return filter;
}

vpn_rec* add_vpn(config_image* image, uint16_t options, const char* local_gateway, uint8_t encryption, uint8_t hash)
{
    // The VPN section keeps its entries beside other fields such as local_key and is not a
    // section_list, so grow works on its two fields directly.
    vpn_rec* vpn = grow(image->vpns.entries, image->vpns.count);
    vpn->options = options;
    vpn->local_gateway = ip_of(local_gateway);
    vpn->encryption = encryption;
    vpn->hash = hash;
    return vpn;
}

tunnel_rec* add_tunnel(config_image* image, uint16_t protocol, const char* from, uint16_t from_port, const char* to,
                       uint16_t to_port, uint32_t options)
{
    tunnel_rec* tunnel = append_entry(image->tunnels);
    tunnel->protocol = protocol;
    tunnel->from_address = ip_of(from);
    // Callers pass ports in host order; htons stores 80 as the bytes 00 50.
    tunnel->from_port = htons(from_port);
    tunnel->to_address = ip_of(to);
    tunnel->to_port = htons(to_port);
    tunnel->options = options;
    return tunnel;
}

route_rec* add_route(config_image* image, const char* address, const char* netmask, const char* gateway)
{
    route_rec* route = append_entry(image->routes);
    route->address = ip_of(address);
    route->netmask = ip_of(netmask);
    route->gateway = ip_of(gateway);
    return route;
}

alias_rec* add_alias(config_image* image, const char* interface, const char* address, const char* netmask)
{
    alias_rec* alias = append_entry(image->aliases);
    set_text(alias->interface, interface);
    alias->address = ip_of(address);
    alias->netmask = ip_of(netmask);
    return alias;
}

map_rec* add_map(config_image* image, const address_ref& from, const char* to)
{
    map_rec* map = append_entry(image->maps);
    map->from = from;
    map->to = ip_of(to);
    return map;
}

passhost_rec* add_pass_host(config_image* image, const address_ref& address, const char* interface)
{
    passhost_rec* host = append_entry(image->pass_hosts);
    host->address = address;
    set_text(host->interface, interface);
    return host;
}

// The schedule stays all zero until the caller fills it through the returned pointer.
timegroup_rec* add_time_group(config_image* image, const char* name)
{
    timegroup_rec* group = append_entry(image->time_groups);
    set_text(group->name, name);
    return group;
}

urlaccess_rec* add_url_access(config_image* image, const char* source, uint32_t options, uint32_t categories)
{
    urlaccess_rec* list = append_entry(image->url_access);
    set_text(list->source, source);
    list->options = options;
    list->categories = categories;
    return list;
}

// Lease time, description and exclusions stay zero. As with the VPNs, the array and count belong
// to the section's own record.
dhcps_subnet_rec* add_dhcp_subnet(config_image* image, const char* begin, const char* end, const char* netmask)
{
    dhcps_subnet_rec* subnet = grow(image->dhcps.subnets, image->dhcps.count);
    subnet->begin = ip_of(begin);
    subnet->end = ip_of(end);
    subnet->netmask = ip_of(netmask);
    return subnet;
}

// The body is visible only in this file, so other files depend on the instantiations below. A new
// entry type needs its own line there, or its callers fail to link.
template <typename T>
T* append_entry(section_list<T>& list)
{
    return grow(list.entries, list.count);
}

template alias_rec* append_entry(section_list<alias_rec>&);
template map_rec* append_entry(section_list<map_rec>&);
template route_rec* append_entry(section_list<route_rec>&);
template tunnel_rec* append_entry(section_list<tunnel_rec>&);
template filter_rec* append_entry(section_list<filter_rec>&);
template timegroup_rec* append_entry(section_list<timegroup_rec>&);
template proto_rec* append_entry(section_list<proto_rec>&);
template passhost_rec* append_entry(section_list<passhost_rec>&);
template objaddr_rec* append_entry(section_list<objaddr_rec>&);
template urlaccess_rec* append_entry(section_list<urlaccess_rec>&);

// The sections refer to each other by name: the map uses the object SERVERS, the filter the group
// WORKDAYS, and the alias and pass host the interfaces EXTERNAL and PSN. Rename one and its users
// must follow.
void build_sample_config(config_image* image)
{
    // Must come first, since the appends below grow from whatever pointer and count the image
    // holds.
    config_init(image);
    netinfo_rec& n = image->netinfo;
    set_text(n.host_name, "gate");
    n.default_route = ip_of("192.0.2.1");
    add_interface(image, "EXTERNAL", 1, "192.0.2.10", "255.255.255.0", "de0");
    add_interface(image, "PROTECTED", 2, "10.1.0.1", "255.255.0.0", "de1");
    add_interface(image, "PSN", 4, "172.16.0.1", "255.255.255.0", "de2");

    objaddr_rec* obj = append_entry(image->objaddr);
    set_text(obj->name, "SERVERS");
    set_text(obj->description, "the inside servers");
    obj->member_count = 1;
    obj->members[0].type = ADDRESS_REF_LITERAL;
    obj->members[0].set_kind(ADDRESS_KIND_HOST);
    obj->members[0].set_address(ip_of("10.1.0.5"));

    route_rec* route = append_entry(image->routes);
    route->address = ip_of("10.2.0.0");
    route->netmask = ip_of("255.255.0.0");
    route->gateway = ip_of("10.1.0.254");

    alias_rec* alias = append_entry(image->aliases);
    set_text(alias->interface, "EXTERNAL");
    alias->address = ip_of("192.0.2.11");
    alias->netmask = ip_of("255.255.255.0");

    map_rec* map = append_entry(image->maps);
    set_text(map->from.object_name, "SERVERS");
    map->to = ip_of("192.0.2.12");

    tunnel_rec* tunnel = append_entry(image->tunnels);
    tunnel->protocol = 6;
    // Leads from the EXTERNAL interface's own address, port 80, to port 8080 on the host that
    // SERVERS names.
    tunnel->from_address = ip_of("192.0.2.10");
    tunnel->from_port = htons(80);
    tunnel->to_address = ip_of("10.1.0.5");
    tunnel->to_port = htons(8080);

    passhost_rec* pass = append_entry(image->pass_hosts);
    pass->address.type = ADDRESS_REF_LITERAL;
    pass->address.set_kind(ADDRESS_KIND_HOST);
    pass->address.set_address(ip_of("172.16.0.9"));
    set_text(pass->interface, "PSN");
    pass->options = 1;

    timegroup_rec* group = append_entry(image->time_groups);
    set_text(group->name, "WORKDAYS");
    // Each d fills one pair of slots: 1 writes slots 2 and 3, 5 writes slots 10 and 11. Slots 0
    // and 1 stay zero.
    for (int d = 1; d <= 5; d++) {
        group->schedule[2 * d] = 48;
        group->schedule[2 * d + 1] = 108;
    }

    filter_rec* filter = append_entry(image->outbound_filters);
    set_text(filter->description, "web out");
    filter->source.address.type = ADDRESS_REF_LITERAL;
    filter->source.address.set_kind(ADDRESS_KIND_RANGE);
    filter->source.address.set_address2(0xffffffff);
    set_text(filter->destination.address.object_name, "ANY_IP");
    filter->destination.port_count = 1;
    // Stored as plain 80, without the htons that the tunnel ports get.
    filter->destination.ports[0] = 80;
    filter->protocol = 6;
    filter->options = 0x2 | 0x40;
    set_text(filter->time_group, "WORKDAYS");
    // The filter carries its own copy of the schedule beside the group's name, so this has to
    // follow the loop that fills the group. The group pointer is still good, as nothing was added
    // to its list since.
    std::memcpy(filter->schedule, group->schedule, sizeof filter->schedule);

    urlaccess_rec* url = append_entry(image->url_access);
    set_text(url->description, "everyone");
    set_text(url->source, "ANY_IP");
    url->options = 4;

    image->dhcps.services = 1;
    image->dhcps.count = 1;
    // Comes from calloc so that add_dhcp_subnet can later realloc it. The count set by hand must
    // match the length allocated.
    image->dhcps.subnets = static_cast<dhcps_subnet_rec*>(std::calloc(1, sizeof(dhcps_subnet_rec)));
    dhcps_subnet_rec& subnet = image->dhcps.subnets[0];
    set_text(subnet.description, "office");
    subnet.begin = ip_of("10.1.1.10");
    subnet.end = ip_of("10.1.1.200");
    subnet.netmask = ip_of("255.255.0.0");
    subnet.lease_time = 3600;
    subnet.exclusion_count = 1;
    subnet.exclusions[0].begin = ip_of("10.1.1.50");
    subnet.exclusions[0].end = ip_of("10.1.1.60");

    dnss_rec& dnss = image->dnss;
    dnss.services = 1;
    set_text(dnss.primary_name, "ns.example.test");
    dnss.network_count = 1;
    dnss.networks = static_cast<dnss_net_rec*>(std::calloc(1, sizeof(dnss_net_rec)));
    dnss.networks[0].address = ip_of("10.1.0.0");
    dnss.networks[0].netmask = ip_of("255.255.0.0");
    dnss.domain_count = 1;
    dnss.domains = static_cast<dnss_domain_rec*>(std::calloc(1, sizeof(dnss_domain_rec)));
    dnss_domain_rec& domain = dnss.domains[0];
    domain.refresh = 10800;
    domain.retry = 3600;
    domain.expire = 604800;
    domain.minimum = 86400;
    set_text(domain.name, "example.test");
    domain.host_count = 2;
    // A second level of allocation: each domain owns its array of hosts. The comparison reads
    // host_count entries, so the count and the calloc length must agree.
    domain.hosts = static_cast<dnss_host_rec*>(std::calloc(2, sizeof(dnss_host_rec)));
    domain.hosts[0].address = ip_of("10.1.0.5");
    set_text(domain.hosts[0].names[0], "www");
    domain.hosts[1].address = ip_of("10.1.0.6");
    set_text(domain.hosts[1].names[0], "mail");

    vpns_rec& vpns = image->vpns;
    set_text(vpns.local_key, "shared secret");
    vpns.count = 1;
    vpns.entries = static_cast<vpn_rec*>(std::calloc(1, sizeof(vpn_rec)));
    vpn_rec& vpn = vpns.entries[0];
    set_text(vpn.description, "branch");
    set_text(vpn.source.object_name, "ANY_IP");
    vpn.destination.type = ADDRESS_REF_LITERAL;
    vpn.destination.set_kind(ADDRESS_KIND_NETWORK);
    vpn.destination.set_address(ip_of("10.9.0.0"));
    vpn.destination.set_address2(ip_of("255.255.0.0"));
    vpn.remote_gateway = ip_of("198.51.100.1");
    set_text(vpn.remote_key, "peer secret");
    vpn.options = 0x8;
    vpn.encryption = 6;
    vpn.hash = 25;

    set_text(image->prefs.email, "admin@example.test");
    image->key.key[0] = 0x11;
    image->key.key[6] = 0x77;
}

// Most sections go through the two helpers. DHCP, DNS server and VPN sections are compared by
// hand, because they hold pointers, which differ even between equal images.
void expect_same_config(const config_image& a, const config_image& b, bool ignore_modified)
{
    expect_same_record("netinfo", a.netinfo, b.netinfo, ignore_modified);
    expect_same_record("apps", a.apps, b.apps, ignore_modified);
    expect_same_record("log", a.log, b.log, ignore_modified);
    expect_same_list("aliases", a.aliases, b.aliases, ignore_modified);
    expect_same_list("maps", a.maps, b.maps, ignore_modified);
    expect_same_list("routes", a.routes, b.routes, ignore_modified);
    expect_same_list("tunnels", a.tunnels, b.tunnels, ignore_modified);
    expect_same_record("filtparms", a.filtparms, b.filtparms, ignore_modified);
    expect_same_list("remote access filters", a.remote_access_filters, b.remote_access_filters, ignore_modified);
    expect_same_list("outbound filters", a.outbound_filters, b.outbound_filters, ignore_modified);
    expect_same_list("pass-through filters", a.passthrough_filters, b.passthrough_filters, ignore_modified);
    expect_same_record("ppp", a.ppp, b.ppp, ignore_modified);
    expect_same_record("timeouts", a.timeouts, b.timeouts, ignore_modified);
    expect_same_record("prefs", a.prefs, b.prefs, ignore_modified);
    expect_same_record("eproxy", a.eproxy, b.eproxy, ignore_modified);
    expect_same_record("dns", a.dns, b.dns, ignore_modified);
    expect_same_list("time groups", a.time_groups, b.time_groups, ignore_modified);
    expect_same_list("protocols", a.protocols, b.protocols, ignore_modified);
    expect_same_record("rip", a.rip, b.rip, ignore_modified);
    expect_same_record("blocking", a.blocking, b.blocking, ignore_modified);
    expect_same_list("pass hosts", a.pass_hosts, b.pass_hosts, ignore_modified);
    expect_same_record("password", a.password, b.password, ignore_modified);
    expect_same_record("keyboard", a.keyboard, b.keyboard, ignore_modified);
    expect_same_list("objaddr", a.objaddr, b.objaddr, ignore_modified);
    EXPECT_EQ(a.version, b.version);
    expect_same_list("url access", a.url_access, b.url_access, ignore_modified);
    expect_same_record("key", a.key, b.key, ignore_modified);

    uint32_t mask = ignore_modified ? ~SECTION_MODIFIED : ~0u;
    {
        SCOPED_TRACE("dhcps");
        EXPECT_EQ(a.dhcps.flags & mask, b.dhcps.flags & mask);
        EXPECT_EQ(a.dhcps.services, b.dhcps.services);
        // Unlike a failure inside the helpers, this ASSERT ends the whole comparison, so the DNS
        // server and VPN sections are then not looked at.
        ASSERT_EQ(a.dhcps.count, b.dhcps.count);
        // Skips empty arrays, whose pointer may be null, and keeps a negative count from turning
        // into a huge size.
        if (a.dhcps.count > 0) {
            EXPECT_EQ(std::memcmp(a.dhcps.subnets, b.dhcps.subnets, sizeof(dhcps_subnet_rec) * a.dhcps.count), 0);
        }
    }
    {
        SCOPED_TRACE("dnss");
        uint8_t sa[DNSS_REC_STORED_SIZE], sb[DNSS_REC_STORED_SIZE];
        // Shallow copies: only the flags are changed, and the arrays still belong to a and b, so
        // nothing is freed here.
        dnss_rec x = a.dnss, y = b.dnss;
        x.flags &= mask;
        y.flags &= mask;
        // Compares the stored form of the record and follows its arrays separately below.
        dnss_rec_store(x, sa);
        dnss_rec_store(y, sb);
        EXPECT_EQ(std::memcmp(sa, sb, sizeof sa), 0);
        ASSERT_EQ(a.dnss.network_count, b.dnss.network_count);
        if (a.dnss.network_count > 0) {
            EXPECT_EQ(std::memcmp(a.dnss.networks, b.dnss.networks, sizeof(dnss_net_rec) * a.dnss.network_count), 0);
        }
        // The loop indexes both arrays by a's count, so the counts must be equal first.
        ASSERT_EQ(a.dnss.domain_count, b.dnss.domain_count);
        for (int d = 0; d < a.dnss.domain_count; d++) {
            // Each domain has flags and a host pointer of its own, so it gets the same treatment
            // as the section: masked copy, stored form, then hosts.
            dnss_domain_rec da = a.dnss.domains[d], db = b.dnss.domains[d];
            da.flags &= mask;
            db.flags &= mask;
            uint8_t ba[DNSS_DOMAIN_REC_STORED_SIZE], bb[DNSS_DOMAIN_REC_STORED_SIZE];
            dnss_domain_rec_store(da, ba);
            dnss_domain_rec_store(db, bb);
            EXPECT_EQ(std::memcmp(ba, bb, sizeof ba), 0) << "domain " << d;
            ASSERT_EQ(da.host_count, db.host_count);
            if (da.host_count > 0) {
                EXPECT_EQ(std::memcmp(da.hosts, db.hosts, sizeof(dnss_host_rec) * da.host_count), 0);
            }
        }
    }
    {
        SCOPED_TRACE("vpns");
        vpns_rec x = a.vpns, y = b.vpns;
        x.flags &= mask;
        y.flags &= mask;
        uint8_t sa[VPNS_REC_STORED_SIZE], sb[VPNS_REC_STORED_SIZE];
        vpns_rec_store(x, sa);
        vpns_rec_store(y, sb);
        EXPECT_EQ(std::memcmp(sa, sb, sizeof sa), 0);
        ASSERT_EQ(a.vpns.count, b.vpns.count);
        if (a.vpns.count > 0) {
            // ignore_modified reaches only the section's flags; the entries are compared whole.
            EXPECT_EQ(std::memcmp(a.vpns.entries, b.vpns.entries, sizeof(vpn_rec) * a.vpns.count), 0);
        }
    }
}
