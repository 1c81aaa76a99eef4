// test_summary_basic.cpp -- the summary printers of the basic configuration and services sections.
#include <cstring>
#include <gtest/gtest.h>

#include "config/contact.h"
#include "config/ppp.h"
#include "reports/summary.h"
#include "tests/reports/test_summary_util.h"
#include "tests/support/byte_fixture.h"

namespace {

// Appends a card at nic_count and raises the count. The nics array must still have a free slot,
// and mac must not hold more bytes than mac_address; the cards in these tests pass six.
void add_nic(netinfo_rec& n, const char* name, uint32_t media, std::initializer_list<uint8_t> mac, uint32_t mtu)
{
    nic_rec& c = n.nics[n.nic_count++];
    set_text(c.name, name);
    c.media = media;
    std::copy(mac.begin(), mac.end(), c.mac_address);
    c.mtu = mtu;
}

// Covers the two tables and the two lines after them, with one row for each special case. The "$"
// ends each golden line so that blanks before it can be seen, as after the "up" of xl0.
TEST(SummaryBasic, NetworkInformationTablesAndDefaultRoute)
{
    netinfo_rec n{};
    set_text(n.host_name, "gate");
    // The address is not what gets printed: an interface named PPP is enough to make the default
    // route "PPP", even though its option word is 0 here.
    n.default_route = ip4(192, 0, 2, 1);
    add_iface(n, "EXTERNAL", 1, ip4(192, 0, 2, 10), ip4(255, 255, 255, 0), 0, "de0");
    add_iface(n, "PPP", 1, 0, ip4(255, 0, 0, 0), 0, "de9");   // named PPP: no netmask, NIC "PPP"
    add_iface(n, "inside", 2, ip4(10, 1, 0, 1), ip4(255, 255, 0, 0), IFACE_OPT_DHCP, "de1");
    // The name column holds 19 characters, so this name is cut to "a-very-long-interfa". The blank
    // card name prints as nothing at all, which leaves the row ending after the netmask column.
    add_iface(n, "a-very-long-interface-name", 9, ip4(10, 2, 0, 1), ip4(255, 255, 255, 0), 0, "  ");
    add_nic(n, "de0", 0x100 | NIC_MEDIA_LINK_REPORTED | NIC_MEDIA_LINK_UP, {0x00, 0xa0, 0xc9, 0x12, 0x34, 0x5f}, 1500);
    // A MAC address of six zero bytes counts as unknown and prints as question marks. The link is
    // reported but not up, so the state is "down".
    add_nic(n, "de1", 0x2 | NIC_MEDIA_LINK_REPORTED, {0, 0, 0, 0, 0, 0}, 1400);
    add_nic(n, "", 0x2, {1, 2, 3, 4, 5, 6}, 1500);   // a blank name is no NIC
    add_nic(n, "ppp", 0, {1, 2, 3, 4, 5, 6}, 1500);
    // An option code that is no single table value shows no option.
    add_nic(n, "xl0", 0x3 | 0x1000000 | NIC_MEDIA_LINK_REPORTED | NIC_MEDIA_LINK_UP, {2, 0, 0, 0, 0, 1}, 9000);

    EXPECT_TEXT(golden(R"(    LOGICAL INTERFACES$
     Name                 Type        IP Address       Netmask          NIC  $
     -------------------  ---------   ---------------  ---------------  -----$
     EXTERNAL             EXTERNAL    192.0.2.10       255.255.255.0    de0$
     PPP                  EXTERNAL    0.0.0.0                           PPP$
     inside               PROTECTED   10.1.0.1         255.255.0.0      de1 DHCP$
     a-very-long-interfa  ????        10.2.0.1         255.255.255.0    $
$
    NETWORK INTERFACE CARDS$
     NIC    MAC Address        MTU    State  Options$
     -----  -----------------  -----  -----  -------$
     de0    00:a0:c9:12:34:5f  1500   up     TX_100MB$
     de1    ??:??:??:??:??:??  1400   down   AUTO$
     ppp                       1500   ???  $
     xl0    02:00:00:00:00:01  9000   up   $
$
    Default route (gateway): PPP$
                   Hostname: gate$
)"),
                capture([&](html_out* o) { summary_print_netinfo(o, &n); }));
}

// Without a PPP interface the line shows the stored address if there is one, else "DHCP" if the
// interface uses it, else nothing.
TEST(SummaryBasic, DefaultRouteWithoutPpp)
{
    struct Case {
        uint32_t route;
        uint32_t options;
        const char* expected;
    };
    const Case cases[] = {
        {ip4(192, 0, 2, 1), IFACE_OPT_DHCP, "192.0.2.1"},   // an address wins over DHCP
        {0, IFACE_OPT_DHCP, "DHCP"},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        netinfo_rec n{};
        n.default_route = c.route;
        add_iface(n, "lan", 2, 0, 0, c.options, "de0");
        const std::string text = capture([&](html_out* o) { summary_print_netinfo(o, &n); });
        // The line breaks at both ends tie the match to a whole line. Without the last one the
        // empty case would match whatever text followed the colon.
        EXPECT_NE(text.find(std::string("\n    Default route (gateway): ") + c.expected + "\n"), std::string::npos)
            << text;
    }
}

// Builds on the defaults: what is not set here, such as the chat scripts, the speed and the retry
// counts, comes from ppp_default and shows up in the golden text.
ppp_rec sample_ppp()
{
    ppp_rec p;
    // The record is not initialised before this call, so it has to come before any field is set.
    ppp_default(&p);
    set_text(p.user, "dialer");
    set_text(p.password, "s3cret");
    set_text(p.phone, "5551234");
    p.local_address = ip4(10, 99, 0, 1);
    p.local_prefix = 24;
    p.remote_address = ip4(10, 99, 0, 2);
    // The bits are added to the defaults, not assigned, so that the on-demand mode and the cts/rts
    // setting in the expected text survive.
    p.options |= PPP_OPT_CHAP | PPP_OPT_EVEN_PARITY;
    set_text(p.auth_name, "gw");
    set_text(p.auth_password, "abc");
    p.debug = PPP_DEBUG_PHASE | PPP_DEBUG_LCP | PPP_DEBUG_ASYNC;
    return p;
}

TEST(SummaryBasic, PppWithTheDefaultChatScripts)
{
    const ppp_rec p = sample_ppp();
    // The dial chat shows the wrapping: up to "TIMEOUT 60" it takes 54 characters, and CONNECT
    // would bring it to 62, so that word moves whole to the next line, under the value column. The
    // login chat has 52 and stays on one line. Both passwords print as stars, six for "s3cret" and
    // three for "abc".
    EXPECT_TEXT(golden(R"(    Connection type: On-demand$
               Port: COM1$
          User name: dialer$
           Password: ******$
                     Default            Negotiated$
      Local address: 10.99.0.1/24      $
     Remote address: 10.99.0.2         $
             Parity: even$
              Speed: 57600$
        Use cts/rts: yes$
            Retries: 3$
    Retry wait time: 10 seconds$
            Timeout: 600 seconds$
       Phone number: 5551234$
     Abort keywords: BUSY NO\sCARRIER NO\sDIALTONE$
          Dial chat: TIMEOUT 5 "" ATE1V1Q0 OK-AT-OK \dATDT${NUM} TIMEOUT 60$
                     CONNECT$
         Login chat: TIMEOUT 5 gin:-\r-gin: ${USERNAME} word: ${PASSWORD}$
  Address and field: enable  accept$
Line quality report: disable deny$
        Predictor 1: enable  accept$
     Protocol field: enable  accept$
       Van Jacobson: enable  accept$
     Authentication: chap$
          Auth name: gw$
      Auth password: ***$
              Debug: phase LCP async$
)"),
                capture([&](html_out* o) { summary_print_ppp(o, &p); }));
}

TEST(SummaryBasic, PppMultiLinkLongWordsAndUnterminatedScript)
{
    ppp_rec p{};
    // The record starts from zero, so these are its only options. That is why the speed and counts
    // print as 0 and the negotiated options all read "disable deny". With multi-link on, a list of
    // ports takes the place of the single port line.
    p.options = PPP_OPT_ON_ENABLE | PPP_OPT_DEDICATED | PPP_OPT_MULTILINK | PPP_OPT_PAP | PPP_OPT_ODD_PARITY;
    // Slot 1 is left at 0 between two used ones. The printer skips it and goes on, giving "COM1
    // COM3" and not stopping at the gap.
    p.multilink_ports[0] = 1;
    p.multilink_ports[2] = 3;
    std::memset(p.dial_script, 'x', sizeof p.dial_script);   // no terminator: read within the field
    // Two words of 60 and 30 letters, 91 characters with the blank, do not fit on one line, so the
    // second starts a new one. A word is never split, as the long dial script above shows.
    std::string login(60, 'a');
    login += " " + std::string(30, 'b');
    set_text(p.login_script, login.c_str());
    EXPECT_TEXT(golden(R"(    Connection type: On-enable$
Dedicated$
   Multi-link ports: COM1 COM3 $
          User name: $
           Password: $
                     Default            Negotiated$
      Local address: 0.0.0.0           $
     Remote address: 0.0.0.0           $
             Parity: odd$
              Speed: 0$
        Use cts/rts: no$
            Retries: 0$
    Retry wait time: 0 seconds$
            Timeout: 0 seconds$
       Phone number: $
     Abort keywords: $
          Dial chat: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx$
         Login chat: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa$
                     bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb$
  Address and field: disable deny$
Line quality report: disable deny$
        Predictor 1: disable deny$
     Protocol field: disable deny$
       Van Jacobson: disable deny$
     Authentication: pap$
          Auth name: $
      Auth password: $
              Debug: none$
)"),
                capture([&](html_out* o) { summary_print_ppp(o, &p); }));
}

TEST(SummaryBasic, PppWithoutConnectionModeKeepsItsLines)
{
    // A damaged record with no mode bit still ends the line it began.
    ppp_rec p{};
    const std::string text = capture([&](html_out* o) { summary_print_ppp(o, &p); });
    // The inner find gives the first line break, the outer one the second, and the last + 1 keeps
    // it, so exactly two lines are compared. The port is 0 in an empty record and prints as COM0.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "    Connection type: \n               Port: COM0\n");
}

TEST(SummaryBasic, Preferences)
{
    // Set before prefs_default, because the support address in the expected text is this default
    // and no field below sets it.
    contact_set_default_support_email("summaries@vendor.test");
    prefs_rec prefs;
    prefs_default(&prefs);
    set_text(prefs.name, "Pat Admin");
    set_text(prefs.company, "Example Co");
    set_text(prefs.email, "admin@example.test");
    set_text(prefs.phone, "555-0100");
    keyboard_rec keyboard{};
    // Code 12 is checked here and is left out of the table further down; together they cover 0 to
    // 13. The names are compared letter for letter as the printer writes them, "Slovian" and
    // "German-8859-1" included.
    keyboard.layout = 12;
    apps_rec apps{};
    apps.screen_saver_timeout = 900;
    EXPECT_TEXT(golden(R"(    CONTACT INFORMATION$
              Name: Pat Admin$
           Company: Example Co$
     Email Address: admin@example.test$
      Phone number: 555-0100$
     Support email: summaries@vendor.test$
$
    KEYBOARD LAYOUT$
     Slovian ISO-8859-1$
$
    SCREEN SAVER$
     Timeout: 900 seconds$
)"),
                capture([&](html_out* o) { summary_print_prefs(o, &prefs, &keyboard, &apps); }));

    // Every layout code has its name; 0, 1 and unknown codes are United States.
    const std::pair<uint32_t, const char*> layouts[] = {
        {0, "United States ISO-8859-1"}, {1, "United States ISO-8859-1"}, {2, "French ISO-8859-1"},
        {3, "German-8859-1"},            {4, "Japanese 106"},             {5, "Spanish ISO-8859-1"},
        {6, "United Kingdom ISO-8859-1"}, {7, "Belgian ISO-8859-1"},      {8, "Brazilian ISO-8859-1"},
        {9, "Danish ISO-8859-1"},        {10, "Italian ISO-8859-1"},      {11, "Latin ISO-8859-1"},
        {13, "Swedish ISO-8859-1"},      {99, "United States ISO-8859-1"},
    };
    // Just the layout changes from one round to the next. The heading before the name and the line
    // break after it make the match cover the whole line, so a name with extra text behind it
    // would fail.
    for (const auto& [code, name] : layouts) {
        keyboard.layout = code;
        const std::string text = capture([&](html_out* o) { summary_print_prefs(o, &prefs, &keyboard, &apps); });
        EXPECT_NE(text.find(std::string("KEYBOARD LAYOUT\n     ") + name + "\n"), std::string::npos) << code;
    }
}

TEST(SummaryBasic, DhcpServer)
{
    dhcps_subnet_rec subnets[2] = {};
    set_text(subnets[0].description, "office");
    subnets[0].begin = ip4(10, 1, 1, 10);
    subnets[0].end = ip4(10, 1, 1, 200);
    subnets[0].netmask = ip4(255, 255, 0, 0);
    // The lease time is printed as stored, with "minutes" behind it and no conversion.
    subnets[0].lease_time = 3600;
    set_text(subnets[0].domain, "office.example.test");
    subnets[0].name_server = ip4(10, 1, 0, 53);
    subnets[0].gateway = ip4(10, 1, 0, 1);
    subnets[0].exclusion_count = 2;
    subnets[0].exclusions[0] = {ip4(10, 1, 1, 50), ip4(10, 1, 1, 60)};
    subnets[0].exclusions[1] = {ip4(10, 1, 1, 100), ip4(10, 1, 1, 101)};
    // A disabled subnet is still listed in full, with a "Disabled" line under its description.
    subnets[1].flags = DHCPS_SUBNET_DISABLED;
    set_text(subnets[1].description, "lab");
    subnets[1].begin = ip4(10, 2, 0, 1);
    subnets[1].end = ip4(10, 2, 0, 9);
    subnets[1].netmask = ip4(255, 255, 255, 0);
    subnets[1].exclusion_count = -4;   // damaged: no exclusions
    dhcps_rec dhcps{};
    dhcps.services = DHCPS_SVC_ENABLED;
    dhcps.count = 2;
    // The records point at arrays on the stack. That is fine here because the printer only reads
    // them and nothing in this test releases them.
    dhcps.subnets = subnets;
    EXPECT_TEXT(golden(R"(     Enabled: yes$
     1 #office$
             Beginning: 10.1.1.10      $
                Ending: 10.1.1.200     $
                  Mask: 255.255.0.0    $
            Lease time: 3600 minutes$
                Domain: office.example.test$
           Name server: 10.1.0.53      $
               Gateway: 10.1.0.1       $
               Exclude:  1  10.1.1.50       10.1.1.60      $
                      :  2  10.1.1.100      10.1.1.101     $
     2 #lab$
       Disabled$
             Beginning: 10.2.0.1       $
                Ending: 10.2.0.9       $
                  Mask: 255.255.255.0  $
            Lease time: 0 minutes$
                Domain: $
           Name server: 0.0.0.0        $
               Gateway: 0.0.0.0        $
)"),
                capture([&](html_out* o) { summary_print_dhcps(o, &dhcps); }));

    dhcps_rec none{};
    none.count = 3;   // a count without an array holds nothing
    EXPECT_TEXT("     Enabled: no\n    No DHCP ranges defined\n",
                capture([&](html_out* o) { summary_print_dhcps(o, &none); }));
}

// One domain has hosts and gaps in its name lists, the other has a host count without an array;
// the empty record at the end shows the texts for no domains and no networks.
TEST(SummaryBasic, DnsServer)
{
    dnss_host_rec hosts[3] = {};
    hosts[0].options = DNSS_HOST_REVERSE;
    // The domain has this address too, yet it is printed in the host's row: a host's address is
    // left out only when it repeats that of the host before it.
    hosts[0].address = ip4(10, 1, 0, 5);
    set_text(hosts[0].names[0], "www");
    set_text(hosts[0].names[1], "web");
    hosts[1].options = DNSS_HOST_DISABLED;
    hosts[1].address = ip4(10, 1, 0, 5);   // the same address as the host before: not repeated
    set_text(hosts[1].names[0], "ftp");
    hosts[2].address = ip4(10, 1, 0, 6);
    set_text(hosts[2].names[0], "mail");
    dnss_domain_rec domains[2] = {};
    set_text(domains[0].name, "example.test");
    set_text(domains[0].description, "the main zone");
    domains[0].address = ip4(10, 1, 0, 5);
    set_text(domains[0].mail_exchangers[0], "mx1");
    // A blank entry between two used ones is passed over, giving "mx1 mx3".
    set_text(domains[0].mail_exchangers[1], " ");
    set_text(domains[0].mail_exchangers[2], "mx3");
    domains[0].host_count = 3;
    domains[0].hosts = hosts;
    set_text(domains[1].name, "old.test");
    domains[1].options = DNSS_DOMAIN_DISABLED;
    domains[1].host_count = 7;   // no array: no hosts
    dnss_net_rec network{ip4(10, 1, 0, 0), ip4(255, 255, 0, 0), "1.10.in-addr.arpa"};
    dnss_rec dnss{};
    dnss.services = DNSS_SVC_ENABLED;
    set_text(dnss.primary_name, "ns1.example.test");
    set_text(dnss.secondary_names[0], "ns2.example.test");
    // Slots 1 and 2 stay empty, so this checks that the printer looks at the later slots too and
    // does not stop at the first empty one.
    set_text(dnss.secondary_names[3], "ns4.example.test");
    set_text(dnss.contact, "hostmaster.example.test");
    dnss.domain_count = 2;
    dnss.domains = domains;
    dnss.network_count = 1;
    dnss.networks = &network;
    EXPECT_TEXT(golden(R"(          Enabled: yes$
     Primary name: ns1.example.test$
        Secondary: ns2.example.test ns4.example.test$
    Email contact: hostmaster.example.test$
$
    DOMAINS$
     1 example.test$
       #the main zone$
                State: enabled$
       Domain address: 10.1.0.5$
       Mail exchangers: mx1 mx3$
$
       HOSTS$
         Index  Disabled  RDNS  IP Address       Names$
         -----  ________  ----  ---------------  -------------------------------$
             1             X    10.1.0.5         www  web  $
             2   X                               ftp    $
             3                  10.1.0.6         mail    $
$
     2 old.test$
       #$
                State: disabled$
       Domain address: 0.0.0.0$
       Mail exchangers:$
$
       HOSTS$
         Index  Disabled  RDNS  IP Address       Names$
         -----  ________  ----  ---------------  -------------------------------$
$
    NETWORKS$
      Index  Network Address  Netmask          Reverse Zone Name$
      -----  ---------------  ---------------  ------------------------------$
          1  10.1.0.0         255.255.0.0      1.10.in-addr.arpa$
)"),
                capture([&](html_out* o) { summary_print_dnss(o, &dnss); }));

    // With no domains the whole list gives way to one sentence. That differs from a domain without
    // hosts, as old.test above, which keeps its HOSTS heading and empty table.
    const dnss_rec empty{};
    EXPECT_TEXT(golden(R"(          Enabled: no$
     Primary name: $
        Secondary:$
    Email contact: $
$
    No domains defined$
$
    No networks defined$
)"),
                capture([&](html_out* o) { summary_print_dnss(o, &empty); }));
}

TEST(SummaryBasic, EmailProxy)
{
    // The defaults have to be in place before eproxy_default fills the record, since the server
    // and MAPS names in the expected text come from them.
    eproxy_set_default_mail_server("smtp.vendor.test");
    const char* maps[] = {"rbl.vendor.test", "dul.vendor.test", "relays1.vendor.test", "relays2.vendor.test"};
    for (int i = 0; i < 4; i++)
        eproxy_set_default_maps_host(i, maps[i]);
    eproxy_rec e;
    eproxy_default(&e);
    // The default proxy is off. It already has its server names, but none of them is printed while
    // it is disabled.
    EXPECT_TEXT("    disabled\n", capture([&](html_out* o) { summary_print_eproxy(o, &e); }));

    // Adding the bits keeps those the default has set: MAPS 1 and 2 and the use of MX are on
    // without being named here. MAPS 4 is added, and MAPS 3 stays disabled but still shows its
    // host.
    e.options |= EPROXY_OPT_ENABLED | EPROXY_OPT_VERIFY_REVERSE | EPROXY_OPT_MAPS4;
    set_text(e.alternate_server, "smtp2.example.test");
    set_text(e.domain, "example.test");
    e.max_size = 2048;
    EXPECT_TEXT(golden(R"(               Enabled: yes$
        Primary server: smtp.vendor.test$
      Alternate server: smtp2.example.test$
              Time out: 120 seconds$
    Maximum connections: 50$
                Domain: example.test$
                Use MX: yes$
           Verify RDNS: yes$
          Maximum size: 2048 kilobytes$
                MAPS 1: enabled rbl.vendor.test$
                MAPS 2: enabled dul.vendor.test$
                MAPS 3: disabled relays1.vendor.test$
                MAPS 4: enabled relays2.vendor.test$
)"),
                capture([&](html_out* o) { summary_print_eproxy(o, &e); }));
}

TEST(SummaryBasic, RemoteLogging)
{
    log_rec on{};
    // A server address is what makes the section say that messages are logged; the record further
    // down leaves it 0 and is reported as disabled.
    on.server = ip4(10, 1, 0, 9);
    on.port = 514;
    // This option controls the date format line, which reads "enabled" here and "disabled" for the
    // second record, where it is 0.
    on.log_options = 1;
    on.filter_facility = 32;   // "auth" comes before "security"
    // Facility codes are syslog numbers times 8: 16 * 8 = 128 is local0, and 136 and 144 below are
    // local1 and local2. The 7 in the next line is no multiple of 8 and must not be rounded down
    // to 0, which is kern.
    on.nat_facility = 128;
    on.www_facility = 7;       // no such facility: no line
    on.open_priority = 16;
    on.close_priority = 3;     // "error", not "err"
    on.www_priority = 4;       // "warning", not "warn"
    EXPECT_TEXT(golden(R"(    Logging system messages to server: 10.1.0.9:514.$
         Use non-standard date format: enabled$
$
    Filter facility: auth$
       NAT facility: local0$
      Open priority: none$
     Close priority: error$
       WWW priority: warning$
)"),
                capture([&](html_out* o) { summary_print_log(o, &on); }));

    // Even with logging disabled the facilities and priorities are printed. An unknown priority
    // keeps its line with an empty name, while an unknown facility, as in the first record, loses
    // the line altogether.
    log_rec off{};
    off.filter_facility = 136;
    off.nat_facility = 0;
    off.www_facility = 144;
    off.open_priority = 0;     // "emerg": only 16 is none
    off.close_priority = 5;
    off.www_priority = 9;      // unknown: an empty name
    EXPECT_TEXT(golden(R"(    Remote logging is disabled.$
$
         Use non-standard date format: disabled$
$
    Filter facility: local1$
       NAT facility: kern$
       WWW facility: local2$
      Open priority: emerg$
     Close priority: notice$
       WWW priority: $
)"),
                capture([&](html_out* o) { summary_print_log(o, &off); }));
}

}  // namespace
