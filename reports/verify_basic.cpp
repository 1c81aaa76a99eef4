// verify_basic.cpp -- verification checks of the basic configuration, the services and
// authorization: DNS client, network information, PPP, contact, remote logging,
// accounts, remote administration, content filtering, VPNs, email proxy, DHCP server.
#include <cstring>

#include "config/counts.h"
#include "config/dns.h"
#include "config/netinfo.h"
#include "reports/verify_checks.h"

// Checks the basic, service and authorization sections of a configuration and reports what it
// finds as text in result slots. Each check takes the shared context, reads the configuration
// through ctx.config() without changing it, and appends to the one slot of its section. The second
// argument of verify_add_message decides the flag: 1 for an error, 0 for a warning. Several checks
// return before writing anything when their feature is off, which leaves the slot as it was. No
// check reads another's slot, so they do not depend on each other's order.
void verify_dns(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const dns_rec& dns = image.dns;
    if (dns.internal_server == 0)
        return;
    verify_result* slot = ctx.slot(VERIFY_SLOT_DNS);
    if (verify_box_owner(image, dns.external_server).found())
        verify_add_message(slot, 0, "  WARNING: External NS server set to address assigned to Velk Box (%s).\n",
                           dotted(dns.external_server).c_str());
    if (verify_box_owner(image, dns.internal_server).found())
        verify_add_message(slot, 0, "  WARNING: Internal NS server set to address assigned to Velk Box (%s).\n",
                           dotted(dns.internal_server).c_str());
}

// Works in three passes: each interface alone, then each pair for a shared network, then the
// default route. With no interfaces the loops do nothing, but the route part still runs and can
// add a second warning.
void verify_netinfo(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const netinfo_rec& netinfo = image.netinfo;
    verify_result* slot = ctx.slot(VERIFY_SLOT_NETINFO);
    const int count = netinfo_interface_count(&netinfo);
    if (count == 0)
        verify_add_message(slot, 0, "  WARNING: No interfaces configured.\n");

    const int nic_count = netinfo_nic_count(&netinfo);
    for (int i = 0; i < count; i++) {
        const iface_rec& iface = netinfo.interfaces[i];
        field_text name(iface.name);
        field_text nic(iface.nic);
        // An interface counts as PPP here by its option flag or by a NIC field reading "PPP" in
        // any case. Either one exempts it from the card, address and netmask checks.
        if (!(iface.options & IFACE_OPT_PPP) && !same_name_nocase(nic.c_str(), nic.size(), "PPP", 3)) {
            if (field_is_blank(iface.nic)) {
                verify_add_message(slot, 1, "    ERROR: \"%s\" interface doesn't have a NIC assigned.\n",
                                   name.c_str());
            } else {
                bool known = false;
                for (int k = 0; k < nic_count && !known; k++) {
                    field_text card(netinfo.nics[k].name);
                    // Card names are compared with case, unlike the "PPP" test above, so "ETH0"
                    // does not match a card listed as "eth0".
                    known = std::strcmp(card.c_str(), nic.c_str()) == 0;
                }
                if (!known)
                    verify_add_message(slot, 1, "    ERROR: \"%s\" NIC does not exist.\n", nic.c_str());
            }
            // A DHCP interface gets its address at run time, so an empty address or netmask is an
            // error only for a static one.
            if (!(iface.options & IFACE_OPT_DHCP)) {
                if (iface.address == 0)
                    verify_add_message(slot, 1, "    ERROR: \"%s\" interface doesn't have an IP address assigned.\n",
                                       name.c_str());
                if (iface.netmask == 0)
                    verify_add_message(slot, 1, "    ERROR: \"%s\" interface doesn't have a netmask assigned.\n",
                                       name.c_str());
                verify_address_mask(slot, name.c_str(), 0, iface.address, iface.netmask, 1, 1);
            }
        }
        // The test for a non-zero route matters: without it an unset route would equal the zero
        // address of an interface that has none, and a false error would follow. PPP interfaces
        // are covered too, since this stands outside the block above.
        if (netinfo.default_route != 0 && netinfo.default_route == iface.address)
            verify_add_message(slot, 1, "    ERROR: Default route has same address as %s interface.\n",
                               name.c_str());
    }

    for (int i = 0; i < count; i++) {
        const iface_rec& a = netinfo.interfaces[i];
        // Interfaces without an address are left out, because two zero addresses would both mask
        // to 0 and be reported as sharing a network.
        if (a.address == 0 || (a.options & IFACE_OPT_PPP))
            continue;
        // Starting at i + 1 compares each pair once and keeps an interface from being compared
        // with itself.
        for (int j = i + 1; j < count; j++) {
            const iface_rec& b = netinfo.interfaces[j];
            if (b.address == 0 || (b.options & IFACE_OPT_PPP))
                continue;
            if ((a.address & a.netmask) == (b.address & b.netmask))
                verify_add_message(slot, 1, "   ERROR: %s interface and %s interface are on same network.\n",
                                   field_text(a.name).c_str(), field_text(b.name).c_str());
        }
    }

    // The default route remarks below are not made when PPP is in use. The equality test in the
    // first pass has already run by then.
    if (ppp_in_use(&netinfo))
        return;
    if (netinfo.default_route != 0) {
        bool reachable = false;
        for (int i = 0; i < count && !reachable; i++) {
            const iface_rec& iface = netinfo.interfaces[i];
            reachable = (netinfo.default_route & iface.netmask) == (iface.address & iface.netmask);
        }
        if (!reachable)
            verify_add_message(slot, 0, "  WARNING: Default route is not reachable from external interface.\n");
        return;
    }
    // Reached only with no default route set. DHCP on an external interface merely softens the
    // wording, as the server may supply the route; DHCP on another type of interface does not
    // count.
    bool external_dhcp = false;
    for (int i = 0; i < count; i++) {
        const iface_rec& iface = netinfo.interfaces[i];
        if (iface.type == IFACE_TYPE_EXTERNAL && (iface.options & IFACE_OPT_DHCP))
            external_dhcp = true;
    }
    if (external_dhcp)
        verify_add_message(slot, 0, "  WARNING: No default route configured. Hopefully DHCP will set.\n");
    else
        verify_add_message(slot, 0, "  WARNING: No default route configured.\n");
}

