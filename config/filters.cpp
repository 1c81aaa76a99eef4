// filters.cpp -- the filter lists with their older entry forms and cached
// schedules, the filter preferences and the connection timeouts.
#include "config/filters.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "config/admin_sections.h"
#include "config/bytes.h"
#include "config/config_image.h"
#include "config/counts.h"
#include "config/default_filters.h"
#include "config/objaddr.h"
#include "config/section_io.h"

// ---- filter lists ("f_blk", "f_trans", "f_pass" and their "add" records) ----

namespace {

// Bits of the oldest entries' options that named the interface before
// rules carried an interface name; the conversion keeps only the others.
constexpr uint32_t OLD_OPT_EXTERNAL = 0x1000;
constexpr uint32_t OLD_OPT_PROTECTED = 0x2000;
constexpr uint32_t OLD_OPT_PSN = 0x4000;
constexpr uint32_t OLD_OPT_KEPT = 0x18FFF;

// Both older entry forms store one end's ports in the current 28-byte
// layout: range flag, count, two zero bytes, twelve ports.
constexpr size_t OLD_PORTS_SIZE = 28;

// Older entries end in a 20-byte time group name: 256 - 236 and 204 - 184.
constexpr size_t OLD_NAME_SIZE = 20;

void take_old_ports(filter_end& end, const uint8_t* old)
{
    end.port_range = old[0];
    end.port_count = old[1];
    for (int i = 0; i < FILTER_MAX_PORTS; i++)
        end.ports[i] = get_le16(old + 4 + 2 * static_cast<size_t>(i));
    end.port_count = static_cast<uint8_t>(filter_port_count(&end));
}

void take_old_network(address_ref& dst, const uint8_t* old)
{
    dst.type = ADDRESS_REF_LITERAL;
    dst.set_kind(ADDRESS_KIND_NETWORK);
    dst.set_address(get_le32(old));
    dst.set_address2(get_le32(old + 4));
}

const char* old_text(const uint8_t* old)
{
    return reinterpret_cast<const char*>(old);
}

// The 256-byte form: 80-byte description, 24-byte references, a 20-byte
// interface name.
void filter_convert_old(void* entry, const uint8_t* old)
{
    auto* rule = static_cast<filter_rec*>(entry);
    copy_text(rule->description, sizeof rule->description, old_text(old), 80);
    address_ref_copy(&rule->source.address, old + 80, ADDRESS_REF_OLD_SIZE);
    take_old_ports(rule->source, old + 104);
    address_ref_copy(&rule->destination.address, old + 132, ADDRESS_REF_OLD_SIZE);
    take_old_ports(rule->destination, old + 156);
    rule->protocol = old[184];
    rule->tcp_flags = get_le16(old + 186);
    rule->options = get_le32(old + 188) & OLD_OPT_KEPT;
    copy_text(rule->interface, sizeof rule->interface, old_text(old + 192), 20);
    rule->reserved3 = get_le32(old + 212);
    rule->reserved4 = get_le32(old + 216);
    std::memcpy(rule->schedule, old + 220, FILTER_SCHEDULE_SIZE);
    copy_text(rule->time_group, sizeof rule->time_group, old_text(old + 236), OLD_NAME_SIZE);
}

// The 204-byte form: networks as address and mask, the interface told by
// three option bits.
void filter_convert_oldest(void* entry, const uint8_t* old)
{
    auto* rule = static_cast<filter_rec*>(entry);
    copy_text(rule->description, sizeof rule->description, old_text(old), 80);
    take_old_network(rule->source.address, old + 80);
    take_old_ports(rule->source, old + 88);
    take_old_network(rule->destination.address, old + 116);
    take_old_ports(rule->destination, old + 124);
    rule->protocol = old[152];
    rule->tcp_flags = get_le16(old + 154);
    const uint32_t options = get_le32(old + 156);
    rule->options = options & OLD_OPT_KEPT;
    const char* interface = (options & OLD_OPT_EXTERNAL)    ? "EXTERNAL"
                            : (options & OLD_OPT_PROTECTED) ? "PROTECTED"
                            : (options & OLD_OPT_PSN)       ? "PSN"
                                                            : "";
    set_text(rule->interface, interface);
    rule->reserved3 = get_le32(old + 160);
    rule->reserved4 = get_le32(old + 164);
    std::memcpy(rule->schedule, old + 168, FILTER_SCHEDULE_SIZE);
    copy_text(rule->time_group, sizeof rule->time_group, old_text(old + 184), OLD_NAME_SIZE);
}

static_assert(236 + OLD_NAME_SIZE == FILTER_OLD_SIZE && 184 + OLD_NAME_SIZE == FILTER_OLDEST_SIZE,
              "the time group name is the last field of both older forms");
static_assert(156 + OLD_PORTS_SIZE == 184 && 124 + OLD_PORTS_SIZE == 152);

const entry_form filter_forms[] = {
    {FILTER_OLD_SIZE, filter_convert_old},
    {FILTER_OLDEST_SIZE, filter_convert_oldest},
};

constexpr const char* FILTER_ALLOC_WARNING = "Error allocating space for filters. %m.";

const list_desc filter_descs[] = {
    {"f_blk", "f_blkadd", CMD_FILTERS + FILTER_TYPE_REMOTE_ACCESS, sizeof(filter_rec), filter_forms, 2,
     FILTER_ALLOC_WARNING, true},
    {"f_trans", "f_transadd", CMD_FILTERS + FILTER_TYPE_OUTBOUND, sizeof(filter_rec), filter_forms, 2,
     FILTER_ALLOC_WARNING, true},
    {"f_pass", "f_passadd", CMD_FILTERS + FILTER_TYPE_PASSTHROUGH, sizeof(filter_rec), filter_forms, 2,
     FILTER_ALLOC_WARNING, true},
};

const list_desc* filter_desc(int type)
{
    if (type < FILTER_TYPE_REMOTE_ACCESS || type > FILTER_TYPE_PASSTHROUGH) {
        errno = EINVAL;
        return nullptr;
    }
    return &filter_descs[type];
}

bool same_name(const char (&a)[40], const char (&b)[40])
{
    const size_t n = field_len(a);
    return n == field_len(b) && std::memcmp(a, b, n) == 0;
}

// A time-based rule carries a copy of its group's schedule so that the
// appliance need not look the group up; the groups may have changed since
// the rule was stored. A rule whose group is gone keeps its old copy.
void refresh_schedules(config_store* store, const config_image* image, section_list<filter_rec>* list)
{
    section_list<timegroup_rec> loaded{};
    const section_list<timegroup_rec>* groups = &loaded;
    if (image) {
        groups = &image->time_groups;
    } else {
        const int err = errno;
        time_load(store, &loaded);   // a store without time groups refreshes nothing
        errno = err;
    }
    const int group_count = section_list_size(*groups);
    for (int32_t i = 0; i < list->count; i++) {
        filter_rec& rule = list->entries[i];
        if (!(rule.options & FILTER_OPT_TIME_BASED))
            continue;
        for (int g = 0; g < group_count; g++) {
            if (same_name(rule.time_group, groups->entries[g].name)) {
                std::memcpy(rule.schedule, groups->entries[g].schedule, FILTER_SCHEDULE_SIZE);
                break;
            }
        }
    }
    section_list_release(loaded);
}

}  // namespace

