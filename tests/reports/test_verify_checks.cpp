// The section checks: a configuration without findings, then per check family a
// table of (change to it, the slot's exact text and flags afterwards).
#include <arpa/inet.h>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/config_ops.h"
#include "reports/verify.h"
#include "tests/support/config_builder.h"

namespace {

// Feeds verify_config small variations of one configuration that has no findings and compares the
// outcome of one slot, byte for byte. run_cases gives each case an image of its own and applies
// clean_config, then the change its table shares, then the case's own change, which has the last
// word; after the run it checks text and flags separately. Messages that a change causes in other
// slots go unnoticed there. The texts include indentation, line breaks and the order of messages,
// so a change to the wording or the order of checks in the engine has to be made here too.
constexpr uint32_t W = VERIFY_WARNING;
constexpr uint32_t E = VERIFY_ERROR;

using change_fn = std::function<void(config_image*)>;

// One row of a table. The expected text is the whole content of the slot, with "" for no findings,
// and the flags must match exactly, so an extra or a lacking bit fails the case. The name in what
// is shown with a failure and plays no part in the check.
struct check_case {
    const char* what;
    change_fn change;
    const char* expected;
    uint32_t flags;
};

// Three interfaces on their own networks, a reachable default route, a
// contact, a password and the web server off port 80: nothing to report.
void clean_config(config_image* c)
{
    // config_init alone leaves findings about interfaces, the default route, the contact, the
    // password and port 80; the lines below settle these. The interfaces land at index 0, 1 and 2
    // as EXTERNAL, PROTECTED and PSN, and the cases rely on these positions when they change a
    // record directly.
    config_init(c);
    add_interface(c, "EXTERNAL", IFACE_TYPE_EXTERNAL, "192.0.2.10", "255.255.255.0", "de0");
    add_interface(c, "PROTECTED", IFACE_TYPE_PROTECTED, "10.1.0.1", "255.255.0.0", "de1");
    add_interface(c, "PSN", IFACE_TYPE_PSN, "172.16.0.1", "255.255.255.0", "de2");
    c->netinfo.default_route = ip_of("192.0.2.1");
    set_text(c->prefs.name, "Pat Admin");
    set_text(c->prefs.email, "admin@example.test");
    set_text(c->password.accounts[0].password_hash, "$1$salt$hash");
    c->apps.www_port = 8080;
}

std::string slot_text(const verify_result& slot)
{
    return slot.text ? std::string(slot.text, slot.length) : std::string();
}

// Runs each case of a table against one slot. The family change may be left out; an empty function
// is tested for before the call. The order is fixed: a family change applied after the case's
// would put back what the case has just removed, such as a cleared password.
void run_cases(int slot, const std::vector<check_case>& cases, const change_fn& family = nullptr)
{
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The image is made inside the loop, so nothing one case changed reaches the next. The
        // checks use EXPECT and not ASSERT, which lets a failing case go on to config_free and the
        // cases after it still run.
        config_image image{};
        clean_config(&image);
        if (family)
            family(&image);
        c.change(&image);
        verify_config(&image);
        EXPECT_EQ(slot_text(image.verify[slot]), c.expected);
        EXPECT_EQ(image.verify[slot].flags, c.flags);
        config_free(&image);
    }
}

// Guards the base of the tables below: a finding that crept in here would show up in their texts
// as well. It asks for null text, not just empty text, so a slot without findings has to stay
// without a buffer.
TEST(VerifyChecks, TheCleanConfigurationHasNoFindings)
{
    config_image image{};
    clean_config(&image);
    verify_config(&image);
    for (int i = 0; i < VERIFY_SLOTS; i++) {
        EXPECT_EQ(image.verify[i].flags, 0u) << "slot " << i << ": " << slot_text(image.verify[i]);
        EXPECT_EQ(image.verify[i].text, nullptr) << "slot " << i;
    }
    config_free(&image);
}

TEST(VerifyChecks, ConfigInitFindings)
{
    config_image image{};
    config_init(&image);
    verify_config(&image);
    // Entries left null mean no findings, and the loop goes through all VERIFY_SLOTS, so a new
    // finding on a fresh image fails even in a slot that isn't listed. The four listed ones hold
    // warnings alone, which is why one test on the pointer gives the flag as well.
    const char* expected[VERIFY_SLOTS] = {};
    expected[VERIFY_SLOT_NETINFO] = "  WARNING: No interfaces configured.\n  WARNING: No default route configured.\n";
    expected[VERIFY_SLOT_CONTACT] =
        "  WARNING: Contact name is missing.\n  WARNING: Administrator's email address is missing.\n";
    expected[VERIFY_SLOT_ACCOUNTS] = "  WARNING: User 1 (deradod), missing password.\n";
    expected[VERIFY_SLOT_REMOTE_ADMIN] = "  WARNING: WWW administration interface is running on port 80.\n";
    for (int i = 0; i < VERIFY_SLOTS; i++) {
        EXPECT_EQ(slot_text(image.verify[i]), expected[i] ? expected[i] : "") << "slot " << i;
        EXPECT_EQ(image.verify[i].flags, expected[i] ? W : 0u) << "slot " << i;
    }
    config_free(&image);
}

TEST(VerifyChecks, DnsClient)
{
    run_cases(VERIFY_SLOT_DNS, {
        {"no internal server: nothing", [](config_image* c) { c->dns.external_server = ip_of("192.0.2.10"); }, "", 0},
        {"external server on an interface",
         [](config_image* c) {
             c->dns.internal_server = ip_of("10.1.0.53");
             c->dns.external_server = ip_of("192.0.2.10");
         },
         "  WARNING: External NS server set to address assigned to Velk Box (192.0.2.10).\n", W},
        {"internal server on an alias",
         [](config_image* c) {
             add_alias(c, "PROTECTED", "10.1.0.2", "255.255.255.255");
             c->dns.internal_server = ip_of("10.1.0.2");
             c->dns.external_server = ip_of("198.51.100.53");
         },
         "  WARNING: Internal NS server set to address assigned to Velk Box (10.1.0.2).\n", W},
        {"both, once each",
         [](config_image* c) {
             c->dns.internal_server = ip_of("10.1.0.1");
             c->dns.external_server = ip_of("10.1.0.1");
         },
         "  WARNING: External NS server set to address assigned to Velk Box (10.1.0.1).\n"
         "  WARNING: Internal NS server set to address assigned to Velk Box (10.1.0.1).\n", W},
    });
}

