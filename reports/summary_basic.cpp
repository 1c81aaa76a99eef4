// summary_basic.cpp -- summary printers of the basic configuration and services sections.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "config/counts.h"
#include "config/netinfo.h"
#include "config/nic_names.h"
#include "reports/summary.h"
#include "reports/summary_internal.h"

namespace {

const char* interface_type_text(uint32_t type)
{
    switch (type) {
    case IFACE_TYPE_EXTERNAL: return "EXTERNAL";
    case IFACE_TYPE_PROTECTED: return "PROTECTED";
    case IFACE_TYPE_PSN: return "PSN";
    default: return "????";
    }
}

// The length must be exactly 3 before the compare, so "ppp" and "PPP" match but "PPP0" does not.
// Comparing 3 characters needs no terminator in the fixed-size field.
bool is_ppp_name_nocase(const char* name, size_t size)
{
    return text_len(name, size) == 3 && strncasecmp(name, "PPP", 3) == 0;
}

// The media option's name when the option code is exactly one of the table's.
const char* media_option_name(uint32_t media)
{
    // The bits under the mask form one code that is compared for equality rather than tested as
    // flags, so a code that merely contains a row's bits does not match. Bits outside the mask,
    // whatever they say, cannot hide a match.
    const uint32_t code = media & NIC_MEDIA_CODE_MASK;
    // The table ends at the row whose name is null, which must stay last because no row count is
    // used here.
    for (const nic_name* row = g_NicMediaNames; row->name; row++)
        if (row->bit == code)
            return row->name;
    // A null answer tells summary_print_nics to leave the Options column out of the row, so
    // callers must test it before printing.
    return nullptr;
}

// ---- PPP ----

// The label of a PPP line, right-aligned in 20; the value follows.
void ppp_label(html_out* out, const char* label)
{
    // Twenty columns and the closing space put the value at column 22. "Line quality report:" is
    // exactly 20 characters long; a longer label would push its own value out of line with the
    // rest.
    html_print(out, "%s%20s%s ", "", label, "");
}

// Takes text that is already masked: callers pass the result of stars(), so the secret itself does
// not reach this function. A six-character password arrives as six asterisks, and an empty one
// leaves just the label.
void ppp_secret_line(html_out* out, const char* label, const std::string& masked)
{
    ppp_label(out, label);
    html_print(out, "%s\n", masked.c_str());
}

// Address and prefix are joined in a buffer first, because the padding has to apply to the pair as
// one column. The 32 bytes are enough for 15 characters of address, a slash and the 10 digits of
// the largest 32-bit prefix.
void ppp_address_line(html_out* out, const char* label, uint32_t address, uint32_t prefix)
{
    ppp_label(out, label);
    char text[32];
    if (prefix)
        std::snprintf(text, sizeof text, "%s/%lu", ip_text(address).text, static_cast<unsigned long>(prefix));
    else
        std::snprintf(text, sizeof text, "%s", ip_text(address).text);
    html_print(out, "%-18s\n", text);
}

// The two bits are independent: one tells whether this side asks for the option, the other whether
// it agrees when the peer asks. All four combinations can be printed.
void ppp_option_line(html_out* out, const char* label, uint32_t options, uint32_t enable_bit, uint32_t accept_bit)
{
    ppp_label(out, label);
    // Both words are padded to 8 characters, which keeps the accept/deny column straight from line
    // to line.
    html_print(out, (options & enable_bit) ? "enable  " : "disable ");
    html_print(out, (options & accept_bit) ? "accept\n" : "deny\n");
}

// These texts end their own line, so summary_print_ppp adds a newline only when no bit matched.
// Should two of the bits be set, both lines appear, the second one without a label.
const bit_word ppp_connection_words[] = {
    {PPP_OPT_ON_DEMAND, "On-demand\n"},
    {PPP_OPT_ON_ENABLE, "On-enable\n"},
    {PPP_OPT_DEDICATED, "Dedicated\n"},
};

// The words start with a space because the "Debug:" label is printed without one after it. Phase
// and LCP together give "Debug: phase LCP".
const bit_word ppp_debug_words[] = {
    {PPP_DEBUG_PHASE, " phase"}, {PPP_DEBUG_CHAT, " chat"}, {PPP_DEBUG_LQM, " LQM"},
    {PPP_DEBUG_LCP, " LCP"},     {PPP_DEBUG_TCP, " TCP"},   {PPP_DEBUG_HDLC, " HDLC"},
    {PPP_DEBUG_ASYNC, " async"},
};

// ---- preferences ----

const char* keyboard_layout_name(uint32_t layout)
{
    // Codes without a case of their own, 0 and 1 among them, show the United States layout, so a
    // value unknown here is not reported as such.
    switch (layout) {
    case 2: return "French ISO-8859-1";
    case 3: return "German-8859-1";
    case 4: return "Japanese 106";
    case 5: return "Spanish ISO-8859-1";
    case 6: return "United Kingdom ISO-8859-1";
    case 7: return "Belgian ISO-8859-1";
    case 8: return "Brazilian ISO-8859-1";
    case 9: return "Danish ISO-8859-1";
    case 10: return "Italian ISO-8859-1";
    case 11: return "Latin ISO-8859-1";
    case 12: return "Slovian ISO-8859-1";
    case 13: return "Swedish ISO-8859-1";
    default: return "United States ISO-8859-1";
    }
}

// ---- remote logging ----

struct syslog_name {
    const char* name;
    // Facility codes are the syslog facility number times 8, as in syslog.h: local0 is facility
    // 16, so 16 * 8 = 128. Priorities are the plain levels 0 to 7, with 16 added for none.
    uint32_t code;
};

// Searched in this order: the first name with the code is shown.
const syslog_name syslog_facilities[] = {
    {"auth", 32},     {"authpriv", 80}, {"cron", 72},    {"daemon", 24},  {"ftp", 88},     {"kern", 0},
    {"lpr", 48},      {"mail", 16},     {"news", 56},    {"security", 32}, {"syslog", 40},  {"user", 8},
    {"uucp", 64},     {"local0", 128},  {"local1", 136}, {"local2", 144}, {"local3", 152}, {"local4", 160},
    {"local5", 168},  {"local6", 176},  {"local7", 184},
};

// Codes 0, 3 and 4 appear under two spellings. Table order alone would pick "err" and "warn", so
// log_priority_line filters by name; a further synonym added here must be considered there too.
const syslog_name syslog_priorities[] = {
    {"alert", 1}, {"crit", 2},  {"debug", 7},   {"emerg", 0}, {"err", 3},  {"error", 3},
    {"info", 6},  {"none", 16}, {"notice", 5},  {"panic", 0}, {"warn", 4}, {"warning", 4},
};

// Prints nothing at all, not even the label, when the code is not in the table. The format has to
// hold the complete line with one %s, since label and name are written in a single call.
void log_facility_line(html_out* out, const char* format, uint32_t code)
{
    for (const syslog_name& f : syslog_facilities) {
        if (f.code == code) {
            html_print(out, format, f.name);
            return;
        }
    }
}

// Unlike the facility lines, this one is printed for unknown codes too, with the name left empty.
void log_priority_line(html_out* out, const char* format, uint32_t code)
{
    const char* name = "";
    // 0 is emerg, a priority of its own; only 16 means none.
    if (code == LOG_PRIORITY_NONE) {
        name = "none";
    } else {
        // Code 3 passes over "err" and stops at "error"; code 4 passes over "warn" and stops at
        // "warning"; code 0 stops at "emerg".
        for (const syslog_name& p : syslog_priorities) {
            // The older spellings of the same priorities are passed over.
            if (p.code == code && std::strcmp(p.name, "err") != 0 && std::strcmp(p.name, "panic") != 0 &&
                std::strcmp(p.name, "warn") != 0) {
                name = p.name;
                break;
            }
        }
    }
    html_print(out, format, name);
}

}  // namespace

