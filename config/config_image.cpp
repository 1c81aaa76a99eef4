// config_image.cpp -- the section table of the configuration image.
#include "config/config_image.h"

#include <cstdio>
#include <cstring>

// Describes each region of config_image in one table, tying its place in the appliance's 8404-byte
// layout to its place in memory, its record names and its command. Callers find a row by member
// name and can then reach the section's flags word through the row's memory offset. The two
// offsets differ because list headers hold pointers, so one must not be used for the other. The
// table is constant, so lookups share no changing state.
#define SECTION(f, off, size, kind, key, ekey, esize, cmd, slot) \
    { #f, off, size, offsetof(config_image, f), kind, key, ekey, esize, cmd, slot }

// Rows follow the stored layout without gaps: each offset plus size gives the next offset, as in
// 2396 + 36 = 2432 for apps and log, and the last row ends at 8252 + 152 = 8404. A resized section
// therefore shifts all rows after it.
const section_desc config_sections[] = {
    SECTION(netinfo, 0, 2396, SECTION_FIXED, "netInfo", nullptr, 0, 90, 1),
    SECTION(apps, 2396, 36, SECTION_FIXED, "apps", nullptr, 0, 40, 6),
    SECTION(log, 2432, 44, SECTION_FIXED, "log", nullptr, 0, 80, 4),
    SECTION(aliases, 2476, 16, SECTION_LIST, "aliases", "aliasesadd", 48, 30, 17),
    SECTION(maps, 2492, 16, SECTION_LIST, "maps", "mapsadd", 48, 20, 19),
    SECTION(routes, 2508, 16, SECTION_LIST, "routes", "routeadd", 12, 160, 9),
    SECTION(tunnels, 2524, 16, SECTION_LIST, "tunnels", "tunneladd", 24, 190, 18),
    SECTION(filtparms, 2540, 376, SECTION_FIXED, "filtParms", nullptr, 0, 70, 11),
    SECTION(remote_access_filters, 2916, 16, SECTION_LIST, "f_blk", "f_blkadd", 416, 60, 13),
    SECTION(outbound_filters, 2932, 16, SECTION_LIST, "f_trans", "f_transadd", 416, 61, 10),
    SECTION(passthrough_filters, 2948, 16, SECTION_LIST, "f_pass", "f_passadd", 416, 62, 16),
    SECTION(ppp, 2964, 596, SECTION_FIXED, "PPP", nullptr, 0, 100, 2),
    SECTION(timeouts, 3560, 36, SECTION_FIXED, "timeouts", nullptr, 0, 200, -1),
    SECTION(prefs, 3596, 796, SECTION_FIXED, "prefs", nullptr, 0, 130, 3),
    SECTION(eproxy, 4392, 776, SECTION_FIXED, "eproxy", nullptr, 0, 135, 21),
    SECTION(dns, 5168, 80, SECTION_FIXED, "dns", nullptr, 0, 10, 0),
    SECTION(time_groups, 5248, 16, SECTION_LIST, "time", "timeadd", 214, 180, 14),
    SECTION(protocols, 5264, 16, SECTION_LIST, "proto", "protoadd", 12, 140, 12),
    SECTION(rip, 5280, 1296, SECTION_FIXED, "rip", nullptr, 0, 150, 8),
    SECTION(blocking, 6576, 144, SECTION_FIXED, "blocking", nullptr, 0, 50, 7),
    SECTION(pass_hosts, 6720, 16, SECTION_LIST, "pass", "passadd", 88, 120, 15),
    SECTION(password, 6736, 516, SECTION_FIXED, "password", nullptr, 0, 110, 5),
    SECTION(keyboard, 7252, 12, SECTION_FIXED, "keyboard", nullptr, 0, 260, -1),
    SECTION(objaddr, 7264, 16, SECTION_LIST, "objaddr", "objaddradd", 644, 261, 22),
    SECTION(reserved, 7280, 16, SECTION_RESERVED, nullptr, nullptr, 0, -1, -1),
    SECTION(version, 7296, 4, SECTION_WORD, "version", nullptr, 0, -1, -1),
    SECTION(url_access, 7300, 16, SECTION_LIST, "urlAccess", "urlAadd", 208, 51, 27),
    SECTION(dhcps, 7316, 20, SECTION_LIST_HEADER, "dhcps", "dhcpsadd", 292, 11, 25),
    // The DNS server's domains go as "do%d"/"doh%d" records (348 and 68
    // bytes each) and command 13 per domain; its networks are the entries.
    SECTION(dnss, 7336, 556, SECTION_LIST_HEADER, "dnss", "dnssadd", 128, 12, 26),
    SECTION(verify, 7892, 336, SECTION_SLOTS, nullptr, nullptr, 12, -1, -1),
    SECTION(key, 8228, 24, SECTION_FIXED, "key", nullptr, 0, 201, -1),
    SECTION(vpns, 8252, 152, SECTION_LIST_HEADER, "vpn", "vpnadd", 536, 262, 24),
};

#undef SECTION

// The header declares the table without a bound, so other sources cannot use sizeof on it and need
// this count.
const size_t config_section_count = sizeof(config_sections) / sizeof(config_sections[0]);

// Compares the member name, not the record key, and case matters: "netinfo" finds the first row,
// while its key "netInfo" gives null.
const section_desc* config_find_section(const char* field)
{
    for (size_t i = 0; i < config_section_count; i++)
        if (std::strcmp(config_sections[i].field, field) == 0)
            return &config_sections[i];
    return nullptr;
}

uint32_t* config_section_flags(config_image* image, const section_desc* desc)
{
    // The cast relies on flags being the first 32-bit word of these three kinds. A section whose
    // record begins with something else would have that word changed as flags.
    switch (desc->kind) {
    case SECTION_FIXED:
    case SECTION_LIST:
    case SECTION_LIST_HEADER:
        return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(image) + desc->member_offset);
    default:
        return nullptr;
    }
}

const char* get_version_string()
{
    // Formed once; every later call hands back the same text.
    static const char* text = [] {
        // Static because the returned pointer outlives the lambda. "3.1.1" needs 6 of the 16
        // bytes, terminator included.
        static char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d.%d.%d", 3, 1, 1);
        return buffer;
    }();
    return text;
}