TEST(VerifyChecks, NetworkInformation)
{
    run_cases(VERIFY_SLOT_NETINFO, {
        {"no interfaces", [](config_image* c) { c->netinfo.interface_count = 0; },
         "  WARNING: No interfaces configured.\n"
         "  WARNING: Default route is not reachable from external interface.\n", W},
        {"no NIC", [](config_image* c) { c->netinfo.interfaces[1].nic[0] = 0; },
         "    ERROR: \"PROTECTED\" interface doesn't have a NIC assigned.\n", E},
        {"NIC names are exact", [](config_image* c) { set_text(c->netinfo.interfaces[1].nic, "DE1"); },
         "    ERROR: \"DE1\" NIC does not exist.\n", E},
        {"a PPP NIC is exempt",
         [](config_image* c) { add_interface(c, "DIAL", IFACE_TYPE_EXTERNAL, "0.0.0.0", "0.0.0.0", "ppp"); }, "", 0},
        {"a PPP NIC still meets the default route",
         [](config_image* c) {
             add_interface(c, "DIAL", IFACE_TYPE_EXTERNAL, "192.0.2.1", "255.255.255.255", "PPP");
         },
         "    ERROR: Default route has same address as DIAL interface.\n", E},
        {"no address", [](config_image* c) { c->netinfo.interfaces[1].address = 0; },
         "    ERROR: \"PROTECTED\" interface doesn't have an IP address assigned.\n"
         "  WARNING: PROTECTED IP address is network address.\n", W | E},
        {"no netmask", [](config_image* c) { c->netinfo.interfaces[1].netmask = 0; },
         "    ERROR: \"PROTECTED\" interface doesn't have a netmask assigned.\n"
         "  WARNING: PROTECTED address should have a class A netmask.\n", W | E},
        {"DHCP skips the address", [](config_image* c) {
             iface_rec& external = c->netinfo.interfaces[0];
             external.options = IFACE_OPT_DHCP;
             external.address = external.netmask = 0;
         }, "", 0},
        {"loopback", [](config_image* c) {
             c->netinfo.interfaces[2].address = ip_of("127.0.0.5");
             c->netinfo.interfaces[2].netmask = ip_of("255.0.0.0");
         }, "  WARNING: PSN address is on lookback network.\n", W},
        {"class B", [](config_image* c) { c->netinfo.interfaces[2].netmask = ip_of("255.0.0.0"); },
         "  WARNING: PSN address should have a class B netmask.\n", W},
        {"class C", [](config_image* c) { c->netinfo.interfaces[0].netmask = ip_of("255.255.0.0"); },
         "  WARNING: EXTERNAL address should have a class C netmask.\n", W},
        {"not a network address", [](config_image* c) { c->netinfo.interfaces[2].address = ip_of("224.0.0.1"); },
         "    ERROR: PSN address 224.0.0.1 is not a valid network address.\n", E},
        {"network address", [](config_image* c) { c->netinfo.interfaces[2].address = ip_of("172.16.0.0"); },
         "  WARNING: PSN IP address is network address.\n", W},
        {"broadcast under the class mask", [](config_image* c) {
             c->netinfo.interfaces[2].address = ip_of("172.16.255.255");
             c->netinfo.interfaces[2].netmask = ip_of("255.255.0.0");
         }, "    ERROR: PSN address (172.16.255.255) is the broadcast address.\n", E},
        // The broadcast address is the one of the netmask given, not of the class.
        {"a host of a network wider than its class", [](config_image* c) {
             c->netinfo.interfaces[2].address = ip_of("192.168.0.255");
             c->netinfo.interfaces[2].netmask = ip_of("255.255.254.0");
         }, "  WARNING: PSN address should have a class C netmask.\n", W},
        {"the broadcast address of a network wider than its class", [](config_image* c) {
             c->netinfo.interfaces[2].address = ip_of("192.168.1.255");
             c->netinfo.interfaces[2].netmask = ip_of("255.255.254.0");
         },
         "  WARNING: PSN address should have a class C netmask.\n"
         "    ERROR: PSN address (192.168.1.255) is the broadcast address.\n", W | E},
        {"the broadcast address of a narrower network", [](config_image* c) {
             // Seven host bits are left and 127 sets them all. A netmask longer than that of the
             // class gets no warning, so the error stands alone.
             c->netinfo.interfaces[2].address = ip_of("172.16.0.127");
             c->netinfo.interfaces[2].netmask = ip_of("255.255.255.128");
         }, "    ERROR: PSN address (172.16.0.127) is the broadcast address.\n", E},
        {"one host bit: no broadcast address", [](config_image* c) {
             c->netinfo.interfaces[2].address = ip_of("172.16.255.255");
             c->netinfo.interfaces[2].netmask = ip_of("255.255.255.254");
         }, "", 0},
        {"a single host: no broadcast address", [](config_image* c) {
             // A /32 has no host bits, so the address equals its own network address and, with no
             // bits to test, would also fit the broadcast pattern. Both checks have to leave it
             // out.
             c->netinfo.interfaces[2].address = ip_of("172.16.255.255");
             c->netinfo.interfaces[2].netmask = ip_of("255.255.255.255");
         }, "", 0},
        {"embedded zeroes", [](config_image* c) { c->netinfo.interfaces[2].netmask = ip_of("255.255.0.255"); },
         "  WARNING: PSN IP address is network address.\n  WARNING: PSN netmask has embedded zeroes.\n", W},
        {"same network",
         [](config_image* c) { add_interface(c, "PROTECTED2", IFACE_TYPE_PROTECTED, "10.1.5.1", "255.255.0.0", "de1"); },
         "   ERROR: PROTECTED interface and PROTECTED2 interface are on same network.\n", E},
        {"default route on an interface", [](config_image* c) { c->netinfo.default_route = ip_of("10.1.0.1"); },
         "    ERROR: Default route has same address as PROTECTED interface.\n", E},
        {"default route unreachable", [](config_image* c) { c->netinfo.default_route = ip_of("198.51.100.1"); },
         "  WARNING: Default route is not reachable from external interface.\n", W},
        {"no default route", [](config_image* c) { c->netinfo.default_route = 0; },
         "  WARNING: No default route configured.\n", W},
        {"only an external DHCP interface", [](config_image* c) {
             c->netinfo.interface_count = 1;
             c->netinfo.interfaces[0].options = IFACE_OPT_DHCP;
             c->netinfo.default_route = 0;
         }, "  WARNING: No default route configured. Hopefully DHCP will set.\n", W},
        {"PPP needs no default route", [](config_image* c) {
             // An interface with the PPP option needs neither address, netmask nor NIC, and its
             // presence takes away the warning about the missing default route.
             add_interface(c, "PPP", IFACE_TYPE_EXTERNAL, "0.0.0.0", "0.0.0.0", "", IFACE_OPT_PPP);
             c->netinfo.default_route = 0;
         }, "", 0},
    });
}

// Appends the PPP interface as the fourth, index 3, and fills the PPP fields that the cases take
// away again. The authentication account is set although PAP and CHAP are not asked for here, so
// that their cases can switch on the option and clear just what they are about.
void with_ppp(config_image* c)
{
    add_interface(c, "PPP", IFACE_TYPE_EXTERNAL, "0.0.0.0", "0.0.0.0", "", IFACE_OPT_PPP);
    set_text(c->ppp.user, "dialer");
    set_text(c->ppp.password, "pw");
    set_text(c->ppp.phone, "5550100");
    c->ppp.remote_address = ip_of("198.51.100.1");
    set_text(c->ppp.auth_name, "chap-user");
    set_text(c->ppp.auth_password, "chap-pw");
}

TEST(VerifyChecks, Ppp)
{
    run_cases(VERIFY_SLOT_PPP, {
        {"complete", [](config_image*) {}, "", 0},
        {"only while PPP is in use", [](config_image* c) {
             // A count of 3 drops the PPP interface that with_ppp appended. The PPP settings are
             // then not looked at, so the missing remote address goes unreported.
             c->netinfo.interface_count = 3;
             c->ppp.remote_address = 0;
         }, "", 0},
        {"the defaults", [](config_image* c) {
             std::memset(c->ppp.user, 0, sizeof c->ppp.user);
             std::memset(c->ppp.password, 0, sizeof c->ppp.password);
             std::memset(c->ppp.phone, 0, sizeof c->ppp.phone);
             c->ppp.remote_address = 0;
         },
         "  WARNING: No user id.\n  WARNING: No password.\n  WARNING: No phone number.\n"
         "    ERROR: No remote IP address.\n", W | E},
        {"blank scripts", [](config_image* c) {
             // A space, an empty text and a tab all count as blank, so a field filled with white
             // space is treated as missing.
             set_text(c->ppp.login_script, " ");
             set_text(c->ppp.dial_script, "");
             set_text(c->ppp.abort_keywords, "\t");
         },
         "  WARNING: No login chat script.\n  WARNING: No dial chat script.\n  WARNING: No abort keywords.\n", W},
        {"PAP without its account", [](config_image* c) {
             // Either PAP or CHAP makes the account necessary; without both, an empty name passes,
             // as the last case shows. The option is added by OR so that the other defaults stay.
             c->ppp.options |= PPP_OPT_PAP;
             c->ppp.auth_name[0] = 0;
             c->ppp.auth_password[0] = 0;
         }, "  WARNING: No authentication user id.\n  WARNING: No authentication password.\n", W},
        {"CHAP without its password", [](config_image* c) {
             c->ppp.options |= PPP_OPT_CHAP;
             c->ppp.auth_password[0] = 0;
         }, "  WARNING: No authentication password.\n", W},
        {"no CHAP or PAP, no account needed", [](config_image* c) { c->ppp.auth_name[0] = 0; }, "", 0},
    }, with_ppp);
}

TEST(VerifyChecks, ContactRemoteLoggingAccountsAndRemoteAdministration)
{
    run_cases(VERIFY_SLOT_CONTACT, {
        {"no name", [](config_image* c) { set_text(c->prefs.name, "  "); },
         "  WARNING: Contact name is missing.\n", W},
        {"no email", [](config_image* c) { c->prefs.email[0] = 0; },
         "  WARNING: Administrator's email address is missing.\n", W},
        {"not an email", [](config_image* c) { set_text(c->prefs.email, "admin"); },
         "  WARNING: Administrator's email address does not appear\n           to be a valid email address.\n", W},
    });
    run_cases(VERIFY_SLOT_LOG, {
        {"an inside server", [](config_image* c) { c->log.server = ip_of("10.1.0.50"); }, "", 0},
        {"outside", [](config_image* c) { c->log.server = ip_of("198.51.100.9"); },
         "  WARNING: Syslog server (198.51.100.9) is on external network.\n", W},
        {"the external interface itself", [](config_image* c) { c->log.server = ip_of("192.0.2.10"); },
         "  WARNING: Syslog server (192.0.2.10) is on external network.\n"
         "    ERROR: Remote server set to address (192.0.2.10) assigned to Velk Box.\n", W | E},
        {"an alias, once", [](config_image* c) {
             // The same alias twice gives one message, so the search has to stop at the first
             // address that matches.
             add_alias(c, "PROTECTED", "10.1.0.2", "255.255.255.255");
             add_alias(c, "PROTECTED", "10.1.0.2", "255.255.255.255");
             c->log.server = ip_of("10.1.0.2");
         }, "    ERROR: Remote server set to address (10.1.0.2) assigned to Velk Box.\n", E},
    });
    run_cases(VERIFY_SLOT_ACCOUNTS, {
        {"no accounts", [](config_image* c) { c->password.count = 0; },
         "  WARNING: Your Velk Box doesn't have any passwords.\n", W},
        {"the second without password", [](config_image* c) {
             // The count decides how many accounts are looked at. The first has its password from
             // clean_config, so just the second is reported, numbered from 1.
             c->password.count = 2;
             set_text(c->password.accounts[1].name, "ops");
         }, "  WARNING: User 2 (ops), missing password.\n", W},
    });
    run_cases(VERIFY_SLOT_REMOTE_ADMIN, {
        {"port 80", [](config_image* c) { c->apps.www_port = 80; },
         "  WARNING: WWW administration interface is running on port 80.\n", W},
        {"port 80, server off", [](config_image* c) {
             c->apps.www_port = 80;
             c->apps.www_enabled = 0;
         }, "", 0},
    });
}