// Prints the interface table, then the card table through summary_print_nics, then the default
// route and host name. The interface loop must come before the route, because it finds out whether
// an interface uses DHCP.
void summary_print_netinfo(html_out* out, const netinfo_rec* netinfo)
{
    html_print(out, "    %sLOGICAL INTERFACES%s\n", "", "");
    html_print(out, "     %s%-19.19s  %-10.10s  %-15.15s  %-15.15s  %-5.5s%s\n", "", "Name", "Type", "IP Address",
               "Netmask", "NIC", "");
    html_print(out, "     %-19.19s  %-10.10s  %-15.15s  %-15.15s  %-5.5s\n", "-------------------", "---------",
               "---------------", "---------------", "-----");
    bool any_dhcp = false;
    const int count = netinfo_interface_count(netinfo);
    for (int i = 0; i < count; i++) {
        const iface_rec& iface = netinfo->interfaces[i];
        // Either the option bit or the exact name marks a PPP interface. The length is checked
        // before memcmp, so the three bytes compared are known to be text of the field and "PPP1"
        // is not taken for "PPP".
        const bool is_ppp = (iface.options & IFACE_OPT_PPP) ||
                            (field_len(iface.name) == 3 && std::memcmp(iface.name, "PPP", 3) == 0);
        html_print(out, "     %-19.19s", cfg(iface.name));
        html_print(out, "  %-10.10s  %-15.15s", interface_type_text(iface.type), ip_text(iface.address));
        if (is_ppp) {
            // A PPP interface shows no netmask, but the empty 15-column field is still written so
            // that "PPP" lands in the NIC column.
            html_print(out, "  %-15.15s", "");
            html_print(out, "  %s", "PPP");
        } else {
            html_print(out, "  %-15.15s", ip_text(iface.netmask));
            // Both branches have to be a cfg_text, hence the empty one built by hand. A name of
            // white space alone is shown as nothing.
            html_print(out, "  %s", field_blank(iface.nic) ? cfg_text{"", 0} : cfg(iface.nic));
        }
        if (iface.options & IFACE_OPT_DHCP) {
            html_print(out, " DHCP");
            any_dhcp = true;
        }
        html_print(out, "\n");
    }

    html_print(out, "\n    %sNETWORK INTERFACE CARDS%s\n", "", "");
    summary_print_nics(out, netinfo);

    dotted_text route{""};
    if (ppp_in_use(netinfo))
        std::snprintf(route.text, sizeof route.text, "PPP");
    else if (netinfo->default_route != 0)
        route = ip_text(netinfo->default_route);
    else if (any_dhcp)
        std::snprintf(route.text, sizeof route.text, "DHCP");
    html_print(out, "\n    Default route (gateway): %s\n", route);
    html_print(out, "                   Hostname: %s\n", cfg(netinfo->host_name));
}

