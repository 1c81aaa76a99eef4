// default_filters.cpp -- the default rules of the three filter lists.
#include "config/default_filters.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "config/admin_sections.h"
#include "config/bytes.h"
#include "config/config_image.h"
#include "config/counts.h"
#include "config/filters.h"
#include "config/section_io.h"
#include "config/warning.h"

#include "config/admin_sections.h"
#include "config/contact.h"
#include "config/dns.h"
#include "config/netinfo.h"
#include "config/routing.h"
#include "config/vpn.h"

namespace {

// An IPv4 address as the records hold it: network order in memory.
constexpr uint32_t ipv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a | (b << 8) | (c << 16) | (d << 24);
}

constexpr uint32_t HOST_MASK = ipv4(255, 255, 255, 255);
constexpr uint32_t ROUTER_MULTICAST = ipv4(224, 0, 0, 0);
constexpr uint32_t ROUTER_MULTICAST_MASK = ipv4(255, 255, 255, 0);

// The address object that the default configuration defines for every
// address; the rules name it rather than repeat a literal.
constexpr const char* ANY_IP = "ANY_IP";

constexpr uint8_t PROTO_IGMP = 2;
constexpr uint8_t PROTO_ESP = 50;
constexpr uint8_t PROTO_AH = 51;

constexpr uint16_t PORT_SMTP = 25;
constexpr uint16_t PORT_DNS = 53;
constexpr uint16_t PORT_WWW = 80;
constexpr uint16_t PORT_IDENT = 113;
constexpr uint16_t PORT_IKE = 500;
constexpr uint16_t PORT_RIP = 520;
// The lower end of a range that runs to PORT_LAST, not a port matched alone; PORT_TRACEROUTE is
// used the same way.
constexpr uint16_t PORT_UNPRIVILEGED = 1024;
constexpr uint16_t PORT_TRACEROUTE = 32767;
constexpr uint16_t PORT_LAST = 65535;
constexpr uint16_t ICMP_ECHO_REQUEST = 8;     // ICMP rules use the port fields for types
constexpr uint16_t ICMP_ROUTER_ADVERT = 9;
constexpr uint16_t ICMP_ROUTER_SOLICIT = 10;

constexpr const char* DEFAULT_ALLOC_WARNING = "Error allocating space for default filters. %m.";

void set_any_ip(address_ref& ref)
{
    // Clearing first removes any literal address, so the object name is all that the reference
    // holds.
    std::memset(&ref, 0, sizeof ref);
    set_text(ref.object_name, ANY_IP);
}

void set_network(address_ref& ref, uint32_t address, uint32_t mask)
{
    // Clears the ANY_IP name that a new rule starts with, so the literal replaces it rather than
    // standing beside it. Address and mask are both in the form that ipv4() gives; a single host
    // takes HOST_MASK.
    std::memset(&ref, 0, sizeof ref);
    ref.type = ADDRESS_REF_LITERAL;
    ref.set_kind(ADDRESS_KIND_NETWORK);
    ref.set_address(address);
    ref.set_address2(mask);
}

void set_ports(filter_end& end, std::initializer_list<uint16_t> ports)
{
    // Starts the list again instead of adding to it. Nothing here checks the array's size, so
    // callers must keep their lists within it; the longest list in use has seven ports. Ports are
    // stored as plain numbers, so a big-endian value has to be converted before the call.
    end.port_count = 0;
    for (uint16_t port : ports)
        end.ports[end.port_count++] = port;
}

void set_range(filter_end& end, uint16_t low, uint16_t high)
{
    // With this flag the two ports are the ends of a range instead of two separate ports. The
    // traceroute rule, for example, gets port_count 2 with 32767 and 65535, meaning everything
    // between them as well.
    end.port_range = 1;
    set_ports(end, {low, high});
}

void set_interface(filter_rec& rule, const iface_rec& iface)
{
    // A rule that never gets this call keeps the empty name from start() and applies to any
    // interface.
    copy_text(rule.interface, sizeof rule.interface, iface.name, sizeof iface.name);
}