TEST(VerifyChecks, ContentFilteringPreferences)
{
    // Sets up filtering that passes the checks: a traditional proxy, a DNS service and one enabled
    // list with categories 0x7. The email address it needs for updates comes from clean_config.
    // The cases then take parts away, and entry 0 in them is the list added here.
    auto on = [](config_image* c) {
        c->blocking.options = BLOCKING_OPT_TRADITIONAL_PROXY;
        c->dns.services = DNS_SVC_EXTERNAL;
        add_url_access(c, "ANY_IP", URLACCESS_OPT_CYBERNOT, 0x7);
    };
    run_cases(VERIFY_SLOT_CONTENT_FILTERING, {
        {"on and complete", [](config_image*) {}, "", 0},
        {"off: nothing, even a zero port", [](config_image* c) {
             c->blocking.options = 0;
             c->blocking.proxy_port = 0;
         }, "", 0},
        {"traditional proxy port zero", [](config_image* c) { c->blocking.proxy_port = 0; },
         "    ERROR: Traditional proxy port can not be zero.\n", E},
        {"transparent proxy without DNS", [](config_image* c) {
             // The port belongs to the traditional proxy, so 0 passes in transparent mode, and the
             // missing DNS service is the one error left.
             c->blocking.options = BLOCKING_OPT_TRANSPARENT_PROXY;
             c->blocking.proxy_port = 0;
             c->dns.services = 0;
         }, "    ERROR: Content filtering enabled, DNS server is required.\n", E},
        {"the first enabled WebSENSE list", [](config_image* c) {
             // Entry 0 is disabled and passed over. The two lists added after it both need the
             // validation server, but the first enabled one settles the question, so server and
             // port are reported once and not twice.
             c->url_access.entries[0].options = URLACCESS_OPT_DISABLED | URLACCESS_OPT_WEBSENSE;
             add_url_access(c, "ANY_IP", URLACCESS_OPT_WEBSENSE);
             add_url_access(c, "ANY_IP", URLACCESS_OPT_WEBSENSE);
             c->blocking.websense_server[0] = 0;
             c->blocking.websense_port = 0;
         },
         "    ERROR: WebSENSE validation enabled, WebSENSE server is required.\n"
         "    ERROR: WebSENSE server port can not be zero.\n", E},
        {"a disabled WebSENSE list", [](config_image* c) {
             c->url_access.entries[0].options = URLACCESS_OPT_DISABLED | URLACCESS_OPT_WEBSENSE;
             c->blocking.websense_port = 0;
         }, "", 0},
        {"CyberNOT without email", [](config_image* c) { c->prefs.email[0] = 0; },
         "  WARNING: Administrator's email address needed for CyberNOT updates\n           is missing.\n", W},
        {"CyberNOT with a bad email", [](config_image* c) { set_text(c->prefs.email, "admin.example.test"); },
         "  WARNING: Administrator's email address needed for CyberNOT updates\n"
         "           does not appear to be a valid email address.\n", W},
    }, on);
}

TEST(VerifyChecks, ContentAccessLists)
{
    // Turns filtering on but adds no list, since lists are numbered in the order they are added
    // and the cases want their own to start at 1. Filtering without an enabled list is a finding
    // itself, so a case that expects silence has to add an enabled one.
    auto on = [](config_image* c) {
        c->blocking.options = BLOCKING_OPT_TRANSPARENT_PROXY;
        c->dns.services = DNS_SVC_INTERNAL;
    };
    run_cases(VERIFY_SLOT_URL_ACCESS, {
        {"a WebSENSE list", [](config_image* c) { add_url_access(c, "any_ip", URLACCESS_OPT_WEBSENSE); }, "", 0},
        {"missing object, numbered in list order", [](config_image* c) {
             // The disabled list names a missing object too but isn't reported. It still takes
             // number 1, so the message names list 2.
             add_url_access(c, "NOBODY", URLACCESS_OPT_DISABLED);
             add_url_access(c, "NOBODY", URLACCESS_OPT_CYBERNOT, 1);
         }, "  WARNING: URL access list (2) references missing object \"NOBODY\".\n", W},
        {"no validation", [](config_image* c) { add_url_access(c, "ANY_IP", 0); },
         "  WARNING: URL access list (1) allows unlimited content access.\n", W},
        {"CyberNOT without categories", [](config_image* c) { add_url_access(c, "ANY_IP", URLACCESS_OPT_CYBERNOT); },
         "  WARNING: URL access list (1) allows unlimited content access.\n", W},
        {"lists while filtering is off", [](config_image* c) {
             c->blocking.options = 0;
             add_url_access(c, "ANY_IP", URLACCESS_OPT_WEBSENSE);
         }, "  WARNING: Content access lists exists, but content filtering is disabled.\n", W},
        {"filtering without enabled lists", [](config_image* c) {
             add_url_access(c, "ANY_IP", URLACCESS_OPT_DISABLED);
         }, "  WARNING: Content filtering proxy is enabled, but there are no enabled access lists.\n", W},
    }, on);
}

TEST(VerifyChecks, Vpns)
{
    auto keyed = [](config_image* c) { set_text(c->vpns.local_key, "shared secret"); };
    run_cases(VERIFY_SLOT_VPNS, {
        {"from the external interface", [](config_image* c) { add_vpn(c, VPN_OPT_IKE, "192.0.2.10", 2, 25); }, "", 0},
        {"IKE without the local key, first enabled only", [](config_image* c) {
             // VPN 1 is disabled and VPN 2 doesn't use IKE, so the missing key is charged to VPN
             // 3. VPN 4 lacks it just the same, but the key is shared by all and reported once.
             c->vpns.local_key[0] = 0;
             add_vpn(c, VPN_OPT_IKE | VPN_OPT_DISABLED, "0.0.0.0", 0, 0);
             add_vpn(c, 0, "192.0.2.10", 2, 0);
             add_vpn(c, VPN_OPT_IKE, "192.0.2.10", 2, 0);
             add_vpn(c, VPN_OPT_IKE, "192.0.2.10", 2, 0);
         }, "  ERROR: VPN 3, Using IKE but local pre-sahred key is missing.\n", E},
        {"from the protected interface", [](config_image* c) { add_vpn(c, 0, "10.1.0.1", 2, 0); },
         "  WARNING: VPN 1, beginning is protected interface.\n", W},
        {"from an alias of the protected interface", [](config_image* c) {
             add_alias(c, "protected", "10.1.0.2", "255.255.255.255");
             add_vpn(c, 0, "10.1.0.2", 2, 0);
         }, "  WARNING: VPN 1, begining is alias for protected interface.\n", W},
        {"from an external alias", [](config_image* c) {
             add_alias(c, "EXTERNAL", "192.0.2.20", "255.255.255.255");
             add_vpn(c, 0, "192.0.2.20", 2, 0);
         }, "", 0},
        {"from elsewhere, without algorithms", [](config_image* c) { add_vpn(c, 0, "198.51.100.1", 0, 0); },
         "  WARNING: VPN 1, (198.51.100.1) beginning isn't Velk Box.\n"
         "    ERROR: VPN 1, no encryption method or hash algorithm selected.\n", W | E},
        {"a disabled VPN is skipped", [](config_image* c) {
             // A disabled VPN may lack the key, a start on the box and its algorithms without a
             // word; each of these is reported for an enabled one above.
             c->vpns.local_key[0] = 0;
             add_vpn(c, VPN_OPT_DISABLED | VPN_OPT_IKE, "198.51.100.1", 0, 0);
         }, "", 0},
    }, keyed);
}