// Lists the cards by their slots, passing over slots with a blank name. It is a printer of its own
// that summary_print_netinfo calls under its second heading.
void summary_print_nics(html_out* out, const netinfo_rec* netinfo)
{
    html_print(out, "     %s%-5.5s  %-17.17s  %-5.5s  %-5.5s  %-7.7s%s\n", "", "NIC", "MAC Address", "MTU", "State",
               "Options", "");
    html_print(out, "     %-5.5s  %-17.17s  %-5.5s  %-5.5s  %-7.7s\n", "-----", "-----------------", "-----", "-----",
               "-------");
    const int count = netinfo_nic_count(netinfo);
    for (int i = 0; i < count; i++) {
        const nic_rec& nic = netinfo->nics[i];
        if (field_blank(nic.name))
            continue;
        html_print(out, "     %-5.5s", cfg(nic.name));

        // Seventeen characters and the terminator: six pairs of hex digits and five colons. The
        // buffer stays empty for a PPP entry, which leaves the column blank.
        char mac[18] = "";
        if (!is_ppp_name_nocase(nic.name, sizeof nic.name)) {
            const uint8_t* m = nic.mac_address;
            // The six bytes are combined with OR, so the result is zero only if all of them are
            // zero. Such an address counts as unknown and is shown as question marks of the same
            // width.
            if (m[0] | m[1] | m[2] | m[3] | m[4] | m[5])
                std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
            else
                std::snprintf(mac, sizeof mac, "??:??:??:??:??:??");
        }
        html_print(out, "  %17.17s", mac);
        html_print(out, "  %-5lu", nic.mtu);
        const char* state = "???";
        if (nic.media & NIC_MEDIA_LINK_REPORTED)
            state = (nic.media & NIC_MEDIA_LINK_UP) ? "up" : "down";
        html_print(out, "  %-5.5s", state);
        if (const char* option = media_option_name(nic.media))
            html_print(out, "  %s", option);
        html_print(out, "\n");
    }
}