void disable_if(filter_rec& rule, bool condition)
{
    // The rule stays in the list and is only switched off, so the number of rules does not depend
    // on the condition, and the administrator can enable the rule later. A false condition never
    // enables a rule that was added as disabled.
    if (condition)
        rule.options |= FILTER_OPT_DISABLED;
}

// Hands out the rules in order: into the list's array, or, while counting,
// into one scratch rule.
class rule_writer {
public:
    explicit rule_writer(filter_rec* out) : out_(out) {}

    // A rule with both ends ANY_IP, any interface, no ports.
    filter_rec& add(const char* description, uint8_t protocol, uint32_t options)
    {
        filter_rec& rule = start(protocol, options);
        set_text(rule.description, description);
        return rule;
    }

    // The same with a description that names something.
    filter_rec& addf(uint8_t protocol, uint32_t options, const char* format, ...)
        __attribute__((format(printf, 4, 5)))
    {
        filter_rec& rule = start(protocol, options);
        va_list args;
        va_start(args, format);
        // A long name is cut to the description field, and the result is NUL-terminated either
        // way.
        std::vsnprintf(rule.description, sizeof rule.description, format, args);
        va_end(args);
        return rule;
    }

    size_t count() const { return count_; }

private:
    filter_rec& start(uint8_t protocol, uint32_t options)
    {
        // While counting, every call returns the same scratch rule, so a caller must finish one
        // rule before it asks for the next. While writing, there is no check against the end of
        // the array; it must have room for as many rules as a counting run on the same image gave.
        filter_rec& rule = out_ ? out_[count_] : scratch_;
        count_++;
        // The memory may hold an earlier rule, as the scratch rule does after its first use.
        // Zeroing it is what makes no ports, no range and any interface the starting state.
        std::memset(&rule, 0, sizeof rule);
        rule.protocol = protocol;
        rule.options = options;
        set_any_ip(rule.source.address);
        set_any_ip(rule.destination.address);
        return rule;
    }

    filter_rec* out_;
    filter_rec scratch_{};
    size_t count_ = 0;
};


// The interfaces, VPNs, tunnels and pass-through hosts that the image
// really holds.
struct image_lists {
    // The pointers are borrowed from the image, so this view is good only while the image lives
    // and its lists are not reloaded or released.
    const iface_rec* interfaces;
    int interface_count;
    const vpn_rec* vpns;
    int vpn_count;
    const tunnel_rec* tunnels;
    int tunnel_count;
    const passhost_rec* hosts;
    int host_count;
};

image_lists lists_of(const config_image& image)
{
    // Every count is made fit for a loop bound here: the interface count is clamped to its fixed
    // array, and a VPN count that is negative or has no entries behind it becomes 0.
    const vpns_rec& vpns = image.vpns;
    return {
        image.netinfo.interfaces,
        netinfo_interface_count(&image.netinfo),
        vpns.entries,
        (vpns.count > 0 && vpns.entries) ? vpns.count : 0,
        image.tunnels.entries,
        section_list_size(image.tunnels),
        image.pass_hosts.entries,
        section_list_size(image.pass_hosts),
    };
}

// Calls fn for each interface of the type, in table order.
template <typename Fn>
void each_interface(const image_lists& l, uint32_t type, Fn fn)
{
    for (int i = 0; i < l.interface_count; i++) {
        if (l.interfaces[i].type == type)
            fn(l.interfaces[i]);
    }
}

bool vpn_enabled(const vpn_rec& vpn)
{
    return !(vpn.options & VPN_OPT_DISABLED);
}

int description_len(const vpn_rec& vpn)
{
    // The precision of "%.*s" must be an int. With it, printf reads no more than this many
    // characters and needs no NUL after them.
    return static_cast<int>(field_len(vpn.description));
}

