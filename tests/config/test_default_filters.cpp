// Default filter rules: every rule of the three lists in order, with its
// options, ends and interface, for small and large configurations.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/default_filters.h"
#include "config/filters.h"

namespace {

// The first octet goes into the lowest byte, so on a little-endian host the bytes lie in memory in
// the order they are written. For example ip(192, 0, 2, 1) is 0x010200c0. Comparing two such words
// with < therefore doesn't order addresses; the tests here use them for equality alone.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a | (b << 8) | (c << 16) | (d << 24);   // network order as held in memory
}

// A rule that allows but is switched off carries both bits, written OFF | ACCEPT below. A blocking
// rule has no ACCEPT bit, so a live block shows neither of the two.
constexpr uint32_t ACCEPT = FILTER_OPT_ACCEPT;
constexpr uint32_t OFF = FILTER_OPT_DISABLED;

// A configuration image on the heap whose arrays are released with it.
struct Image {
    // The add helpers append at the current counts, so the image has to start with its counts and
    // array pointers at zero. Since the destructor is declared and the pointer can't be copied, an
    // Image can be neither copied nor moved, which leaves one owner for the arrays.
    std::unique_ptr<config_image> image = std::make_unique<config_image>();
    config_image& operator*() { return *image; }
    config_image* operator->() { return image.get(); }
    config_image* get() { return image.get(); }

    // Runs before the unique_ptr member is destroyed, so the image is still there while its arrays
    // are released. The VPN array goes through std::free, which matches the realloc in grow(). The
    // lists that build() returns are not held here; the tests release those themselves.
    ~Image()
    {
        section_list_release(image->tunnels);
        section_list_release(image->pass_hosts);
        std::free(image->vpns.entries);
        section_list_release(image->remote_access_filters);
        section_list_release(image->outbound_filters);
        section_list_release(image->passthrough_filters);
    }

    // Takes the next slot of the table inside the image, with no allocation, so callers must stay
    // within its capacity; 20 is the largest number used here. The order of the calls is the table
    // order, and the per-interface rules are expected in that order.
    void add_interface(const char* name, uint32_t type)
    {
        iface_rec& iface = image->netinfo.interfaces[image->netinfo.interface_count++];
        set_text(iface.name, name);
        iface.type = type;
    }

    // Extends a C array by one zeroed entry. A null pointer with count 0 works, because realloc
    // then acts as malloc. The block may move, so a reference returned earlier is no longer valid
    // after another entry is added to the same array. T must be a plain record that can be moved
    // bytewise.
    template <typename T>
    static T& grow(T*& entries, int32_t& count)
    {
        entries = static_cast<T*>(std::realloc(entries, (count + 1) * sizeof(T)));
        std::memset(&entries[count], 0, sizeof(T));
        return entries[count++];
    }

    // The source is a literal network and the destination a named object whose type stays 0 from
    // the zeroed entry. The two ends differ in form as well as in value, so a rule with its ends
    // swapped can't pass the pass-through test.
    vpn_rec& add_vpn(const char* description, uint16_t options, uint8_t encryption)
    {
        vpn_rec& vpn = grow(image->vpns.entries, image->vpns.count);
        set_text(vpn.description, description);
        vpn.options = options;
        vpn.encryption = encryption;
        vpn.remote_gateway = ip(192, 0, 2, static_cast<uint32_t>(image->vpns.count));
        vpn.local_gateway = ip(198, 51, 100, 1);
        vpn.source.type = ADDRESS_REF_LITERAL;
        vpn.source.set_kind(ADDRESS_KIND_NETWORK);
        vpn.source.set_address(ip(10, 0, 0, 0));
        vpn.source.set_address2(ip(255, 255, 255, 0));
        set_text(vpn.destination.object_name, "REMOTE_NET");
        return vpn;
    }

    // The port is stored big-endian while the rules are expected to hold it in host order, so the
    // tests also cover that conversion. A zero address or port puts no limit on that side: the
    // resulting rule has ANY_IP or no ports.
    void add_tunnel(uint16_t protocol, uint32_t from, uint16_t port_host_order, uint32_t options)
    {
        tunnel_rec& tunnel = grow(image->tunnels.entries, image->tunnels.count);
        tunnel.protocol = protocol;
        tunnel.from_address = from;
        put_be16(&tunnel.from_port, port_host_order);
        tunnel.options = options;
    }

