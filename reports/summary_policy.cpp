// summary_policy.cpp -- summary printers of authorization, routing, objects, filters, IP pass-through and NAT.
#include <cstdio>
#include <cstring>

#include "config/counts.h"
#include "config/routing.h"
#include "config/vpn.h"
#include "reports/filter_text.h"
#include "reports/summary.h"
#include "reports/summary_internal.h"

namespace {

// The leading spaces separate the words when several rights are set. print_bit_words hands these
// texts to html_print as the format, so a percent sign in one would be read as a conversion.
const bit_word account_right_words[] = {
    {RIGHT_ADMIN, " admin"},
    {RIGHT_CONSOLE, " console"},
    {RIGHT_WWW, " www"},
    {RIGHT_RMC, " remote"},
};

// Walked by summary_print_urlaccess itself, not by print_bit_words, because each category gets its
// own indented line. A mask of 0x801 lists "Violence / Profanity" and "Alcohol and Tobacco".
const bit_word cybernot_categories[] = {
    {0x1, "Violence / Profanity"},
    {0x2, "Partial Nudity"},
    {0x4, "Full Nudity"},
    {0x8, "Sexual Acts"},
    {0x10, "Gross Depictions"},
    {0x20, "Intolerance"},
    {0x40, "Satanic / Cult"},
    {0x80, "Drugs / Drug Culture"},
    {0x100, "Militant / Extremist"},
    {0x200, "Sex Education"},
    {0x400, "Questionable / Illegal Gambling"},
    {0x800, "Alcohol and Tobacco"},
};

// Tested against the same log_flags word that holds the default logging choice and the spoofing
// bits, so a new bit must not overlap any of those.
const bit_word doorknob_words[] = {
    {FILTPARMS_DOORKNOB_ALARM, " alarm"},
    {FILTPARMS_DOORKNOB_EMAIL, " email"},
    {FILTPARMS_DOORKNOB_ICMP, " icmp"},
    {FILTPARMS_DOORKNOB_LOG, " logMessage"},
};

// Same layout as the doorknob words, but without an ICMP answer among the choices.
const bit_word spoofing_words[] = {
    {FILTPARMS_SPOOFING_ALARM, " alarm"},
    {FILTPARMS_SPOOFING_EMAIL, " email"},
    {FILTPARMS_SPOOFING_LOG, " logMessage"},
};

// The number and description line of a list entry that can be disabled.
void print_entry_title(html_out* out, int number, bool disabled, const cfg_text& description)
{
    // A disabled entry moves its description to a second line to make room for the word. Entry 2
    // prints as "2 Disabled" with "#description" below it, an enabled one as "2 #description".
    if (disabled) {
        html_print(out, "   %3d %s\n", number, "Disabled");
        html_print(out, "       #%s\n", description);
    } else {
        html_print(out, "   %3d #%s\n", number, description);
    }
}

// An address of a list entry: a literal's two columns or the object's name.
std::string literal_or_name(const address_ref& a)
{
    // A literal is formatted into a local buffer and copied into the returned string, so the
    // caller does not depend on the buffer. An object name is taken by its measured length, since
    // the fixed field need not end in a terminator.
    if (a.is_literal()) {
        char text[40];
        address_literal_text(&a, text, sizeof text);
        return text;
    }
    return std::string(a.object_name, field_len(a.object_name));
}

// Makes the same choice as literal_or_name, but writes literals in the form used for VPN networks,
// so the two are not interchangeable.
std::string vpn_network(const address_ref& a)
{
    if (a.is_literal()) {
        char text[40];
        vpn_network_text(&a, text, sizeof text);
        return text;
    }
    return std::string(a.object_name, field_len(a.object_name));
}

const char* vpn_algorithm_name(int id)
{
    // The lookup may find nothing; "none" then stands for an unused algorithm and an unknown id
    // alike.
    const vpn_algorithm* a = vpn_algorithm_find(id);
    return a ? a->name : "none";
}

// The caller supplies the two bits to test, so one function serves both directions: the accept
// bits for the Input column and the send bits for Output. Both must be tested first, or a record
// with both would show as "v1".
const char* rip_version_text(uint32_t options, uint32_t v1, uint32_t v2)
{
    if ((options & v1) && (options & v2))
        return "both";
    if (options & v1)
        return "v1";
    if (options & v2)
        return "v2";
    return "none";
}

// Clear text is tested before MD5 and is the one shown if both bits are set. The answers are at
// most 5 characters, the width of their column.
const char* rip_auth_text(uint32_t options)
{
    if (options & RIP_IFACE_AUTH_CLEAR)
        return "clear";
    if (options & RIP_IFACE_AUTH_MD5)
        return "md5";
    return "none";
}

// The value is compared just as it is stored, with no byte-order step, while the ports of the same
// record are read through get_be16.
const char* tunnel_protocol_text(uint16_t protocol)
{
    switch (protocol) {
    case TUNNEL_PROTO_ICMP: return "ICMP";
    case TUNNEL_PROTO_TCP: return "TCP";
    case TUNNEL_PROTO_UDP: return "UDP";
    case TUNNEL_PROTO_ALL: return "ALL";
    default: return "???";
    }
}

// The low four bits hold one number, not four flags, so they are masked off and compared whole. A
// null answer means no default logging and makes the caller print a different sentence.
const char* default_log_protocol(uint32_t log_flags)
{
    switch (log_flags & 0xF) {
    case FILTPARMS_LOG_UDP: return "UDP";
    case FILTPARMS_LOG_TCP: return "TCP";
    case FILTPARMS_LOG_ICMP: return "ICMP";
    case FILTPARMS_LOG_ALL: return "ALL";
    default: return nullptr;
    }
}

// Supplies the start of a sentence; the formats that use it go on with "to ...", so a new wording
// has to fit in front of that.
const char* attempt_text(bool on)
{
    return on ? "Attempt" : "Do not attempt";
}

}  // namespace