TEST(VerifyChecks, EmailProxy)
{
    // A primary server given as an IP number needs no DNS, and the alternate server is left empty,
    // so the shared setup has no finding although no DNS service is on.
    auto enabled = [](config_image* c) {
        c->eproxy.options = EPROXY_OPT_ENABLED;
        set_text(c->eproxy.domain, "example.test");
        set_text(c->eproxy.primary_server, "10.1.0.25");
        c->eproxy.alternate_server[0] = 0;
    };
    run_cases(VERIFY_SLOT_EPROXY, {
        {"complete", [](config_image*) {}, "", 0},
        {"disabled", [](config_image* c) {
             // Assigning the options, not adding to them, clears the enabled bit. The MAPS bit
             // that remains and the empty server are then not reported.
             c->eproxy.options = EPROXY_OPT_MAPS3;
             c->eproxy.primary_server[0] = 0;
         }, "", 0},
        {"no domain, no MX", [](config_image* c) { c->eproxy.domain[0] = 0; },
         "    ERROR: Email proxy enabled, email domain is empty and MX not enabled.\n", E},
        {"no domain, MX", [](config_image* c) {
             c->eproxy.domain[0] = 0;
             c->eproxy.options |= EPROXY_OPT_USE_MX;
         }, "", 0},
        {"no primary", [](config_image* c) { c->eproxy.primary_server[0] = 0; },
         "    ERROR: Primary server is required.\n", E},
        {"names without DNS", [](config_image* c) {
             set_text(c->eproxy.primary_server, "mail.example.test");
             set_text(c->eproxy.alternate_server, "relay.example.test");
         },
         "    ERROR: Primary server is not an IP number, DNS server is required.\n"
         "    ERROR: Alternate server is not an IP number, DNS server is required.\n", E},
        {"names with DNS", [](config_image* c) {
             set_text(c->eproxy.primary_server, "mail.example.test");
             c->dns.services = DNS_SVC_EXTERNAL;
         }, "", 0},
        {"MAPS without DNS or domains", [](config_image* c) {
             // The hosts are counted from 0 and the messages from 1, so maps_host[2] belongs to
             // MAPS 3. The lack of DNS is reported once for all lists in use, ahead of the missing
             // domains; MAPS 2 is off and stays silent.
             c->eproxy.options |= EPROXY_OPT_MAPS1 | EPROXY_OPT_MAPS3;
             c->eproxy.maps_host[0][0] = 0;
             c->eproxy.maps_host[2][0] = 0;
         },
         "    ERROR: MAPS blocking enabled, DNS server is required.\n"
         "    ERROR: MAPS 1 enabled, MAPS 1 domain is required.\n"
         "    ERROR: MAPS 3 enabled, MAPS 3 domain is required.\n", E},
        {"MAPS 4 without its domain", [](config_image* c) {
             c->eproxy.options |= EPROXY_OPT_MAPS4;
             c->eproxy.maps_host[3][0] = 0;
             c->dns.services = DNS_SVC_EXTERNAL;
         }, "    ERROR: MAPS 4 enabled, MAPS 4 domain is required.\n", E},
    }, enabled);
}

TEST(VerifyChecks, DhcpServer)
{
    run_cases(VERIFY_SLOT_DHCPS, {
        {"a good range, compared in host order", [](config_image* c) {
             add_dhcp_subnet(c, "10.1.1.200", "10.1.2.1", "255.255.0.0");
         }, "", 0},
        {"reversed", [](config_image* c) { add_dhcp_subnet(c, "10.1.1.200", "10.1.1.10", "255.255.0.0"); },
         "    ERROR: Range 1, beginning is greather than ending address.\n", E},
        {"two networks, numbered past a disabled subnet", [](config_image* c) {
             add_dhcp_subnet(c, "10.1.1.200", "10.1.1.10", "255.255.0.0")->flags = DHCPS_SUBNET_DISABLED;
             add_dhcp_subnet(c, "10.1.1.10", "10.2.1.10", "255.255.0.0");
         }, "    ERROR: Range 2, beginning and ending addresses are on different networks.\n", E},
        {"exclusions", [](config_image* c) {
             dhcps_subnet_rec* s = add_dhcp_subnet(c, "10.1.1.10", "10.1.1.200", "255.255.0.0");
             s->exclusion_count = 3;
             s->exclusions[0] = {ip_of("10.1.1.60"), ip_of("10.1.1.50")};
             s->exclusions[1] = {ip_of("10.1.1.5"), ip_of("10.1.1.20")};
             s->exclusions[2] = {ip_of("10.1.1.190"), ip_of("10.3.0.1")};
         },
         "    ERROR: Range 1, exclusion 1, beginning is greather than ending address.\n"
         "    ERROR: Range 1, exclusion 2, beginning is before range beginning address.\n"
         "    ERROR: Range 1, exclusion 3, ending is after range ending address.\n"
         "    ERROR: Range 1, exclusion 3, beginning and ending addresses are on different networks.\n", E},
        {"exclusion count clamped", [](config_image* c) {
             dhcps_subnet_rec* s = add_dhcp_subnet(c, "10.1.1.10", "10.1.1.200", "255.255.0.0");
             // The loop below gives each entry of the table a valid pair, so a check that stops at
             // the end of the table finds nothing to report.
             s->exclusion_count = 1000;
             for (auto& ex : s->exclusions)
                 ex = {ip_of("10.1.1.20"), ip_of("10.1.1.30")};
         }, "", 0},
    });
}

TEST(VerifyChecks, StaticRoutes)
{
    run_cases(VERIFY_SLOT_ROUTES, {
        {"a good route", [](config_image* c) { add_route(c, "10.2.0.0", "255.255.0.0", "10.1.0.254"); }, "", 0},
        {"loopback gateway", [](config_image* c) { add_route(c, "10.2.0.0", "255.255.0.0", "127.0.0.1"); },
         "  WARNING: Gateway (127.0.0.1) for route 1 is loopback network.\n", W},
        {"gateway is a network address", [](config_image* c) { add_route(c, "10.2.0.0", "255.255.0.0", "10.1.0.0"); },
         "  WARNING: Gateway (10.1.0.0) for route 1 is network address.\n", W},
        {"unreachable gateway", [](config_image* c) { add_route(c, "10.2.0.0", "255.255.0.0", "198.51.100.1"); },
         "  WARNING: Gateway (198.51.100.1) for route 1 is not reachable.\n", W},
        {"gateway on an alias network", [](config_image* c) {
             add_alias(c, "EXTERNAL", "203.0.113.5", "255.255.255.0");
             add_route(c, "10.2.0.0", "255.255.0.0", "203.0.113.1");
         }, "", 0},
        {"gateway is an interface", [](config_image* c) { add_route(c, "10.2.0.0", "255.255.0.0", "10.1.0.1"); },
         "    ERROR: Gateway for route 1 has same address as \"PROTECTED\" interface.\n", E},
        {"the interface's own network", [](config_image* c) {
             add_route(c, "10.1.0.0", "255.255.0.0", "10.1.0.254");
         }, "  WARNING: Network address for 1, matches \"PROTECTED\" network address (10.1.0.0).\n", W},
        {"gateway is an alias", [](config_image* c) {
             // The gateway is the second of the two aliases, so the number in the message has to
             // be the position of the alias that matched.
             add_alias(c, "EXTERNAL", "192.0.2.30", "255.255.255.255");
             add_alias(c, "EXTERNAL", "192.0.2.20", "255.255.255.255");
             add_route(c, "10.2.0.0", "255.255.0.0", "192.0.2.20");
         }, "    ERROR: Gateway for route 1, has same address as alias 2.\n", E},
        {"two routes to 10.0.0.0/8", [](config_image* c) {
             add_route(c, "10.0.0.0", "255.0.0.0", "192.0.2.1");
             add_route(c, "10.0.0.0", "255.0.0.0", "192.0.2.2");
         }, "  ERROR: Network address (10.0.0.0) for routes 1 and 2 is the same.\n", E},
        {"not a network address", [](config_image* c) { add_route(c, "224.0.0.0", "255.0.0.0", "10.1.0.254"); },
         "    ERROR: Route 1, address 224.0.0.0 is not a valid network address.\n", E},
        {"broadcast, network address not checked", [](config_image* c) {
             add_route(c, "10.2.0.0", "255.255.0.0", "10.1.0.254");
             add_route(c, "10.3.255.255", "255.255.0.0", "10.1.0.254");
         }, "    ERROR: Route 2, address (10.3.255.255) is the broadcast address.\n", E},
        {"a host route has no broadcast address", [](config_image* c) {
             add_route(c, "10.255.255.255", "255.255.255.255", "10.1.0.254");
         }, "", 0},
        {"short netmask", [](config_image* c) { add_route(c, "172.20.0.0", "255.0.0.0", "10.1.0.254"); },
         "  WARNING: Route 1, address should have a class B netmask.\n", W},
    });
}