    // The options decide the number of pass-through rules: a host with PASSHOST_OPT_INBOUND gets
    // an inbound deny rule after its outbound one, other hosts get the outbound rule alone.
    void add_host(uint32_t address, uint32_t options)
    {
        passhost_rec& host = grow(image->pass_hosts.entries, image->pass_hosts.count);
        host.address.type = ADDRESS_REF_LITERAL;
        host.address.set_kind(ADDRESS_KIND_HOST);
        host.address.set_address(address);
        host.options = options;
    }
};

// The fields that tell rules apart at a glance. Addresses and ports are checked separately, by
// index, in the tests that need them.
struct Rule {
    std::string description;
    int protocol;
    uint32_t options;
    std::string interface;
};

// Compares rule by rule in list order, since the position of a filter rule is part of what is
// tested. Options must match exactly, so an unexpected extra bit fails too.
void expect_rules(const section_list<filter_rec>& list, const std::vector<Rule>& want)
{
    // A wrong count has to stop the loop before it reads past the shorter list. In GoogleTest a
    // fatal failure leaves this function alone, and the calling test carries on after it.
    ASSERT_EQ(list.count, static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); i++) {
        // The trace counts from 1, while the tests index from 0: "rule 4" in a failure message is
        // r[3].
        SCOPED_TRACE("rule " + std::to_string(i + 1));
        const filter_rec& got = list.entries[i];
        EXPECT_EQ(got.description, want[i].description);
        EXPECT_EQ(got.protocol, want[i].protocol);
        EXPECT_EQ(got.options, want[i].options);
        EXPECT_EQ(got.interface, want[i].interface);
        // No default rule filters on TCP flags or belongs to a time group, so both are checked
        // here once for all lists.
        EXPECT_EQ(got.tcp_flags, 0);
        EXPECT_EQ(got.time_group[0], 0);
    }
}

bool is_any_ip(const address_ref& ref)
{
    return ref.type == 0 && std::strcmp(ref.object_name, "ANY_IP") == 0;
}

// For a network reference the second address holds the mask, so a single host appears with mask
// 255.255.255.255.
bool is_network(const address_ref& ref, uint32_t address, uint32_t mask)
{
    return ref.type == ADDRESS_REF_LITERAL && ref.kind() == ADDRESS_KIND_NETWORK && ref.address() == address &&
           ref.address2() == mask;
}

// Returns the stored port values without saying how to read them; port_range decides that. With it
// set, {1024, 65535} are the two ends of a range; with it clear, {9, 10} are two separate values.
std::vector<uint16_t> ports_of(const filter_end& end)
{
    return std::vector<uint16_t>(end.ports, end.ports + end.port_count);
}

// Passes no store, so the rules can come from the image alone. The checks are EXPECT and not
// ASSERT because GoogleTest allows fatal assertions only in functions returning void. The caller
// owns the returned entries and must release them.
section_list<filter_rec> build(config_image* image, int type)
{
    section_list<filter_rec> list{};
    EXPECT_EQ(default_filters_setup(nullptr, image, type, &list), 1);
    EXPECT_EQ(list.flags, SECTION_MODIFIED);
    return list;
}

// The configuration of every list below: four interfaces in table order,
// two live VPNs and a disabled one, three tunnels, two pass-through hosts.
class Defaults : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture for each test, so a test may change this image without
    // affecting the others.
    Image img;

    // The switches are mixed on purpose of coverage: WWW, DNS, the URL proxy, RIP and stealth are
    // on, RMC and the email proxy are off. A service that is off still produces its rule, with the
    // OFF bit, so the lists keep their length whichever services run.
    void SetUp() override
    {
        img.add_interface("DMZ", IFACE_TYPE_PSN);
        img.add_interface("EXTERNAL", IFACE_TYPE_EXTERNAL);
        img.add_interface("LAN", IFACE_TYPE_PROTECTED);
        img.add_interface("LAN2", IFACE_TYPE_PROTECTED);
        img.add_vpn("branch", 0, 0);                        // manual, no encryption: AH
        img.add_vpn("hq", VPN_OPT_IKE, 2);                  // IKE with encryption: ESP and IKE
        img.add_vpn("old", VPN_OPT_DISABLED | VPN_OPT_IKE, 2);
        img.add_tunnel(6, 0, 0, TUNNEL_OPT_FILTER);         // filters itself: no rule
        img.add_tunnel(6, ip(203, 0, 113, 5), 8080, 0);
        img.add_tunnel(47, 0, 0, TUNNEL_OPT_HIDE);          // not a named protocol, any address
        img.add_host(ip(10, 1, 1, 1), 0);
        img.add_host(ip(10, 1, 1, 2), PASSHOST_OPT_INBOUND);

        img->apps.www_enabled = 1;
        img->apps.www_port = 8080;
        img->apps.rmc_enabled = 0;
        img->apps.rmc_port = 77;
        img->dnss.services = DNSS_SVC_ENABLED;
        img->blocking.options = BLOCKING_OPT_TRADITIONAL_PROXY;
        img->blocking.proxy_port = 2784;
        img->eproxy.options = 0;
        img->rip.options = RIP_OPT_ENABLED;
        img->rip.count = 1;
        img->rip.interfaces[0].options = RIP_IFACE_ENABLED;
        img->filtparms.log_flags = FILTPARMS_STEALTH;
    }
};

