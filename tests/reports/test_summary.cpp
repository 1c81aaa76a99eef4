// test_summary.cpp -- the whole configuration summary: order, headings, escaping, plain text, stream errors, damaged images.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "config/config_ops.h"
#include "config/contact.h"
#include "config/filters.h"
#include "reports/summary.h"
#include "tests/reports/test_summary_util.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/config_builder.h"

namespace {

// The values that are the appliance maker's settings, fixed so that the
// goldens do not depend on the library's placeholders.
void fix_settings()
{
    // The setters take no image, so the values outlive any one test. The callers here run this
    // before config_init, so that defaults filled in by that call can already draw on these names.
    contact_set_default_support_email("summaries@vendor.test");
    eproxy_set_default_mail_server("smtp.vendor.test");
    const char* maps[] = {"rbl.vendor.test", "dul.vendor.test", "relays1.vendor.test", "relays2.vendor.test"};
    // The index counts from 0, while the e-mail proxy section numbers the same hosts from 1: index
    // 3, relays2, is the one printed as MAPS 4.
    for (int i = 0; i < 4; i++)
        eproxy_set_default_maps_host(i, maps[i]);
    filtparms_set_default_email_server("mail.vendor.test");
    filtparms_set_default_pager_code(",,,,,,1234#");
}

// Returns zeroed memory, so fields a test does not set read as 0 and texts as empty. It comes from
// calloc because the array is hung into the image and left there for config_free to release. T has
// to be a plain record for which zero bytes are a valid value.
template <typename T>
T* calloc_array(int count)
{
    return static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

// A configuration with something in every section, PPP in use, the
// defaults elsewhere.
class SummaryImage : public ::testing::Test {
protected:
    // Lays the sample values over what config_init has set up, so config_init must come first. Two
    // kinds of list are filled: those with a bare pointer and count get an array from calloc_array
    // and their count by hand, the others grow through append_entry. The text compared with
    // fixed.htm depends on these values, so a change here needs the golden file changed as well.
    void SetUp() override
    {
        fix_settings();
        config_init(&image);
        netinfo_rec& n = image.netinfo;
        set_text(n.host_name, "gate");
        // This address is stored but does not show up as the default route: with a PPP interface
        // present the summary prints "PPP" there instead.
        n.default_route = ip4(192, 0, 2, 1);
        add_iface(n, "EXTERNAL", 1, ip4(192, 0, 2, 10), ip4(255, 255, 255, 0), 0, "de0");
        add_iface(n, "PPP", 1, 0, 0, IFACE_OPT_PPP, "");
        add_iface(n, "PROTECTED", 2, ip4(10, 1, 0, 1), ip4(255, 255, 0, 0), 0, "de1");
        // There are two addresses for three cards. The PPP card has none, and its row leaves the
        // MAC column blank.
        const uint8_t macs[2][6] = {{0x00, 0xa0, 0xc9, 0x12, 0x34, 0x56}, {0x00, 0xa0, 0xc9, 0xab, 0xcd, 0xef}};
        const char* nics[] = {"de0", "de1", "PPP"};
        const uint32_t media[] = {0x100 | NIC_MEDIA_LINK_REPORTED | NIC_MEDIA_LINK_UP, 0x2 | NIC_MEDIA_LINK_REPORTED, 0};
        for (int i = 0; i < 3; i++) {
            nic_rec& nic = n.nics[n.nic_count++];
            set_text(nic.name, nics[i]);
            nic.media = media[i];
            // The macs table has two rows, so the third card must not index it.
            if (i < 2)
                std::memcpy(nic.mac_address, macs[i], 6);
            nic.mtu = 1500;
        }

        image.dns.services = DNS_SVC_EXTERNAL;
        image.dns.external_server = ip4(192, 0, 2, 53);
        image.dns.internal_server = ip4(10, 1, 0, 53);
        set_text(image.dns.domain, "example.test");

        set_text(image.ppp.user, "dialer");
        // The printer shows a password as stars, one for each character, so these six letters
        // appear as ******.
        set_text(image.ppp.password, "s3cret");
        set_text(image.ppp.phone, "5551234");

        set_text(image.prefs.name, "Pat Admin");
        set_text(image.prefs.company, "Example Co");
        set_text(image.prefs.email, "admin@example.test");
        set_text(image.prefs.phone, "555-0100");
        image.keyboard.layout = 3;
        image.apps.rmc_enabled = 0;

        image.dhcps.services = DHCPS_SVC_ENABLED;
        // Count and array belong together: the printer takes a count without an array as an empty
        // list. The array now belongs to the image and goes with it in TearDown.
        image.dhcps.count = 1;
        image.dhcps.subnets = calloc_array<dhcps_subnet_rec>(1);
        dhcps_subnet_rec& s = image.dhcps.subnets[0];
        set_text(s.description, "office");
        s.begin = ip4(10, 1, 1, 10);
        s.end = ip4(10, 1, 1, 200);
        s.netmask = ip4(255, 255, 0, 0);
        s.lease_time = 3600;
        set_text(s.domain, "example.test");
        s.name_server = ip4(10, 1, 0, 53);
        s.gateway = ip4(10, 1, 0, 1);
        s.exclusion_count = 1;
        s.exclusions[0] = {ip4(10, 1, 1, 50), ip4(10, 1, 1, 60)};

        dnss_rec& d = image.dnss;
        d.services = DNSS_SVC_ENABLED;
        set_text(d.primary_name, "ns1.example.test");
        set_text(d.contact, "hostmaster.example.test");
        d.network_count = 1;
        d.networks = calloc_array<dnss_net_rec>(1);
        d.networks[0] = {ip4(10, 1, 0, 0), ip4(255, 255, 0, 0), "1.10.in-addr.arpa"};
        d.domain_count = 1;
        d.domains = calloc_array<dnss_domain_rec>(1);
        dnss_domain_rec& domain = d.domains[0];
        set_text(domain.name, "example.test");
        set_text(domain.description, "main");
        domain.address = ip4(10, 1, 0, 5);
        set_text(domain.mail_exchangers[0], "mail.example.test");
        domain.host_count = 2;
        // A nested array: the domain holds its own host list, so releasing the image has to go
        // through the domains to reach it.
        domain.hosts = calloc_array<dnss_host_rec>(2);
        domain.hosts[0].options = DNSS_HOST_REVERSE;
        domain.hosts[0].address = ip4(10, 1, 0, 5);
        set_text(domain.hosts[0].names[0], "www");
        domain.hosts[1].address = ip4(10, 1, 0, 6);
        set_text(domain.hosts[1].names[0], "mail");

        image.vpns.count = 1;
        image.vpns.entries = calloc_array<vpn_rec>(1);
        vpn_rec& vpn = image.vpns.entries[0];
        set_text(vpn.description, "branch");
        vpn.source = object("ANY_IP");
        vpn.destination = literal(ADDRESS_KIND_NETWORK, ip4(10, 9, 0, 0), ip4(255, 255, 0, 0));
        vpn.remote_gateway = ip4(198, 51, 100, 1);
        set_text(vpn.remote_key, "peer secret");
        vpn.options = VPN_OPT_IKE;
        vpn.encryption = 6;
        vpn.hash = 25;

        image.rip.options = RIP_OPT_ENABLED;
        image.rip.count = 2;
        set_text(image.rip.interfaces[0].name, "EXTERNAL");
        set_text(image.rip.interfaces[1].name, "PROTECTED");
        image.rip.interfaces[1].options = 31;

        *append_entry(image.routes) = {ip4(10, 2, 0, 0), ip4(255, 255, 0, 0), ip4(10, 1, 0, 254)};

        // The new object goes behind those config_init has already put in the list, so tests that
        // use entries[0] do not reach SERVERS. The static address mapping at the end of SetUp
        // refers to it by name.
        objaddr_rec* servers = append_entry(image.objaddr);
        set_text(servers->name, "SERVERS");
        set_text(servers->description, "the inside servers");
        servers->member_count = 1;
        servers->members[0] = literal(ADDRESS_KIND_HOST, ip4(10, 1, 0, 5));

        timegroup_rec* group = append_entry(image.time_groups);
        set_text(group->name, "WORKDAYS");
        set_text(group->description, "office hours");
        // The schedule has two slots a day, start and end, with the day number times two as the
        // first. Day 1 takes slots 2 and 3 and day 5 takes slots 10 and 11; slots 0, 1 and those
        // from 12 on are not touched.
        for (int day = 1; day <= 5; day++) {
            group->schedule[2 * day] = 48;
            group->schedule[2 * day + 1] = 102;
        }

        filter_rec* filter = append_entry(image.outbound_filters);
        set_text(filter->description, "web out");
        set_text(filter->interface, "PROTECTED");
        filter->source.address = object("ANY_IP");
        filter->destination.address = object("ANY_IP");
        filter->destination.port_count = 2;
        filter->destination.ports[0] = 80;
        filter->destination.ports[1] = 443;
        filter->protocol = FILTER_PROTO_TCP;
        filter->options = FILTER_OPT_ACCEPT | FILTER_OPT_TIME_BASED;
        // The rule is tied to the group appended above by this name alone, so the two texts have
        // to stay equal. The time-based option set with it prints as "timeBased" on the rule's
        // line.
        set_text(filter->time_group, "WORKDAYS");

        image.filtparms.services = FILTPARMS_SVC_EMAIL;

        passhost_rec* pass = append_entry(image.pass_hosts);
        pass->address = literal(ADDRESS_KIND_HOST, ip4(172, 16, 0, 9));
        pass->options = PASSHOST_OPT_INBOUND;

        tunnel_rec* tunnel = append_entry(image.tunnels);
        tunnel->protocol = TUNNEL_PROTO_TCP;
        tunnel->from_address = ip4(192, 0, 2, 10);
        // The ports go in through put_be16 because the record keeps them high byte first whatever
        // the host's byte order: 80 is stored as 00 50 and 8080 as 1F 90.
        put_be16(&tunnel->from_port, 80);
        tunnel->to_address = ip4(10, 1, 0, 5);
        put_be16(&tunnel->to_port, 8080);
        tunnel->options = TUNNEL_OPT_HIDE;

        *append_entry(image.maps) = {object("SERVERS"), ip4(192, 0, 2, 12)};
    }

    // Releases the arrays SetUp and the tests have hung into the image. A test of this fixture
    // must therefore not leave a pointer to a local array in it.
    void TearDown() override { config_free(&image); }

    // Writes the image as it stands at the call, so a test changes the image first and then asks
    // for the text. A return value other than 1 is recorded as a failure, but the text captured so
    // far still comes back for comparison.
    std::string summary(bool plain = false)
    {
        return capture([&](html_out* o) { EXPECT_EQ(summary_write(o, &image), 1); }, plain);
    }

    config_image image{};
};

// The page without its markup and entities: what the plain text must be.
std::string page_to_text(std::string page)
{
    // Tags go before entities are decoded. A stored "<" is still "&lt;" at this point, so only the
    // printer's own tags can match; in the other order a stored name that looks like a tag would
    // be erased too.
    for (const char* tag : {"<FONT SIZE=+2><B>", "<FONT SIZE=+1><B>", "</B></FONT>"})
        for (size_t at; (at = page.find(tag)) != std::string::npos;)
            page.erase(at, std::strlen(tag));
    std::string text;
    // One pass, with each entity giving one character that is not looked at again. For "&amp;lt;"
    // the first five characters become "&", i moves on by 4 plus the loop's own step, and "lt;" is
    // copied as it is, so the result is "&lt;" and not "<".
    for (size_t i = 0; i < page.size(); i++) {
        if (page.compare(i, 5, "&amp;") == 0)
            text.push_back('&'), i += 4;
        else if (page.compare(i, 4, "&lt;") == 0)
            text.push_back('<'), i += 3;
        else if (page.compare(i, 4, "&gt;") == 0)
            text.push_back('>'), i += 3;
        else
            text.push_back(page[i]);
    }
    return text;
}

TEST_F(SummaryImage, WholeSummaryInSectionOrder)
{
    // This one comparison pins the order of the sections, their headings and each line in them.
    EXPECT_TEXT(golden_file("fixed.htm"), summary());
}

TEST_F(SummaryImage, PlainTextIsThePageWithoutMarkup)
{
    // The name carries the three characters that are escaped. The check on the page below makes
    // sure they really were, so that the comparison after it exercises the decoding and not just
    // the removal of tags.
    set_text(image.netinfo.host_name, "a<b>&c");
    const std::string page = summary();
    EXPECT_NE(page.find("Hostname: a&lt;b&gt;&amp;c\n"), std::string::npos);
    EXPECT_TEXT(page_to_text(page), summary(true));
}

TEST_F(SummaryImage, ConfigurationTextIsEscapedInThePage)
{
    // Markup in stored names reaches the page as text, each in its column.
    set_text(image.netinfo.interfaces[0].name, "<script>");
    // No card has this name, and the interface row prints it all the same. Columns are padded by
    // the stored length and not the escaped one: "<script>" counts as 8 characters and gets 13
    // blanks to reach the next column at 21, although its escaped form is 14 long.
    set_text(image.netinfo.interfaces[0].nic, "d&0");
    set_text(image.netinfo.nics[0].name, "<b>");
    set_text(image.netinfo.host_name, "gate&<i>");
    EXPECT_TEXT(golden(R"(    LOGICAL INTERFACES$
     Name                 Type        IP Address       Netmask          NIC  $
     -------------------  ---------   ---------------  ---------------  -----$
     &lt;script&gt;             EXTERNAL    192.0.2.10       255.255.255.0    d&amp;0$
     PPP                  EXTERNAL    0.0.0.0                           PPP$
     PROTECTED            PROTECTED   10.1.0.1         255.255.0.0      de1$
$
    NETWORK INTERFACE CARDS$
     NIC    MAC Address        MTU    State  Options$
     -----  -----------------  -----  -----  -------$
     &lt;b&gt;    00:a0:c9:12:34:56  1500   up     TX_100MB$
     de1    00:a0:c9:ab:cd:ef  1500   down   AUTO$
     PPP                       1500   ???  $
$
    Default route (gateway): PPP$
                   Hostname: gate&amp;&lt;i&gt;$
)"),
                capture([&](html_out* o) { summary_print_netinfo(o, &image.netinfo); }));

    set_text(image.outbound_filters.entries[0].description, "<a href=x>web</a>");
    set_text(image.outbound_filters.entries[0].interface, "<PROTECTED>");
    // The source is an object reference, so its name reaches the page and is escaped. The arrow
    // between the two networks is the printer's own text and stays a plain ">".
    set_text(image.vpns.entries[0].source.object_name, "A&B");
    const std::string page = summary();
    for (const char* line : {
             "     1 #&lt;a href=x&gt;web&lt;/a&gt;\n",
             "       Accept \"&lt;PROTECTED&gt;\" TCP  timeBased\n",
             "                  Networks: A&amp;B -> 10.9.0.0/255.255.0.0\n",
         })
        EXPECT_NE(page.find(line), std::string::npos) << line;
}

// Fills a text field to its last byte (no terminator) with markup characters.
template <size_t N>
void fill(char (&field)[N])
{
    // N comes from the array type, so the last byte is written as well. The pattern repeats with a
    // period of three: byte 0 is "<", byte 1 "&", byte 2 ">", byte 3 "<" again.
    for (size_t i = 0; i < N; i++)
        field[i] = "<&>"[i % 3];
}

// Puts markup characters into the text fields of the sections, switches on what would keep a text
// from being printed, and then looks for any such character that reached the page unescaped.
TEST_F(SummaryImage, NoStoredTextAddsMarkupAndNoneIsReadPastItsField)
{
    for (iface_rec& i : image.netinfo.interfaces)
        fill(i.name), fill(i.nic);
    for (nic_rec& c : image.netinfo.nics)
        fill(c.name);
    fill(image.netinfo.host_name);
    fill(image.dns.domain);
    // In this list the arrays decay to char*, which loses their length, so fill cannot be used and
    // the 40 bytes are given by hand.
    for (char* f : {image.ppp.phone, image.ppp.user, image.ppp.auth_name})
        std::memset(f, '<', 40);
    fill(image.ppp.login_script), fill(image.ppp.abort_keywords), fill(image.ppp.dial_script);
    fill(image.prefs.email), fill(image.prefs.name), fill(image.prefs.company), fill(image.prefs.phone);
    fill(image.prefs.support_email);
    fill(image.dhcps.subnets[0].description), fill(image.dhcps.subnets[0].domain);
    fill(image.dnss.primary_name), fill(image.dnss.contact);
    for (auto& name : image.dnss.secondary_names)
        fill(name);
    fill(image.dnss.networks[0].reverse_zone);
    dnss_domain_rec& domain = image.dnss.domains[0];
    fill(domain.name), fill(domain.description);
    for (auto& name : domain.mail_exchangers)
        fill(name);
    for (auto& name : domain.hosts[0].names)
        fill(name);
    // A proxy that is off prints one line, "disabled", and none of its texts, so it has to be on
    // for the fields filled next to reach the page.
    image.eproxy.options |= EPROXY_OPT_ENABLED;
    fill(image.eproxy.primary_server), fill(image.eproxy.alternate_server), fill(image.eproxy.domain);
    for (auto& host : image.eproxy.maps_host)
        fill(host);
    image.blocking.options = BLOCKING_OPT_TRADITIONAL_PROXY;
    fill(image.blocking.websense_server);
    urlaccess_rec* url = append_entry(image.url_access);
    fill(url->description), fill(url->source);
    url->options = URLACCESS_OPT_DISABLED | URLACCESS_OPT_CYBERNOT;
    for (account_rec& a : image.password.accounts)
        fill(a.name);
    // Accounts past the count are not part of the list, so the count is raised to cover all the
    // names just filled.
    image.password.count = MAX_ACCOUNTS;
    vpn_rec& vpn = image.vpns.entries[0];
    fill(vpn.description), fill(vpn.source.object_name);
    // SetUp left a literal network here, which prints as numbers. It becomes a reference first,
    // and then its name is overwritten with the pattern.
    vpn.destination = object("");
    fill(vpn.destination.object_name);
    for (rip_iface_rec& r : image.rip.interfaces)
        fill(r.name), fill(r.password);
    // The list is a pointer with a count, so it is walked by hand up to the count. Each object
    // then gets the full number of members, each a reference with a filled name.
    for (objaddr_rec* o = image.objaddr.entries; o < image.objaddr.entries + image.objaddr.count; o++) {
        fill(o->name), fill(o->description);
        o->member_count = OBJADDR_MAX_MEMBERS;
        for (address_ref& m : o->members)
            m = object(""), fill(m.object_name);
    }
    // The rule's texts are filled before it is copied into the pass-through and remote access
    // lists at the end of this block, so that the three filter sections carry the same markup. A
    // text filled after the copy would be missing from two of them.
    filter_rec& rule = image.outbound_filters.entries[0];
    fill(rule.description), fill(rule.interface), fill(rule.time_group);
    fill(rule.source.address.object_name), fill(rule.destination.address.object_name);
    fill(image.time_groups.entries[0].name), fill(image.time_groups.entries[0].description);
    for (proto_rec* p = image.protocols.entries; p < image.protocols.entries + image.protocols.count; p++)
        fill(p->name);
    image.filtparms.services = FILTPARMS_SVC_EMAIL | FILTPARMS_SVC_SNMP_TRAPS | FILTPARMS_SVC_PAGER;
    fill(image.filtparms.email_server), fill(image.filtparms.email_from), fill(image.filtparms.email_to);
    fill(image.filtparms.snmp_manager), fill(image.filtparms.pager_phone), fill(image.filtparms.pager_code);
    passhost_rec& pass = image.pass_hosts.entries[0];
    pass.address = object("");
    fill(pass.address.object_name), fill(pass.interface);
    // SetUp leaves the aliases alone, so an entry has to be added for an interface name to be
    // printed in that section.
    alias_rec* alias = append_entry(image.aliases);
    fill(alias->interface);
    fill(image.maps.entries[0].from.object_name);
    *append_entry(image.passthrough_filters) = rule;
    *append_entry(image.remote_access_filters) = rule;

    std::string page = summary();
    // Takes out the markup and arrows the printer writes itself. Stored text cannot match these
    // patterns once escaped, so a "<" or ">" still in the page afterwards came from a stored
    // field.
    for (const char* ours : {"<FONT SIZE=+2><B>", "<FONT SIZE=+1><B>", "</B></FONT>", " -> "})
        for (size_t at; (at = page.find(ours)) != std::string::npos;)
            page.erase(at, std::strlen(ours));
    EXPECT_EQ(page.find('<'), std::string::npos);
    EXPECT_EQ(page.find('>'), std::string::npos);
    // Each "&" must begin one of the three entities. The search goes on one character further, so
    // an "&" straight after another is checked too, and the first bad one stops the test with the
    // 20 characters from there.
    for (size_t at = page.find('&'); at != std::string::npos; at = page.find('&', at + 1))
        ASSERT_TRUE(page.compare(at, 5, "&amp;") == 0 || page.compare(at, 4, "&lt;") == 0 ||
                    page.compare(at, 4, "&gt;") == 0)
            << page.substr(at, 20);
}

TEST(Summary, FreshConfigurationHasEveryHeadingInOrder)
{
    fix_settings();
    config_image image{};
    config_init(&image);
    const std::string page = capture([&](html_out* o) { EXPECT_EQ(summary_write(o, &image), 1); });
    std::string headings;
    // Some headings have a line break between the opening tag and the title, as AUTHORIZATION
    // does, so the two tags lie on different lines. Looking for either one keeps both lines.
    for (const std::string& line : split_lines(page))
        if (line.find("<FONT") != std::string::npos || line.find("</B></FONT>") != std::string::npos)
            headings += line + "\n";
    // Without a PPP interface there is no PPP section.
    EXPECT_TEXT(R"(<FONT SIZE=+2><B>BASIC CONFIGURATION</B></FONT>
<FONT SIZE=+1><B>  DNS</B></FONT>
<FONT SIZE=+1><B>  NETWORK INFORMATION</B></FONT>
<FONT SIZE=+1><B>  PREFERENCES</B></FONT>
<FONT SIZE=+2><B>SERVICES</B></FONT>
<FONT SIZE=+1><B>  DHCP SERVER</B></FONT>
<FONT SIZE=+1><B>  DNS SERVER</B></FONT>
<FONT SIZE=+1><B>  EMAIL PROXY</B></FONT>
<FONT SIZE=+1><B>  REMOTE LOGGING</B></FONT>
<FONT SIZE=+2><B>
AUTHORIZATION</B></FONT>
<FONT SIZE=+1><B>  ADMINISTRATION ACCOUNTS</B></FONT>
<FONT SIZE=+1><B>  CONTENT FILTERING PREFERENCES</B></FONT>
<FONT SIZE=+1><B>  CONTENT ACCESS CONTROL LISTS</B></FONT>
<FONT SIZE=+1><B>  REMOTE ADMINISTRATION</B></FONT>
<FONT SIZE=+1><B>  VPNs</B></FONT>
<FONT SIZE=+2><B>
ROUTING</B></FONT>
<FONT SIZE=+1><B>  RIP</B></FONT>
<FONT SIZE=+1><B>  STATIC ROUTES</B></FONT>
<FONT SIZE=+2><B>
OBJECTS</B></FONT>
<FONT SIZE=+1><B>  ADDRESSES</B></FONT>
<FONT SIZE=+2><B>
FILTERS</B></FONT>
<FONT SIZE=+1><B>  OUTBOUND</B></FONT>
<FONT SIZE=+1><B>  REMOTE ACCESS</B></FONT>
<FONT SIZE=+1><B>  TIME GROUPS</B></FONT>
<FONT SIZE=+1><B>  PROTOCOLS</B></FONT>
<FONT SIZE=+1><B>  PREFERENCES</B></FONT>
<FONT SIZE=+2><B>
IP PASS THROUGH</B></FONT>
<FONT SIZE=+1><B>  HOSTS/NETWORKS</B></FONT>
<FONT SIZE=+1><B>  FILTERS</B></FONT>
<FONT SIZE=+2><B>
NAT</B></FONT>
<FONT SIZE=+1><B>  ALIASES</B></FONT>
<FONT SIZE=+1><B>  INBOUND TUNNELS</B></FONT>
<FONT SIZE=+1><B>  STATIC ADDRESS MAPPINGS</B></FONT>
<FONT SIZE=+1><B>  TIMEOUTS</B></FONT>
)",
                headings);
    // A DNS client with neither name server in use is disabled.
    EXPECT_NE(page.find("<FONT SIZE=+1><B>  DNS</B></FONT>\n    disabled\n\n"), std::string::npos);
    config_free(&image);
}

TEST(Summary, AnswersTheStreamState)
{
    fix_settings();
    config_image image{};
    config_init(&image);
    FILE* ok = std::tmpfile();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(summary_print(ok, &image), 1);
    // A rough lower bound: it shows that a page went to the stream, without tying this test to its
    // exact length.
    EXPECT_GT(std::ftell(ok), 1000);
    std::fclose(ok);

    // A device that refuses every write: the failure shows once the buffer is flushed.
    FILE* full = std::fopen("/dev/full", "w");
    // On Linux this device opens normally and fails each write with "no space left", so the error
    // can come only from the printing itself.
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(summary_print(full, &image), 0);
    std::fclose(full);
    // The plain text gets a stream of its own. The error flag of the first one stays set, and
    // would make the answer 0 whatever this call did.
    full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(summary_print_text(full, &image), 0);
    std::fclose(full);
    EXPECT_EQ(summary_print(nullptr, &image), 0);
    // errno is read right after the call that sets it; another library call in between could
    // change it.
    EXPECT_EQ(errno, EINVAL);
    config_free(&image);
}

TEST(Summary, SurvivesADamagedImage)
{
    // Counts past their arrays, arrays missing, texts without terminators:
    // what a damaged file can leave in an image.
    fix_settings();
    // config_init comes first, so that the parts not damaged below are valid and the summary can
    // run through to its end.
    config_image image{};
    config_init(&image);
    // The fill leaves no terminator in any text of the record, and it also covers the counts. They
    // are therefore set after it: one far beyond the array, one below zero.
    std::memset(&image.netinfo, 'N', sizeof image.netinfo);
    image.netinfo.interface_count = 1000;
    image.netinfo.nic_count = -3;
    std::memset(&image.ppp, 0x7f, sizeof image.ppp);
    std::memset(&image.rip, 0x41, sizeof image.rip);
    // Set after the fill, which would overwrite it. The option word is set next for the same
    // reason, so that RIP counts as enabled.
    image.rip.count = 99;
    image.rip.options = RIP_OPT_ENABLED;
    image.password.count = 1 << 30;
    std::memset(image.password.accounts, 'U', sizeof image.password.accounts);
    image.dhcps.count = 5;    // no arrays behind these counts
    image.dnss.domain_count = 7;
    image.dnss.network_count = 3;
    image.vpns.count = 2;
    objaddr_rec& any = image.objaddr.entries[0];
    any.member_count = 1 << 20;
    filter_rec* rule = append_entry(image.outbound_filters);
    // The size is that of one entry, so the fill stays inside the rule just appended and leaves
    // the list itself intact.
    std::memset(rule, 0xff, sizeof *rule);   // every bit, every count at its most
    dhcps_subnet_rec subnet{};
    subnet.exclusion_count = 50;
    // The subnet lives on the stack and is only lent to the image for the printing.
    image.dhcps.subnets = &subnet;
    image.dhcps.count = 1;

    const std::string page = capture([&](html_out* o) { EXPECT_EQ(summary_write(o, &image), 1); });
    EXPECT_NE(page.find("     " + std::string(19, 'N') + "  "), std::string::npos);   // 20 interfaces, cut to 19
    // The line break straight after the 52nd letter shows that the name ends there, although the
    // bytes that follow it in the record are filled as well.
    EXPECT_NE(page.find("                   Hostname: " + std::string(52, 'N') + "\n"), std::string::npos);
    EXPECT_NE(page.find("                      :  5  0.0.0.0"), std::string::npos);   // five exclusions at most
    EXPECT_EQ(page.find("                      :  6  "), std::string::npos);
    // The borrowed subnet is taken out first, since config_free must not release a stack variable.
    // The other damaged counts stay in place, so config_free has to cope with them too.
    image.dhcps.subnets = nullptr;
    image.dhcps.count = 0;
    config_free(&image);
}

}  // namespace