// Traffic to the appliance itself.
void build_remote_access(const config_image& image, rule_writer& w)
{
    // The rules go from particular services to a closing rule that blocks everything else, so a
    // new accepting rule belongs before that last one. Most services get their rule even when they
    // are off, in a disabled state.
    const image_lists l = lists_of(image);
    const bool www_on = image.apps.www_enabled != 0;
    const bool rmc_on = image.apps.rmc_enabled != 0;
    const bool dns_server_on = dnss_is_enabled(&image.dnss) != 0;
    const bool url_proxy_on = (image.blocking.options & BLOCKING_OPT_TRADITIONAL_PROXY) != 0;
    const bool email_proxy_on = (image.eproxy.options & EPROXY_OPT_ENABLED) != 0;
    const bool rip_on = rip_any_enabled(&image.rip) != 0;
    const bool stealth_on = (image.filtparms.log_flags & FILTPARMS_STEALTH) != 0;

    // Each enabled VPN gives one rule for its IPsec protocol and, with VPN_OPT_IKE, a second for
    // UDP port 500 at both ends. Both are limited to the pair of gateways, from remote to local.
    for (int i = 0; i < l.vpn_count; i++) {
        const vpn_rec& vpn = l.vpns[i];
        if (!vpn_enabled(vpn))
            continue;
        // Only the chosen branch adds a rule, and both branches yield a reference, so ipsec is the
        // rule in the list and not a copy.
        filter_rec& ipsec =
            vpn.encryption == 0
                ? w.addf(PROTO_AH, FILTER_OPT_ACCEPT, "DEFAULT: VPN: Allow AH connections (%.*s).",
                         description_len(vpn), vpn.description)
                : w.addf(PROTO_ESP, FILTER_OPT_ACCEPT, "DEFAULT: VPN: Allow ESP connections (%.*s).",
                         description_len(vpn), vpn.description);
        set_network(ipsec.source.address, vpn.remote_gateway, HOST_MASK);
        set_network(ipsec.destination.address, vpn.local_gateway, HOST_MASK);
        if (vpn.options & VPN_OPT_IKE) {
            filter_rec& ike = w.addf(FILTER_PROTO_UDP, FILTER_OPT_ACCEPT, "DEFAULT: VPN: Allow access to IKE (%.*s).",
                                     description_len(vpn), vpn.description);
            set_network(ike.source.address, vpn.remote_gateway, HOST_MASK);
            set_ports(ike.source, {PORT_IKE});
            set_network(ike.destination.address, vpn.local_gateway, HOST_MASK);
            set_ports(ike.destination, {PORT_IKE});
        }
    }

    for (int i = 0; i < l.tunnel_count; i++) {
        const tunnel_rec& tunnel = l.tunnels[i];
        // A tunnel with this option gets no rule from here. The others get an accepting rule that
        // starts disabled, so nothing is opened until someone enables it.
        if (tunnel.options & TUNNEL_OPT_FILTER)
            continue;
        const uint16_t p = tunnel.protocol;
        // Only these four protocol values are carried into the rule; any other value becomes 0
        // rather than being cut to eight bits.
        const bool named = p == TUNNEL_PROTO_ICMP || p == TUNNEL_PROTO_TCP || p == TUNNEL_PROTO_UDP ||
                           p == TUNNEL_PROTO_ALL;
        filter_rec& rule = w.add("DEFAULT: Allow all networks to connect to Velk Box inbound tunnel.",
                                 named ? static_cast<uint8_t>(p) : 0, FILTER_OPT_DISABLED | FILTER_OPT_ACCEPT);
        // A zero address leaves the destination as ANY_IP, and a zero port below leaves the rule
        // without ports.
        if (tunnel.from_address != 0)
            set_network(rule.destination.address, tunnel.from_address, HOST_MASK);
        // The record keeps the port in network order: bytes 00 50 are read as 80, the form in
        // which rules hold ports.
        const uint16_t port = get_be16(&tunnel.from_port);
        if (port != 0)
            set_ports(rule.destination, {port});
    }

    // The three rules are added together for each interface, so two protected interfaces give WWW,
    // RMC, DNS, WWW, RMC, DNS.
    each_interface(l, IFACE_TYPE_PROTECTED, [&](const iface_rec& iface) {
        filter_rec& www = w.add("DEFAULT: Allow protected network access to WWW remote admin server.",
                                FILTER_PROTO_TCP, FILTER_OPT_ACCEPT);
        set_ports(www.destination, {static_cast<uint16_t>(image.apps.www_port)});
        set_interface(www, iface);
        disable_if(www, !www_on);
        filter_rec& rmc = w.add("DEFAULT: Allow protected network access to RMC remote admin server.",
                                FILTER_PROTO_TCP, FILTER_OPT_ACCEPT);
        set_ports(rmc.destination, {static_cast<uint16_t>(image.apps.rmc_port)});
        set_interface(rmc, iface);
        disable_if(rmc, !rmc_on);
        filter_rec& dns = w.add("DEFAULT: DNS: Allow protected network access to DNS server.",
                                FILTER_PROTO_UDP, FILTER_OPT_ACCEPT);
        set_ports(dns.destination, {PORT_DNS});
        set_interface(dns, iface);
        disable_if(dns, !dns_server_on);
    });

    // Replies are recognised by source port 53 and a destination port from 1024 to 65535. One rule
    // serves all interfaces.
    filter_rec& replies = w.add("DEFAULT: DNS: Allow all DNS replies.", FILTER_PROTO_UDP, FILTER_OPT_ACCEPT);
    set_ports(replies.source, {PORT_DNS});
    set_range(replies.destination, PORT_UNPRIVILEGED, PORT_LAST);
    disable_if(replies, !dns_server_on);

    each_interface(l, IFACE_TYPE_PROTECTED, [&](const iface_rec& iface) {
        filter_rec& proxy = w.add("DEFAULT TRADITIONAL URL PROXY: Allow connections to URL proxy.",
                                  FILTER_PROTO_TCP, FILTER_OPT_ACCEPT);
        set_network(proxy.destination.address, 0, 0);
        set_ports(proxy.destination, {image.blocking.proxy_port});
        set_interface(proxy, iface);
        disable_if(proxy, !url_proxy_on);
    });

    each_interface(l, IFACE_TYPE_EXTERNAL, [&](const iface_rec& iface) {
        filter_rec& mail = w.add("DEFAULT EMAIL PROXY: Allow connections to email proxy.", FILTER_PROTO_TCP,
                                 FILTER_OPT_ACCEPT);
        set_ports(mail.destination, {PORT_SMTP});
        set_interface(mail, iface);
        disable_if(mail, !email_proxy_on);
    });

    // Without FILTER_OPT_ACCEPT a rule blocks. This one has no switch and is enabled in every
    // configuration.
    filter_rec& noise = w.add("DEFAULT: Block/nolog discard bootp, netbios, snmp, and rwho.", FILTER_PROTO_UDP,
                              FILTER_OPT_NO_LOG);
    set_ports(noise.destination, {9, 67, 68, 137, 138, 161, 513});

    // This rule and the next cover the same port under opposite conditions, so exactly one of them
    // is enabled: the silent block while RIP is off, the accepting rule while it is on.
    filter_rec& no_rip = w.add("DEFAULT NO RIP: Block/nolog rip.", FILTER_PROTO_UDP, FILTER_OPT_NO_LOG);
    set_ports(no_rip.destination, {PORT_RIP});
    disable_if(no_rip, rip_on);

    filter_rec& rip = w.add("DEFAULT RIP: Accept UDP rip.", FILTER_PROTO_UDP, FILTER_OPT_ACCEPT);
    set_ports(rip.destination, {PORT_RIP});
    disable_if(rip, !rip_on);

    filter_rec& igmp = w.add("DEFAULT RIP: Accept IGMP multicast for router addresses.", PROTO_IGMP,
                             FILTER_OPT_ACCEPT);
    set_network(igmp.destination.address, ROUTER_MULTICAST, ROUTER_MULTICAST_MASK);
    disable_if(igmp, !rip_on);

    filter_rec& router = w.add("DEFAULT RIP: Accept router solicititations and advertisements", FILTER_PROTO_ICMP,
                               FILTER_OPT_ACCEPT);
    set_network(router.destination.address, ROUTER_MULTICAST, ROUTER_MULTICAST_MASK);
    // Two separate ICMP types, 9 and 10, and not a range, since port_range stays 0.
    set_ports(router.destination, {ICMP_ROUTER_ADVERT, ICMP_ROUTER_SOLICIT});
    disable_if(router, !rip_on);

    // These rules stand after the service rules but before ident, ping and traceroute. Keep them
    // there, because the order in the list is part of what stealth means: "any other access"
    // refers to the rules above.
    each_interface(l, IFACE_TYPE_EXTERNAL, [&](const iface_rec& iface) {
        filter_rec& stealth = w.add("DEFAULT STEALTH: Block with alarm any other access to external interface.",
                                    FILTER_PROTO_ALL, FILTER_OPT_ALARM);
        set_interface(stealth, iface);
        disable_if(stealth, !stealth_on);
    });

    filter_rec& ident = w.add("DEFAULT: Accept/nolog authentication (ident).", FILTER_PROTO_TCP,
                              FILTER_OPT_NO_LOG | FILTER_OPT_ACCEPT);
    set_ports(ident.destination, {PORT_IDENT});

    filter_rec& ping = w.add("DEFAULT: Allow pings and ICMP traceroutes to Velk Box.", FILTER_PROTO_ICMP,
                             FILTER_OPT_ACCEPT);
    set_ports(ping.source, {ICMP_ECHO_REQUEST});
    set_ports(ping.destination, {ICMP_ECHO_REQUEST});

    // A UDP traceroute recognises its target by the ICMP error that comes back, so this rule has
    // the ICMP reply option and not FILTER_OPT_ACCEPT.
    filter_rec& traceroute = w.add("DEFAULT: Allow UDP traceroutes to Velk Box.", FILTER_PROTO_UDP,
                                   FILTER_OPT_ICMP_REPLY | FILTER_OPT_NO_LOG);
    set_range(traceroute.destination, PORT_TRACEROUTE, PORT_LAST);

    // Matches late packets from web servers, which come from port 80 to a client's high port, and
    // keeps them from reaching the alarm rule below.
    filter_rec& stale = w.add("DEFAULT: Block/nolog stale WWW accesses.", FILTER_PROTO_TCP, FILTER_OPT_NO_LOG);
    set_ports(stale.source, {PORT_WWW});
    set_range(stale.destination, PORT_UNPRIVILEGED, PORT_LAST);

    // The returned rule needs no further settings: as added, it already covers both ends ANY_IP,
    // any interface and no particular port.
    w.add("DEFAULT: Block with alarm any other access to all interfaces.", FILTER_PROTO_ALL, FILTER_OPT_ALARM);
}