// The 26 rules add up as 1 for the AH VPN, 2 for the IKE VPN, 2 for the tunnels without their own
// filter, 4 for each of two protected interfaces, 2 for the external one and 11 that appear once.
// The DMZ interface adds nothing here, and neither does the disabled VPN.
TEST_F(Defaults, RemoteAccessRulesInOrder)
{
    section_list<filter_rec> list = build(img.get(), FILTER_TYPE_REMOTE_ACCESS);
    expect_rules(list, {
        {"DEFAULT: VPN: Allow AH connections (branch).", 51, ACCEPT, ""},
        {"DEFAULT: VPN: Allow ESP connections (hq).", 50, ACCEPT, ""},
        {"DEFAULT: VPN: Allow access to IKE (hq).", 17, ACCEPT, ""},
        {"DEFAULT: Allow all networks to connect to Velk Box inbound tunnel.", 6, OFF | ACCEPT, ""},
        {"DEFAULT: Allow all networks to connect to Velk Box inbound tunnel.", 0, OFF | ACCEPT, ""},
        {"DEFAULT: Allow protected network access to WWW remote admin server.", 6, ACCEPT, "LAN"},
        {"DEFAULT: Allow protected network access to RMC remote admin server.", 6, OFF | ACCEPT, "LAN"},
        {"DEFAULT: DNS: Allow protected network access to DNS server.", 17, ACCEPT, "LAN"},
        {"DEFAULT: Allow protected network access to WWW remote admin server.", 6, ACCEPT, "LAN2"},
        {"DEFAULT: Allow protected network access to RMC remote admin server.", 6, OFF | ACCEPT, "LAN2"},
        {"DEFAULT: DNS: Allow protected network access to DNS server.", 17, ACCEPT, "LAN2"},
        {"DEFAULT: DNS: Allow all DNS replies.", 17, ACCEPT, ""},
        {"DEFAULT TRADITIONAL URL PROXY: Allow connections to URL proxy.", 6, ACCEPT, "LAN"},
        {"DEFAULT TRADITIONAL URL PROXY: Allow connections to URL proxy.", 6, ACCEPT, "LAN2"},
        {"DEFAULT EMAIL PROXY: Allow connections to email proxy.", 6, OFF | ACCEPT, "EXTERNAL"},
        {"DEFAULT: Block/nolog discard bootp, netbios, snmp, and rwho.", 17, FILTER_OPT_NO_LOG, ""},
        {"DEFAULT NO RIP: Block/nolog rip.", 17, OFF | FILTER_OPT_NO_LOG, ""},
        {"DEFAULT RIP: Accept UDP rip.", 17, ACCEPT, ""},
        {"DEFAULT RIP: Accept IGMP multicast for router addresses.", 2, ACCEPT, ""},
        {"DEFAULT RIP: Accept router solicititations and advertisements", 1, ACCEPT, ""},
        {"DEFAULT STEALTH: Block with alarm any other access to external interface.", 255, FILTER_OPT_ALARM,
         "EXTERNAL"},
        {"DEFAULT: Accept/nolog authentication (ident).", 6, FILTER_OPT_NO_LOG | ACCEPT, ""},
        {"DEFAULT: Allow pings and ICMP traceroutes to Velk Box.", 1, ACCEPT, ""},
        {"DEFAULT: Allow UDP traceroutes to Velk Box.", 17, FILTER_OPT_ICMP_REPLY | FILTER_OPT_NO_LOG, ""},
        {"DEFAULT: Block/nolog stale WWW accesses.", 6, FILTER_OPT_NO_LOG, ""},
        {"DEFAULT: Block with alarm any other access to all interfaces.", 255, FILTER_OPT_ALARM, ""},
    });
    // Borrowed from the list and valid until it is released at the end. Indexes count from 0 in
    // the order of the table above.
    const filter_rec* r = list.entries;

    // IPsec and IKE between the gateways, host masks.
    const uint32_t host = ip(255, 255, 255, 255);
    // The remote gateway is the source, because these rules admit traffic arriving from the peer.
    // AH has no ports, hence the port count of 0 below, whereas IKE is expected on port 500 at
    // both ends.
    EXPECT_TRUE(is_network(r[0].source.address, ip(192, 0, 2, 1), host));
    EXPECT_TRUE(is_network(r[0].destination.address, ip(198, 51, 100, 1), host));
    EXPECT_EQ(r[0].source.port_count, 0);
    EXPECT_TRUE(is_network(r[2].source.address, ip(192, 0, 2, 2), host));
    EXPECT_EQ(ports_of(r[2].source), std::vector<uint16_t>{500});
    EXPECT_EQ(ports_of(r[2].destination), std::vector<uint16_t>{500});

    // Tunnels: the arrival address and port in host order, or anything.
    EXPECT_TRUE(is_any_ip(r[3].source.address));
    // The first tunnel filters itself and leaves no rule, so r[3] belongs to the second tunnel and
    // r[4] to the third. The third one's protocol 47 comes out as 0 in the rule, with any
    // destination and no ports.
    EXPECT_TRUE(is_network(r[3].destination.address, ip(203, 0, 113, 5), host));
    EXPECT_EQ(ports_of(r[3].destination), std::vector<uint16_t>{8080});
    EXPECT_TRUE(is_any_ip(r[4].destination.address));
    EXPECT_EQ(r[4].destination.port_count, 0);

    // Services on their own ports.
    EXPECT_EQ(ports_of(r[5].destination), std::vector<uint16_t>{8080});
    EXPECT_EQ(ports_of(r[6].destination), std::vector<uint16_t>{77});
    EXPECT_EQ(ports_of(r[7].destination), std::vector<uint16_t>{53});
    EXPECT_EQ(ports_of(r[11].source), std::vector<uint16_t>{53});
    // The DNS replies come from port 53 to any port from 1024 up, so the two values are a range
    // and the flag must be set.
    EXPECT_EQ(r[11].destination.port_range, 1);
    EXPECT_EQ(ports_of(r[11].destination), (std::vector<uint16_t>{1024, 65535}));
    // The proxy rule uses a literal network with zero address and mask here, not the ANY_IP
    // object, so is_any_ip() would reject it.
    EXPECT_TRUE(is_network(r[12].destination.address, 0, 0));
    EXPECT_EQ(ports_of(r[12].destination), std::vector<uint16_t>{2784});
    EXPECT_EQ(ports_of(r[14].destination), std::vector<uint16_t>{25});
    EXPECT_EQ(ports_of(r[15].destination), (std::vector<uint16_t>{9, 67, 68, 137, 138, 161, 513}));
    // Seven separate ports. Without this check a list wrongly flagged as a range would still
    // compare equal on its values.
    EXPECT_EQ(r[15].destination.port_range, 0);
    EXPECT_EQ(ports_of(r[16].destination), std::vector<uint16_t>{520});
    EXPECT_EQ(ports_of(r[17].destination), std::vector<uint16_t>{520});
    EXPECT_TRUE(is_network(r[18].destination.address, ip(224, 0, 0, 0), ip(255, 255, 255, 0)));
    EXPECT_TRUE(is_network(r[19].destination.address, ip(224, 0, 0, 0), ip(255, 255, 255, 0)));
    // For ICMP the port fields hold message types: 9 and 10 are router advertisement and
    // solicitation, and 8 in the ping rule further down is the echo request.
    EXPECT_EQ(ports_of(r[19].destination), (std::vector<uint16_t>{9, 10}));
    EXPECT_EQ(r[19].destination.port_range, 0);
    EXPECT_EQ(ports_of(r[21].destination), std::vector<uint16_t>{113});
    EXPECT_EQ(ports_of(r[22].source), std::vector<uint16_t>{8});
    EXPECT_EQ(ports_of(r[22].destination), std::vector<uint16_t>{8});
    EXPECT_EQ(ports_of(r[23].destination), (std::vector<uint16_t>{32767, 65535}));
    EXPECT_EQ(r[23].destination.port_range, 1);
    // Replies from web servers have source port 80 and a high destination port. The rule therefore
    // matches on the source, unlike the rules for services on the box.
    EXPECT_EQ(ports_of(r[24].source), std::vector<uint16_t>{80});
    EXPECT_EQ(ports_of(r[24].destination), (std::vector<uint16_t>{1024, 65535}));
    EXPECT_TRUE(is_any_ip(r[25].source.address) && is_any_ip(r[25].destination.address));
    section_list_release(list);
}

