// summary.cpp -- the frame of the configuration summary: section order, headings, DNS client, remote administration.
#include "reports/summary.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "config/dns.h"
#include "config/netinfo.h"
#include "reports/summary_internal.h"

namespace {

// Both opening strings start a FONT and then a B element, so the one closing string fits either; a
// change to the nesting must be made in all three.
const char GROUP_OPEN[] = "<FONT SIZE=+2><B>";
const char SECTION_OPEN[] = "<FONT SIZE=+1><B>";
const char HEADING_CLOSE[] = "</B></FONT>";

// A group heading: the text (which may begin with its own line break) in
// the large bold markup, on a line of its own.
void group_heading(html_out* out, const char* text)
{
    html_markup(out, GROUP_OPEN);
    // The text is used as a format, so a heading must not contain a bare percent sign. The newline
    // below is written in both output forms, while the markup appears only in a page.
    html_print(out, text);
    html_markup(out, HEADING_CLOSE);
    html_print(out, "\n");
}

// A section heading: format holds the name between two "%s" places for the
// bold markup, which the plain text leaves out.
void section_heading(html_out* out, const char* format)
{
    // The markup goes in as plain C strings, which html_print leaves unescaped; a cfg_text here
    // would show the tags as text. The format needs exactly two "%s" places, in opening and
    // closing order.
    html_print(out, format, out->plain ? "" : SECTION_OPEN, out->plain ? "" : HEADING_CLOSE);
}

// One administration server of the remote administration record.
void print_server(html_out* out, const char* server_line, uint32_t enabled, uint32_t updates, uint32_t port)
{
    // server_line must hold one "%s" for the state. A disabled server gets this line alone, since
    // its update setting and port are left out below.
    html_print(out, server_line, enabled_disabled(enabled != 0));
    if (enabled) {
        html_print(out, "        Updates: %s\n", enabled_disabled(updates != 0));
        html_print(out, "           Port: %lu\n", port);
    }
}

}  // namespace

void summary_print_dns(html_out* out, const dns_rec* dns)
{
    if (dns_is_enabled(dns)) {
        // The labels are right-aligned in 21 columns so that their colons line up: "External name
        // server:" fills them all and "Domain:" gets 14 spaces in front. The "%s" places on either
        // side get empty texts and print nothing.
        html_print(out, "    %s%21s%s %s\n", "", "External name server:", "", ip_text(dns->external_server));
        html_print(out, "    %s%21s%s %s\n", "", "Internal name server:", "", ip_text(dns->internal_server));
        // cfg bounds the domain to its field and marks it as configuration text, so it is escaped
        // in a page.
        html_print(out, "    %s%21s%s %s\n", "", "Domain:", "", cfg(dns->domain));
    } else {
        html_print(out, "    %s%s%s\n", "", "disabled", "");
    }
}

void summary_print_apps(html_out* out, const apps_rec* apps)
{
    print_server(out, "    WWW  Server: %s\n", apps->www_enabled, apps->www_allow_updates, apps->www_port);
    // The leading line break leaves an empty line between the two servers.
    print_server(out, "\n    RMC  Server: %s\n", apps->rmc_enabled, apps->rmc_allow_updates, apps->rmc_port);
}

// Breaks lines between words only. With indent 5 and width 10, "alpha beta gamma" puts "alpha
// beta" on the first line, which uses up the room, and "gamma" on the next, starting after five
// spaces. The first line gets no indentation here.
void summary_print_wrapped(html_out* out, int indent, int width, const char* text, size_t field_size)
{
    // Words are cut from a bounded copy, so an unterminated field stays inside its bytes.
    const std::string copy(text, text ? text_len(text, field_size) : 0);
    // Start and length of each word within copy. Runs of spaces and tabs separate words and are
    // not kept, so one space is printed between words whatever the field held.
    std::vector<std::pair<size_t, size_t>> words;
    for (size_t i = 0; i < copy.size();) {
        if (copy[i] == ' ' || copy[i] == '\t') {
            i++;
            continue;
        }
        const size_t start = i;
        while (i < copy.size() && copy[i] != ' ' && copy[i] != '\t')
            i++;
        words.emplace_back(start, i - start);
    }
    // One space short of the indent, because the space written before every word but the first
    // supplies the last column. The test also keeps a zero or negative indent from becoming a huge
    // size.
    const std::string continuation(indent > 1 ? static_cast<size_t>(indent - 1) : 0, ' ');
    long room = width;
    bool line_has_word = false;
    for (size_t w = 0; w < words.size(); w++) {
        const long length = static_cast<long>(words[w].second);
        // A word longer than the whole width is not cut: on a line with no word yet only the room
        // test applies, so it is written whole. The comparison lets a word pass when it is one
        // longer than the room: with 5 columns left, 6 characters stay on the line and 7 move to
        // the next.
        if (room <= 0 || (line_has_word && length > room + 1)) {
            html_print(out, "\n%s", continuation.c_str());
            room = width;
            line_has_word = false;
        }
        if (w > 0) {
            html_print(out, " ");
            room--;
        }
        // Room is counted in stored bytes and not in escaped output: an "&" takes one column,
        // though a page receives five characters for it.
        html_text(out, copy.data() + words[w].first, words[w].second);
        room -= length;
        line_has_word = true;
    }
    // The line is ended even when there was no word, so a null or blank text still gives one empty
    // line.
    html_print(out, "\n");
}