// Traffic from the inside networks out.
void build_outbound(const config_image& image, rule_writer& w)
{
    const image_lists l = lists_of(image);
    const bool url_proxy_on = (image.blocking.options & BLOCKING_OPT_TRADITIONAL_PROXY) != 0;
    // One loop over all types keeps the rules in interface table order, with protected and PSN
    // interfaces mixed as they come. External interfaces add nothing.
    for (int i = 0; i < l.interface_count; i++) {
        const iface_rec& iface = l.interfaces[i];
        if (iface.type == IFACE_TYPE_PROTECTED) {
            // Both rules are added for every protected interface, and the proxy setting enables
            // exactly one. With the proxy on, clients may only reach DNS directly; with it off,
            // they may go anywhere.
            filter_rec& dns = w.add("DEFAULT TRADITIONAL URL PROXY: allow access to DNS.", FILTER_PROTO_UDP,
                                    FILTER_OPT_ACCEPT);
            set_ports(dns.destination, {PORT_DNS});
            set_interface(dns, iface);
            disable_if(dns, !url_proxy_on);
            filter_rec& anywhere = w.add("DEFAULT NO TRADITIONAL URL PROXY: Allow protected network access to anywhere.",
                                         FILTER_PROTO_ALL, FILTER_OPT_ACCEPT);
            set_interface(anywhere, iface);
            disable_if(anywhere, url_proxy_on);
        } else if (iface.type == IFACE_TYPE_PSN) {
            filter_rec& psn = w.add("DEFAULT PSN: Allow PSN network to access anywhere.", FILTER_PROTO_ALL,
                                    FILTER_OPT_ACCEPT);
            set_interface(psn, iface);
        }
    }
}