// The DMZ gets one rule, each protected interface a pair and the external one none, which makes
// five. In a pair exactly one rule is live, depending on the URL proxy: with it just DNS may go
// out directly, without it everything may.
TEST_F(Defaults, OutboundRulesPerInterface)
{
    section_list<filter_rec> list = build(img.get(), FILTER_TYPE_OUTBOUND);
    expect_rules(list, {
        {"DEFAULT PSN: Allow PSN network to access anywhere.", 255, ACCEPT, "DMZ"},
        {"DEFAULT TRADITIONAL URL PROXY: allow access to DNS.", 17, ACCEPT, "LAN"},
        {"DEFAULT NO TRADITIONAL URL PROXY: Allow protected network access to anywhere.", 255, OFF | ACCEPT, "LAN"},
        {"DEFAULT TRADITIONAL URL PROXY: allow access to DNS.", 17, ACCEPT, "LAN2"},
        {"DEFAULT NO TRADITIONAL URL PROXY: Allow protected network access to anywhere.", 255, OFF | ACCEPT, "LAN2"},
    });
    EXPECT_EQ(ports_of(list.entries[1].destination), std::vector<uint16_t>{53});
    section_list_release(list);

    img->blocking.options = 0;   // without the proxy the other rule of the pair is the live one
    // The first list was released before this, because build() starts from an empty list and the
    // old entries would otherwise be lost. The same two rules return with their OFF bits
    // exchanged.
    list = build(img.get(), FILTER_TYPE_OUTBOUND);
    EXPECT_EQ(list.entries[1].options, OFF | ACCEPT);
    EXPECT_EQ(list.entries[2].options, ACCEPT);
    section_list_release(list);
}