// Shows names and rights, with no column for the password. An account without rights still gets
// its numbered row.
void summary_print_accounts(html_out* out, const password_rec* password)
{
    html_print(out, "    %s%5s  %-15.15s  %s%s\n", "", "Index", "User", "Permissions", "");
    html_print(out, "    %5s  %-15.15s  %s\n", "-----", "---------------", "-------------------------");
    const int count = password_account_count(password);
    for (int i = 0; i < count; i++) {
        const account_rec& account = password->accounts[i];
        // One space follows the name here and the first right brings another, which together make
        // the two-space gap of the heading. The name is padded to 15 but not cut, so a longer one
        // moves its rights to the right.
        html_print(out, "    %-5d  %-15s ", i + 1, cfg(account.name));
        print_bit_words(out, account.rights, account_right_words);
        html_print(out, "\n");
    }
}

void summary_print_blocking(html_out* out, const blocking_rec* blocking)
{
    const bool traditional = blocking->options & BLOCKING_OPT_TRADITIONAL_PROXY;
    const bool transparent = blocking->options & BLOCKING_OPT_TRANSPARENT_PROXY;
    // Either kind of proxy brings up the whole block, and both states are listed so the reader
    // sees which one is on. The proxy port is shown for the traditional kind alone.
    if (traditional || transparent) {
        html_print(out, "    %s%16s%s %s\n", "", "Transparent:", "", enabled_disabled(transparent));
        html_print(out, "    %s%16s%s %s\n", "", "Traditional:", "", enabled_disabled(traditional));
        if (traditional)
            html_print(out, "    %s%16s%s %d\n", "", "Proxy port:", "", blocking->proxy_port);
        html_print(out, "    %s%16s%s %s\n", "", "WebSense server:", "", cfg(blocking->websense_server));
        html_print(out, "    %s%16s%s %d\n", "", "WebSense port:", "", blocking->websense_port);
    } else {
        html_print(out, "    disabled\n");
    }
    // Mobile code blocking has its own option bits and is printed even when both proxies are
    // disabled.
    html_print(out, "\n%s  MOBILE CODE BLOCKING%s\n", "", "");
    html_print(out, "    %21s %s\n", "JAVA blocking:", enabled_disabled(blocking->options & BLOCKING_OPT_BLOCK_JAVA));
    html_print(out, "    %21s %s\n", "JAVA script blocking:",
               enabled_disabled(blocking->options & BLOCKING_OPT_BLOCK_JAVASCRIPT));
    html_print(out, "    %21s %s\n", "ActiveX blocking:",
               enabled_disabled(blocking->options & BLOCKING_OPT_BLOCK_ACTIVEX));
}

