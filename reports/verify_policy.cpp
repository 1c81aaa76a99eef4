// verify_policy.cpp -- verification checks of routing, address objects, filter
// preferences, the filter lists, time groups, IP pass-through and NAT.
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <optional>

#include "config/counts.h"
#include "config/dns.h"
#include "config/netinfo.h"
#include "reports/verify_admission.h"
#include "reports/verify_checks.h"

namespace {

bool network_holds(uint32_t address, uint32_t network_address, uint32_t netmask)
{
    return (address & netmask) == (network_address & netmask);
}

}  // namespace

// Holds each route against the interfaces, then the aliases, then the routes after it. The tests
// are independent, so one route can collect several messages. Loops count from 1 because the
// numbers appear in the messages; entries are read at n - 1.
void verify_routes(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const netinfo_rec& netinfo = image.netinfo;
    verify_result* slot = ctx.slot(VERIFY_SLOT_ROUTES);
    const int iface_count = netinfo_interface_count(&netinfo);
    const int alias_count = section_list_size(image.aliases);
    const int count = section_list_size(image.routes);
    for (int n = 1; n <= count; n++) {
        const route_rec& route = image.routes.entries[n - 1];
        verify_address_mask(slot, "Route", n, route.address, route.netmask, 1, 0);

        // A loopback gateway gets only this warning and skips the reachability search, but the
        // comparisons with interface and alias addresses further down still run for it.
        if (is_loopback(route.gateway)) {
            verify_add_message(slot, 0, "  WARNING: Gateway (%s) for route %d is loopback network.\n",
                               dotted(route.gateway).c_str(), n);
        } else {
            const iface_rec* via = nullptr;
            // Looks for the first interface whose network holds the gateway. An interface without
            // an address is passed over: its zero address and mask would otherwise appear to hold
            // any gateway and hide an unreachable one.
            for (int i = 0; i < iface_count && !via; i++) {
                const iface_rec& iface = netinfo.interfaces[i];
                if (iface.address != 0 && network_holds(route.gateway, iface.address, iface.netmask))
                    via = &iface;
            }
            if (via) {
                if ((route.gateway & ~via->netmask) == 0)
                    verify_add_message(slot, 0, "  WARNING: Gateway (%s) for route %d is network address.\n",
                                       dotted(route.gateway).c_str(), n);
            } else {
                // Aliases are tried only when no interface network holds the gateway; one alias
                // network that does is enough to make it reachable.
                bool on_alias = false;
                for (int i = 0; i < alias_count && !on_alias; i++) {
                    const alias_rec& alias = image.aliases.entries[i];
                    on_alias = network_holds(route.gateway, alias.address, alias.netmask);
                }
                if (!on_alias)
                    verify_add_message(slot, 0, "  WARNING: Gateway (%s) for route %d is not reachable.\n",
                                       dotted(route.gateway).c_str(), n);
            }
        }

        const uint32_t network = route.address & route.netmask;
        for (int i = 0; i < iface_count; i++) {
            const iface_rec& iface = netinfo.interfaces[i];
            if (iface.address == 0)
                continue;
            field_text name(iface.name);
            if (route.gateway == iface.address)
                verify_add_message(slot, 1, "    ERROR: Gateway for route %d has same address as \"%s\" interface.\n",
                                   n, name.c_str());
            // The first interface with the route's network ends the scan, so this warning appears
            // at most once per route. The gateway test stands before it so that this same
            // interface can still yield both messages.
            if (network == (iface.address & iface.netmask)) {
                verify_add_message(slot, 0, "  WARNING: Network address for %d, matches \"%s\" network address (%s).\n",
                                   n, name.c_str(), dotted(network).c_str());
                break;
            }
        }
        for (int i = 0; i < alias_count; i++) {
            if (image.aliases.entries[i].address == route.gateway) {
                verify_add_message(slot, 1, "    ERROR: Gateway for route %d, has same address as alias %d.\n", n,
                                   i + 1);
                break;
            }
        }
        // Looks only forward, so a pair is reported once, under its lower number. The scan stops
        // at the first match: three routes to one network give the pairs 1-2 and 2-3, but not 1-3.
        for (int m = n + 1; m <= count; m++) {
            const route_rec& later = image.routes.entries[m - 1];
            if ((later.address & later.netmask) == network) {
                verify_add_message(slot, 1, "  ERROR: Network address (%s) for routes %d and %d is the same.\n",
                                   dotted(network).c_str(), n, m);
                break;
            }
        }
    }
}