int filters_load(config_store* store, config_image* image, int type, section_list<filter_rec>* list)
{
    const list_desc* desc = filter_desc(type);
    if (!desc)
        return 0;
    section_list_release(*list);
    int32_t count = 0;
    const int got = list_read_header(store, *desc, &list->flags, &list->reserved, &count);
    int result = 1;
    if (got < 0) {
        // A configuration without this list gets the rules its other
        // sections call for; the load stands whether or not they could be
        // built.
        default_filters_setup(store, image, type, list);
    } else if (got == 0) {
        result = 0;
    } else if (count > 0) {
        void* entries = nullptr;
        if (list_read_entries(store, *desc, count, &entries)) {
            list->entries = static_cast<filter_rec*>(entries);
            list->count = count;
            for (int32_t i = 0; i < count; i++) {
                filter_rec& rule = list->entries[i];
                rule.source.port_count = static_cast<uint8_t>(filter_port_count(&rule.source));
                rule.destination.port_count = static_cast<uint8_t>(filter_port_count(&rule.destination));
            }
            refresh_schedules(store, image, list);
        } else {
            result = 0;
        }
    }
    list->flags &= ~SECTION_MODIFIED;
    return result;
}

int filters_save(config_store* store, int type, section_list<filter_rec>* list, int use_section_commands)
{
    const list_desc* desc = filter_desc(type);
    if (!desc)
        return 0;
    if (use_section_commands && store_is_remote(store))
        return list_save(store, *list, *desc, use_section_commands);

    const int32_t count = section_list_size(*list);
    if (count == 0) {
        // No records at all, rather than an empty list: the next load builds
        // the default rules again. The answers do not matter; either record
        // may be missing already.
        store_delete_record(store, desc->entry_key);
        store_delete_record(store, desc->key);
        list->flags &= ~SECTION_MODIFIED;
        return 1;
    }
    if (!list_count_fits(count, sizeof(filter_rec)))
        return 0;
    uint8_t header[SECTION_LIST_STORED_SIZE];
    section_list_store(*list, header);
    if (!store_write_record(store, desc->key, header, sizeof header))
        return 0;
    // Stored rules say "all protocols" one way only.
    for (int32_t i = 0; i < count; i++) {
        if (list->entries[i].protocol == 0)
            list->entries[i].protocol = FILTER_PROTO_ALL;
    }
    if (!store_write_record(store, desc->entry_key, list->entries,
                            static_cast<size_t>(count) * sizeof(filter_rec)))
        return 0;
    list->flags &= ~SECTION_MODIFIED;
    return 1;
}

// ---- filter preferences ("filtParms") ----

