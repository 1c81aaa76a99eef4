// routing.cpp -- RIP and the routing and address-translation lists, with the
// older forms that named interfaces by role codes.
#include "config/routing.h"

#include <cerrno>
#include <cstring>

#include "config/bytes.h"
#include "config/counts.h"
#include "config/objaddr.h"
#include "config/section_io.h"

namespace {

// Loads and saves the RIP settings and five lists (routes, aliases, maps, tunnels and pass-through
// hosts), bringing older stored layouts up to the current records on the way in. RIP tells its
// forms apart by stored length in its own loader, since some results are built from the image's
// interfaces. The lists go through the shared list_load and list_save, steered by constant
// descriptors that name the records, the command and the converters for shorter entries. Those
// converters count on receiving a zeroed entry, so fields that an old form lacks stay zero.
const char* text_at(const uint8_t* p)
{
    return reinterpret_cast<const char*>(p);
}

// The interface that an older entry names by its role code.
const char* interface_for_type(uint32_t type)
{
    switch (type) {
    case IFACE_TYPE_EXTERNAL:
        return "EXTERNAL";
    case IFACE_TYPE_PROTECTED:
        return "PROTECTED";
    case IFACE_TYPE_PSN:
        return "PSN";
    // An unknown code gives an empty name, so the converters that call this carry on instead of
    // rejecting the record.
    default:
        return "";
    }
}

// A literal reference to an address with its netmask.
void set_network(address_ref* ref, uint32_t address, uint32_t netmask)
{
    std::memset(ref, 0, sizeof *ref);
    ref->type = ADDRESS_REF_LITERAL;
    ref->set_kind(ADDRESS_KIND_NETWORK);
    ref->set_address(address);
    ref->set_address2(netmask);
}

// Enabled, accepting and sending both versions.
constexpr uint32_t RIP_IFACE_DEFAULT_ON =
    RIP_IFACE_ENABLED | RIP_IFACE_ACCEPT_V1 | RIP_IFACE_ACCEPT_V2 | RIP_IFACE_SEND_V1 | RIP_IFACE_SEND_V2;

// Clears the record and gives it one entry per interface of the image.
void rip_fill_from_image(const config_image* image, rip_rec* rip)
{
    // The whole record is cleared, flags included, so a caller that wants the modified bit must
    // set it afterwards. Without an image the result is an empty record with count 0.
    std::memset(rip, 0, sizeof *rip);
    if (!image)
        return;
    const int count = netinfo_interface_count(&image->netinfo);
    for (int i = 0; i < count; i++) {
        const iface_rec& iface = image->netinfo.interfaces[i];
        rip_iface_rec& entry = rip->interfaces[i];
        copy_text(entry.name, sizeof entry.name, iface.name, sizeof iface.name);
        // Protected and PSN interfaces start with 0x1F (enabled, accept and send for both
        // versions); other types are listed but switched off.
        entry.options = (iface.type == IFACE_TYPE_PROTECTED || iface.type == IFACE_TYPE_PSN)
                            ? RIP_IFACE_DEFAULT_ON
                            : 0;
    }
    rip->count = count;
}

constexpr size_t RIP_896_SIZE = 896;    // 20 entries of {name[20], options, password[20]}
constexpr size_t RIP_896_ENTRY = 44;
constexpr size_t RIP_REBUILD_SIZE = 144;

// The oldest forms: three fixed entries of 28 bytes, one per role.
struct rip_early_form {
    // Byte offsets within the stored record. options_at and password_at belong to the first entry;
    // the later ones follow in steps of RIP_EARLY_ENTRY.
    size_t length, options_at, password_at, rip_options_at;
};
// In the 96-byte form the third entry has its options at 12 + 2 * 28 = 68 and its password at 72
// to 91, right before the RIP options at 92. The 88-byte form has the same layout 8 bytes lower.
const rip_early_form rip_early_forms[] = {{96, 12, 16, 92}, {88, 4, 8, 84}};
constexpr size_t RIP_EARLY_ENTRY = 28;

// Copies field by field because the name field grew from 20 to 40 bytes and shifted what follows
// it. The record must arrive cleared: the old flags and reserved words are not carried over.
void rip_convert_896(rip_rec* rip, const uint8_t* old)
{
    rip->count = static_cast<int32_t>(get_le32(old + 8));
    // All 20 entries are converted whatever the count says. The last one starts at 12 + 19 * 44 =
    // 848 and ends at 892, where the RIP options begin.
    for (int i = 0; i < RIP_MAX_INTERFACES; i++) {
        const uint8_t* src = old + 12 + RIP_896_ENTRY * static_cast<size_t>(i);
        rip_iface_rec& entry = rip->interfaces[i];
        copy_text(entry.name, sizeof entry.name, text_at(src), 20);
        entry.options = get_le32(src + 20);
        copy_text(entry.password, sizeof entry.password, text_at(src + 24), 20);
    }
    rip->options = get_le32(old + 892);
}

// An entry's role comes from its position, not from stored bytes, so the order of the roles table
// must not change.
void rip_convert_early(rip_rec* rip, const uint8_t* old, const rip_early_form& form)
{
    static const uint32_t roles[] = {IFACE_TYPE_EXTERNAL, IFACE_TYPE_PROTECTED, IFACE_TYPE_PSN};
    for (size_t i = 0; i < 3; i++) {
        rip_iface_rec& entry = rip->interfaces[i];
        set_text(entry.name, interface_for_type(roles[i]));
        entry.options = get_le32(old + form.options_at + RIP_EARLY_ENTRY * i);
        copy_text(entry.password, sizeof entry.password, text_at(old + form.password_at + RIP_EARLY_ENTRY * i), 20);
    }
    // These forms kept no count of their own: the entries are filled but
    // the count stays 0, as it always loaded.
    rip->count = 0;
    rip->options = get_le32(old + form.rip_options_at);
}

// ---- list descriptions and older entry forms ----

void alias_from_28(void* entry, const uint8_t* old)
{
    auto* alias = static_cast<alias_rec*>(entry);
    copy_text(alias->interface, sizeof alias->interface, text_at(old), 20);
    alias->address = get_le32(old + 20);
    alias->netmask = get_le32(old + 24);
}

// The first word is a role code here, so a stored 4 becomes the interface name "PSN".
void alias_from_12(void* entry, const uint8_t* old)
{
    auto* alias = static_cast<alias_rec*>(entry);
    set_text(alias->interface, interface_for_type(get_le32(old)));
    alias->address = get_le32(old + 4);
    alias->netmask = get_le32(old + 8);
}

// The old-size reference takes the first 24 bytes and the mapped address the last 4.
void map_from_28(void* entry, const uint8_t* old)
{
    auto* map = static_cast<map_rec*>(entry);
    address_ref_copy(&map->from, old, ADDRESS_REF_OLD_SIZE);
    map->to = get_le32(old + 24);
}

// This form holds a plain address and netmask, so the source becomes a literal network reference.
void map_from_12(void* entry, const uint8_t* old)
{
    auto* map = static_cast<map_rec*>(entry);
    set_network(&map->from, get_le32(old), get_le32(old + 4));
    map->to = get_le32(old + 8);
}

// Bytes 0 to 19 are copied raw and options keeps the zero it arrived with. A new field placed
// before options would break this match with the old layout.
void tunnel_from_20(void* entry, const uint8_t* old)
{
    // The same entry without its options word.
    std::memcpy(entry, old, offsetof(tunnel_rec, options));
}

void pass_from_48(void* entry, const uint8_t* old)
{
    auto* host = static_cast<passhost_rec*>(entry);
    address_ref_copy(&host->address, old, ADDRESS_REF_OLD_SIZE);
    copy_text(host->interface, sizeof host->interface, text_at(old + 24), 20);
    host->options = get_le32(old + 44);
}

void pass_from_12(void* entry, const uint8_t* old)
{
    auto* host = static_cast<passhost_rec*>(entry);
    set_network(&host->address, get_le32(old), get_le32(old + 4));
    const uint32_t options = get_le32(old + 8);
    // Only the inbound bit is kept as an option. Old options 0x5, for example, become 0x1 on
    // interface "PSN"; with both 0x2 and 0x4 set, "EXTERNAL" wins.
    host->options = options & PASSHOST_OPT_INBOUND;
    // Bits 1 and 2 of the old options placed the host on an interface.
    set_text(host->interface, (options & 0x2) ? "EXTERNAL" : (options & 0x4) ? "PSN" : "");
}

// A form is matched by its size times the header's count: for 3 aliases, 144 bytes is the current
// form, 84 selects alias_from_28 and 36 selects alias_from_12. Sizes must differ from each other,
// and none may exceed the current entry size, for which the read buffer is allocated.
const entry_form alias_forms[] = {{28, alias_from_28}, {12, alias_from_12}};
const entry_form map_forms[] = {{28, map_from_28}, {12, map_from_12}};
const entry_form tunnel_forms[] = {{offsetof(tunnel_rec, options), tunnel_from_20}};
const entry_form pass_forms[] = {{48, pass_from_48}, {12, pass_from_12}};

// Routes have no older entry form, so entry data of any length other than count * 12 fails the
// load.
const list_desc routes_desc = {
    "routes", "routeadd", CMD_ROUTES, sizeof(route_rec), nullptr, 0,
    "Error allocating space for routes. %m.", true,
};
const list_desc aliases_desc = {
    "aliases", "aliasesadd", CMD_ALIASES, sizeof(alias_rec), alias_forms, 2,
    "Error allocating space for aliases. %m.", true,
};
const list_desc maps_desc = {
    "maps", "mapsadd", CMD_MAPS, sizeof(map_rec), map_forms, 2,
    "Error allocating space for maps. %m.", true,
};
const list_desc tunnels_desc = {
    "tunnels", "tunneladd", CMD_TUNNELS, sizeof(tunnel_rec), tunnel_forms, 1,
    "Error allocating space for tunnels. %m.", true,
};
const list_desc pass_desc = {
    "pass", "passadd", CMD_PASS, sizeof(passhost_rec), pass_forms, 2,
    "Error allocating space for pass throughs. %m.", true,
};

}  // namespace

