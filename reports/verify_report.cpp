// verify_report.cpp -- the verification report body.
#include "reports/verify_report.h"

#include "reports/html_out.h"

#include <cerrno>
#include <cstring>

#include "config/netinfo.h"
#include "reports/verify.h"

namespace {

// One row of the report: a group heading (null for none), the section's line
// and its slot.
struct report_line {
    // Goes to the stream as it stands, tags and newline included, so it has to be finished HTML
    // and must not be run through write_html_text.
    const char* heading;
    const char* text;
    // Index into image->verify.
    int slot;
};

// Row order is page order. A heading travels with the row it sits on, so moving or skipping the
// first row of a group takes the heading along. The PPP row can be left out without that effect
// because its heading is null.
const report_line report_lines[] = {
    {"<FONT SIZE=+1><B>BASIC CONFIGURATION</B></FONT>\n", " Verify DNS.\n", VERIFY_SLOT_DNS},
    {nullptr, " Verify network information.\n", VERIFY_SLOT_NETINFO},
    {nullptr, " Verify PPP information.\n", VERIFY_SLOT_PPP},
    {nullptr, " Verify contact information.\n", VERIFY_SLOT_CONTACT},
    {"<FONT SIZE=+1><B>SERVICES</B></FONT>\n", " Verify DHCP server.\n", VERIFY_SLOT_DHCPS},
    {nullptr, " Verify DNS server.\n", VERIFY_SLOT_DNSS},
    {nullptr, " Verify email proxy.\n", VERIFY_SLOT_EPROXY},
    {nullptr, " Verify remote logging.\n", VERIFY_SLOT_LOG},
    {"<FONT SIZE=+1><B>AUTHORIZATION</B></FONT>\n", " Verify administration accounts.\n", VERIFY_SLOT_ACCOUNTS},
    {nullptr, " Verify content filtering preferences.\n", VERIFY_SLOT_CONTENT_FILTERING},
    {nullptr, " Verify content access control lists.\n", VERIFY_SLOT_URL_ACCESS},
    {nullptr, " Verify remote administration.\n", VERIFY_SLOT_REMOTE_ADMIN},
    {nullptr, " Verify VPN.\n", VERIFY_SLOT_VPNS},
    {"<FONT SIZE=+1><B>ROUTING</B></FONT>\n", " Verify RIP.\n", VERIFY_SLOT_RIP},
    {nullptr, " Verify static routes.\n", VERIFY_SLOT_ROUTES},
    {"<FONT SIZE=+1><B>OBJECT</B></FONT>\n", " Verify addresses.\n", VERIFY_SLOT_OBJECTS},
    {"<FONT SIZE=+1><B>FILTERS</B></FONT>\n", " Verify outbound filters.\n", VERIFY_SLOT_OUTBOUND_FILTERS},
    {nullptr, " Verify filter preferences.\n", VERIFY_SLOT_FILTER_PREFS},
    {nullptr, " Verify protocols.\n", VERIFY_SLOT_PROTOCOLS},
    {nullptr, " Verify remote access filters.\n", VERIFY_SLOT_REMOTE_ACCESS_FILTERS},
    {nullptr, " Verify time groups.\n", VERIFY_SLOT_TIME_GROUPS},
    {"<FONT SIZE=+1><B>IP PASS THROUGH</B></FONT>\n", " Verify IP pass through hosts/networks.\n",
     VERIFY_SLOT_PASS_HOSTS},
    {nullptr, " Verify IP pass Through filters.\n", VERIFY_SLOT_PASS_FILTERS},
    {"<FONT SIZE=+1><B>NAT</B></FONT>\n", " Verify aliases.\n", VERIFY_SLOT_ALIASES},
    {nullptr, " Verify inbound tunnels.\n", VERIFY_SLOT_TUNNELS},
    {nullptr, " Verify static address mappings.\n", VERIFY_SLOT_MAPS},
};

// Slot texts hold object, interface and list names typed by users: in the
// page they are text, never markup.
bool write_html_text(FILE* out, const char* text, size_t length)
{
    html_out page = html_out_page(out);
    html_text(&page, text, length);
    // The error indicator stays set once a write has failed, so one check after the text covers
    // all the writes behind it.
    return std::ferror(out) == 0;
}

}  // namespace

int verify_report(FILE* out, config_image* image, int compact)
{
    // Checked before anything is verified or written, so a bad call leaves the stream untouched.
    if (!out || !image) {
        errno = EINVAL;
        return 0;
    }
    // Has to come before the loop, which prints what the slots hold at that moment.
    verify_config(image);
    // Cleared after the checks have run, so that an errno left over from them is not later
    // reported as the reason for a failed write.
    errno = 0;
    const bool with_ppp = ppp_in_use(&image->netinfo) != 0;
    bool ok = true;
    for (const report_line& line : report_lines) {
        if (line.slot == VERIFY_SLOT_PPP && !with_ppp)
            continue;
        // Each write is guarded by ok: after the first failure the loop still runs to its end, but
        // nothing more is sent to the stream.
        if (line.heading)
            ok = ok && std::fputs(line.heading, out) >= 0;
        ok = ok && std::fputs(line.text, out) >= 0;
        const verify_result& slot = image->verify[line.slot];
        // Only the low 16 bits of flags make a section's text appear: with flags 0x10000 the mask
        // gives 0 and the section shows just its own line, as it does when text is null.
        if ((slot.flags & 0xffff) && slot.text)
            ok = ok && write_html_text(out, slot.text, slot.length);
        if (!compact)
            ok = ok && std::fputc('\n', out) != EOF;
    }
    // The caller closes the stream; what it buffered must reach the file now
    // for a failed write to be told.
    ok = ok && std::fflush(out) == 0;
    // The flush is skipped once ok is false. The ferror test also makes the report fail if the
    // stream came in with its error indicator already set.
    if (!ok || std::ferror(out)) {
        // Stream calls need not set errno; the fallback keeps the promise that a 0 answer comes
        // with a reason.
        if (errno == 0)
            errno = EIO;
        return 0;
    }
    return 1;
}