// Writes the record as label and value lines sharing the 20-column label, either through ppp_label
// or with the same width spelled out in the format.
void summary_print_ppp(html_out* out, const ppp_rec* ppp)
{
    ppp_label(out, "Connection type:");
    if (!print_bit_words(out, ppp->options, ppp_connection_words))
        html_print(out, "\n");   // a damaged record still gets its own line

    // The multi-link option decides which port data is valid to show: the list of ports or the
    // single port field. In the list a 0 is an unused slot, so 1, 0, 3 prints "COM1 COM3".
    if (ppp->options & PPP_OPT_MULTILINK) {
        ppp_label(out, "Multi-link ports:");
        for (uint8_t port : ppp->multilink_ports)
            if (port)
                html_print(out, "COM%u ", port);
        html_print(out, "\n");
    } else {
        html_print(out, "%s%20s%s COM%u\n", "", "Port:", "", ppp->port);
    }

    html_print(out, "%s%20s%s %s\n", "", "User name:", "", cfg(ppp->user));
    ppp_secret_line(out, "Password:", stars(ppp->password));
    html_print(out, "%20s %-18s %s\n", "", "Default", "Negotiated");
    ppp_address_line(out, "Local address:", ppp->local_address, ppp->local_prefix);
    ppp_address_line(out, "Remote address:", ppp->remote_address, ppp->remote_prefix);

    // Even parity is tested first and wins if a record carries both bits.
    const char* parity = "none";
    if (ppp->options & PPP_OPT_EVEN_PARITY)
        parity = "even";
    else if (ppp->options & PPP_OPT_ODD_PARITY)
        parity = "odd";
    html_print(out, "%s%20s%s %s\n", "", "Parity:", "", parity);
    html_print(out, "%s%20s%s %lu\n", "", "Speed:", "", ppp->speed);
    html_print(out, "%s%20s%s %s\n", "", "Use cts/rts:", "", yes_no(ppp->options & PPP_OPT_CTS_RTS));
    html_print(out, "%s%20s%s %u\n", "", "Retries:", "", ppp->retries);
    html_print(out, "%s%20s%s %u seconds\n", "", "Retry wait time:", "", ppp->retry_wait);
    html_print(out, "%s%20s%s %lu seconds\n", "", "Timeout:", "", ppp->timeout);
    html_print(out, "%s%20s%s %s\n", "", "Phone number:", "", cfg(ppp->phone));

    // The label and its space take the 21 columns of the indent.
    constexpr int CHAT_INDENT = 21, CHAT_WIDTH = 59;
    // summary_print_wrapped expects the label to be on the line already. Label and space take 21
    // columns, and 21 + 59 gives lines of 80; a change to the label width must be carried over to
    // CHAT_INDENT.
    ppp_label(out, "Abort keywords:");
    summary_print_wrapped(out, CHAT_INDENT, CHAT_WIDTH, ppp->abort_keywords, sizeof ppp->abort_keywords);
    ppp_label(out, "Dial chat:");
    summary_print_wrapped(out, CHAT_INDENT, CHAT_WIDTH, ppp->dial_script, sizeof ppp->dial_script);
    ppp_label(out, "Login chat:");
    summary_print_wrapped(out, CHAT_INDENT, CHAT_WIDTH, ppp->login_script, sizeof ppp->login_script);

    // The enable bit goes before the accept bit. Both are plain 32-bit values, so the compiler
    // would not notice a swapped pair, and the two words on the line would trade meanings.
    ppp_option_line(out, "Address and field:", ppp->options, PPP_OPT_ACFC_ENABLE, PPP_OPT_ACFC_ACCEPT);
    ppp_option_line(out, "Line quality report:", ppp->options, PPP_OPT_LQR_ENABLE, PPP_OPT_LQR_ACCEPT);
    ppp_option_line(out, "Predictor 1:", ppp->options, PPP_OPT_PRED1_ENABLE, PPP_OPT_PRED1_ACCEPT);
    ppp_option_line(out, "Protocol field:", ppp->options, PPP_OPT_PFC_ENABLE, PPP_OPT_PFC_ACCEPT);
    ppp_option_line(out, "Van Jacobson:", ppp->options, PPP_OPT_VJ_ENABLE, PPP_OPT_VJ_ACCEPT);

    // CHAP takes precedence over PAP when both are set. The name and masked password follow if
    // either bit is on, so stored credentials are not listed while authentication is "none".
    const char* auth = "none";
    if (ppp->options & PPP_OPT_CHAP)
        auth = "chap";
    else if (ppp->options & PPP_OPT_PAP)
        auth = "pap";
    html_print(out, "%s%20s%s %s\n", "", "Authentication:", "", auth);
    if (ppp->options & (PPP_OPT_CHAP | PPP_OPT_PAP)) {
        html_print(out, "%s%20s%s %s\n", "", "Auth name:", "", cfg(ppp->auth_name));
        ppp_secret_line(out, "Auth password:", stars(ppp->auth_password));
    }

    html_print(out, "%s%20s%s", "", "Debug:", "");
    if (!print_bit_words(out, ppp->debug, ppp_debug_words))
        html_print(out, " none");
    html_print(out, "\n");
}