// Does not itself ask whether PPP is in use, so a wholly blank record gets six warnings and one
// error. The missing remote address is the only finding that raises the error flag.
void verify_ppp(verify_context& ctx)
{
    const ppp_rec& ppp = ctx.config().ppp;
    verify_result* slot = ctx.slot(VERIFY_SLOT_PPP);
    if (field_is_blank(ppp.user))
        verify_add_message(slot, 0, "  WARNING: No user id.\n");
    if (field_is_blank(ppp.password))
        verify_add_message(slot, 0, "  WARNING: No password.\n");
    if (field_is_blank(ppp.phone))
        verify_add_message(slot, 0, "  WARNING: No phone number.\n");
    if (ppp.remote_address == 0)
        verify_add_message(slot, 1, "    ERROR: No remote IP address.\n");
    if (field_is_blank(ppp.login_script))
        verify_add_message(slot, 0, "  WARNING: No login chat script.\n");
    if (field_is_blank(ppp.dial_script))
        verify_add_message(slot, 0, "  WARNING: No dial chat script.\n");
    if (field_is_blank(ppp.abort_keywords))
        verify_add_message(slot, 0, "  WARNING: No abort keywords.\n");
    // Either protocol alone makes the authentication name and password matter; with neither, blank
    // fields go unmentioned.
    if (ppp.options & (PPP_OPT_CHAP | PPP_OPT_PAP)) {
        if (field_is_blank(ppp.auth_name))
            verify_add_message(slot, 0, "  WARNING: No authentication user id.\n");
        if (field_is_blank(ppp.auth_password))
            verify_add_message(slot, 0, "  WARNING: No authentication password.\n");
    }
}

void verify_contact(verify_context& ctx)
{
    const prefs_rec& prefs = ctx.config().prefs;
    verify_result* slot = ctx.slot(VERIFY_SLOT_CONTACT);
    if (field_is_blank(prefs.name))
        verify_add_message(slot, 0, "  WARNING: Contact name is missing.\n");
    // Blank is tested first, so a missing address gets one message rather than two. The other
    // branch only looks for an '@' and makes no further test of the form.
    if (field_is_blank(prefs.email))
        verify_add_message(slot, 0, "  WARNING: Administrator's email address is missing.\n");
    else if (!field_has_char(prefs.email, '@'))
        verify_add_message(slot, 0,
                           "  WARNING: Administrator's email address does not appear\n"
                           "           to be a valid email address.\n");
}