// ---- RIP ("rip") ----

void rip_default(const config_image* image, rip_rec* rip)
{
    rip_fill_from_image(image, rip);
    // Must follow the fill, which zeroes the flags.
    rip->flags |= SECTION_MODIFIED;
}

int rip_load(config_store* store, const config_image* image, rip_rec* rip)
{
    // The rebuilt forms need the image's interfaces, which the common fixed
    // loader cannot hand to a conversion, so the lengths are told apart here.
    uint8_t old[sizeof(rip_rec)] = {};
    const size_t n = store_read_record(store, "rip", old, sizeof old);
    int result = 1;
    std::memset(rip, 0, sizeof *rip);
    if (n == sizeof(rip_rec)) {
        std::memcpy(rip, old, sizeof *rip);
    } else if (n == RIP_896_SIZE) {
        rip_convert_896(rip, old);
    } else if (n == RIP_REBUILD_SIZE) {
        // Only the length of this form matters: none of its stored values are kept.
        rip_fill_from_image(image, rip);
    } else {
        const rip_early_form* early = nullptr;
        for (const rip_early_form& form : rip_early_forms)
            if (n == form.length)
                early = &form;
        if (early) {
            rip_convert_early(rip, old, *early);
        } else {
            if (n != 0)
                errno = EINVAL;
            // An absent record is a success that yields the image's defaults. Other failures
            // answer 0 and leave the record cleared.
            if (errno == ENOENT)
                rip_fill_from_image(image, rip);
            else
                result = 0;
        }
    }
    // A stored record can carry this bit, because fixed_save writes the record before clearing it.
    rip->flags &= ~SECTION_MODIFIED;
    return result;
}