namespace {

constexpr const char* PLACEHOLDER_EMAIL_SERVER = "mailhost";
constexpr const char* PLACEHOLDER_PAGER_CODE = ",,,,,,0000#";   // six pauses, four digits, a number sign

std::mutex g_defaults_mutex;
char g_email_server[sizeof filtparms_rec::email_server] = {};
char g_pager_code[sizeof filtparms_rec::pager_code] = {};
bool g_email_server_set = false;
bool g_pager_code_set = false;

// Older forms of the record (12 and 2 bytes) are read as the defaults: none
// of their fields means what it means now.
constexpr size_t FILTPARMS_OLD_SIZE = 12;
constexpr size_t FILTPARMS_OLDEST_SIZE = 2;

// The record is read with room to spare, so that a longer record is
// refused here as a wrong length and not by the store.
constexpr size_t FILTPARMS_READ_BUFFER = 1024;

bool filtparms_convert(void* record, const uint8_t*, size_t length)
{
    if (length != FILTPARMS_OLD_SIZE && length != FILTPARMS_OLDEST_SIZE)
        return false;
    filtparms_default(static_cast<filtparms_rec*>(record));
    return true;
}

void filtparms_absent(void* record)
{
    filtparms_default(static_cast<filtparms_rec*>(record));
}

}  // namespace

void filtparms_set_default_email_server(const char* server)
{
    std::lock_guard<std::mutex> lock(g_defaults_mutex);
    set_text(g_email_server, server ? server : "");
    g_email_server_set = server != nullptr;
}

void filtparms_set_default_pager_code(const char* code)
{
    std::lock_guard<std::mutex> lock(g_defaults_mutex);
    set_text(g_pager_code, code ? code : "");
    g_pager_code_set = code != nullptr;
}

void filtparms_default(filtparms_rec* parms)
{
    std::memset(parms, 0, sizeof *parms);
    parms->log_flags = FILTPARMS_SPOOFING_ALARM | FILTPARMS_SPOOFING_LOG | FILTPARMS_DOORKNOB_LOG |
                       FILTPARMS_DOORKNOB_ALARM | FILTPARMS_LOG_REJECTED | FILTPARMS_LOG_ALL;
    parms->alarm_window = 120;
    parms->alarm_threshold = 10;
    parms->alarms_per_email = 500;
    set_text(parms->email_to, "postmaster");
    parms->pager_speed = 4800;
    {
        std::lock_guard<std::mutex> lock(g_defaults_mutex);
        set_text(parms->email_server, g_email_server_set ? g_email_server : PLACEHOLDER_EMAIL_SERVER);
        set_text(parms->pager_code, g_pager_code_set ? g_pager_code : PLACEHOLDER_PAGER_CODE);
    }
    parms->flags |= SECTION_MODIFIED;
}

int filtparms_load(config_store* store, filtparms_rec* parms)
{
    return fixed_load(store, "filtParms", parms, sizeof *parms, FILTPARMS_READ_BUFFER, filtparms_convert,
                      filtparms_absent);
}

int filtparms_save(config_store* store, filtparms_rec* parms, int use_section_commands)
{
    return fixed_save(store, parms, sizeof *parms, "filtParms", CMD_FILTPARMS, use_section_commands);
}

// ---- connection timeouts ("timeouts") ----

namespace {

bool timeouts_convert(void* record, const uint8_t* old, size_t length)
{
    if (length != TIMEOUTS_OLD_SIZE)
        return false;
    auto* timeouts = static_cast<timeouts_rec*>(record);
    timeouts->tcp_timeout = get_le32(old + 0);
    timeouts->tcp_ack_wait = get_le32(old + 4);
    timeouts->udp_timeout = get_le32(old + 8);
    timeouts->icmp_timeout = get_le32(old + 12);
    timeouts->timeout5 = get_le32(old + 16);
    timeouts->close_wait = get_le32(old + 20);
    timeouts->keepalive_off = get_le32(old + 24);
    return true;
}

void timeouts_absent(void* record)
{
    timeouts_default(static_cast<timeouts_rec*>(record));
}

}  // namespace

void timeouts_default(timeouts_rec* timeouts)
{
    std::memset(timeouts, 0, sizeof *timeouts);
    timeouts->tcp_timeout = 600;
    timeouts->tcp_ack_wait = 30;
    timeouts->udp_timeout = 600;
    timeouts->icmp_timeout = 15;
    timeouts->timeout5 = 600;
    timeouts->close_wait = 20;
    timeouts->flags |= SECTION_MODIFIED;
}

int timeouts_load(config_store* store, timeouts_rec* timeouts)
{
    return fixed_load(store, "timeouts", timeouts, sizeof *timeouts, sizeof *timeouts, timeouts_convert,
                      timeouts_absent);
}

int timeouts_save(config_store* store, timeouts_rec* timeouts, int use_section_commands)
{
    return fixed_save(store, timeouts, sizeof *timeouts, "timeouts", CMD_TIMEOUTS, use_section_commands);
}