// Needs three records because the section gathers settings kept apart in the image: contact data
// from prefs, the layout from keyboard and the screen saver timeout from apps.
void summary_print_prefs(html_out* out, const prefs_rec* prefs, const keyboard_rec* keyboard, const apps_rec* apps)
{
    html_print(out, "    %s%s%s\n", "", "CONTACT INFORMATION", "");
    html_print(out, "     %s%14s%s %s\n", "", "Name:", "", cfg(prefs->name));
    html_print(out, "     %s%14s%s %s\n", "", "Company:", "", cfg(prefs->company));
    html_print(out, "     %s%14s%s %s\n", "", "Email Address:", "", cfg(prefs->email));
    html_print(out, "     %s%14s%s %s\n", "", "Phone number:", "", cfg(prefs->phone));
    html_print(out, "     %s%14s%s %s\n", "", "Support email:", "", cfg(prefs->support_email));

    html_print(out, "\n    %s%s%s\n", "", "KEYBOARD LAYOUT", "");
    html_print(out, "     %s\n", keyboard_layout_name(keyboard->layout));

    html_print(out, "\n    %s%s%s\n", "", "SCREEN SAVER", "");
    html_print(out, "     Timeout: %ld seconds\n", apps->screen_saver_timeout);
}

// The ranges are listed whether or not the service is enabled, so a configuration that is switched
// off can still be read in the summary.
void summary_print_dhcps(html_out* out, const dhcps_rec* dhcps)
{
    html_print(out, "     %s: %s\n", "Enabled", yes_no(dhcps->services & DHCPS_SVC_ENABLED));
    // heap_count gives 0 for a missing array or a count that is not positive, so the loop below
    // cannot index a null pointer.
    const int count = heap_count(dhcps->count, dhcps->subnets);
    if (count == 0) {
        html_print(out, "    No DHCP ranges defined\n");
        return;
    }
    for (int i = 0; i < count; i++) {
        const dhcps_subnet_rec& s = dhcps->subnets[i];
        html_print(out, "   %3d #%s\n", i + 1, cfg(s.description));
        // The word is an extra line: a disabled range still shows all its settings below it.
        if (s.flags & DHCPS_SUBNET_DISABLED)
            html_print(out, "       Disabled\n");
        html_print(out, "       %15s: %-15.15s\n", "Beginning", ip_text(s.begin));
        html_print(out, "       %15s: %-15.15s\n", "Ending", ip_text(s.end));
        html_print(out, "       %15s: %-15.15s\n", "Mask", ip_text(s.netmask));
        // The editor keeps the lease in minutes.
        html_print(out, "       %15s: %lu minutes\n", "Lease time", s.lease_time);
        html_print(out, "       %15s: %s\n", "Domain", cfg(s.domain));
        html_print(out, "       %15s: %-15.15s\n", "Name server", ip_text(s.name_server));
        html_print(out, "       %15s: %-15.15s\n", "Gateway", ip_text(s.gateway));
        const int exclusions = dhcps_exclusion_count(&s);
        // The label stands on the first exclusion alone; later ones print 15 blanks and the colon
        // to stay in the same columns. Numbers start at 1, within each range.
        for (int e = 0; e < exclusions; e++) {
            html_print(out, "       %15s: %2d  %-15.15s", e == 0 ? "Exclude" : "", e + 1, ip_text(s.exclusions[e].begin));
            html_print(out, " %-15.15s\n", ip_text(s.exclusions[e].end));
        }
    }
}