// Reports repeated names, empty objects, bad member references and objects that lead back to
// themselves. Name lookups and hierarchy walks both go through the run's shared walker, so the
// object list needs no further indexing here.
void verify_objects(verify_context& ctx)
{
    const section_list<objaddr_rec>& objects = ctx.config().objaddr;
    verify_result* slot = ctx.slot(VERIFY_SLOT_OBJECTS);
    const std::vector<int>& order = ctx.objects.order();
    char label[VERIFY_MESSAGE_MAX + 1];
    for (int n = 1, count = section_list_size(objects); n <= count; n++) {
        const objaddr_rec& object = objects.entries[n - 1];
        field_text name(object.name);

        // The later objects of the same name: the name index keeps them in list order.
        auto [first, last] = ctx.objects.named(name.c_str(), name.size());
        // The range holds positions in the name index, and order[p] turns a position into a
        // zero-based object index. Keeping only indexes above n - 1 leaves out the object itself
        // and the pairs already reported from an earlier one. Unlike the routes, all pairs are
        // listed: three equal names give 1-2, 1-3 and 2-3.
        for (size_t p = first; p < last; p++) {
            if (order[p] > n - 1)
                verify_add_message(slot, 1, "    ERROR: Object \"%s\" name is repeated (%d and %d).\n", name.c_str(),
                                   n, order[p] + 1);
        }

        const int members = objaddr_member_count(&object);
        // An empty object has no references to check and nothing to walk, so it is done here; its
        // name has already been tested for repeats.
        if (members == 0) {
            verify_add_message(slot, 0, "  WARNING: Object \"%s\" (%d) is empty.\n", name.c_str(), n);
            continue;
        }
        // The label is the same for all members of the object, so it is made once. A long name is
        // cut to the buffer by snprintf.
        std::snprintf(label, sizeof label, "Object \"%s\"", name.c_str());
        // Must start as true for each object, because the marks left by the previous object
        // answered for a different name. Within one object, if members A and B both lead to C and
        // the walk from A found nothing, the walk from B can pass over C's members.
        bool fresh = true;   // the walks of one object ask the same question
        for (int k = 1; k <= members; k++) {
            const address_ref& member = object.members[k - 1];
            // This call may stand between two walks that share marks: it takes the walker as
            // const, while the walks that set marks are non-const.
            verify_ref(slot, ctx.objects, label, n, k, member);
            if (member.is_literal())
                continue;
            // Asks whether this object's own name can be reached from the member. The result feeds
            // the next start flag: an answer of 0 keeps the marks, a hit forces a fresh walk. The
            // member name goes in with its length because the field may lack a terminator.
            fresh = ctx.objects.walk(member.object_name, field_len(member.object_name), name.c_str(), name.size(),
                                     fresh) != 0;
            // Here fresh doubles as the answer of the walk just made. The error is given per
            // offending member, so an object with two members leading back to it gets two.
            if (fresh)
                verify_add_message(slot, 1, "    ERROR: Object heirarchy for \"%s\" (%d) contains itself.\n",
                                   name.c_str(), n);
        }
    }
}

// Settings are required only for services that are switched on; blank fields of a disabled service
// pass without a message.
void verify_filter_prefs(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const filtparms_rec& parms = image.filtparms;
    verify_result* slot = ctx.slot(VERIFY_SLOT_FILTER_PREFS);
    const bool email_on = parms.services & FILTPARMS_SVC_EMAIL;
    const bool snmp_on = parms.services & FILTPARMS_SVC_SNMP_TRAPS;
    const bool pager_on = parms.services & FILTPARMS_SVC_PAGER;
    if (email_on) {
        if (field_is_blank(parms.email_server))
            verify_add_message(slot, 1, "    ERROR: Email server enabled, email server is required.\n");
        else if (!field_starts_with_digit(parms.email_server) && !dns_is_enabled(&image.dns))
            verify_add_message(slot, 1, "    ERROR: Server is not an IP number, DNS server is required.\n");
        // Tested apart from the server, so a configuration lacking both gets both errors.
        if (field_is_blank(parms.email_to))
            verify_add_message(slot, 1, "    ERROR: Email server enabled, email \"to address\" is required.\n");
    }
    if (snmp_on && field_is_blank(parms.snmp_manager))
        verify_add_message(slot, 1, "    ERROR: SNMP enabled, you must specify an SNMP manager.\n");
    if (pager_on) {
        if (field_is_blank(parms.pager_phone))
            verify_add_message(slot, 1, "    ERROR: Pager enabled, you must specify a phone number.\n");
        if (field_is_blank(parms.pager_code))
            verify_add_message(slot, 1, "    ERROR: Pager enabled, you must specify pager code.\n");
    }
    // These rows set the error flag under a warning's text.
    if ((parms.log_flags & FILTPARMS_PAGE_AT_THRESHOLD) && !pager_on)
        verify_add_message(slot, 1, "  WARNING: Page when threshold reached selected, but pager service is disabled?\n");
}