void verify_log(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const uint32_t server = image.log.server;
    // A zero server means no remote logging is set up, so there is nothing to report.
    if (server == 0)
        return;
    verify_result* slot = ctx.slot(VERIFY_SLOT_LOG);
    // This test and the next are independent, so one server can collect both the warning and the
    // error.
    if (verify_locate_address(&image, server) == IFACE_TYPE_EXTERNAL)
        verify_add_message(slot, 0, "  WARNING: Syslog server (%s) is on external network.\n",
                           dotted(server).c_str());
    if (verify_box_owner(image, server).found())
        verify_add_message(slot, 1, "    ERROR: Remote server set to address (%s) assigned to Velk Box.\n",
                           dotted(server).c_str());
}

void verify_accounts(verify_context& ctx)
{
    const password_rec& password = ctx.config().password;
    verify_result* slot = ctx.slot(VERIFY_SLOT_ACCOUNTS);
    const int count = password_account_count(&password);
    // With no accounts at all, one general warning replaces the messages per user.
    if (count == 0) {
        verify_add_message(slot, 0, "  WARNING: Your Velk Box doesn't have any passwords.\n");
        return;
    }
    for (int i = 0; i < count; i++) {
        const account_rec& account = password.accounts[i];
        // The stored hash is what is tested. Users are numbered from 1 in messages, so a blank
        // hash in accounts[0] is reported as User 1.
        if (field_is_blank(account.password_hash))
            verify_add_message(slot, 0, "  WARNING: User %d (%s), missing password.\n", i + 1,
                               field_text(account.name).c_str());
    }
}

void verify_remote_admin(verify_context& ctx)
{
    const apps_rec& apps = ctx.config().apps;
    // The port matters only while the interface is enabled; any other port leaves the slot
    // untouched.
    if (apps.www_enabled && apps.www_port == 80)
        verify_add_message(ctx.slot(VERIFY_SLOT_REMOTE_ADMIN), 0,
                           "  WARNING: WWW administration interface is running on port 80.\n");
}

namespace {

// Either proxy mode is enough to count as filtering. Both verify_content_filtering and
// verify_url_access use this test, so they agree on when it is on.
bool content_filtering_on(const blocking_rec& blocking)
{
    return (blocking.options & (BLOCKING_OPT_TRADITIONAL_PROXY | BLOCKING_OPT_TRANSPARENT_PROXY)) != 0;
}

// The stored flag is negative: a list whose options are 0 is enabled.
bool url_list_enabled(const urlaccess_rec& list)
{
    return !(list.options & URLACCESS_OPT_DISABLED);
}

}  // namespace

void verify_content_filtering(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const blocking_rec& blocking = image.blocking;
    if (!content_filtering_on(blocking))
        return;
    verify_result* slot = ctx.slot(VERIFY_SLOT_CONTENT_FILTERING);
    // The port is required for the traditional proxy only; with just the transparent one a zero
    // port passes.
    if ((blocking.options & BLOCKING_OPT_TRADITIONAL_PROXY) && blocking.proxy_port == 0)
        verify_add_message(slot, 1, "    ERROR: Traditional proxy port can not be zero.\n");

    const int count = section_list_size(image.url_access);
    const urlaccess_rec* lists = image.url_access.entries;
    // The WebSENSE server and port are common to the lists, so the first enabled list that uses
    // them settles the matter. The break prevents the same errors from being repeated for each
    // further list.
    for (int i = 0; i < count; i++) {
        if (url_list_enabled(lists[i]) && (lists[i].options & URLACCESS_OPT_WEBSENSE)) {
            if (field_is_blank(blocking.websense_server))
                verify_add_message(slot, 1, "    ERROR: WebSENSE validation enabled, WebSENSE server is required.\n");
            if (blocking.websense_port == 0)
                verify_add_message(slot, 1, "    ERROR: WebSENSE server port can not be zero.\n");
            break;
        }
    }
    // One enabled CyberNOT list is enough to need the administrator's address, which comes from
    // the contact preferences. verify_contact tests the same field, but its messages go to a
    // different slot.
    bool cybernot = false;
    for (int i = 0; i < count && !cybernot; i++)
        cybernot = url_list_enabled(lists[i]) && (lists[i].options & URLACCESS_OPT_CYBERNOT);
    if (cybernot) {
        if (field_is_blank(image.prefs.email))
            verify_add_message(slot, 0,
                               "  WARNING: Administrator's email address needed for CyberNOT updates\n"
                               "           is missing.\n");
        else if (!field_has_char(image.prefs.email, '@'))
            verify_add_message(slot, 0,
                               "  WARNING: Administrator's email address needed for CyberNOT updates\n"
                               "           does not appear to be a valid email address.\n");
    }
    // Depends on filtering alone, so it applies even when no list is enabled.
    if (!dns_is_enabled(&image.dns))
        verify_add_message(slot, 1, "    ERROR: Content filtering enabled, DNS server is required.\n");
}