// Two live VPNs times four interfaces give eight rules, the first host adds one and the second
// two: eleven. On the external interface a VPN gets an inbound deny rule, on the others an
// outbound allow rule. The deny rules have OFF and no ACCEPT, so they are present but inactive.
TEST_F(Defaults, PassThroughRulesForVpnsAndHosts)
{
    section_list<filter_rec> list = build(img.get(), FILTER_TYPE_PASSTHROUGH);
    expect_rules(list, {
        {"DEFAULT: VPN, allow outbound (branch).", 255, ACCEPT, "DMZ"},
        {"DEFAULT: VPN, deny inbound (branch).", 255, OFF, "EXTERNAL"},
        {"DEFAULT: VPN, allow outbound (branch).", 255, ACCEPT, "LAN"},
        {"DEFAULT: VPN, allow outbound (branch).", 255, ACCEPT, "LAN2"},
        {"DEFAULT: VPN, allow outbound (hq).", 255, ACCEPT, "DMZ"},
        {"DEFAULT: VPN, deny inbound (hq).", 255, OFF, "EXTERNAL"},
        {"DEFAULT: VPN, allow outbound (hq).", 255, ACCEPT, "LAN"},
        {"DEFAULT: VPN, allow outbound (hq).", 255, ACCEPT, "LAN2"},
        {"DEFAULT: Allow outbound pass through.", 255, ACCEPT, ""},
        {"DEFAULT: Allow outbound pass through.", 255, ACCEPT, ""},
        {"DEFAULT: Deny inbound pass through (** EDIT THIS FILTER **).", 255, OFF, ""},
    });
    const filter_rec* r = list.entries;
    // Points into the image's array, so no VPN may be added while it is in use.
    const vpn_rec& vpn = img->vpns.entries[0];
    // Outbound from the local network to the remote one; inbound the other way.
    EXPECT_EQ(std::memcmp(&r[0].source.address, &vpn.source, sizeof(address_ref)), 0);
    // Comparing whole references bytewise demands an unchanged copy: type, kind, addresses and
    // object name, not merely an equivalent address.
    EXPECT_EQ(std::memcmp(&r[0].destination.address, &vpn.destination, sizeof(address_ref)), 0);
    EXPECT_EQ(std::memcmp(&r[1].source.address, &vpn.destination, sizeof(address_ref)), 0);
    EXPECT_EQ(std::memcmp(&r[1].destination.address, &vpn.source, sizeof(address_ref)), 0);
    // After eight VPN rules, r[8] is the first host's and r[9] and r[10] are the second's. The
    // host is the source going out and the destination coming in.
    const address_ref& second_host = img->pass_hosts.entries[1].address;
    EXPECT_EQ(std::memcmp(&r[9].source.address, &second_host, sizeof(address_ref)), 0);
    EXPECT_TRUE(is_any_ip(r[9].destination.address));
    EXPECT_TRUE(is_any_ip(r[10].source.address));
    EXPECT_EQ(std::memcmp(&r[10].destination.address, &second_host, sizeof(address_ref)), 0);
    section_list_release(list);
}