int rip_save(config_store* store, rip_rec* rip, int use_section_commands)
{
    // Writes the current 1296-byte form whichever form was loaded, so an older record is upgraded
    // by its next save.
    return fixed_save(store, rip, sizeof *rip, "rip", CMD_RIP, use_section_commands);
}

int rip_any_enabled(const rip_rec* rip)
{
    if (!(rip->options & RIP_OPT_ENABLED))
        return 0;
    // Entries beyond those in use do not count, even if their enabled bit is set.
    const int count = rip_entry_count(rip);
    for (int i = 0; i < count; i++)
        if (rip->interfaces[i].options & RIP_IFACE_ENABLED)
            return 1;
    return 0;
}

// ---- the lists ----

int routes_load(config_store* store, section_list<route_rec>* routes)
{
    // list_load releases the list's previous contents before it reads, so they are gone even when
    // the load fails.
    return list_load(store, *routes, routes_desc);
}

int routes_save(config_store* store, section_list<route_rec>* routes, int use_section_commands)
{
    return list_save(store, *routes, routes_desc, use_section_commands);
}

int aliases_load(config_store* store, section_list<alias_rec>* aliases)
{
    return list_load(store, *aliases, aliases_desc);
}

int aliases_save(config_store* store, section_list<alias_rec>* aliases, int use_section_commands)
{
    return list_save(store, *aliases, aliases_desc, use_section_commands);
}

int maps_load(config_store* store, section_list<map_rec>* maps)
{
    return list_load(store, *maps, maps_desc);
}

int maps_save(config_store* store, section_list<map_rec>* maps, int use_section_commands)
{
    return list_save(store, *maps, maps_desc, use_section_commands);
}

int tunnels_load(config_store* store, section_list<tunnel_rec>* tunnels)
{
    return list_load(store, *tunnels, tunnels_desc);
}

int tunnels_save(config_store* store, section_list<tunnel_rec>* tunnels, int use_section_commands)
{
    // Entries go out in the current 24-byte form, including those that were loaded from the
    // 20-byte one.
    return list_save(store, *tunnels, tunnels_desc, use_section_commands);
}

int pass_load(config_store* store, section_list<passhost_rec>* hosts)
{
    return list_load(store, *hosts, pass_desc);
}

int pass_save(config_store* store, section_list<passhost_rec>* hosts, int use_section_commands)
{
    return list_save(store, *hosts, pass_desc, use_section_commands);
}