// Goes from the server's own settings to its domains, each with its host table, and then to the
// networks for reverse lookup. Entries that are disabled are listed with a mark, not left out.
void summary_print_dnss(html_out* out, const dnss_rec* dnss)
{
    html_print(out, "  %15s: %s\n", "Enabled", yes_no(dnss->services & DNSS_SVC_ENABLED));
    html_print(out, "  %15s: %s\n", "Primary name", cfg(dnss->primary_name));
    html_print(out, "  %15s:", "Secondary");
    // The reference keeps each name an array, so its size reaches field_blank. A copy made with
    // plain auto would decay to a pointer and the field size would be lost.
    for (const auto& name : dnss->secondary_names)
        if (!field_blank(name))
            html_print(out, " %s", cfg(name));
    html_print(out, "\n");
    html_print(out, "  %15s: %s\n", "Email contact", cfg(dnss->contact));
    html_print(out, "\n");

    const int domains = heap_count(dnss->domain_count, dnss->domains);
    // No early return here, unlike the networks below, because the networks still have to be
    // printed when there are no domains.
    if (domains == 0) {
        html_print(out, "    No domains defined\n");
    } else {
        html_print(out, "    DOMAINS\n");
        for (int d = 0; d < domains; d++) {
            const dnss_domain_rec& domain = dnss->domains[d];
            if (d > 0)
                html_print(out, "\n");
            html_print(out, "   %3d %s\n", d + 1, cfg(domain.name));
            html_print(out, "       #%s\n", cfg(domain.description));
            html_print(out, "       %14s: %s\n", "State",
                       (domain.options & DNSS_DOMAIN_DISABLED) ? "disabled" : "enabled");
            html_print(out, "       %14s: %s\n", "Domain address", ip_text(domain.address));
            html_print(out, "       %14s:", "Mail exchangers");
            for (const auto& name : domain.mail_exchangers)
                if (!field_blank(name))
                    html_print(out, " %s", cfg(name));
            html_print(out, "\n");
            html_print(out, "\n       HOSTS\n");
            html_print(out, "         %s%5s  %8s  %4s  %-15.15s  %s\n", "", "Index", "Disabled", "RDNS", "IP Address",
                       "Names");
            html_print(out, "         %5s  %8s  %4s  %-15.15s  %s\n", "-----", "________", "----", "---------------",
                       "-------------------------------");
            const int hosts = heap_count(domain.host_count, domain.hosts);
            for (int h = 0; h < hosts; h++) {
                const dnss_host_rec& host = domain.hosts[h];
                html_print(out, "           %3d", h + 1);
                html_print(out, "  %-8s", (host.options & DNSS_HOST_DISABLED) ? " X " : "");
                html_print(out, "  %-4s", (host.options & DNSS_HOST_REVERSE) ? " X" : "");
                // A run of names for one address shows the address once.
                const bool same = h > 0 && domain.hosts[h - 1].address == host.address;
                html_print(out, "  %-15.15s", same ? dotted_text{""} : ip_text(host.address));
                for (const auto& name : host.names)
                    html_print(out, "  %s", cfg(name));
                html_print(out, "\n");
            }
        }
    }

    html_print(out, "\n");
    const int networks = heap_count(dnss->network_count, dnss->networks);
    if (networks == 0) {
        html_print(out, "    No networks defined\n");
        return;
    }
    html_print(out, "    NETWORKS\n");
    html_print(out, "      %s%5s  %-15.15s  %-15.15s  %s\n", "", "Index", "Network Address", "Netmask",
               "Reverse Zone Name");
    html_print(out, "      %5s  %-15.15s  %-15.15s  %s\n", "-----", "---------------", "---------------",
               "------------------------------");
    for (int n = 0; n < networks; n++) {
        const dnss_net_rec& net = dnss->networks[n];
        html_print(out, "        %3d  %-15.15s", n + 1, ip_text(net.address));
        html_print(out, "  %-15.15s", ip_text(net.netmask));
        html_print(out, "  %s\n", cfg(net.reverse_zone));
    }
}