TEST(VerifyChecks, AddressObjects)
{
    // config_init already puts ANY_IP in the image as object 1, so the first object a case adds is
    // number 2, and (2.1) means its first member.
    run_cases(VERIFY_SLOT_OBJECTS, {
        {"a hierarchy", [](config_image* c) {
             add_object(c, "WEB", {host_ref("10.1.0.5"), object_ref("any_ip")});
             add_object(c, "SITE", {object_ref("WEB"), object_ref("ANY_IP")});
         }, "", 0},
        {"empty", [](config_image* c) { add_object(c, "EMPTY"); },
         "  WARNING: Object \"EMPTY\" (2) is empty.\n", W},
        {"repeated names", [](config_image* c) {
             // Three objects share a name, so there are three pairs, each reported once with the
             // lower number first. The message spells the name as the earlier object of the pair
             // does.
             add_object(c, "any_ip", {host_ref("10.1.0.5")});
             add_object(c, "Any_Ip", {host_ref("10.1.0.6")});
         },
         "    ERROR: Object \"ANY_IP\" name is repeated (1 and 2).\n"
         "    ERROR: Object \"ANY_IP\" name is repeated (1 and 3).\n"
         "    ERROR: Object \"any_ip\" name is repeated (2 and 3).\n", E},
        {"missing member object", [](config_image* c) { add_object(c, "WEB", {host_ref("10.1.0.5"), object_ref("NOPE")}); },
         "  WARNING: Object \"WEB\" (2.2) references missing object \"NOPE\".\n", W},
        {"ranges", [](config_image* c) {
             add_object(c, "R", {range_ref("10.0.0.9", "10.0.0.1"), range_ref("0.0.0.0", "0.0.0.0"),
                                 range_ref("0.0.0.0", "10.0.0.1")});
         },
         "  WARNING: Object \"R\" (2.1), ending address is less than beginning address?\n"
         "  WARNING: Object \"R\" (2.2), address range matches nothing?\n", W},
        {"networks", [](config_image* c) {
             add_object(c, "N", {network_ref("10.0.0.0", "0.0.0.0"), network_ref("10.0.0.0", "255.0.255.0"),
                                 network_ref("10.1.2.3", "255.255.0.0"), network_ref("0.0.0.0", "0.0.0.0")});
         },
         "  WARNING: Object \"N\" (2.1), address/mask matches nothing?\n"
         "  WARNING: Object \"N\" (2.1) address has more bits than mask?\n"
         "  WARNING: Object \"N\" (2.2) mask has embedded zeroes.\n"
         "  WARNING: Object \"N\" (2.3) address has more bits than mask?\n", W},
        {"a circle of two", [](config_image* c) {
             add_object(c, "A", {object_ref("B")});
             add_object(c, "B", {host_ref("10.0.0.1"), object_ref("a")});
         },
         "    ERROR: Object heirarchy for \"A\" (2) contains itself.\n"
         "    ERROR: Object heirarchy for \"B\" (3) contains itself.\n", E},
        {"a circle below", [](config_image* c) {
             // TOP leads into the circle but isn't on it and gets no message. C names B twice, and
             // each member that leads back to C is reported, hence two equal lines.
             add_object(c, "TOP", {object_ref("B")});
             add_object(c, "B", {object_ref("C")});
             add_object(c, "C", {object_ref("B"), object_ref("B")});
         },
         "    ERROR: Object heirarchy for \"B\" (3) contains itself.\n"
         "    ERROR: Object heirarchy for \"C\" (4) contains itself.\n"
         "    ERROR: Object heirarchy for \"C\" (4) contains itself.\n", E},
        {"a circle through a second member, past a shared object", [](config_image* c) {
             // Through X the walk from TOP reaches Z and W and not TOP. Y names Z as well, which
             // may have been visited by then, and the walk must still go on to Y's second member,
             // which closes the circle. X, Z and W are on no circle and stay silent.
             add_object(c, "TOP", {object_ref("X"), object_ref("Y")});
             add_object(c, "X", {object_ref("Z")});
             add_object(c, "Y", {object_ref("Z"), object_ref("TOP")});
             add_object(c, "Z", {object_ref("W")});
             add_object(c, "W", {host_ref("10.0.0.1")});
         },
         "    ERROR: Object heirarchy for \"TOP\" (2) contains itself.\n"
         "    ERROR: Object heirarchy for \"Y\" (4) contains itself.\n", E},
        {"a stale visit mark reads as an object", [](config_image* c) {
             // The visited bit is set and the literal bit is not, so this is an object reference
             // like any other. The mark has to be ignored when the type is read.
             address_ref ref = object_ref("NOPE");
             ref.type = ADDRESS_REF_VISITED;
             add_object(c, "M", {ref});
         }, "  WARNING: Object \"M\" (2.1) references missing object \"NOPE\".\n", W},
    });
}

TEST(VerifyChecks, FilterPreferences)
{
    run_cases(VERIFY_SLOT_FILTER_PREFS, {
        {"email server missing", [](config_image* c) {
             // The service needs a server, and a server given by name needs DNS. config_init
             // leaves a name in place, so the next two cases can switch the service on without
             // setting a server.
             c->filtparms.services = FILTPARMS_SVC_EMAIL;
             c->filtparms.email_server[0] = 0;
         }, "    ERROR: Email server enabled, email server is required.\n", E},
        {"email server by name without DNS", [](config_image* c) { c->filtparms.services = FILTPARMS_SVC_EMAIL; },
         "    ERROR: Server is not an IP number, DNS server is required.\n", E},
        {"email server by name with DNS", [](config_image* c) {
             c->filtparms.services = FILTPARMS_SVC_EMAIL;
             c->dns.services = DNS_SVC_EXTERNAL;
         }, "", 0},
        {"no to address", [](config_image* c) {
             c->filtparms.services = FILTPARMS_SVC_EMAIL;
             set_text(c->filtparms.email_server, "10.1.0.25");
             c->filtparms.email_to[0] = 0;
         }, "    ERROR: Email server enabled, email \"to address\" is required.\n", E},
        {"SNMP without manager", [](config_image* c) { c->filtparms.services = FILTPARMS_SVC_SNMP_TRAPS; },
         "    ERROR: SNMP enabled, you must specify an SNMP manager.\n", E},
        {"pager without phone or code", [](config_image* c) {
             c->filtparms.services = FILTPARMS_SVC_PAGER;
             c->filtparms.pager_code[0] = 0;
         },
         "    ERROR: Pager enabled, you must specify a phone number.\n"
         "    ERROR: Pager enabled, you must specify pager code.\n", E},
        {"page at threshold without pager: an error flag", [](config_image* c) {
             c->filtparms.log_flags |= FILTPARMS_PAGE_AT_THRESHOLD;
         }, "  WARNING: Page when threshold reached selected, but pager service is disabled?\n", E},
    });
}

// Ties a filter list, as a pointer to a member of config_image, to the slot its findings go to, so
// one table of cases can run on all three lists.
struct filter_list {
    section_list<filter_rec> config_image::*list;
    int slot;
};