// The VPN name here fills its field to the last byte, so the rule text must be built with a bound
// on the name and still end in a NUL inside its own field. Index 1 is the ESP rule of "hq", the
// VPN that is changed.
TEST_F(Defaults, LongVpnDescriptionIsCutToTheField)
{
    std::memset(img->vpns.entries[1].description, 'v', sizeof img->vpns.entries[1].description);   // no NUL
    section_list<filter_rec> list = build(img.get(), FILTER_TYPE_REMOTE_ACCESS);
    const std::string text = list.entries[1].description;
    EXPECT_EQ(text.size(), 159u);
    // rfind with position 0 can match only at the start, which makes this a prefix test. It shows
    // that the tail was cut and not the fixed wording.
    EXPECT_EQ(text.rfind("DEFAULT: VPN: Allow ESP connections (vvv", 0), 0u);
    section_list_release(list);
}

// One protected and one external interface, nothing else: 17 rules; with
// every service off only the unconditional ones, the RIP block and the
// servers that are on stay live.
TEST(DefaultsSmall, ServicesOffLeaveOnlyUnconditionalRulesLive)
{
    // A plain test without the fixture, so whatever isn't set here stays zero, and a zero switch
    // means off.
    Image img;
    img.add_interface("EXTERNAL", IFACE_TYPE_EXTERNAL);
    img.add_interface("PROTECTED", IFACE_TYPE_PROTECTED);
    img->apps.www_enabled = 1;
    img->rip.count = 1;
    img->rip.interfaces[0].options = RIP_IFACE_ENABLED;   // RIP itself is off
    section_list<filter_rec> list = build(img.get(), FILTER_TYPE_REMOTE_ACCESS);
    ASSERT_EQ(list.count, 17);
    std::vector<std::string> live;
    // Of the 17 rules eight are live. The nine with the OFF bit are RMC, the two for DNS, the URL
    // and email proxies, the three that accept RIP, and stealth. Disabled rules remain in the
    // list, so they have to be sorted out by option.
    for (int i = 0; i < list.count; i++) {
        if (!(list.entries[i].options & OFF))
            live.push_back(list.entries[i].description);
    }
    EXPECT_EQ(live, (std::vector<std::string>{
                        "DEFAULT: Allow protected network access to WWW remote admin server.",
                        "DEFAULT: Block/nolog discard bootp, netbios, snmp, and rwho.",
                        "DEFAULT NO RIP: Block/nolog rip.",
                        "DEFAULT: Accept/nolog authentication (ident).",
                        "DEFAULT: Allow pings and ICMP traceroutes to Velk Box.",
                        "DEFAULT: Allow UDP traceroutes to Velk Box.",
                        "DEFAULT: Block/nolog stale WWW accesses.",
                        "DEFAULT: Block with alarm any other access to all interfaces.",
                    }));
    section_list_release(list);

    // Only external interfaces: no outbound rule at all.
    Image outside;
    // No rules means no allocation either: the entries are null, so this list needs no release.
    outside.add_interface("EXTERNAL", IFACE_TYPE_EXTERNAL);
    list = build(outside.get(), FILTER_TYPE_OUTBOUND);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries, nullptr);
}