// Numbers are positions in the list, starting at 1, and disabled entries keep theirs. An empty
// list prints "none" and nothing else.
void summary_print_urlaccess(html_out* out, const section_list<urlaccess_rec>* list)
{
    const int count = section_list_size(*list);
    if (count == 0) {
        html_print(out, "     none\n");
        return;
    }
    for (int i = 0; i < count; i++) {
        const urlaccess_rec& entry = list->entries[i];
        print_entry_title(out, i + 1, entry.options & URLACCESS_OPT_DISABLED, cfg(entry.description));
        html_print(out, "       %23s: %s\n", "Source address", cfg(entry.source));
        html_print(out, "       %23s:", "Facilities");
        if (entry.options & URLACCESS_OPT_CYBERNOT)
            html_print(out, " CyberNOT");
        if (entry.options & URLACCESS_OPT_WEBSENSE)
            html_print(out, " WebSENSE");
        // Both bits are tested together so that "none" appears only when neither facility was
        // written; the two may also appear side by side.
        if (!(entry.options & (URLACCESS_OPT_CYBERNOT | URLACCESS_OPT_WEBSENSE)))
            html_print(out, " none");
        html_print(out, "\n");
        // Category bits may still be stored after CyberNOT was switched off for an entry; they are
        // listed only while the facility is in use.
        if (entry.options & URLACCESS_OPT_CYBERNOT) {
            html_print(out, "       %23s:\n", "CyberNOT types to block");
            for (const bit_word& c : cybernot_categories)
                if (entry.categories & c.bit)
                    html_print(out, "             %s\n", c.text);
        }
    }
}

// The number is passed in, so the printer works for one entry alone as well as from the loop in
// summary_print_vpns. What follows the hash depends on the key exchange: SPIs for manual keys, the
// PFS group for IKE.
void summary_print_vpn(html_out* out, int number, const vpn_rec* vpn)
{
    const bool ike = vpn->options & VPN_OPT_IKE;
    print_entry_title(out, number, vpn->options & VPN_OPT_DISABLED, cfg(vpn->description));
    html_print(out, "  %24s: %s\n", "Key exchange", ike ? "IKE" : "MANUAL");
    // Each part of the VPN's one-line text on its own line, built from the
    // fields, so a network named "x Hash: y" stays on the networks line.
    html_print(out, "                  Networks: %s -> %s\n", cfg(vpn_network(vpn->source)),
               cfg(vpn_network(vpn->destination)));
    html_print(out, "                  Gateways: %s -> %s\n", ip_text(vpn->local_gateway), ip_text(vpn->remote_gateway));
    html_print(out, "                Encryption: %s\n", vpn_algorithm_name(vpn->encryption));
    html_print(out, "                      Hash: %s\n", vpn_algorithm_name(vpn->hash));
    // With manual keys the two SPIs are part of the configuration. IKE agrees on them when the
    // connection is made, so there is nothing to show from the record.
    if (!ike)
        html_print(out, "                       SPI: %lu %lu\n", vpn->spi_in, vpn->spi_out);
    if (ike) {
        // Group 2 is the default when neither bit is set, and group 1 wins over group 5 if both
        // are.
        int group = 2;
        if (vpn->options & VPN_OPT_PFS_GROUP1)
            group = 1;
        else if (vpn->options & VPN_OPT_PFS_GROUP5)
            group = 5;
        html_print(out, "      %20s: Diffie-Hellman group %d\n", "PFS key group", group);
    }
}

void summary_print_vpns(html_out* out, const vpns_rec* vpns)
{
    const int count = heap_count(vpns->count, vpns->entries);
    if (count == 0) {
        html_print(out, "     none\n");
        return;
    }
    for (int i = 0; i < count; i++) {
        // The blank line goes before every entry but the first, so the section does not end with
        // an empty line of its own.
        if (i > 0)
            html_print(out, "\n");
        summary_print_vpn(out, i + 1, &vpns->entries[i]);
    }
}