TEST(VerifyChecks, FiltersOfEveryList)
{
    const filter_list lists[] = {
        {&config_image::outbound_filters, VERIFY_SLOT_OUTBOUND_FILTERS},
        {&config_image::remote_access_filters, VERIFY_SLOT_REMOTE_ACCESS_FILTERS},
        {&config_image::passthrough_filters, VERIFY_SLOT_PASS_FILTERS},
    };
    for (const filter_list& fl : lists) {
        SCOPED_TRACE(fl.slot);
        // The member pointer is copied out so that the lambdas can capture it by value; c->*m then
        // names the list under test in whichever image a case is given.
        auto m = fl.list;
        // One good rule to start from; each case changes it or adds after it.
        auto rule = [m](config_image* c) -> filter_rec* {
            // The first call, made by the shared change, builds the time group and the rule; later
            // calls from a case find the list filled and just return the rule. So there is one
            // such rule, however often a case calls this.
            if (section_list_size(c->*m) == 0) {
                add_time_group(c, "WORKDAYS")->schedule[2] = 1;
                filter_rec* f = add_filter(c->*m, FILTER_PROTO_TCP, FILTER_OPT_ACCEPT | FILTER_OPT_TIME_BASED,
                                           object_ref("any_ip"), host_ref("192.0.2.10"));
                set_text(f->time_group, "WORKDAYS");
                // The interface is given in small letters and still matches EXTERNAL, while the
                // name of the time group has to be spelled exactly as it was added.
                set_text(f->interface, "external");
            }
            return &(c->*m).entries[0];
        };
        run_cases(fl.slot, {
            {"a good rule", [](config_image*) {}, "", 0},
            {"ports on a universal rule", [rule](config_image* c) {
                 filter_rec* f = rule(c);
                 f->protocol = FILTER_PROTO_ALL;
                 f->source.port_count = 1;
                 f->destination.port_count = 200;   // read as the 12 it can hold
             },
             "    ERROR: Filter 1, source ports for universal filter?\n"
             "    ERROR: Filter 1, destination ports for universal filter?\n", E},
            {"a disabled rule is skipped", [rule](config_image* c) {
                 // The changes here would be findings on an enabled rule: ports without a
                 // protocol, an alarm without its service, an interface that doesn't exist.
                 filter_rec* f = rule(c);
                 f->protocol = FILTER_PROTO_ALL;
                 f->source.port_count = 1;
                 f->options |= FILTER_OPT_DISABLED | FILTER_OPT_PAGE;
                 set_text(f->interface, "NOWHERE");
             }, "", 0},
            {"alarms without their services: error flags", [rule](config_image* c) {
                 rule(c)->options |= FILTER_OPT_PAGE | FILTER_OPT_EMAIL | FILTER_OPT_SNMP_TRAP;
             },
             "  WARNING: Filter 1, pager selected but pager service is disabled?\n"
             "  WARNING: Filter 1, email selected but email service is disabled?\n"
             "  WARNING: Filter 1, SNMP selected but SNMP service is disabled?\n", E},
            {"alarms with their services", [rule](config_image* c) {
                 rule(c)->options |= FILTER_OPT_PAGE | FILTER_OPT_EMAIL | FILTER_OPT_SNMP_TRAP;
                 c->filtparms.services = FILTPARMS_SVC_PAGER | FILTPARMS_SVC_EMAIL | FILTPARMS_SVC_SNMP_TRAPS;
             }, "", 0},
            {"missing interface, numbered past a disabled rule", [rule, m](config_image* c) {
                 // Rule 1 is switched off and rule 2 names an interface that isn't there. The
                 // number in the message counts disabled rules.
                 rule(c)->options |= FILTER_OPT_DISABLED;
                 set_text(add_filter(c->*(m), 6, 0, host_ref("10.1.0.5"), host_ref("192.0.2.10"))->interface, "LAN");
             }, "  WARNING: Filter (2) references missing interface \"LAN\".\n", W},
            {"the built-in local interface", [rule](config_image* c) { set_text(rule(c)->interface, "local"); }, "", 0},
            {"the ends", [rule](config_image* c) {
                 filter_rec* f = rule(c);
                 f->source.address = object_ref("NOPE");
                 f->destination.address = range_ref("10.0.0.9", "10.0.0.1");
             },
             "  WARNING: Filter source (1) references missing object \"NOPE\".\n"
             "  WARNING: Filter destination (1), ending address is less than beginning address?\n", W},
            {"time group names are exact", [rule](config_image* c) { set_text(rule(c)->time_group, "workdays"); },
             "  WARNING: Filter 1, time group \"workdays\" does not exist.\n", W},
            {"no time group needed unless time based", [rule](config_image* c) {
                 // Without the time based option the name of the group isn't looked up, so a group
                 // that doesn't exist passes.
                 filter_rec* f = rule(c);
                 f->options &= ~FILTER_OPT_TIME_BASED;
                 set_text(f->time_group, "NIGHT");
             }, "", 0},
        }, [rule](config_image* c) { rule(c); });
    }
}

TEST(VerifyChecks, TimeGroups)
{
    run_cases(VERIFY_SLOT_TIME_GROUPS, {
        {"workdays", [](config_image* c) {
             // Each day has two entries, the start at 2 * d and the end at 2 * d + 1, with Sunday
             // as day 0. The unit is ten minutes: 48 is 08:00 and 108 is 18:00, the hours the next
             // case names.
             timegroup_rec* g = add_time_group(c, "WORKDAYS");
             for (int d = 1; d <= 5; d++)
                 g->schedule[2 * d] = 48, g->schedule[2 * d + 1] = 108;
         }, "", 0},
        {"Monday 18:00 to 08:00", [](config_image* c) {
             timegroup_rec* g = add_time_group(c, "NIGHT");
             // Entries 2 and 3 are Monday's. An interval has to end on the day it starts, so one
             // that runs over midnight can't be written as a start of 108 and an end of 48.
             g->schedule[2] = 108;
             g->schedule[3] = 48;
         }, "    ERROR: Time group 1, time interval for Monday starts after it ends.\n", E},
        {"Sunday and Saturday, start at end", [](config_image* c) {
             // Sunday starts at 1 and ends at 0. Saturday, entries 12 and 13, starts and ends at
             // 6, and that is an error too: the start has to come before the end. A day with 0 in
             // both has no interval, and a group of such days is empty.
             add_time_group(c, "A")->schedule[0] = 1;
             timegroup_rec* g = add_time_group(c, "B");
             g->schedule[12] = 6;
             g->schedule[13] = 6;
         },
         "    ERROR: Time group 1, time interval for Sunday starts after it ends.\n"
         "    ERROR: Time group 2, time interval for Saturday starts after it ends.\n", E},
        {"empty", [](config_image* c) { add_time_group(c, "NEVER"); }, "  WARNING: Time group 1, is empty.\n", W},
    });
}

// A host may name no interface at all, which passes, but a name that is given has to exist.
// PROTECTED exists and is still refused as a destination, with an error and not a warning.
TEST(VerifyChecks, PassThroughHosts)
{
    run_cases(VERIFY_SLOT_PASS_HOSTS, {
        {"on the PSN", [](config_image* c) { add_pass_host(c, host_ref("172.16.0.9"), "psn"); }, "", 0},
        {"no interface", [](config_image* c) { add_pass_host(c, host_ref("172.16.0.9"), ""); }, "", 0},
        {"missing interface", [](config_image* c) { add_pass_host(c, host_ref("172.16.0.9"), "NOWHERE"); },
         "  WARNING: IP Pass Thru (1) references missing interface \"NOWHERE\".\n", W},
        {"protected interface", [](config_image* c) { add_pass_host(c, host_ref("10.1.0.9"), "PROTECTED"); },
         "    ERROR: IP Pass Thru 1, destination is protected interface.\n", E},
        {"missing object", [](config_image* c) { add_pass_host(c, object_ref("NOPE"), "PSN"); },
         "  WARNING: IP Pass Thru (1) references missing object \"NOPE\".\n", W},
    });
}

// A web server tunnel from the external interface, and the remote access
// rule that admits it.
void with_tunnel(config_image* c)
{
    // Tunnels and rules keep ports differently: a tunnel's from_port is in network order, which is
    // why the cases below write htons(81), while the ports of a filter are plain numbers.
    add_tunnel(c, TUNNEL_PROTO_TCP, "192.0.2.10", 80, "10.1.0.5", 8080);
    filter_rec* rule = add_filter(c->remote_access_filters, FILTER_PROTO_TCP, FILTER_OPT_ACCEPT, object_ref("ANY_IP"),
                                  host_ref("192.0.2.10"));
    // Without port_range the two entries are single ports, 25 and 80, and not a span. The tunnel's
    // 80 is the second, so the match has to look past the first.
    rule->destination.port_count = 2;
    rule->destination.ports[0] = 25;
    rule->destination.ports[1] = 80;
}

// Shorthand for the tunnel a case changes, the first unless told otherwise. It doesn't check n, so
// that tunnel must already have been added.
tunnel_rec& tunnel(config_image* c, int n = 0)
{
    return c->tunnels.entries[n];
}