// The headings carry the spacing. A section format that starts with a line break leaves an empty
// line above it, while the first section of each group has none and stands directly under the
// group heading. Keep this when moving or adding sections.
int summary_write(html_out* out, const config_image* image)
{
    group_heading(out, "BASIC CONFIGURATION");
    section_heading(out, "%s  DNS%s\n");
    summary_print_dns(out, &image->dns);
    section_heading(out, "\n%s  NETWORK INFORMATION%s\n");
    summary_print_netinfo(out, &image->netinfo);
    // Heading and body are left out together, so a configuration without PPP shows no empty
    // section.
    if (ppp_in_use(&image->netinfo)) {
        section_heading(out, "\n%s  PPP%s\n");
        summary_print_ppp(out, &image->ppp);
    }
    section_heading(out, "\n%s  PREFERENCES%s\n");
    summary_print_prefs(out, &image->prefs, &image->keyboard, &image->apps);

    group_heading(out, "SERVICES");
    section_heading(out, "%s  DHCP SERVER%s\n");
    summary_print_dhcps(out, &image->dhcps);
    section_heading(out, "\n%s  DNS SERVER%s\n");
    summary_print_dnss(out, &image->dnss);
    // This line break does what a leading one in the next format would do: it separates EMAIL
    // PROXY from the section above.
    html_print(out, "\n");
    section_heading(out, "%s  EMAIL PROXY%s\n");
    summary_print_eproxy(out, &image->eproxy);
    section_heading(out, "\n%s  REMOTE LOGGING%s\n");
    summary_print_log(out, &image->log);

    group_heading(out, "\nAUTHORIZATION");
    section_heading(out, "%s  ADMINISTRATION ACCOUNTS%s\n");
    summary_print_accounts(out, &image->password);
    section_heading(out, "\n%s  CONTENT FILTERING PREFERENCES%s\n");
    summary_print_blocking(out, &image->blocking);
    section_heading(out, "\n%s  CONTENT ACCESS CONTROL LISTS%s\n");
    summary_print_urlaccess(out, &image->url_access);
    section_heading(out, "\n%s  REMOTE ADMINISTRATION%s\n");
    // The same apps record was also handed to the preferences section above, so a change to its
    // fields can affect two places in the report.
    summary_print_apps(out, &image->apps);
    section_heading(out, "\n%s  VPNs%s\n");
    summary_print_vpns(out, &image->vpns);

    group_heading(out, "\nROUTING");
    section_heading(out, "%s  RIP%s\n");
    summary_print_rip(out, &image->rip);
    section_heading(out, "\n%s  STATIC ROUTES%s\n");
    summary_print_routes(out, &image->routes);

    group_heading(out, "\nOBJECTS");
    section_heading(out, "%s  ADDRESSES%s\n");
    summary_print_objaddr(out, &image->objaddr);

    group_heading(out, "\nFILTERS");
    section_heading(out, "%s  OUTBOUND%s\n");
    // Outbound, remote access and pass-through rules share this one printer, so a change in it
    // shows in all three sections.
    summary_print_filters(out, &image->outbound_filters);
    section_heading(out, "\n%s  REMOTE ACCESS%s\n");
    summary_print_filters(out, &image->remote_access_filters);
    section_heading(out, "\n%s  TIME GROUPS%s\n");
    summary_print_timegroups(out, &image->time_groups);
    section_heading(out, "\n%s  PROTOCOLS%s\n");
    summary_print_protocols(out, &image->protocols);
    section_heading(out, "\n%s  PREFERENCES%s\n");
    summary_print_filtparms(out, &image->filtparms);

    group_heading(out, "\nIP PASS THROUGH");
    section_heading(out, "%s  HOSTS/NETWORKS%s\n");
    summary_print_passhosts(out, &image->pass_hosts);
    section_heading(out, "\n%s  FILTERS%s\n");
    summary_print_filters(out, &image->passthrough_filters);

    group_heading(out, "\nNAT");
    section_heading(out, "%s  ALIASES%s\n");
    summary_print_aliases(out, &image->aliases);
    section_heading(out, "\n%s  INBOUND TUNNELS%s\n");
    summary_print_tunnels(out, &image->tunnels);
    section_heading(out, "\n%s  STATIC ADDRESS MAPPINGS%s\n");
    summary_print_maps(out, &image->maps);
    section_heading(out, "\n%s  TIMEOUTS%s\n");
    summary_print_timeouts(out, &image->timeouts);

    // The section printers' results are not looked at; this one answer covers the whole report, as
    // a failed write anywhere before it leaves the stream's error set.
    return html_finish(out);
}

int summary_print(FILE* stream, const config_image* image)
{
    // Checked before anything is written, so a refused call leaves the stream untouched and errno
    // tells the caller why.
    if (!stream || !image) {
        errno = EINVAL;
        return 0;
    }
    // The html_out only borrows the stream and lives for this call; closing the file remains the
    // caller's task.
    html_out out = html_out_page(stream);
    return summary_write(&out, image);
}

int summary_print_text(FILE* stream, const config_image* image)
{
    if (!stream || !image) {
        errno = EINVAL;
        return 0;
    }
    // The plain form runs through the same summary_write, so both reports keep the same sections
    // and order and differ only in markup and escaping.
    html_out out = html_out_plain(stream);
    return summary_write(&out, image);
}