void summary_print_rip(html_out* out, const rip_rec* rip)
{
    // A record without any enabled interface is reduced to "disabled". Once one is enabled, every
    // entry is listed, with an X marking those that are on.
    if (!rip_any_enabled(rip)) {
        html_print(out, "    %s%s%s\n", "", "disabled", "");
        return;
    }
    html_print(out, "    %s%s%s %s\n\n", "", "Enabled:", "", "yes");
    // "Interface" is nine characters long and overflows the width of 5, so the heading still lines
    // up with the 9-column fields below.
    html_print(out, "    %-5s  %-7s  %-6s  %-6s  %-s\n", "Interface", "Enabled", "Input", "Output", "Password");
    html_print(out, "    %-9s  %-7s  %-6s  %-6s  %-s\n", "---------", "-------", "-----", "------",
               "----------------------------");
    const int count = rip_entry_count(rip);
    for (int i = 0; i < count; i++) {
        const rip_iface_rec& entry = rip->interfaces[i];
        // The Password column holds two values, the kind of authentication and the masked secret.
        // The string made by stars() lives until the end of this statement, so its c_str() remains
        // valid for the whole call.
        html_print(out, "    %-9s  %-7s  %-6s  %-6s  %-5s  %s\n", cfg(entry.name),
                   (entry.options & RIP_IFACE_ENABLED) ? "X" : "",
                   rip_version_text(entry.options, RIP_IFACE_ACCEPT_V1, RIP_IFACE_ACCEPT_V2),
                   rip_version_text(entry.options, RIP_IFACE_SEND_V1, RIP_IFACE_SEND_V2), rip_auth_text(entry.options),
                   stars(entry.password).c_str());
    }
    html_print(out, "\n    %s%s%s %s\n", "", "Advertise default route:", "",
               yes_no(rip->options & RIP_OPT_ADVERTISE_DEFAULT));
}

void summary_print_routes(html_out* out, const section_list<route_rec>* routes)
{
    html_print(out, "    %s%5s  %-15.15s %-15.15s   %-15.15s%s\n", "", "Index", "IP Address", "Netmask", "Gateway", "");
    html_print(out, "    %5s  %-15.15s %-15.15s   %-15.15s\n", "-----", "---------------", "---------------",
               "---------------");
    // There is no "none" line here: an empty list leaves the heading and its rule standing alone.
    const int count = section_list_size(*routes);
    for (int i = 0; i < count; i++) {
        const route_rec& r = routes->entries[i];
        html_print(out, "    %-5d  ", i + 1);
        html_print(out, "%-15.15s", ip_text(r.address));
        html_print(out, " %-15.15s", ip_text(r.netmask));
        html_print(out, "   %-15.15s", ip_text(r.gateway));
        html_print(out, "\n");
    }
}

// Each object gets its own small table, closed by a blank line. Members are numbered from 1 within
// their object.
void summary_print_objaddr(html_out* out, const section_list<objaddr_rec>* objects)
{
    const int count = section_list_size(*objects);
    for (int i = 0; i < count; i++) {
        const objaddr_rec& object = objects->entries[i];
        html_print(out, "    %-5d  %s - %s\n", i + 1, cfg(object.name), cfg(object.description));
        html_print(out, "              %s%5s  %-15.15s  %-15.15s%s\n", "", "Index", "Beginning", "Ending", "");
        html_print(out, "              %5s  %-15.15s  %-15.15s\n", "-----", "---------------", "---------------");
        const int members = objaddr_member_count(&object);
        // A literal's text runs across the Beginning and Ending columns, while a reference to
        // another object shows just its name. The temporary string lasts until html_print returns,
        // so cfg may refer to its characters.
        for (int m = 0; m < members; m++)
            html_print(out, "              %-5d  %s\n", m + 1, cfg(literal_or_name(object.members[m])));
        html_print(out, "\n");
    }
}

void summary_print_filters(html_out* out, const section_list<filter_rec>* filters)
{
    const int count = section_list_size(*filters);
    if (count == 0) {
        html_print(out, "     none\n");
        return;
    }
    // One set of parts serves the whole list. It is filled for a rule before that rule's lines are
    // printed, so nothing from it may be kept past the next turn of the loop.
    filter_text_parts parts;
    for (int i = 0; i < count; i++) {
        const filter_rec& rule = filters->entries[i];
        if (i > 0)
            html_print(out, "\n");
        // The split function wants a C string, but the time group is a fixed field that may fill
        // its whole size; copying it by its length supplies the terminator.
        const std::string time_group(rule.time_group, field_len(rule.time_group));
        filter_text_split(&rule, time_group.c_str(), &parts);
        html_print(out, "   %3d #%s\n", i + 1, cfg(rule.description));
        // The three parts are indented by 7, 10 and 12 columns, so a rule reads as one sentence
        // stepping to the right.
        html_print(out, "       %s\n", cfg(parts.action));
        html_print(out, "          %s\n", cfg(parts.from));
        html_print(out, "            %s\n", cfg(parts.to));
    }
}

