// test_summary_policy.cpp -- the summary printers of authorization, routing, objects, filters, IP pass-through and NAT.
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "config/filters.h"
#include "reports/summary.h"
#include "tests/reports/test_summary_util.h"
#include "tests/support/byte_fixture.h"

namespace {

TEST(SummaryPolicy, AdministrationAccounts)
{
    // Value-initialised, so what is not set below stays zero. The third account gets a name but no
    // rights, and its permissions column must come out empty.
    password_rec p{};
    p.count = 3;
    set_text(p.accounts[0].name, "deradod");
    p.accounts[0].rights = RIGHTS_ALL;
    set_text(p.accounts[1].name, "viewer");
    p.accounts[1].rights = RIGHT_WWW;
    // 23 characters, longer than the 15 dashes over the user column: the name is printed whole and
    // pushes the row out instead of being cut.
    set_text(p.accounts[2].name, "a-very-long-user-name-x");
    // Each golden line ends in $, which keeps trailing blanks visible, such as the one after the
    // third name. The rights words follow one fixed order, here admin, console, www, remote.
    EXPECT_TEXT(golden(R"(    Index  User             Permissions$
    -----  ---------------  -------------------------$
    1      deradod          admin console www remote$
    2      viewer           www$
    3      a-very-long-user-name-x $
)"),
                capture([&](html_out* o) { summary_print_accounts(o, &p); }));

    p.count = 1000;   // damaged: no more than the record holds
    const std::string text = capture([&](html_out* o) { summary_print_accounts(o, &p); });
    // Row 6 must exist although three accounts were filled, so the bound is the size of the
    // account array and not the number of names in use. The leading newline and the padding tie
    // the match to the index column.
    EXPECT_NE(text.find("\n    6      "), std::string::npos);
    EXPECT_EQ(text.find("\n    7      "), std::string::npos);
}

TEST(SummaryPolicy, ContentFilteringPreferences)
{
    blocking_rec b{};
    // Set from the start, yet the first and third outputs must not show it: the proxy port line
    // belongs to the traditional proxy alone.
    b.proxy_port = 2784;
    b.websense_port = 15868;
    set_text(b.websense_server, "ws.example.test");
    // Transparent without traditional prints both proxy states and the WebSense lines but leaves
    // the proxy port out. The mobile code switches are independent of the proxy mode.
    b.options = BLOCKING_OPT_TRANSPARENT_PROXY | BLOCKING_OPT_BLOCK_JAVASCRIPT;
    EXPECT_TEXT(golden(R"(        Transparent: enabled$
        Traditional: disabled$
    WebSense server: ws.example.test$
      WebSense port: 15868$
$
  MOBILE CODE BLOCKING$
           JAVA blocking: disabled$
    JAVA script blocking: enabled$
        ActiveX blocking: disabled$
)"),
                capture([&](html_out* o) { summary_print_blocking(o, &b); }));

    // An empty server name keeps its label, with one blank after the colon, and the WebSense port
    // stays as set above. The options below are the complement of the first case, so each state
    // line flips.
    set_text(b.websense_server, "");
    b.options = BLOCKING_OPT_TRADITIONAL_PROXY | BLOCKING_OPT_BLOCK_JAVA | BLOCKING_OPT_BLOCK_ACTIVEX;
    EXPECT_TEXT(golden(R"(        Transparent: disabled$
        Traditional: enabled$
         Proxy port: 2784$
    WebSense server: $
      WebSense port: 15868$
$
  MOBILE CODE BLOCKING$
           JAVA blocking: enabled$
    JAVA script blocking: disabled$
        ActiveX blocking: enabled$
)"),
                capture([&](html_out* o) { summary_print_blocking(o, &b); }));

    // With neither proxy option set, the whole proxy and WebSense part shrinks to one disabled
    // line, even though both ports still hold values. The mobile code part is printed regardless.
    b.options = BLOCKING_OPT_BLOCK_ACTIVEX;
    EXPECT_TEXT(golden(R"(    disabled$
$
  MOBILE CODE BLOCKING$
           JAVA blocking: disabled$
    JAVA script blocking: disabled$
        ActiveX blocking: enabled$
)"),
                capture([&](html_out* o) { summary_print_blocking(o, &b); }));
}

TEST(SummaryPolicy, ContentAccessLists)
{
    std::vector<urlaccess_rec> entries(3);
    std::memset(entries.data(), 0, sizeof(urlaccess_rec) * entries.size());
    set_text(entries[0].description, "everyone");
    set_text(entries[0].source, "ANY_IP");
    entries[0].options = URLACCESS_OPT_CYBERNOT;
    // Bits 0, 7 and 11, one output line for each set bit, from the lowest bit up. A name attached
    // to the wrong bit would show here as a wrong line.
    entries[0].categories = 0x1 | 0x80 | 0x800;
    set_text(entries[1].description, "guests");
    set_text(entries[1].source, "GUESTS");
    // A disabled entry changes layout: the word Disabled takes the place beside the number and the
    // description moves to a line of its own.
    entries[1].options = URLACCESS_OPT_DISABLED | URLACCESS_OPT_WEBSENSE;
    entries[1].categories = 0xfff;   // not shown without the CyberNOT facility
    set_text(entries[2].description, "lab");
    // The options of this entry stay zero, so the facilities line must say none and no category
    // list may follow it.
    set_text(entries[2].source, "LAB");
    const auto list = list_of(entries);
    EXPECT_TEXT(golden(R"(     1 #everyone$
                Source address: ANY_IP$
                    Facilities: CyberNOT$
       CyberNOT types to block:$
             Violence / Profanity$
             Drugs / Drug Culture$
             Alcohol and Tobacco$
     2 Disabled$
       #guests$
                Source address: GUESTS$
                    Facilities: WebSENSE$
     3 #lab$
                Source address: LAB$
                    Facilities: none$
)"),
                capture([&](html_out* o) { summary_print_urlaccess(o, &list); }));

    // A value-initialised list has no entries. The printer answers with a single none line, so the
    // reader can tell an empty section from a missing one.
    const section_list<urlaccess_rec> empty{};
    EXPECT_TEXT("     none\n", capture([&](html_out* o) { summary_print_urlaccess(o, &empty); }));
}

TEST(SummaryPolicy, RemoteAdministration)
{
    apps_rec a{};
    // The two servers are set up as opposites: the enabled one has updates off, the disabled one
    // has updates on and a port.
    a.www_enabled = 1;
    a.www_allow_updates = 0;
    a.www_port = 8080;
    a.rmc_enabled = 0;
    // Must leave no trace in the output: a server that is off gets its state line alone, without
    // updates or port.
    a.rmc_allow_updates = 1;
    a.rmc_port = 77;
    EXPECT_TEXT(golden(R"(    WWW  Server: enabled$
        Updates: disabled$
           Port: 8080$
$
    RMC  Server: disabled$
)"),
                capture([&](html_out* o) { summary_print_apps(o, &a); }));
}

TEST(SummaryPolicy, Vpns)
{
    std::vector<vpn_rec> vpns(3);
    std::memset(vpns.data(), 0, sizeof(vpn_rec) * vpns.size());
    set_text(vpns[0].description, "branch");
    vpns[0].source = object("ANY_IP");
    vpns[0].destination = literal(ADDRESS_KIND_NETWORK, ip4(10, 9, 1, 7), ip4(255, 255, 0, 0));
    vpns[0].remote_gateway = ip4(198, 51, 100, 1);
    vpns[0].options = VPN_OPT_IKE | VPN_OPT_PFS_GROUP5;
    // Encryption and hash are stored as numbers and printed as names. Here 6 reads strong and 25
    // reads all; the next VPN covers 4 as des and 21 as hmac-md5.
    vpns[0].encryption = 6;
    vpns[0].hash = 25;
    vpns[0].spi_in = 7;   // an IKE VPN shows no SPI
    set_text(vpns[1].description, "legacy");
    vpns[1].source = literal(ADDRESS_KIND_HOST, ip4(10, 1, 0, 5));
    vpns[1].destination = literal(ADDRESS_KIND_RANGE, ip4(10, 8, 0, 1), ip4(10, 8, 0, 9));
    vpns[1].local_gateway = ip4(192, 0, 2, 10);
    vpns[1].remote_gateway = ip4(198, 51, 100, 2);
    vpns[1].options = VPN_OPT_DISABLED | VPN_OPT_PFS_GROUP1;   // a manual VPN shows no PFS group
    vpns[1].encryption = 4;
    vpns[1].hash = 21;
    vpns[1].spi_in = 256;
    // The largest 32-bit value. It must print as 4294967295; a signed conversion would show -1.
    vpns[1].spi_out = 0xffffffff;
    // Names holding the words the lines are known by stay on their line.
    set_text(vpns[2].description, "odd names");
    vpns[2].source = object("x Hash: y");
    vpns[2].destination = object("z SPI w");
    // Both groups are set at once. One group line is printed, and group 1 wins over group 5.
    vpns[2].options = VPN_OPT_IKE | VPN_OPT_PFS_GROUP1 | VPN_OPT_PFS_GROUP5;
    // An unlisted hash number falls back to none, the same word that the zero encryption of this
    // VPN gives.
    vpns[2].hash = 7;   // no such algorithm
    vpns_rec section{};
    section.count = 3;
    // The section only points at the vector's storage, so vpns must stay alive and must not grow
    // until the printing is done.
    section.entries = vpns.data();
    EXPECT_TEXT(golden(R"(     1 #branch$
              Key exchange: IKE$
                  Networks: ANY_IP -> 10.9.0.0/255.255.0.0$
                  Gateways: 0.0.0.0 -> 198.51.100.1$
                Encryption: strong$
                      Hash: all$
             PFS key group: Diffie-Hellman group 5$
$
     2 Disabled$
       #legacy$
              Key exchange: MANUAL$
                  Networks:        10.1.0.5 -> 10.8.0.1-10.8.0.9$
                  Gateways: 192.0.2.10 -> 198.51.100.2$
                Encryption: des$
                      Hash: hmac-md5$
                       SPI: 256 4294967295$
$
     3 #odd names$
              Key exchange: IKE$
                  Networks: x Hash: y -> z SPI w$
                  Gateways: 0.0.0.0 -> 0.0.0.0$
                Encryption: none$
                      Hash: none$
             PFS key group: Diffie-Hellman group 1$
)"),
                capture([&](html_out* o) { summary_print_vpns(o, &section); }));

    // The array pointer is null here while the count says two. The printer has to check the
    // pointer before it trusts the count, or it would read through null.
    vpns_rec none{};
    none.count = 2;   // a count without an array holds nothing
    EXPECT_TEXT("     none\n", capture([&](html_out* o) { summary_print_vpns(o, &none); }));
}

TEST(SummaryPolicy, Rip)
{
    rip_rec r{};
    // The first interface keeps options of zero and is still listed, with a blank enabled column
    // and none in the other three.
    r.options = RIP_OPT_ENABLED | RIP_OPT_ADVERTISE_DEFAULT;
    r.count = 3;
    set_text(r.interfaces[0].name, "EXTERNAL");
    set_text(r.interfaces[1].name, "PROTECTED");
    // 31 sets the low five bits, which turns the interface on and gives both versions for input
    // and for output. The authentication type is a separate flag on top.
    r.interfaces[1].options = 31 | RIP_IFACE_AUTH_MD5;
    // Passwords are never shown: one asterisk stands for each character, so rippass gives seven
    // and pw gives two.
    set_text(r.interfaces[1].password, "rippass");
    set_text(r.interfaces[2].name, "PSN");
    // One version in each direction, and a different one, so that input and output cannot be mixed
    // up unnoticed: v2 comes in, v1 goes out.
    r.interfaces[2].options = RIP_IFACE_ENABLED | RIP_IFACE_ACCEPT_V2 | RIP_IFACE_SEND_V1 | RIP_IFACE_AUTH_CLEAR;
    set_text(r.interfaces[2].password, "pw");
    EXPECT_TEXT(golden(R"(    Enabled: yes$
$
    Interface  Enabled  Input   Output  Password$
    ---------  -------  -----   ------  ----------------------------$
    EXTERNAL            none    none    none   $
    PROTECTED  X        both    both    md5    *******$
    PSN        X        v2      v1      clear  **$
$
    Advertise default route: yes$
)"),
                capture([&](html_out* o) { summary_print_rip(o, &r); }));

    // RIP counts as enabled only when it is on and runs on some interface.
    rip_rec off = r;
    // Clears the section's enabled bit and keeps the default route bit and two enabled interfaces.
    // Neither may bring the table or the advertise line back.
    off.options = RIP_OPT_ADVERTISE_DEFAULT;
    EXPECT_TEXT("    disabled\n", capture([&](html_out* o) { summary_print_rip(o, &off); }));
    rip_rec idle = r;
    // The section itself stays enabled. Just the enabled bit of each interface is removed, so
    // leftover accept, send and authentication bits must not count as a running interface.
    for (auto& entry : idle.interfaces)
        entry.options &= ~RIP_IFACE_ENABLED;
    EXPECT_TEXT("    disabled\n", capture([&](html_out* o) { summary_print_rip(o, &idle); }));
}

TEST(SummaryPolicy, StaticRoutesAliasesTunnelsAndMaps)
{
    std::vector<route_rec> routes = {{ip4(10, 2, 0, 0), ip4(255, 255, 0, 0), ip4(10, 1, 0, 254)},
                                     {0, 0, ip4(192, 0, 2, 1)}};
    const auto route_list = list_of(routes);
    EXPECT_TEXT(golden(R"(    Index  IP Address      Netmask           Gateway        $
    -----  --------------- ---------------   ---------------$
    1      10.2.0.0        255.255.0.0       10.1.0.254     $
    2      0.0.0.0         0.0.0.0           192.0.2.1      $
)"),
                capture([&](html_out* o) { summary_print_routes(o, &route_list); }));

    std::vector<alias_rec> aliases(1);
    aliases[0] = alias_rec{};
    set_text(aliases[0].interface, "EXTERNAL");
    aliases[0].address = ip4(192, 0, 2, 11);
    aliases[0].netmask = ip4(255, 255, 255, 0);
    const auto alias_list = list_of(aliases);
    EXPECT_TEXT(golden(R"(    Index  Interface            IP Address      Netmask        $
    -----  -------------------  --------------- ---------------$
    1      EXTERNAL             192.0.2.11      255.255.255.0  $
)"),
                capture([&](html_out* o) { summary_print_aliases(o, &alias_list); }));

    // Tunnel ports are stored in network order.
    auto tunnel = [](uint16_t protocol, uint32_t from, uint16_t from_port, uint32_t to, uint16_t to_port,
                     uint32_t options) {
        tunnel_rec t{};
        t.protocol = protocol;
        t.from_address = from;
        // Writes the high byte first: port 80 is stored as 00 50. A printer that read the field
        // directly on a little-endian machine would show 20480.
        put_be16(&t.from_port, from_port);
        t.to_address = to;
        put_be16(&t.to_port, to_port);
        t.options = options;
        return t;
    };
    std::vector<tunnel_rec> tunnels = {
        tunnel(6, ip4(192, 0, 2, 10), 80, ip4(10, 1, 0, 5), 8080, TUNNEL_OPT_HIDE),
        tunnel(47, ip4(192, 0, 2, 10), 0, ip4(10, 1, 0, 7), 0, TUNNEL_OPT_FILTER),
        tunnel(17, ip4(192, 0, 2, 10), 53, ip4(10, 1, 0, 53), 5353, TUNNEL_OPT_HIDE | TUNNEL_OPT_FILTER),
        tunnel(255, 0, 65535, ip4(10, 1, 0, 9), 1, 0),
    };
    const auto tunnel_list = list_of(tunnels);
    EXPECT_TEXT(golden(R"(    Index  Protocol  From IP Address  Port   To IP Address    Port   Options$
    -----  --------  ---------------  -----  ---------------  -----  -----------$
    1      TCP       192.0.2.10       80     10.1.0.5         8080   hide$
    2      ???       192.0.2.10       0      10.1.0.7         0      filter$
    3      UDP       192.0.2.10       53     10.1.0.53        5353   hide filter$
    4      ALL       0.0.0.0          65535  10.1.0.9         1     $
)"),
                capture([&](html_out* o) { summary_print_tunnels(o, &tunnel_list); }));

    std::vector<map_rec> maps(3);
    // The three kinds of source share one 32-character column. An object gives its name, a network
    // its first and last address, and a host its address with the second half blank.
    maps[0] = map_rec{object("SERVERS"), ip4(192, 0, 2, 12)};
    maps[1] = map_rec{literal(ADDRESS_KIND_NETWORK, ip4(10, 1, 2, 3), ip4(255, 255, 255, 0)), ip4(192, 0, 2, 13)};
    maps[2] = map_rec{literal(ADDRESS_KIND_HOST, ip4(10, 1, 0, 6)), ip4(192, 0, 2, 14)};
    const auto map_list = list_of(maps);
    EXPECT_TEXT(golden(R"(    Index  From - Object or Address Range    To IP Address  $
    -----  --------------------------------  ---------------$
    1      SERVERS                           192.0.2.12     $
    2      10.1.2.0         10.1.2.255       192.0.2.13     $
    3      10.1.0.6                          192.0.2.14     $
)"),
                capture([&](html_out* o) { summary_print_maps(o, &map_list); }));
}

TEST(SummaryPolicy, AddressObjects)
{
    std::vector<objaddr_rec> objects(2);
    std::memset(objects.data(), 0, sizeof(objaddr_rec) * objects.size());
    set_text(objects[0].name, "ANY_IP");
    set_text(objects[0].description, "DEFAULT: Matches all IP addresses.");
    objects[0].member_count = 1;
    objects[0].members[0] = literal(ADDRESS_KIND_RANGE, 0, 0xffffffff);
    set_text(objects[1].name, "SERVERS");
    // The member count decides how many rows follow. This object has no description, and its
    // heading still ends in the dash and a blank.
    objects[1].member_count = 4;
    objects[1].members[0] = literal(ADDRESS_KIND_HOST, ip4(10, 1, 0, 5));
    objects[1].members[1] = literal(ADDRESS_KIND_NETWORK, ip4(10, 1, 2, 3), ip4(255, 255, 255, 0));
    // A member may refer to another object. It is listed by name, not expanded into that object's
    // addresses, and unlike the literal rows it is not padded.
    objects[1].members[2] = object("ANY_IP");
    // The row is still printed with its index, so the numbering matches the stored members.
    objects[1].members[3] = literal(9, ip4(10, 1, 2, 3));   // an unknown kind has no text
    const auto list = list_of(objects);
    EXPECT_TEXT(golden(R"(    1      ANY_IP - DEFAULT: Matches all IP addresses.$
              Index  Beginning        Ending         $
              -----  ---------------  ---------------$
              1      0.0.0.0          255.255.255.255$
$
    2      SERVERS - $
              Index  Beginning        Ending         $
              -----  ---------------  ---------------$
              1      10.1.0.5                        $
              2      10.1.2.0         10.1.2.255     $
              3      ANY_IP$
              4      $
$
)"),
                capture([&](html_out* o) { summary_print_objaddr(o, &list); }));

    // Unlike the other lists in this suite, an empty object list prints nothing at all, not even a
    // none line.
    const section_list<objaddr_rec> empty{};
    EXPECT_TEXT("", capture([&](html_out* o) { summary_print_objaddr(o, &empty); }));
}

TEST(SummaryPolicy, FilterLists)
{
    std::vector<filter_rec> filters(3);
    std::memset(filters.data(), 0, sizeof(filter_rec) * filters.size());
    // Assigns the whole record, so the description has to be set after it or it would be
    // overwritten.
    filters[0] = deny_high_ports_rule();
    set_text(filters[0].description, "block high ports");
    // A reference into the vector: adding filters while it is in use could move the storage and
    // leave it dangling.
    filter_rec& timed = filters[1];
    set_text(timed.description, "dns out");
    set_text(timed.interface, "PROTECTED");
    timed.source.address = literal(ADDRESS_KIND_HOST, ip4(10, 1, 0, 5));
    timed.destination.address = object("ANY_IP");
    // The range flag stays zero, so the three ports are listed one by one. With the flag set, the
    // first two would be joined as 53:54.
    timed.destination.port_count = 3;
    timed.destination.ports[0] = 53;
    timed.destination.ports[1] = 54;
    timed.destination.ports[2] = 55;
    timed.protocol = FILTER_PROTO_UDP;
    // Printed because the option bit below is set, whatever the protocol is; this rule is UDP and
    // still shows flags 18.
    timed.tcp_flags = 18;
    timed.options = FILTER_OPT_ACCEPT | FILTER_OPT_TIME_BASED | FILTER_OPT_TCP_FLAGS;
    set_text(timed.time_group, "WORKDAYS");
    timed.schedule[2] = 48;   // the summary names the group, not the cached schedule
    filter_rec& tricky = filters[2];
    set_text(tricky.description, "tricky");
    // The rule is broken into lines before its from and to parts. A printer that searched the
    // finished text for those words would break inside this name.
    set_text(tricky.interface, "x from y to z");
    tricky.source.address = object("a to b");
    tricky.destination.address = literal(ADDRESS_KIND_HOST, ip4(10, 0, 0, 1));
    tricky.protocol = 47;
    // Without the accept bit the rule reads Deny, and the disabled mark comes in front of it.
    // Protocol 47 has no name here and is printed as a number.
    tricky.options = FILTER_OPT_DISABLED | FILTER_OPT_NO_LOG;
    const auto list = list_of(filters);
    EXPECT_TEXT(golden(R"(     1 #block high ports$
       Deny   ANY TCP  log$
          from 10.1.2.0/255.255.255.0 1024:65535 $
            to "WEB" 80 $
$
     2 #dns out$
       Accept "PROTECTED" UDP  timeBased$
          from 10.1.0.5$
            to "ANY_IP" 53 54 55  flags 18 timeGroup WORKDAYS$
$
     3 #tricky$
       DISABLED - Deny   "x from y to z" 47   nolog$
          from "a to b"$
            to 10.0.0.1$
)"),
                capture([&](html_out* o) { summary_print_filters(o, &list); }));

    const section_list<filter_rec> empty{};
    EXPECT_TEXT("     none\n", capture([&](html_out* o) { summary_print_filters(o, &empty); }));
}

TEST(SummaryPolicy, TimeGroupsAndProtocols)
{
    std::vector<timegroup_rec> groups(2);
    std::memset(groups.data(), 0, sizeof(timegroup_rec) * groups.size());
    set_text(groups[0].name, "WORKDAYS");
    set_text(groups[0].description, "office hours");
    // Each day owns two slots, start at 2 * day and end at 2 * day + 1, in steps of ten minutes.
    // 48 is 480 minutes, or 8:00, and 102 is 1020 minutes, or 17:00. Days 0 and 6 stay zero and
    // print 0:00-0:00.
    for (int day = 1; day <= 5; day++) {
        groups[0].schedule[2 * day] = 48;
        groups[0].schedule[2 * day + 1] = 102;
    }
    set_text(groups[1].name, "NIGHT");
    // Day 0 this time, near the end of the scale: 132 is 1320 minutes, or 22:00, and 143 is 1430
    // minutes, or 23:50. The group has no description, and its line is still printed, holding the
    // indent alone.
    groups[1].schedule[0] = 132;
    groups[1].schedule[1] = 143;
    const auto group_list = list_of(groups);
    EXPECT_TEXT(golden(R"(     1 WORKDAYS$
       office hours$
       0:00-0:00 8:00-17:00 8:00-17:00 8:00-17:00 8:00-17:00 8:00-17:00 0:00-0:00 $
     2 NIGHT$
       $
       22:00-23:50 0:00-0:00 0:00-0:00 0:00-0:00 0:00-0:00 0:00-0:00 0:00-0:00 $
)"),
                capture([&](html_out* o) { summary_print_timegroups(o, &group_list); }));
    // The empty text differs from the other lists: four blanks and a capital N.
    const section_list<timegroup_rec> no_groups{};
    EXPECT_TEXT("    None\n", capture([&](html_out* o) { summary_print_timegroups(o, &no_groups); }));

    // The last name is left empty and filled by the copy below, because C++ rejects a string
    // literal that leaves no room for its terminator in the array.
    std::vector<proto_rec> protocols = {{2, "IGMP"}, {50, "ESP"}, {51, "AH"}, {99, {}}};
    std::memcpy(protocols[3].name, "ABCDEFGHIJ", 10);   // fills the field, no terminator
    const auto proto_list = list_of(protocols);
    EXPECT_TEXT(golden(R"(    Index  Name        Number$
    -----  ----------  ------$
    1      IGMP        2$
    2      ESP         50$
    3      AH          51$
    4      ABCDEFGHIJ  99$
)"),
                capture([&](html_out* o) { summary_print_protocols(o, &proto_list); }));
}

TEST(SummaryPolicy, FilterPreferences)
{
    // Both defaults must be set before filtparms_default fills the record. They surface in the
    // second output, where the server name and the pager code come from here and not from an
    // assignment to f.
    filtparms_set_default_email_server("mail.vendor.test");
    filtparms_set_default_pager_code(",,,,,,1234#");
    filtparms_rec f;
    // Fills a record that was not initialised, so each value in the text below is a default. Email
    // and pager still read disabled, although a server and a code are known, because their service
    // bits are off.
    filtparms_default(&f);
    EXPECT_TEXT(golden(R"(    DEFAULT LOGGING$
        Log ALL packets rejected.$
$
    ALARMS$
        Send email for alarms when 10 seen within 120 seconds.$
        Send a maximum of 500 alarms per email.$
        Do not attempt to log host names using reverse DNS.$
        Do not attempt to send page when alarm threshold reached.$
$
    GENERAL$
                    Stealth mode: disabled $
        Doorknob twists generate: alarm logMessage$
         Address spoofs generate: alarm logMessage$
$
    EMAIL SERVER$
           disabled$
$
    SNMP TRAPS$
           disabled$
$
    PAGER$
           disabled$
)"),
                capture([&](html_out* o) { summary_print_filtparms(o, &f); }));

    // Replaces the whole flag word, so the default logging choice is gone as well. One protocol
    // with three actions gives a comma-separated list, and the two bare masks switch on the words
    // of the doorknob and spoofing lines.
    f.log_flags = FILTPARMS_LOG_UDP | FILTPARMS_LOG_RECEIVED | FILTPARMS_LOG_ACCEPTED | FILTPARMS_LOG_MATCHED |
                  FILTPARMS_REVERSE_DNS | FILTPARMS_STEALTH | FILTPARMS_PAGE_AT_THRESHOLD | 0xF000 | 0x70000;
    f.alarm_threshold = 3;
    f.alarm_window = 60;
    f.alarms_per_email = 20;
    // Each service bit turns one disabled line into a detail block. The recipient, the modem speed
    // and the pager code are not assigned in this test, so those lines show the defaults.
    f.services = FILTPARMS_SVC_EMAIL | FILTPARMS_SVC_SNMP_TRAPS | FILTPARMS_SVC_PAGER;
    set_text(f.email_from, "fw@example.test");
    set_text(f.snmp_manager, "10.1.0.20");
    f.pager_port = 2;   // COM2, printed as stored
    set_text(f.pager_phone, "5550199");
    EXPECT_TEXT(golden(R"(    DEFAULT LOGGING$
        Log UDP packets  received, accepted, matched.$
$
    ALARMS$
        Send email for alarms when 3 seen within 60 seconds.$
        Send a maximum of 20 alarms per email.$
        Attempt to log host names using reverse DNS.$
        Attempt to send page when alarm threshold reached.$
$
    GENERAL$
                    Stealth mode: enabled $
        Doorknob twists generate: alarm email icmp logMessage$
         Address spoofs generate: alarm email logMessage$
$
    EMAIL SERVER$
           Server name: mail.vendor.test$
                  From: fw@example.test$
                    To: postmaster$
$
    SNMP TRAPS$
               Enabled: yes$
               SNMP manager: 10.1.0.20$
$
    PAGER$
               Enabled: yes$
                       Port: 2$
                      Speed: 4800$
               Phone number: 5550199$
                 Pager code: ,,,,,,1234#$
)"),
                capture([&](html_out* o) { summary_print_filtparms(o, &f); }));

    // The protocol choice comes first. A protocol without actions says none, while no protocol, or
    // two flagged together, counts as disabled logging.
    const std::pair<uint32_t, const char*> logging[] = {
        {FILTPARMS_LOG_TCP, "        Log TCP packets none.\n"},
        {FILTPARMS_LOG_ICMP | FILTPARMS_LOG_REJECTED | FILTPARMS_LOG_MATCHED,
         "        Log ICMP packets rejected, matched.\n"},
        {FILTPARMS_LOG_UDP | FILTPARMS_LOG_TCP, "        Default logging is disabled.\n"},
        {0, "        Default logging is disabled.\n"},
    };
    for (const auto& [flags, line] : logging) {
        f.log_flags = flags;
        const std::string text = capture([&](html_out* o) { summary_print_filtparms(o, &f); });
        // Compares the first section alone: adding 1 keeps the newline that ends its last line and
        // drops the blank one. If no blank line were found, npos + 1 wraps to 0 and the comparison
        // fails on an empty text. The flags are streamed to identify the failing row.
        EXPECT_EQ(text.substr(0, text.find("\n\n") + 1), std::string("    DEFAULT LOGGING\n") + line) << flags;
    }
}

TEST(SummaryPolicy, PassThroughHosts)
{
    std::vector<passhost_rec> hosts(3);
    std::memset(hosts.data(), 0, sizeof(passhost_rec) * hosts.size());
    hosts[0].address = literal(ADDRESS_KIND_HOST, ip4(172, 16, 0, 9));
    set_text(hosts[0].interface, " ");   // blank: any interface
    hosts[0].options = PASSHOST_OPT_INBOUND;
    // The options stay zero for this host and the next. There is no inbound bit, so both must read
    // outbound.
    hosts[1].address = object("SERVERS");
    set_text(hosts[1].interface, "PSN");
    hosts[2].address = literal(ADDRESS_KIND_NETWORK, ip4(10, 3, 4, 5), ip4(255, 255, 0, 0));
    // Longer than the dashes of the interface column: the name is printed whole and the option
    // still follows after blanks.
    set_text(hosts[2].interface, "a-twenty-char-iface!");
    const auto list = list_of(hosts);
    EXPECT_TEXT(golden(R"(    Index  Object or Address Range           Interface            Options$
    -----  --------------------------------  ------------------   ---------$
    1      172.16.0.9                        ANY                  inbound$
    2      SERVERS                           PSN                  outbound$
    3      10.3.0.0         10.3.255.255     a-twenty-char-iface!  outbound$
)"),
                capture([&](html_out* o) { summary_print_passhosts(o, &list); }));
}

TEST(SummaryPolicy, Timeouts)
{
    // Left uninitialised, since timeouts_default has to set each field the printer reads.
    timeouts_rec t;
    timeouts_default(&t);
    EXPECT_TEXT(golden(R"(                      ICMP: 15 seconds$
          TCP wait for ACK: 30 seconds$
                       TCP: 600 seconds$
    TCP keep alive enabled: yes$
                       UDP: 600 seconds$
          Wait after close: 20 seconds$
)"),
                capture([&](html_out* o) { summary_print_timeouts(o, &t); }));
    // The stored flag means off while the printed line says enabled, so setting it must turn yes
    // into no.
    t.keepalive_off = TIMEOUTS_KEEPALIVE_OFF;
    EXPECT_NE(capture([&](html_out* o) { summary_print_timeouts(o, &t); }).find("TCP keep alive enabled: no\n"),
              std::string::npos);
}

}  // namespace