// Traffic that passes the appliance untranslated: the VPNs' networks and
// the pass-through hosts.
void build_passthrough(const config_image& image, rule_writer& w)
{
    const image_lists l = lists_of(image);
    for (int v = 0; v < l.vpn_count; v++) {
        const vpn_rec& vpn = l.vpns[v];
        if (!vpn_enabled(vpn))
            continue;
        // Every enabled VPN gets one rule for each interface, so two VPNs and three interfaces
        // give six rules.
        for (int i = 0; i < l.interface_count; i++) {
            const iface_rec& iface = l.interfaces[i];
            // Any type other than external counts as inside and gets the accepting outbound rule.
            // The inbound rule on an external interface is a deny rule that starts disabled.
            const bool inbound = iface.type == IFACE_TYPE_EXTERNAL;
            filter_rec& rule =
                inbound ? w.addf(FILTER_PROTO_ALL, FILTER_OPT_DISABLED, "DEFAULT: VPN, deny inbound (%.*s).",
                                 description_len(vpn), vpn.description)
                        : w.addf(FILTER_PROTO_ALL, FILTER_OPT_ACCEPT, "DEFAULT: VPN, allow outbound (%.*s).",
                                 description_len(vpn), vpn.description);
            // The whole reference is copied, so the VPN's own form, object name or literal,
            // carries over. For inbound traffic the two ends change places.
            rule.source.address = inbound ? vpn.destination : vpn.source;
            rule.destination.address = inbound ? vpn.source : vpn.destination;
            set_interface(rule, iface);
        }
    }
    for (int h = 0; h < l.host_count; h++) {
        const passhost_rec& host = l.hosts[h];
        filter_rec& out = w.add("DEFAULT: Allow outbound pass through.", FILTER_PROTO_ALL, FILTER_OPT_ACCEPT);
        out.source.address = host.address;
        // The outbound rule is added for every host, the inbound one only with this option, so a
        // host gives one or two rules. The end that is not set stays ANY_IP.
        if (host.options & PASSHOST_OPT_INBOUND) {
            filter_rec& in = w.add("DEFAULT: Deny inbound pass through (** EDIT THIS FILTER **).", FILTER_PROTO_ALL,
                                   FILTER_OPT_DISABLED);
            in.destination.address = host.address;
        }
    }
}