void summary_print_timegroups(html_out* out, const section_list<timegroup_rec>* groups)
{
    const int count = section_list_size(*groups);
    if (count == 0) {
        html_print(out, "    None\n");
        return;
    }
    for (int i = 0; i < count; i++) {
        const timegroup_rec& group = groups->entries[i];
        html_print(out, "   %3d %s\n", i + 1, cfg(group.name));
        html_print(out, "       %s\n", cfg(group.description));
        html_print(out, "       ");
        // The schedule is a row of start and stop pairs, hence the step of 2. The bound is a size
        // in bytes, which equals the number of values only while they are one byte wide, and the
        // size must stay even for d + 1 to be in range.
        for (size_t d = 0; d < sizeof group.schedule; d += 2) {
            const unsigned start = group.schedule[d], stop = group.schedule[d + 1];
            // Times are counted in steps of ten minutes, six to the hour. A value of 51 gives 51 /
            // 6 = 8 and 51 % 6 * 10 = 30, so 8:30; 144 gives 24:00. The values are not checked for
            // range here.
            html_print(out, "%u:%02u-%u:%02u ", start / 6, start % 6 * 10, stop / 6, stop % 6 * 10);
        }
        html_print(out, "\n");
    }
}

void summary_print_protocols(html_out* out, const section_list<proto_rec>* protocols)
{
    html_print(out, "    %s%5s  %-10.10s  %s%s\n", "", "Index", "Name", "Number", "");
    html_print(out, "    %5s  %-10.10s  %-6.6s\n", "-----", "----------", "------");
    const int count = section_list_size(*protocols);
    // The name is cut to 10 characters to protect the Number column, so two long names with the
    // same beginning look alike here.
    for (int i = 0; i < count; i++) {
        const proto_rec& p = protocols->entries[i];
        html_print(out, "    %-5d  %-10.10s  %-u\n", i + 1, cfg(p.name), p.number);
    }
}