// Checks one filter list and reports into the slot the caller picks, so the same tests serve lists
// that have their own slots. The image is still needed beside the list for the enabled services,
// interfaces, objects and time groups.
void verify_filters(verify_context& ctx, const section_list<filter_rec>& filters, int slot_index)
{
    const config_image& image = ctx.config();
    const uint8_t services = image.filtparms.services;
    verify_result* slot = ctx.slot(slot_index);
    const int group_count = section_list_size(image.time_groups);
    for (int n = 1, count = section_list_size(filters); n <= count; n++) {
        const filter_rec& filter = filters.entries[n - 1];
        // A disabled filter is not examined at all, but it keeps its place in the count, so the
        // numbers in messages match positions in the list.
        if (filter.options & FILTER_OPT_DISABLED)
            continue;
        // Ports have no meaning when a filter covers all protocols, so both ends must list none.
        // Source and destination are tested separately and can each report.
        if (filter.protocol == FILTER_PROTO_ALL && filter_port_count(&filter.source) != 0)
            verify_add_message(slot, 1, "    ERROR: Filter %d, source ports for universal filter?\n", n);
        if (filter.protocol == FILTER_PROTO_ALL && filter_port_count(&filter.destination) != 0)
            verify_add_message(slot, 1, "    ERROR: Filter %d, destination ports for universal filter?\n", n);
        // The next three set the error flag under a warning's text.
        if ((filter.options & FILTER_OPT_PAGE) && !(services & FILTPARMS_SVC_PAGER))
            verify_add_message(slot, 1, "  WARNING: Filter %d, pager selected but pager service is disabled?\n", n);
        if ((filter.options & FILTER_OPT_EMAIL) && !(services & FILTPARMS_SVC_EMAIL))
            verify_add_message(slot, 1, "  WARNING: Filter %d, email selected but email service is disabled?\n", n);
        if ((filter.options & FILTER_OPT_SNMP_TRAP) && !(services & FILTPARMS_SVC_SNMP_TRAPS))
            verify_add_message(slot, 1, "  WARNING: Filter %d, SNMP selected but SNMP service is disabled?\n", n);
        // A blank name is not looked up and draws no warning. The lookup accepts the built-in
        // "local" as well as configured interfaces.
        if (!field_is_blank(filter.interface) && !interface_named(image, filter.interface))
            verify_add_message(slot, 0, "  WARNING: %s (%d) references missing interface \"%s\".\n", "Filter", n,
                               field_text(filter.interface).c_str());
        // Both ends go through the shared reference check. The -1 takes the place where
        // verify_objects passes a member number, since a filter end is a single reference.
        verify_ref(slot, ctx.objects, "Filter source", n, -1, filter.source.address);
        verify_ref(slot, ctx.objects, "Filter destination", n, -1, filter.destination.address);
        // The group name is examined only if the filter is time based; a leftover name on another
        // filter is ignored. Both names are made into terminated texts before strcmp, and the
        // match is case sensitive, unlike that of object names.
        if (filter.options & FILTER_OPT_TIME_BASED) {
            field_text group_name(filter.time_group);
            bool found = false;
            for (int g = 0; g < group_count && !found; g++)
                found = std::strcmp(field_text(image.time_groups.entries[g].name).c_str(), group_name.c_str()) == 0;
            if (!found)
                verify_add_message(slot, 0, "  WARNING: Filter %d, time group \"%s\" does not exist.\n", n,
                                   group_name.c_str());
        }
    }
}