// With the proxy off the section is the single word "disabled" and the stored settings are not
// shown. Past that test the enabled state is known, which is why "yes" is a constant.
void summary_print_eproxy(html_out* out, const eproxy_rec* eproxy)
{
    if (!(eproxy->options & EPROXY_OPT_ENABLED)) {
        html_print(out, "    %s%s%s\n", "", "disabled", "");
        return;
    }
    html_print(out, "    %s%19s%s %s\n", "", "Enabled:", "", "yes");
    html_print(out, "    %s%19s%s %s\n", "", "Primary server:", "", cfg(eproxy->primary_server));
    html_print(out, "    %s%19s%s %s\n", "", "Alternate server:", "", cfg(eproxy->alternate_server));
    html_print(out, "    %s%19s%s %ld seconds\n", "", "Time out:", "", eproxy->timeout);
    html_print(out, "    %s%19s%s %ld\n", "", "Maximum connections:", "", eproxy->max_connections);
    html_print(out, "    %s%19s%s %s\n", "", "Domain:", "", cfg(eproxy->domain));
    html_print(out, "    %s%19s%s %s\n", "", "Use MX:", "", yes_no(eproxy->options & EPROXY_OPT_USE_MX));
    html_print(out, "    %s%19s%s %s\n", "", "Verify RDNS:", "", yes_no(eproxy->options & EPROXY_OPT_VERIFY_REVERSE));
    html_print(out, "    %s%19s%s %ld kilobytes\n", "", "Maximum size:", "", eproxy->max_size);
    // Sized by EPROXY_MAPS_COUNT: raising the constant without adding labels would leave null
    // pointers in the table, while lowering it would not compile.
    static const char* const maps_labels[EPROXY_MAPS_COUNT] = {"MAPS 1:", "MAPS 2:", "MAPS 3:", "MAPS 4:"};
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++) {
        // The shift relies on the MAPS flags being consecutive bits from EPROXY_OPT_MAPS1 upward;
        // MAPS 3 has i = 2 and is tested at EPROXY_OPT_MAPS1 << 2. The host is printed even when
        // its flag is off.
        const bool on = eproxy->options & (EPROXY_OPT_MAPS1 << i);
        html_print(out, "    %s%19s%s %s %s\n", "", maps_labels[i], "", enabled_disabled(on), cfg(eproxy->maps_host[i]));
    }
}

// A server address of 0 means remote logging is off. The date format, facilities and priorities
// are printed in both cases.
void summary_print_log(html_out* out, const log_rec* log)
{
    if (log->server != 0)
        html_print(out, "    Logging system messages to server: %s:%d.\n", ip_text(log->server), log->port);
    else
        html_print(out, "    Remote logging is disabled.\n\n");
    html_print(out, "         Use non-standard date format: %s\n\n", enabled_disabled(log->log_options & 1));
    log_facility_line(out, "    Filter facility: %s\n", log->filter_facility);
    log_facility_line(out, "       NAT facility: %s\n", log->nat_facility);
    log_facility_line(out, "       WWW facility: %s\n", log->www_facility);
    log_priority_line(out, "      Open priority: %s\n", log->open_priority);
    log_priority_line(out, "     Close priority: %s\n", log->close_priority);
    log_priority_line(out, "       WWW priority: %s\n", log->www_priority);
}