// Two flag words drive this section: log_flags holds the logging, alarm and general choices, while
// services tells whether the email, SNMP and pager parts are configured. Settings of a service
// that is off are not printed.
void summary_print_filtparms(html_out* out, const filtparms_rec* parms)
{
    const uint32_t flags = parms->log_flags;
    html_print(out, "    DEFAULT LOGGING\n");
    // The protocol decides between a full sentence and "disabled". The kinds of packet to log are
    // not looked at when no protocol is selected, even if their bits are set.
    if (const char* protocol = default_log_protocol(flags)) {
        html_print(out, "        Log %s packets ", protocol);
        bool any = false;
        // Only " received" brings a space of its own; the spacing is deliberate.
        static const bit_word kinds[] = {
            {FILTPARMS_LOG_RECEIVED, " received"},
            {FILTPARMS_LOG_REJECTED, "rejected"},
            {FILTPARMS_LOG_ACCEPTED, "accepted"},
            {FILTPARMS_LOG_MATCHED, "matched"},
        };
        // Written out instead of using print_bit_words because the words are joined by commas.
        // Accepted and matched for UDP give "Log UDP packets accepted, matched."
        for (const bit_word& k : kinds) {
            if (flags & k.bit) {
                if (any)
                    html_print(out, ", ");
                html_print(out, k.text);
                any = true;
            }
        }
        // A protocol without any kind of packet still ends as a full sentence: "Log TCP packets
        // none."
        if (!any)
            html_print(out, "none");
        html_print(out, ".\n");
    } else {
        html_print(out, "        Default logging is disabled.\n");
    }

    html_print(out, "\n    ALARMS\n");
    html_print(out, "        Send email for alarms when %ld seen within %ld seconds.\n", parms->alarm_threshold,
               parms->alarm_window);
    html_print(out, "        Send a maximum of %ld alarms per email.\n", parms->alarms_per_email);
    html_print(out, "        %s to log host names using reverse DNS.\n", attempt_text(flags & FILTPARMS_REVERSE_DNS));
    html_print(out, "        %s to send page when alarm threshold reached.\n",
               attempt_text(flags & FILTPARMS_PAGE_AT_THRESHOLD));

    html_print(out, "\n    GENERAL\n");
    html_print(out, "        %25s %s \n", "Stealth mode:", enabled_disabled(flags & FILTPARMS_STEALTH));
    html_print(out, "        %25s", "Doorknob twists generate:");
    // With no bit set the label is left with nothing after it; the newline that follows closes the
    // line in either case.
    print_bit_words(out, flags, doorknob_words);
    html_print(out, "\n");
    html_print(out, "        %25s", "Address spoofs generate:");
    print_bit_words(out, flags, spoofing_words);
    html_print(out, "\n");

    html_print(out, "\n    %s%s%s\n", "", "EMAIL SERVER", "");
    // The services bit, not the presence of a server name, decides whether the mail settings are
    // shown.
    if (parms->services & FILTPARMS_SVC_EMAIL) {
        html_print(out, "        %s%15s%s %s\n", "", "Server name:", "", cfg(parms->email_server));
        html_print(out, "        %s%15s%s %s\n", "", "From:", "", cfg(parms->email_from));
        html_print(out, "        %s%15s%s %s\n", "", "To:", "", cfg(parms->email_to));
    } else {
        html_print(out, "    %s%15s%s\n", "", "disabled", "");
    }

    html_print(out, "\n    %s%s%s\n", "", "SNMP TRAPS", "");
    if (parms->services & FILTPARMS_SVC_SNMP_TRAPS) {
        html_print(out, "        %s%15s%s %s\n", "", "Enabled:", "", "yes");
        html_print(out, "        %s%20s%s %s\n", "", "SNMP manager:", "", cfg(parms->snmp_manager));
    } else {
        html_print(out, "    %s%15s%s\n", "", "disabled", "");
    }

    html_print(out, "\n    %s%s%s\n", "", "PAGER", "");
    if (parms->services & FILTPARMS_SVC_PAGER) {
        html_print(out, "        %s%15s%s %s\n", "", "Enabled:", "", "yes");
        // The editor stores 1-4 for COM1-COM4.
        html_print(out, "        %s%20s%s %u\n", "", "Port:", "", static_cast<unsigned>(parms->pager_port));
        html_print(out, "        %s%20s%s %lu\n", "", "Speed:", "", parms->pager_speed);
        html_print(out, "        %s%20s%s %s\n", "", "Phone number:", "", cfg(parms->pager_phone));
        html_print(out, "        %s%20s%s %s\n", "", "Pager code:", "", cfg(parms->pager_code));
    } else {
        html_print(out, "    %s%15s%s\n", "", "disabled", "");
    }
}

// Lists the hosts that pass without address translation, one row for each entry; an empty list
// leaves the heading alone.
void summary_print_passhosts(html_out* out, const section_list<passhost_rec>* hosts)
{
    html_print(out, "    %s%5s  %-32.32s  %-19.19s  %s%s\n", "", "Index", "Object or Address Range", "Interface",
               "Options", "");
    html_print(out, "    %5s  %-32.32s  %-19.19s  %s\n", "-----", "--------------------------------",
               "------------------", "---------");
    const int count = section_list_size(*hosts);
    for (int i = 0; i < count; i++) {
        const passhost_rec& host = hosts->entries[i];
        html_print(out, "    %-5d  ", i + 1);
        // The literal is printed without a width, as its text is already laid out in columns. An
        // object name needs the 32-column padding here, and it is not cut if longer.
        if (host.address.is_literal())
            html_print(out, "%s", cfg(literal_or_name(host.address)));
        else
            html_print(out, "%-32s", cfg(host.address.object_name));
        // A blank interface field means the entry applies to all interfaces and is shown as "ANY".
        // The 19 is the argument for the star in the format and must match the heading's width.
        if (field_blank(host.interface))
            html_print(out, "  %-*s", 19, "ANY");
        else
            html_print(out, "  %-*s", 19, cfg(host.interface));
        // One bit gives the direction, so a clear bit is printed as "outbound" and not as an empty
        // column.
        html_print(out, (host.options & PASSHOST_OPT_INBOUND) ? "  inbound" : "  outbound");
        html_print(out, "\n");
    }
}

