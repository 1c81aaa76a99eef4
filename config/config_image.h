// config_image.h -- the configuration image of the appliance and its section table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "config/address_ref.h"
#include "config/admin_rec.h"
#include "config/contact_rec.h"
#include "config/dns_rec.h"
#include "config/filter_rec.h"
#include "config/netinfo_rec.h"
#include "config/ppp_rec.h"
#include "config/routing_rec.h"
#include "config/section_list.h"
#include "config/verify_result.h"
#include "config/vpn_rec.h"

// The whole configuration of one appliance: one record per section, list
// sections as headers whose entry arrays belong to the image, a reserved
// region carried unchanged, the version word, the verification slots and the
// network key. The appliance's own layout is 8404 bytes; in memory the
// headers that hold heap pointers are wider, so the stored offsets live in
// the section table below and not in this structure.
struct config_image {
    netinfo_rec netinfo;
    apps_rec apps;
    log_rec log;
    section_list<alias_rec> aliases;
    section_list<map_rec> maps;
    section_list<route_rec> routes;
    section_list<tunnel_rec> tunnels;
    filtparms_rec filtparms;
    section_list<filter_rec> remote_access_filters;
    section_list<filter_rec> outbound_filters;
    section_list<filter_rec> passthrough_filters;
    ppp_rec ppp;
    timeouts_rec timeouts;
    prefs_rec prefs;
    eproxy_rec eproxy;
    dns_rec dns;
    section_list<timegroup_rec> time_groups;
    section_list<proto_rec> protocols;
    rip_rec rip;
    blocking_rec blocking;
    section_list<passhost_rec> pass_hosts;
    password_rec password;
    keyboard_rec keyboard;
    section_list<objaddr_rec> objaddr;
    uint8_t reserved[16];
    version_word version;
    section_list<urlaccess_rec> url_access;
    dhcps_rec dhcps;
    dnss_rec dnss;
    verify_result verify[VERIFY_SLOTS];
    key_rec key;
    vpns_rec vpns;
};
static_assert(std::is_trivial_v<config_image> && std::is_standard_layout_v<config_image>,
              "the image is cleared and copied as plain bytes");

constexpr size_t CONFIG_IMAGE_STORED_SIZE = 8404;

// How a region of the image is kept.
enum section_kind {
    SECTION_FIXED,          // one fixed record
    SECTION_LIST,           // section_list header and an entry record
    SECTION_LIST_HEADER,    // a record of its own that carries its counts and arrays
    SECTION_WORD,           // the version word
    SECTION_SLOTS,          // the verification slots (memory only)
    SECTION_RESERVED,       // carried unchanged, never stored
};

// One row of the section table: where the region lies in the appliance's
// 8404-byte layout, where it lies in memory, its stored record names, its
// entry size, the command that sends it whole to an appliance and the
// verification slot (also the status index of its tree node).
struct section_desc {
    const char* field;         // member name in config_image
    size_t stored_offset;
    size_t stored_size;
    size_t member_offset;      // offsetof(config_image, field)
    section_kind kind;
    const char* key;           // record of the fixed part or list header; null for none
    const char* entry_key;     // record of the entries; null for none
    size_t entry_size;         // stored size of one entry; 0 for none
    int command;               // section command; -1 for none
    int verify_slot;           // -1 for none
};

extern const section_desc config_sections[];
extern const size_t config_section_count;

// The row for a member name, or null.
const section_desc* config_find_section(const char* field);

// The first 32-bit word of a section (its flags), or null for regions that
// have none (the version word, the slots, the reserved region).
uint32_t* config_section_flags(config_image* image, const section_desc* desc);

// The console's own version text, "3.1.1".
const char* get_version_string();