// A group's schedule holds a start and an end for each day, Sunday first, so Tuesday (d = 2) uses
// elements 4 and 5. A pair of zeroes means the day is not used.
void verify_time_groups(verify_context& ctx)
{
    static const char* const day_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
    const section_list<timegroup_rec>& groups = ctx.config().time_groups;
    verify_result* slot = ctx.slot(VERIFY_SLOT_TIME_GROUPS);
    for (int n = 1, count = section_list_size(groups); n <= count; n++) {
        const timegroup_rec& group = groups.entries[n - 1];
        bool any_day = false;
        for (int d = 0; d < 7; d++) {
            const uint8_t start = group.schedule[2 * d], end = group.schedule[2 * d + 1];
            if (start == 0 && end == 0)
                continue;
            // Set before the interval is tested, so a group whose only interval is wrong is
            // reported for that and not also as empty.
            any_day = true;
            // Equal values are refused along with reversed ones, and an interval cannot run past
            // midnight: 9 to 17 passes, while 8 to 8 and 22 to 6 are errors.
            if (start >= end)
                verify_add_message(slot, 1, "    ERROR: Time group %d, time interval for %s starts after it ends.\n", n,
                                   day_names[d]);
        }
        if (!any_day)
            verify_add_message(slot, 0, "  WARNING: Time group %d, is empty.\n", n);
    }
}

// Checks the host's address reference, then its interface if one is named. A missing interface and
// a protected one are exclusive results, as the type can be read only from an interface that was
// found.
void verify_pass_hosts(verify_context& ctx)
{
    const config_image& image = ctx.config();
    verify_result* slot = ctx.slot(VERIFY_SLOT_PASS_HOSTS);
    for (int n = 1, count = section_list_size(image.pass_hosts); n <= count; n++) {
        const passhost_rec& host = image.pass_hosts.entries[n - 1];
        verify_ref(slot, ctx.objects, "IP Pass Thru", n, -1, host.address);
        if (field_is_blank(host.interface))
            continue;
        const iface_rec* iface = interface_named(image, host.interface);
        if (!iface)
            verify_add_message(slot, 0, "  WARNING: %s (%d) references missing interface \"%s\".\n", "IP Pass Thru", n,
                               field_text(host.interface).c_str());
        else if (iface->type == IFACE_TYPE_PROTECTED)
            verify_add_message(slot, 1, "    ERROR: IP Pass Thru %d, destination is protected interface.\n", n);
    }
}

namespace {

// Gives the word used in messages for an interface type. The results are string literals, so
// callers neither copy nor free them, and an unknown type still yields printable text.
const char* network_type_name(uint32_t type)
{
    switch (type) {
    case IFACE_TYPE_EXTERNAL:
        return "external";
    case IFACE_TYPE_PROTECTED:
        return "protected";
    case IFACE_TYPE_PSN:
        return "PSN";
    default:
        return "???";
    }
}

// A remote access rule that lets the tunnel's traffic in, on the protocol
// and port alone (the rule's destination is tested by the caller). A rule
// for all protocols takes a tunnel of any one protocol.
bool rule_admits_tunnel(const filter_rec& filter, const tunnel_rec& tunnel)
{
    // Rules that do not accept are passed over, not treated as a refusal: another rule may still
    // admit the tunnel.
    if (!(filter.options & FILTER_OPT_ACCEPT))
        return false;
    // An accepting rule for a single protocol lets at least part of such a tunnel through, which
    // is enough here because the caller warns only about tunnels that no rule admits. Ports are
    // not considered either.
    if (tunnel.protocol == TUNNEL_PROTO_ALL)
        return true;
    if (tunnel.protocol != filter.protocol && filter.protocol != FILTER_PROTO_ALL)
        return false;
    const filter_end& to = filter.destination;
    const int ports = filter_port_count(&to);
    // A destination without ports accepts any port.
    if (ports == 0)
        return true;
    // The tunnel's port is stored in network order and the rule's ports are compared as host
    // values, so it is converted once before the tests.
    const uint16_t port = ntohs(tunnel.from_port);
    for (int i = 0; i < ports; i++)
        if (to.ports[i] == port)
            return true;
    // With port_range set, the first two ports are also the inclusive bounds of a range: for 8000
    // and 8010, port 8005 is admitted here, while the loop above finds only the listed values. The
    // count test keeps a lone port from being read as a range.
    return to.port_range && ports >= 2 && to.ports[0] <= port && port <= to.ports[1];
}

}  // namespace