void verify_url_access(verify_context& ctx)
{
    const config_image& image = ctx.config();
    verify_result* slot = ctx.slot(VERIFY_SLOT_URL_ACCESS);
    bool any_enabled = false;
    for (int i = 0, count = section_list_size(image.url_access); i < count; i++) {
        const urlaccess_rec& list = image.url_access.entries[i];
        // Disabled lists are skipped but still counted: if the first is disabled, the second is
        // still reported as list (2).
        if (!url_list_enabled(list))
            continue;
        any_enabled = true;
        field_text source(list.source);
        if (!ctx.objects.exists(source.c_str(), source.size()))
            verify_add_message(slot, 0, "  WARNING: URL access list (%d) references missing object \"%s\".\n", i + 1,
                               source.c_str());
        const bool websense = list.options & URLACCESS_OPT_WEBSENSE;
        const bool cybernot = list.options & URLACCESS_OPT_CYBERNOT;
        // A list restricts nothing when it uses neither service, or when it uses CyberNOT with no
        // category chosen. CyberNOT alone with categories 0 is warned about; WebSENSE alone is
        // not.
        if ((!websense && !cybernot) || (cybernot && list.categories == 0))
            verify_add_message(slot, 0, "  WARNING: URL access list (%d) allows unlimited content access.\n", i + 1);
    }
    const bool filtering = content_filtering_on(image.blocking);
    // Lists and proxy are only useful together, so the mismatch is reported in either direction.
    // Both on or both off adds nothing here.
    if (any_enabled && !filtering)
        verify_add_message(slot, 0, "  WARNING: Content access lists exists, but content filtering is disabled.\n");
    else if (!any_enabled && filtering)
        verify_add_message(slot, 0,
                           "  WARNING: Content filtering proxy is enabled, but there are no enabled access lists.\n");
}

void verify_vpns(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const vpns_rec& vpns = image.vpns;
    verify_result* slot = ctx.slot(VERIFY_SLOT_VPNS);
    const int count = vpn_entry_count(vpns);
    // The local key belongs to the whole section, not to one VPN. The first enabled IKE entry
    // therefore gives the error and ends the loop, while disabled entries and those without IKE do
    // not need the key.
    if (field_is_blank(vpns.local_key)) {
        for (int i = 0; i < count; i++) {
            const vpn_rec& vpn = vpns.entries[i];
            if (!(vpn.options & VPN_OPT_DISABLED) && (vpn.options & VPN_OPT_IKE)) {
                verify_add_message(slot, 1, "  ERROR: VPN %d, Using IKE but local pre-sahred key is missing.\n", i + 1);
                break;
            }
        }
    }
    for (int i = 0; i < count; i++) {
        const vpn_rec& vpn = vpns.entries[i];
        if (vpn.options & VPN_OPT_DISABLED)
            continue;
        // The local gateway has three outcomes: an interface of the box, an alias on it, or
        // neither. The first two are warned about only on the protected side, the third in every
        // case.
        const box_owner owner = verify_box_owner(image, vpn.local_gateway);
        if (owner.iface) {
            if (owner.iface->type == IFACE_TYPE_PROTECTED)
                verify_add_message(slot, 0, "  WARNING: VPN %d, beginning is protected interface.\n", i + 1);
        } else if (owner.alias) {
            if (alias_on_protected(image, *owner.alias))
                verify_add_message(slot, 0, "  WARNING: VPN %d, begining is alias for protected interface.\n", i + 1);
        } else {
            verify_add_message(slot, 0, "  WARNING: VPN %d, (%s) beginning isn't Velk Box.\n", i + 1,
                               dotted(vpn.local_gateway).c_str());
        }
        // Only the absence of both is an error; a VPN with a hash but no encryption, or the
        // reverse, passes.
        if (vpn.encryption == 0 && vpn.hash == 0)
            verify_add_message(slot, 1, "    ERROR: VPN %d, no encryption method or hash algorithm selected.\n",
                               i + 1);
    }
}