size_t build_rules(const config_image& image, int type, filter_rec* out)
{
    // Counting and writing run the same code, so the two totals agree as long as the image does
    // not change in between. An unknown type gives no rules and a count of 0.
    rule_writer w(out);
    switch (type) {
    case FILTER_TYPE_REMOTE_ACCESS:
        build_remote_access(image, w);
        break;
    case FILTER_TYPE_OUTBOUND:
        build_outbound(image, w);
        break;
    case FILTER_TYPE_PASSTHROUGH:
        build_passthrough(image, w);
        break;
    default:
        break;
    }
    return w.count();
}

// A scratch image holding the sections the rules are built from; whatever
// its loaders allocated goes with it.
struct scratch_image {
    // Starts all zero, so the destructor can also run after a load that stopped halfway: sections
    // that were not reached hold nothing to release.
    config_image image{};

    ~scratch_image()
    {
        // These are the loaded sections that own memory. A loader added to load_sections() that
        // allocates needs its release here too.
        section_list_release(image.tunnels);
        section_list_release(image.aliases);
        section_list_release(image.pass_hosts);
        section_list_release(image.time_groups);
        vpn_free(&image.vpns);
        dnss_free(&image.dnss);
    }
};

// The sections in the order their loaders run; the first that fails ends
// the setup.
bool load_sections(config_store* store, config_image* image)
{
    // The && chain stops at the first loader that returns 0 and leaves the later sections zero.
    // The aliases and time groups are not read by the rule builders, but a failure to load them
    // still ends the setup. rip_load() also takes the whole image, which by then is filled up to
    // the blocking section.
    return filtparms_load(store, &image->filtparms) && netinfo_load(store, &image->netinfo) &&
           eproxy_load(store, &image->eproxy) && tunnels_load(store, &image->tunnels) &&
           aliases_load(store, &image->aliases) && apps_load(store, &image->apps) &&
           blocking_load(store, &image->blocking) && rip_load(store, image, &image->rip) &&
           pass_load(store, &image->pass_hosts) && vpn_load(store, &image->vpns) &&
           time_load(store, &image->time_groups) && dnss_load(store, &image->dnss);
}