void summary_print_aliases(html_out* out, const section_list<alias_rec>* aliases)
{
    html_print(out, "    %s%5s  %-*s  %-15.15s %-15.15s%s\n", "", "Index", 19, "Interface", "IP Address", "Netmask", "");
    html_print(out, "    %5s  %-*s  %-15.15s %-15.15s\n", "-----", 19, "-------------------", "---------------",
               "---------------");
    const int count = section_list_size(*aliases);
    for (int i = 0; i < count; i++) {
        const alias_rec& alias = aliases->entries[i];
        html_print(out, "    %-5d  ", i + 1);
        // The star takes the 19 as its width, the same number as in the heading, so both must
        // change together. A longer interface name is not cut and moves the addresses.
        html_print(out, "%-*s  %-15.15s", 19, cfg(alias.interface), ip_text(alias.address));
        html_print(out, " %-15.15s", ip_text(alias.netmask));
        html_print(out, "\n");
    }
}

void summary_print_tunnels(html_out* out, const section_list<tunnel_rec>* tunnels)
{
    html_print(out, "    %s%5s  %-8.8s  %-15.15s  %-5s  %-15.15s  %-5s  %s%s\n", "", "Index", "Protocol",
               "From IP Address", "Port", "To IP Address", "Port", "Options", "");
    html_print(out, "    %5s  %-8.8s  %-15.15s  %-5s  %-15.15s  %-5s  %s\n", "-----", "--------", "---------------",
               "-----", "---------------", "-----", "-----------");
    const int count = section_list_size(*tunnels);
    for (int i = 0; i < count; i++) {
        const tunnel_rec& t = tunnels->entries[i];
        html_print(out, "    %-5d  ", i + 1);
        html_print(out, "%-8.8s", tunnel_protocol_text(t.protocol));
        html_print(out, "  %-15.15s", ip_text(t.from_address));
        // The ports are stored with the high byte first. Bytes 0x00 0x50 read as 0 * 256 + 80,
        // port 80; printing the field directly would give 20480 on a little-endian machine.
        html_print(out, "  %-5d", get_be16(&t.from_port));
        html_print(out, "  %-15.15s", ip_text(t.to_address));
        html_print(out, "  %-5d", get_be16(&t.to_port));
        // This space and the one that starts each option word make the two-space gap of the
        // heading.
        html_print(out, " ");
        if (t.options & TUNNEL_OPT_HIDE)
            html_print(out, " hide");
        if (t.options & TUNNEL_OPT_FILTER)
            html_print(out, " filter");
        html_print(out, "\n");
    }
}

void summary_print_maps(html_out* out, const section_list<map_rec>* maps)
{
    html_print(out, "    %s%5s  %-32.32s  %-15.15s%s\n", "", "Index", "From - Object or Address Range", "To IP Address",
               "");
    html_print(out, "    %5s  %-32.32s  %-15.15s\n", "-----", "--------------------------------", "---------------");
    const int count = section_list_size(*maps);
    for (int i = 0; i < count; i++) {
        char text[80];
        // Source and target address come back as one text, so this printer has no say in their
        // columns. The same size limits both the writing and the reading of the buffer.
        summary_map_text(text, sizeof text, &maps->entries[i]);
        html_print(out, "    %-5d  %s\n", i + 1, cfg(text, sizeof text));
    }
}

// Labels are right-aligned in 27 columns, so the colons stand below each other.
void summary_print_timeouts(html_out* out, const timeouts_rec* timeouts)
{
    html_print(out, "%s%27s%s %ld seconds\n", "", "ICMP:", "", timeouts->icmp_timeout);
    html_print(out, "%s%27s%s %ld seconds\n", "", "TCP wait for ACK:", "", timeouts->tcp_ack_wait);
    html_print(out, "%s%27s%s %ld seconds\n", "", "TCP:", "", timeouts->tcp_timeout);
    // The stored flag is the reverse of the label: a set bit means keep-alive is off, so it prints
    // "no", and a record of zeros prints "yes".
    html_print(out, "%s%27s%s %s\n", "", "TCP keep alive enabled:", "",
               (timeouts->keepalive_off & TIMEOUTS_KEEPALIVE_OFF) ? "no" : "yes");
    html_print(out, "%s%27s%s %ld seconds\n", "", "UDP:", "", timeouts->udp_timeout);
    html_print(out, "%s%27s%s %ld seconds\n", "", "Wait after close:", "", timeouts->close_wait);
}