void verify_eproxy(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const eproxy_rec& eproxy = image.eproxy;
    if (!(eproxy.options & EPROXY_OPT_ENABLED))
        return;
    verify_result* slot = ctx.slot(VERIFY_SLOT_EPROXY);
    // Looked up once because the servers and the MAPS lists below all need DNS to resolve names.
    const bool dns_on = dns_is_enabled(&image.dns) != 0;
    // A domain or the MX option is sufficient, so only the lack of both is an error.
    if (field_is_blank(eproxy.domain) && !(eproxy.options & EPROXY_OPT_USE_MX))
        verify_add_message(slot, 1, "    ERROR: Email proxy enabled, email domain is empty and MX not enabled.\n");
    if (field_is_blank(eproxy.primary_server))
        verify_add_message(slot, 1, "    ERROR: Primary server is required.\n");
    else if (!field_starts_with_digit(eproxy.primary_server) && !dns_on)
        verify_add_message(slot, 1, "    ERROR: Primary server is not an IP number, DNS server is required.\n");
    // The alternate server is optional, so a blank field is accepted silently, unlike the primary.
    if (!field_is_blank(eproxy.alternate_server) && !field_starts_with_digit(eproxy.alternate_server) && !dns_on)
        verify_add_message(slot, 1, "    ERROR: Alternate server is not an IP number, DNS server is required.\n");

    // Entry i must be the option bit that belongs to maps_host[i], since the loop below indexes
    // both with the same i.
    constexpr uint32_t maps_bits[EPROXY_MAPS_COUNT] = {EPROXY_OPT_MAPS1, EPROXY_OPT_MAPS2, EPROXY_OPT_MAPS3,
                                                        EPROXY_OPT_MAPS4};
    // The need for DNS is reported once however many lists are enabled, while missing domains are
    // reported for each list. Index 2 appears as MAPS 3.
    if ((eproxy.options & (EPROXY_OPT_MAPS1 | EPROXY_OPT_MAPS2 | EPROXY_OPT_MAPS3 | EPROXY_OPT_MAPS4)) && !dns_on)
        verify_add_message(slot, 1, "    ERROR: MAPS blocking enabled, DNS server is required.\n");
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++) {
        if ((eproxy.options & maps_bits[i]) && field_is_blank(eproxy.maps_host[i]))
            verify_add_message(slot, 1, "    ERROR: MAPS %d enabled, MAPS %d domain is required.\n", i + 1, i + 1);
    }
}

void verify_dhcps(verify_context& ctx)
{
    const dhcps_rec& dhcps = ctx.config().dhcps;
    verify_result* slot = ctx.slot(VERIFY_SLOT_DHCPS);
    // n is the number shown in messages and starts at 1, hence the n - 1 when indexing. Disabled
    // subnets keep their number.
    for (int n = 1, count = dhcps_subnet_count(dhcps); n <= count; n++) {
        const dhcps_subnet_rec& subnet = dhcps.subnets[n - 1];
        if (subnet.flags & DHCPS_SUBNET_DISABLED)
            continue;
        const uint32_t mask = subnet.netmask;
        const uint32_t begin = host_order(subnet.begin), end = host_order(subnet.end);
        if (begin > end)
            verify_add_message(slot, 1, "    ERROR: Range %d, beginning is greather than ending address.\n", n);
        if ((subnet.begin & mask) != (subnet.end & mask))
            verify_add_message(slot, 1,
                               "    ERROR: Range %d, beginning and ending addresses are on different networks.\n", n);
        for (int k = 1, exclusions = dhcps_exclusion_count(&subnet); k <= exclusions; k++) {
            const dhcps_exclusion_rec& ex = subnet.exclusions[k - 1];
            const uint32_t ex_begin = host_order(ex.begin), ex_end = host_order(ex.end);
            if (ex_begin > ex_end)
                verify_add_message(slot, 1,
                                   "    ERROR: Range %d, exclusion %d, beginning is greather than ending address.\n",
                                   n, k);
            if (ex_begin < begin)
                verify_add_message(slot, 1,
                                   "    ERROR: Range %d, exclusion %d, beginning is before range beginning address.\n",
                                   n, k);
            if (ex_end > end)
                verify_add_message(slot, 1,
                                   "    ERROR: Range %d, exclusion %d, ending is after range ending address.\n", n,
                                   k);
            // The exclusion is judged by the netmask of its subnet, and its two ends are compared
            // with each other, not with the range.
            if ((ex.begin & mask) != (ex.end & mask))
                verify_add_message(
                    slot, 1,
                    "    ERROR: Range %d, exclusion %d, beginning and ending addresses are on different networks.\n", n,
                    k);
        }
    }
}