int setup_from(const config_image& image, int type, section_list<filter_rec>* list)
{
    // The first pass only counts, which gives the exact size for the array that the second pass
    // fills.
    const size_t count = build_rules(image, type, nullptr);
    if (count > 0) {
        // The list keeps its count as an int32_t, so a larger total is refused before anything is
        // allocated.
        if (count > static_cast<size_t>(INT32_MAX)) {
            errno = EOVERFLOW;
            return 0;
        }
        auto* entries = static_cast<filter_rec*>(section_alloc(count, sizeof(filter_rec), DEFAULT_ALLOC_WARNING));
        if (!entries)
            return 0;
        // The count is set only after the rules are written. When the allocation fails, the list
        // stays empty and is not marked modified.
        list->entries = entries;
        build_rules(image, type, entries);
        list->count = static_cast<int32_t>(count);
    }
    // An empty result is also a success, for example pass-through with no VPNs and no hosts; the
    // list then has no array but is still marked modified.
    list->flags |= SECTION_MODIFIED;
    return 1;
}

}  // namespace

size_t default_filters_count(const config_image* image, int type)
{
    return build_rules(*image, type, nullptr);
}

void default_filters_build(const config_image* image, int type, section_list<filter_rec>* list)
{
    // The caller provides the array, with room for default_filters_count() rules of the same image
    // and type. With null entries this would only count, leaving a count with no array behind it.
    // The list's flags are not touched.
    list->count = static_cast<int32_t>(build_rules(*image, type, list->entries));
}

int default_filters_setup(config_store* store, config_image* image, int type, section_list<filter_rec>* list)
{
    // The old rules go first, so they are lost even when the setup fails later. The builders read
    // none of the filter lists, so the list may belong to the image passed in.
    section_list_release(*list);
    list->flags = 0;
    list->reserved = 0;
    // An image in memory takes precedence, and the store is then not used at all.
    if (image)
        return setup_from(*image, type, list);
    if (!store) {
        errno = EINVAL;
        return 0;
    }
    // The nothrow form returns null instead of throwing, so a shortage of memory is reported like
    // other failures. The unique_ptr releases the loaded sections on every way out.
    std::unique_ptr<scratch_image> scratch(new (std::nothrow) scratch_image());
    if (!scratch) {
        // Set before the warning is shown, because %m in its text stands for the message of the
        // current errno.
        errno = ENOMEM;
        ShowWarningText(DEFAULT_ALLOC_WARNING);
        return 0;
    }
    if (!load_sections(store, &scratch->image))
        return 0;
    // The rules hold copies of names and addresses and no pointers into the scratch image, so the
    // list stays valid after the image is destroyed on return.
    return setup_from(scratch->image, type, list);
}