// Works in two passes. The first compares each tunnel with the box's own addresses and with the
// later tunnels; the second asks whether a remote access rule lets it in. All messages of the
// second pass therefore follow those of the first.
void verify_tunnels(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const netinfo_rec& netinfo = image.netinfo;
    verify_result* slot = ctx.slot(VERIFY_SLOT_TUNNELS);
    const int iface_count = netinfo_interface_count(&netinfo);
    const int alias_count = section_list_size(image.aliases);
    const int count = section_list_size(image.tunnels);
    const tunnel_rec* tunnels = image.tunnels.entries;
    for (int n = 1; n <= count; n++) {
        const tunnel_rec& tunnel = tunnels[n - 1];
        const uint32_t from_type = verify_locate_address(&image, tunnel.from_address);
        // A type of 0 is kept out of the comparison, otherwise two addresses with no known network
        // would count as being on the same one.
        if (from_type != 0 && from_type == verify_locate_address(&image, tunnel.to_address))
            verify_add_message(slot, 1, "    ERROR: Tunnel %d, to and from addresses are both on %s network.\n", n,
                               network_type_name(from_type));
        if (is_loopback(tunnel.from_address))
            verify_add_message(slot, 1, "    ERROR: Tunnel %d, from address is loopback.\n", n);
        if (is_loopback(tunnel.to_address))
            verify_add_message(slot, 1, "    ERROR: Tunnel %d, to address is loopback.\n", n);
        if (tunnel.protocol == TUNNEL_PROTO_ALL && (tunnel.from_port != 0 || tunnel.to_port != 0))
            verify_add_message(slot, 1, "    ERROR: Tunnel %d, ports specified for protocol all.\n", n);

        // A zero start address stands for any address, so it needs no matching interface. Starting
        // as matched also keeps such a tunnel out of the protected interface and alias warnings
        // below.
        bool start_matched = tunnel.from_address == 0;
        for (int i = 0; i < iface_count; i++) {
            const iface_rec& iface = netinfo.interfaces[i];
            // A PPP interface is matched through the local address in the PPP section, not its own
            // address field. A zero local address matches nothing.
            if (iface.options & IFACE_OPT_PPP) {
                if (image.ppp.local_address != 0 && image.ppp.local_address == tunnel.from_address)
                    start_matched = true;
                continue;
            }
            // Without this, a tunnel with a zero destination would seem to point at any interface
            // that has no address.
            if (iface.address == 0)
                continue;
            if (tunnel.to_address == iface.address)
                verify_add_message(slot, 1, "    ERROR: Tunnel %d, destination is Velk Box.\n", n);
            // Only the first match counts, so the protected warning comes at most once. Interfaces
            // are tried before aliases, so an address found on both is judged by the interface.
            if (!start_matched && tunnel.from_address == iface.address) {
                start_matched = true;
                if (iface.type == IFACE_TYPE_PROTECTED)
                    verify_add_message(slot, 0, "  WARNING: Tunnel %d, starting location is protected interface.\n", n);
            }
        }
        for (int i = 0; i < alias_count; i++) {
            const alias_rec& alias = image.aliases.entries[i];
            if (tunnel.to_address == alias.address)
                verify_add_message(slot, 1, "    ERROR: Tunnel %d, destination is Velk Box.\n", n);
            if (!start_matched && tunnel.from_address == alias.address) {
                start_matched = true;
                if (alias_on_protected(image, alias))
                    verify_add_message(slot, 0,
                                       "  WARNING: Tunnel %d, starting location is alias for protected interface.\n", n);
            }
        }
        if (!start_matched)
            verify_add_message(slot, 0, "  WARNING: Tunnel %d, starting IP (%s) doesn't match any interface/alias.\n",
                               n, dotted(tunnel.from_address).c_str());

        // Order decides which tunnel is hidden, so only later ones are compared, and each hidden
        // one is reported.
        for (int m = n + 1; m <= count; m++) {
            const tunnel_rec& later = tunnels[m - 1];
            const bool same_start = tunnel.from_address == later.from_address || tunnel.from_address == 0 ||
                                    later.from_address == 0;
            // Coverage runs one way. An earlier tunnel for all protocols, or for the same protocol
            // with port 0, covers any port of the later one; an earlier tunnel on port 80 covers
            // only a later one on port 80, not one with port 0.
            const bool covers = tunnel.protocol == TUNNEL_PROTO_ALL ||
                                (tunnel.protocol == later.protocol &&
                                 (tunnel.from_port == 0 || tunnel.from_port == later.from_port));
            if (same_start && covers)
                verify_add_message(slot, 0, "  WARNING: Tunnel %d starting address hides tunnel %d.\n", n, m);
        }
    }

    // The rules whose destination holds a tunnel's start come from an index
    // built once, and only those are tried on protocol and port.
    const section_list<filter_rec>& rules = image.remote_access_filters;
    // Left empty until a tunnel needs it, so a configuration whose tunnels all carry
    // TUNNEL_OPT_FILTER never pays for building the index.
    std::optional<remote_access_index> index;
    for (int n = 1; n <= count; n++) {
        const tunnel_rec& tunnel = tunnels[n - 1];
        if (tunnel.options & TUNNEL_OPT_FILTER)
            continue;
        if (!index)
            index.emplace(image, ctx.objects);
        bool admitted = false;
        // The index yields positions in the remote access list whose destination already fits, so
        // only protocol and port remain to be tested. One admitting rule settles it; if none is
        // returned, the tunnel counts as denied.
        for (int r : index->rules_holding(tunnel.from_address)) {
            if (rule_admits_tunnel(rules.entries[r], tunnel)) {
                admitted = true;
                break;
            }
        }
        if (!admitted)
            verify_add_message(slot, 0, "  WARNING: Tunnel %d is denyed by all remote access filters.\n", n);
    }
}