// Far more rules than the 400 the old allocation allowed for: every rule
// lands in an array of exactly the counted size.
TEST(DefaultsLarge, ManyVpnsTunnelsInterfacesAndHosts)
{
    // Even numbers become protected and odd ones external, ten of each. All VPNs use IKE with
    // encryption and so need two remote access rules. The tunnel ports run from 1000 to 1399,
    // which lets a rule be traced back to its tunnel.
    Image img;
    for (int i = 0; i < 20; i++)
        img.add_interface(("if" + std::to_string(i)).c_str(), i % 2 ? IFACE_TYPE_EXTERNAL : IFACE_TYPE_PROTECTED);
    for (int i = 0; i < 50; i++)
        img.add_vpn(("vpn" + std::to_string(i)).c_str(), VPN_OPT_IKE, 2);
    for (int i = 0; i < 400; i++)
        img.add_tunnel(6, ip(203, 0, 113, 1), static_cast<uint16_t>(1000 + i), 0);
    for (int i = 0; i < 100; i++)
        img.add_host(ip(10, 2, 0, static_cast<uint32_t>(i)), PASSHOST_OPT_INBOUND);

    // 2 per VPN, one per tunnel, 4 per protected interface, 2 per external
    // one and 11 once.
    const size_t remote = 50 * 2 + 400 + 10 * 4 + 10 * 2 + 11;
    // The total is 100 + 400 + 40 + 20 + 11 = 571. The count function and the builder must agree,
    // since the array is sized by the one and filled by the other.
    EXPECT_EQ(default_filters_count(img.get(), FILTER_TYPE_REMOTE_ACCESS), remote);
    section_list<filter_rec> list = build(img.get(), FILTER_TYPE_REMOTE_ACCESS);
    ASSERT_EQ(list.count, static_cast<int32_t>(remote));
    EXPECT_STREQ(list.entries[100].description, "DEFAULT: Allow all networks to connect to Velk Box inbound tunnel.");
    // The VPN rules take indexes 0 to 99, so the tunnels occupy 100 to 499 and the last one has
    // port 1000 + 399.
    EXPECT_EQ(ports_of(list.entries[499].destination), std::vector<uint16_t>{1399});
    EXPECT_STREQ(list.entries[remote - 1].description,
                 "DEFAULT: Block with alarm any other access to all interfaces.");
    section_list_release(list);

    // 1000 rules for VPNs, one per VPN and interface, plus an outbound and an inbound one for each
    // of the 100 hosts: 1200.
    const size_t pass = 50 * 20 + 100 * 2;
    list = build(img.get(), FILTER_TYPE_PASSTHROUGH);
    ASSERT_EQ(list.count, static_cast<int32_t>(pass));
    EXPECT_STREQ(list.entries[pass - 1].description, "DEFAULT: Deny inbound pass through (** EDIT THIS FILTER **).");
    section_list_release(list);
}

TEST(DefaultsSetup, ReplacesTheListAndRefusesWithoutASource)
{
    // The list starts with three old entries and a nonzero reserved word, so anything the setup
    // fails to reset would show. Its entries must come from the heap, because the setup releases
    // them. The one protected interface then gives a pair of outbound rules.
    Image img;
    img.add_interface("LAN", IFACE_TYPE_PROTECTED);
    section_list<filter_rec> list{};
    list.count = 3;
    list.entries = static_cast<filter_rec*>(std::calloc(3, sizeof(filter_rec)));   // released by the setup
    list.reserved = 7;
    ASSERT_EQ(default_filters_setup(nullptr, img.get(), FILTER_TYPE_OUTBOUND, &list), 1);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.reserved, 0u);

    // Another type gives an empty list.
    ASSERT_EQ(default_filters_setup(nullptr, img.get(), 3, &list), 1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.flags, SECTION_MODIFIED);

    // Neither image nor store.
    list.entries = static_cast<filter_rec*>(std::calloc(1, sizeof(filter_rec)));
    list.count = 1;
    // Cleared first, so that the EINVAL below must come from this call. Even on failure the old
    // entry is released and the list left empty, so the caller never keeps rules from before.
    errno = 0;
    EXPECT_EQ(default_filters_setup(nullptr, nullptr, FILTER_TYPE_REMOTE_ACCESS, &list), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.flags, 0u);
}

}  // namespace