TEST(VerifyChecks, InboundTunnels)
{
    run_cases(VERIFY_SLOT_TUNNELS, {
        {"admitted", [](config_image*) {}, "", 0},
        {"both ends protected, from the interface", [](config_image* c) {
             tunnel(c).from_address = ip_of("10.1.0.1");
         },
         "    ERROR: Tunnel 1, to and from addresses are both on protected network.\n"
         "  WARNING: Tunnel 1, starting location is protected interface.\n"
         "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W | E},
        {"from the protected interface: a warning", [](config_image* c) {
             tunnel(c).from_address = ip_of("10.1.0.1");
             tunnel(c).to_address = ip_of("172.16.0.5");
             // With TUNNEL_OPT_FILTER the tunnel isn't measured against the remote access rules,
             // so no message about them joins the one under test, here and in later cases.
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "  WARNING: Tunnel 1, starting location is protected interface.\n", W},
        {"both ends external", [](config_image* c) { tunnel(c).to_address = ip_of("192.0.2.50"); },
         "    ERROR: Tunnel 1, to and from addresses are both on external network.\n", E},
        {"both on a network of no known type", [](config_image* c) {
             c->netinfo.interfaces[2].type = 8;
             tunnel(c).from_address = ip_of("172.16.0.1");
             tunnel(c).to_address = ip_of("172.16.0.9");
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "    ERROR: Tunnel 1, to and from addresses are both on ??? network.\n", E},
        {"from loopback", [](config_image* c) {
             tunnel(c).from_address = ip_of("127.0.0.1");
             tunnel(c).options = TUNNEL_OPT_FILTER;
         },
         "    ERROR: Tunnel 1, from address is loopback.\n"
         "  WARNING: Tunnel 1, starting IP (127.0.0.1) doesn't match any interface/alias.\n", W | E},
        {"to loopback", [](config_image* c) { tunnel(c).to_address = ip_of("127.0.0.1"); },
         "    ERROR: Tunnel 1, to and from addresses are both on external network.\n"
         "    ERROR: Tunnel 1, to address is loopback.\n", E},
        {"ports for all protocols", [](config_image* c) { tunnel(c).protocol = TUNNEL_PROTO_ALL; },
         "    ERROR: Tunnel 1, ports specified for protocol all.\n", E},
        {"to the box", [](config_image* c) { tunnel(c).to_address = ip_of("10.1.0.1"); },
         "    ERROR: Tunnel 1, destination is Velk Box.\n", E},
        {"to an alias", [](config_image* c) {
             add_alias(c, "EXTERNAL", "192.0.2.20", "255.255.255.255");
             tunnel(c).to_address = ip_of("192.0.2.20");
         },
         "    ERROR: Tunnel 1, to and from addresses are both on external network.\n"
         "    ERROR: Tunnel 1, destination is Velk Box.\n", E},
        {"from an alias of the protected interface", [](config_image* c) {
             add_alias(c, "PROTECTED", "10.1.0.2", "255.255.255.255");
             tunnel(c).from_address = ip_of("10.1.0.2");
             tunnel(c).to_address = ip_of("172.16.0.5");
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "  WARNING: Tunnel 1, starting location is alias for protected interface.\n", W},
        {"from an external alias", [](config_image* c) {
             add_alias(c, "EXTERNAL", "192.0.2.20", "255.255.255.255");
             tunnel(c).from_address = ip_of("192.0.2.20");
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "", 0},
        {"from nowhere", [](config_image* c) {
             tunnel(c).from_address = ip_of("192.0.2.99");
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "  WARNING: Tunnel 1, starting IP (192.0.2.99) doesn't match any interface/alias.\n", W},
        {"from any address", [](config_image* c) {
             tunnel(c).from_address = 0;
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "", 0},
        {"from the PPP link's local address", [](config_image* c) {
             add_interface(c, "PPP", IFACE_TYPE_EXTERNAL, "0.0.0.0", "0.0.0.0", "", IFACE_OPT_PPP);
             // The PPP interface has no address in its own record; the link's local address in the
             // PPP settings counts as an address of the box in its place.
             c->ppp.local_address = ip_of("203.0.113.7");
             tunnel(c).from_address = ip_of("203.0.113.7");
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "", 0},
        {"the first for all protocols hides the second", [](config_image* c) {
             // Ports on a tunnel for all protocols are an error, so both are set to 0. The tunnel
             // takes in TCP at the same start address, and the second one can't be reached.
             tunnel(c).protocol = TUNNEL_PROTO_ALL;
             tunnel(c).from_port = tunnel(c).to_port = 0;
             add_tunnel(c, TUNNEL_PROTO_TCP, "192.0.2.10", 80, "10.1.0.6", 80);
         }, "  WARNING: Tunnel 1 starting address hides tunnel 2.\n", W},
        {"hiding by protocol and port, and by any address", [](config_image* c) {
             // Port 0 covers all ports, so tunnel 1 hides the TCP tunnels 2 and 3 but not the UDP
             // ones. Tunnel 4 starts at any address and hides 5, which has the same protocol and
             // port. The last line is for tunnel 1 itself: the rule lists 25 and 80, and neither
             // covers port 0.
             tunnel(c).from_port = 0;
             add_tunnel(c, TUNNEL_PROTO_TCP, "192.0.2.10", 80, "10.1.0.6", 80);    // hidden by 1
             add_tunnel(c, TUNNEL_PROTO_TCP, "192.0.2.10", 25, "10.1.0.6", 25);    // hidden by 1
             add_tunnel(c, TUNNEL_PROTO_UDP, "0.0.0.0", 80, "10.1.0.6", 80, TUNNEL_OPT_FILTER);
             add_tunnel(c, TUNNEL_PROTO_UDP, "192.0.2.11", 80, "10.1.0.7", 80, TUNNEL_OPT_FILTER);   // hidden by 4
             add_alias(c, "EXTERNAL", "192.0.2.11", "255.255.255.255");
         },
         "  WARNING: Tunnel 1 starting address hides tunnel 2.\n"
         "  WARNING: Tunnel 1 starting address hides tunnel 3.\n"
         "  WARNING: Tunnel 4 starting address hides tunnel 5.\n"
         "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"another port is denied", [](config_image* c) { tunnel(c).from_port = htons(81); },
         "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"a deny rule admits nothing", [](config_image* c) {
             c->remote_access_filters.entries[0].options &= ~FILTER_OPT_ACCEPT;
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"a disabled accept rule still admits", [](config_image* c) {
             c->remote_access_filters.entries[0].options |= FILTER_OPT_DISABLED;
         }, "", 0},
        {"another protocol is denied", [](config_image* c) {
             c->remote_access_filters.entries[0].protocol = FILTER_PROTO_UDP;
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"a rule for all protocols admits a TCP tunnel", [](config_image* c) {
             // FILTER_PROTO_ALL matches this TCP tunnel and the UDP one in the next case. The port
             // list is emptied too, because it holds for such a rule as well: with 25 and 80 left
             // in, port 81 is denied two cases further on.
             c->remote_access_filters.entries[0].protocol = FILTER_PROTO_ALL;
             c->remote_access_filters.entries[0].destination.port_count = 0;
         }, "", 0},
        {"a rule for all protocols admits a UDP tunnel", [](config_image* c) {
             c->remote_access_filters.entries[0].protocol = FILTER_PROTO_ALL;
             c->remote_access_filters.entries[0].destination.port_count = 0;
             tunnel(c).protocol = TUNNEL_PROTO_UDP;
         }, "", 0},
        {"a rule for all protocols still lists its ports", [](config_image* c) {
             c->remote_access_filters.entries[0].protocol = FILTER_PROTO_ALL;
             tunnel(c).from_port = htons(81);
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"a rule for all protocols elsewhere admits nothing", [](config_image* c) {
             c->remote_access_filters.entries[0].protocol = FILTER_PROTO_ALL;
             c->remote_access_filters.entries[0].destination.address = host_ref("192.0.2.11");
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"a tunnel for all protocols needs only the address", [](config_image* c) {
             // A UDP rule limited to ports 25 and 80 admits this tunnel: for a tunnel of all
             // protocols neither protocol nor ports are compared.
             c->remote_access_filters.entries[0].protocol = FILTER_PROTO_UDP;
             tunnel(c).protocol = TUNNEL_PROTO_ALL;
             tunnel(c).from_port = tunnel(c).to_port = 0;
         }, "", 0},
        {"a port range", [](config_image* c) {
             // port_range turns the two entries into the ends of a span, so 1500 fits between 1000
             // and 2000 though it is in neither entry. port_count stays 2 from with_tunnel.
             filter_end& to = c->remote_access_filters.entries[0].destination;
             to.port_range = 1;
             to.ports[0] = 1000;
             to.ports[1] = 2000;
             tunnel(c).from_port = htons(1500);
         }, "", 0},
        {"a rule without ports", [](config_image* c) {
             c->remote_access_filters.entries[0].destination.port_count = 0;
             tunnel(c).from_port = htons(8443);
         }, "", 0},
        {"a rule for an object around the address", [](config_image* c) {
             add_object(c, "OUTSIDE", {object_ref("BOX")});
             add_object(c, "BOX", {network_ref("192.0.2.0", "255.255.255.0")});
             c->remote_access_filters.entries[0].destination.address = object_ref("outside");
         }, "", 0},
        {"a later rule's object shares objects with an earlier one's", [](config_image* c) {
             // The search for the first rule passes A, C and D and finds nothing. B leads to C and
             // D again and then holds the address itself; marks left from the first search must
             // not keep the second from reaching it.
             add_object(c, "A", {object_ref("C")});
             add_object(c, "C", {object_ref("D"), host_ref("10.9.9.9")});
             add_object(c, "D", {host_ref("10.8.8.8")});
             add_object(c, "B", {object_ref("D"), object_ref("C"), host_ref("192.0.2.10")});
             filter_rec& first = c->remote_access_filters.entries[0];
             first.destination.address = object_ref("A");
             first.destination.port_count = 0;
             add_filter(c->remote_access_filters, FILTER_PROTO_TCP, FILTER_OPT_ACCEPT, object_ref("ANY_IP"),
                        object_ref("B"));
         }, "", 0},
        {"a rule for another address", [](config_image* c) {
             c->remote_access_filters.entries[0].destination.address = host_ref("192.0.2.11");
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"an object's range holds the address", [](config_image* c) {
             // The tunnel starts at .10, inside .5 to .12. The next case ends the range at .9, one
             // short.
             add_object(c, "RANGE", {range_ref("192.0.2.5", "192.0.2.12")});
             c->remote_access_filters.entries[0].destination.address = object_ref("RANGE");
         }, "", 0},
        {"an object's range ends before the address", [](config_image* c) {
             add_object(c, "RANGE", {range_ref("192.0.2.5", "192.0.2.9")});
             c->remote_access_filters.entries[0].destination.address = object_ref("RANGE");
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"a mask with embedded zeroes", [](config_image* c) {
             // The mask leaves out the second byte, so 99 in the rule and 0 in the address don't
             // matter, and the other three bytes agree. A prefix length could not express this;
             // the match has to use the mask bit by bit.
             c->remote_access_filters.entries[0].destination.address = network_ref("192.99.2.10", "255.0.255.255");
         }, "", 0},
        {"a network literal of the rule", [](config_image* c) {
             c->remote_access_filters.entries[0].destination.address = network_ref("192.0.2.0", "255.255.255.128");
         }, "", 0},
        {"a network literal beside the address", [](config_image* c) {
             c->remote_access_filters.entries[0].destination.address = network_ref("192.0.2.128", "255.255.255.128");
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"objects that name each other", [](config_image* c) {
             // LOOP2 names LOOP1 again before it gets to its host, and the host still has to be
             // found. The next case has another host, so there the search must also end with
             // nothing found.
             add_object(c, "LOOP1", {object_ref("LOOP2")});
             add_object(c, "LOOP2", {object_ref("LOOP1"), host_ref("192.0.2.10")});
             c->remote_access_filters.entries[0].destination.address = object_ref("LOOP1");
         }, "", 0},
        {"objects that name each other and not the address", [](config_image* c) {
             add_object(c, "LOOP1", {object_ref("LOOP2")});
             add_object(c, "LOOP2", {object_ref("LOOP1"), host_ref("192.0.2.11")});
             c->remote_access_filters.entries[0].destination.address = object_ref("LOOP1");
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"the second of two objects of one name holds it", [](config_image* c) {
             // The name Twice fits two objects. The first holds .11, and stopping there would deny
             // the tunnel, so the search goes on to the second, which holds .10.
             add_object(c, "TWICE", {host_ref("192.0.2.11")});
             add_object(c, "twice", {host_ref("192.0.2.10")});
             c->remote_access_filters.entries[0].destination.address = object_ref("Twice");
         }, "", 0},
        {"a missing object holds nothing", [](config_image* c) {
             c->remote_access_filters.entries[0].destination.address = object_ref("NOWHERE");
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"the rule that holds the address has another port", [](config_image* c) {
             // Rule 1 has the address but ports 25 and 81; rule 2 has any port but 192.0.2.11. One
             // rule has to fit in both, and halves of two rules don't add up.
             add_filter(c->remote_access_filters, FILTER_PROTO_TCP, FILTER_OPT_ACCEPT, object_ref("ANY_IP"),
                        host_ref("192.0.2.11"));
             c->remote_access_filters.entries[0].destination.ports[1] = 81;
             c->remote_access_filters.entries[1].destination.port_count = 0;
         }, "  WARNING: Tunnel 1 is denyed by all remote access filters.\n", W},
        {"no rule looked for", [](config_image* c) {
             section_list_release(c->remote_access_filters);
             tunnel(c).options = TUNNEL_OPT_FILTER;
         }, "", 0},
    }, with_tunnel);
}

TEST(VerifyChecks, NatAliases)
{
    run_cases(VERIFY_SLOT_ALIASES, {
        {"a network of its own", [](config_image* c) { add_alias(c, "EXTERNAL", "203.0.113.5", "255.255.255.0"); },
         "", 0},
        {"a host on the external network", [](config_image* c) {
             add_alias(c, "external", "192.0.2.20", "255.255.255.255");
         }, "", 0},
        {"on an interface network without a host netmask", [](config_image* c) {
             add_alias(c, "EXTERNAL", "192.0.2.20", "255.255.255.0");
         },
         "    ERROR: Alias 1 is on the same network as \"EXTERNAL\" interface.\n"
         "           Netmask should be 255.255.255.255.\n", E},
        {"the broadcast address of a protected network", [](config_image* c) {
             c->netinfo.interfaces[1].address = ip_of("192.168.1.1");
             c->netinfo.interfaces[1].netmask = ip_of("255.255.255.0");
             add_alias(c, "PROTECTED", "192.168.1.255", "255.255.255.255");
         }, "    ERROR: Alias 1 using broadcast address for network 192.168.1.0.\n", E},
        {"the network address", [](config_image* c) { add_alias(c, "PROTECTED", "10.1.0.0", "255.255.255.255"); },
         "    ERROR: Alias 1 using network address 10.1.0.0.\n", E},
        {"a narrower alias network decides", [](config_image* c) {
             add_alias(c, "EXTERNAL", "192.0.2.129", "255.255.255.128");
             add_alias(c, "EXTERNAL", "192.0.2.128", "255.255.255.255");
         },
         "    ERROR: Alias 1 is on the same network as \"EXTERNAL\" interface.\n"
         "           Netmask should be 255.255.255.255.\n"
         "    ERROR: Alias 2 using network address 192.0.2.128.\n", E},
        {"the interface's own address", [](config_image* c) {
             add_alias(c, "EXTERNAL", "192.0.2.10", "255.255.255.255");
         },
         "    ERROR: Alias 1 has same address (192.0.2.10) as \"EXTERNAL\" interface.\n"
         "  WARNING: Alias 1 netmask is 255.255.255.255, but IP address is on unique network.\n", W | E},
        {"a host netmask on a network of its own", [](config_image* c) {
             add_alias(c, "EXTERNAL", "203.0.113.5", "255.255.255.255");
         }, "  WARNING: Alias 1 netmask is 255.255.255.255, but IP address is on unique network.\n", W},
        {"a host inside another alias's network", [](config_image* c) {
             add_alias(c, "EXTERNAL", "203.0.113.1", "255.255.255.0");
             add_alias(c, "EXTERNAL", "203.0.113.5", "255.255.255.255");
         }, "", 0},
        {"missing interface", [](config_image* c) { add_alias(c, "LAN", "203.0.113.5", "255.255.255.0"); },
         "  WARNING: Alias (1) references missing interface \"LAN\".\n", W},
        {"duplicate aliases", [](config_image* c) {
             // Aliases 1 and 3 are equal and reported once, with the lower number first. Alias 2
             // is in the same /24 at another address, which is allowed.
             add_alias(c, "EXTERNAL", "203.0.113.5", "255.255.255.0");
             add_alias(c, "EXTERNAL", "203.0.113.6", "255.255.255.0");
             add_alias(c, "EXTERNAL", "203.0.113.5", "255.255.255.0");
         }, "    ERROR: Alias 1 has same address as alias 3 (203.0.113.5).\n", E},
        {"its own network address", [](config_image* c) { add_alias(c, "EXTERNAL", "203.0.113.0", "255.255.255.0"); },
         "  WARNING: Alias 1, IP address is network address.\n", W},
    });
}

// The target must be an address of an interface or alias. The protected interface and its aliases
// get a warning, and so does an address that is none of these; no finding in this table is an
// error.
TEST(VerifyChecks, StaticMappings)
{
    run_cases(VERIFY_SLOT_MAPS, {
        {"to the external interface", [](config_image* c) { add_map(c, object_ref("ANY_IP"), "192.0.2.10"); }, "", 0},
        {"to an external alias", [](config_image* c) {
             add_alias(c, "EXTERNAL", "192.0.2.20", "255.255.255.255");
             add_map(c, host_ref("10.1.0.5"), "192.0.2.20");
         }, "", 0},
        {"to the protected interface", [](config_image* c) { add_map(c, host_ref("10.1.0.5"), "10.1.0.1"); },
         "  WARNING: Map 1, is mapped to protected interface.\n", W},
        {"to an alias of the protected interface", [](config_image* c) {
             add_alias(c, "Protected", "10.1.0.2", "255.255.255.255");
             add_map(c, host_ref("10.1.0.5"), "10.1.0.2");
         }, "  WARNING: Map 1, is mapped to alias for protected interface.\n", W},
        {"to nothing of the box", [](config_image* c) {
             add_map(c, host_ref("10.1.0.5"), "192.0.2.10");
             add_map(c, object_ref("NOPE"), "192.0.2.12");
         },
         "  WARNING: Map (2) references missing object \"NOPE\".\n"
         "  WARNING: Map 2, (192.0.2.12) is not mapped to a valid address/alias.\n", W},
    });
}

}  // namespace