// The first loop judges each alias against the interfaces and the other aliases; a second one
// reports shared addresses by pairs. An alias can draw messages from several of these tests.
void verify_aliases(verify_context& ctx)
{
    const config_image& image = ctx.config();
    const netinfo_rec& netinfo = image.netinfo;
    verify_result* slot = ctx.slot(VERIFY_SLOT_ALIASES);
    const int iface_count = netinfo_interface_count(&netinfo);
    const int count = section_list_size(image.aliases);
    const alias_rec* aliases = image.aliases.entries;
    // All bits are set, so the value reads the same in either byte order and can be compared
    // directly with netmasks in network order.
    constexpr uint32_t HOST_MASK = 0xffffffffu;
    for (int n = 1; n <= count; n++) {
        const alias_rec& alias = aliases[n - 1];
        verify_address_mask(slot, "Alias", n, alias.address, alias.netmask, 0, 1);
        if (!field_is_blank(alias.interface) && !interface_named(image, alias.interface))
            verify_add_message(slot, 0, "  WARNING: %s (%d) references missing interface \"%s\".\n", "Alias", n,
                               field_text(alias.interface).c_str());

        if (alias.address != 0) {
            // The network the address lies on: an interface's, or a narrower one of another alias.
            bool found = false;
            // Length of the best network found so far. An alias network must be strictly longer to
            // replace it, so a tie keeps the interface's network or that of the earlier alias.
            int prefix = 0;
            uint32_t netmask = 0;
            for (int i = 0; i < iface_count && !found; i++) {
                const iface_rec& iface = netinfo.interfaces[i];
                // Interfaces without a usable network, or whose address comes from DHCP, do not
                // serve as a reference here.
                if ((iface.address & iface.netmask) == 0 || (iface.options & IFACE_OPT_DHCP))
                    continue;
                if (network_holds(alias.address, iface.address, iface.netmask)) {
                    found = true;
                    netmask = iface.netmask;
                    prefix = verify_prefix_length(netmask);
                }
            }
            for (int m = 0; m < count; m++) {
                const alias_rec& other = aliases[m];
                // Skips the alias itself, aliases sharing its address (the pair loop at the end
                // reports those), and host masks, which describe a single address and no
                // surrounding network.
                if (m == n - 1 || other.address == alias.address || other.netmask == HOST_MASK ||
                    !network_holds(alias.address, other.address, other.netmask))
                    continue;
                const int other_prefix = verify_prefix_length(other.netmask);
                if (other_prefix > prefix) {
                    found = true;
                    netmask = other.netmask;
                    prefix = other_prefix;
                }
            }
            if (found) {
                const uint32_t network = alias.address & netmask;
                const uint32_t host_part = alias.address & ~netmask;
                // The host part is taken under the mask of the network found, not the alias's own
                // netmask. All ones is the broadcast address and all zeroes the network address.
                if (host_part == ~netmask)
                    verify_add_message(slot, 1, "    ERROR: Alias %d using broadcast address for network %s.\n", n,
                                       dotted(network).c_str());
                if (host_part == 0)
                    verify_add_message(slot, 1, "    ERROR: Alias %d using network address %s.\n", n,
                                       dotted(network).c_str());
            }
        }

        // Becomes true only for an address that lies on an interface's network without being that
        // interface's address; it decides whether the host mask test after the loop applies.
        bool on_interface_network = false;
        for (int i = 0; i < iface_count; i++) {
            const iface_rec& iface = netinfo.interfaces[i];
            if (iface.address == 0)
                continue;
            if (alias.address == iface.address) {
                verify_add_message(slot, 1, "    ERROR: Alias %d has same address (%s) as \"%s\" interface.\n", n,
                                   dotted(alias.address).c_str(), field_text(iface.name).c_str());
            } else if (network_holds(alias.address, iface.address, iface.netmask)) {
                on_interface_network = true;
                // An alias inside an interface's network must cover just its own address; a wider
                // mask would claim the same network a second time.
                if (alias.netmask != HOST_MASK) {
                    verify_add_message(slot, 1, "    ERROR: Alias %d is on the same network as \"%s\" interface.\n", n,
                                       field_text(iface.name).c_str());
                    // Continues the text of the message above, so the two calls must stay together
                    // and in this order.
                    verify_add_message(slot, 1, "           Netmask should be 255.255.255.255.\n");
                }
            }
        }
        if (!on_interface_network && alias.netmask == HOST_MASK) {
            bool held = false;
            for (int m = 0; m < count && !held; m++)
                held = m != n - 1 && network_holds(alias.address, aliases[m].address, aliases[m].netmask);
            if (!held)
                verify_add_message(slot, 0,
                                   "  WARNING: Alias %d netmask is 255.255.255.255, but IP address is on unique network.\n",
                                   n);
        }
    }
    // Runs after the main loop, so these errors come last in the slot. It does not stop at the
    // first match: three aliases with one address give three messages.
    for (int n = 1; n <= count; n++) {
        for (int m = n + 1; m <= count; m++) {
            if (aliases[n - 1].address == aliases[m - 1].address)
                verify_add_message(slot, 1, "    ERROR: Alias %d has same address as alias %d (%s).\n", n, m,
                                   dotted(aliases[n - 1].address).c_str());
        }
    }
}

// Checks the source of each map as a reference, and its target as an address that the box itself
// must own.
void verify_maps(verify_context& ctx)
{
    const config_image& image = ctx.config();
    verify_result* slot = ctx.slot(VERIFY_SLOT_MAPS);
    for (int n = 1, count = section_list_size(image.maps); n <= count; n++) {
        const map_rec& map = image.maps.entries[n - 1];
        verify_ref(slot, ctx.objects, "Map", n, -1, map.from);
        // An interface takes precedence over an alias as owner, and the branches are exclusive, so
        // the target draws at most one warning. A target on an unprotected interface or alias
        // draws none.
        const box_owner owner = verify_box_owner(image, map.to);
        if (owner.iface) {
            if (owner.iface->type == IFACE_TYPE_PROTECTED)
                verify_add_message(slot, 0, "  WARNING: Map %d, is mapped to protected interface.\n", n);
        } else if (owner.alias) {
            if (alias_on_protected(image, *owner.alias))
                verify_add_message(slot, 0, "  WARNING: Map %d, is mapped to alias for protected interface.\n", n);
        } else {
            verify_add_message(slot, 0, "  WARNING: Map %d, (%s) is not mapped to a valid address/alias.\n", n,
                               dotted(map.to).c_str());
        }
    }
}
