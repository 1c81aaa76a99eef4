// admin_sections.cpp -- remote administration, logging, time groups,
// protocols, accounts, keyboard, network key and version word.
#include "config/admin_sections.h"

#include <cerrno>
#include <cstring>

#include "config/bytes.h"
#include "config/section_io.h"
#include "rmc/rmc_call.h"

// ---- remote administration ("apps") ----

void apps_default(apps_rec* apps)
{
    // Zeroing first also clears the flags word, so the OR at the end leaves SECTION_MODIFIED as
    // the only flag set.
    std::memset(apps, 0, sizeof *apps);
    apps->www_enabled = 1;
    apps->www_allow_updates = 1;
    apps->www_port = 80;
    apps->rmc_enabled = 1;
    apps->rmc_allow_updates = 1;
    apps->rmc_port = 77;
    apps->screen_saver_timeout = 600;
    apps->flags |= SECTION_MODIFIED;
}

namespace {

// Converter handed to fixed_load. It takes only records of exactly APPS_OLD_SIZE bytes, refuses
// others with false, and reads four little-endian words at offsets 0, 4, 8 and 12. It leaves the
// flags word alone.
bool apps_convert(void* record, const uint8_t* old, size_t length)
{
    if (length != APPS_OLD_SIZE)
        return false;
    auto* apps = static_cast<apps_rec*>(record);
    apps->www_enabled = get_le32(old + 0);
    apps->www_allow_updates = get_le32(old + 4);
    apps->www_port = get_le32(old + 8);
    apps->screen_saver_timeout = get_le32(old + 12);
    // Nothing is read from the old record for these three, so they get the same values as in
    // apps_default.
    apps->rmc_enabled = 1;
    apps->rmc_allow_updates = 1;
    apps->rmc_port = 77;
    return true;
}

void apps_absent(void* record)
{
    apps_default(static_cast<apps_rec*>(record));
}

}  // namespace

int apps_load(config_store* store, apps_rec* apps)
{
    int ok = fixed_load(store, "apps", apps, sizeof *apps, sizeof *apps, apps_convert, apps_absent);
    if (!ok) {
        // An unreadable record still leaves the servers reachable.
        int err = errno;
        apps_default(apps);
        // apps_default may disturb errno, so the value from the failed load is put back for the
        // caller, who still gets 0.
        errno = err;
    }
    // apps_default raises the modified bit. Clearing it on both paths keeps defaults filled in by
    // a load from counting as an unsaved change.
    apps->flags &= ~SECTION_MODIFIED;
    return ok;
}

int apps_save(config_store* store, apps_rec* apps, int use_section_commands)
{
    return fixed_save(store, apps, sizeof *apps, "apps", CMD_APPS, use_section_commands);
}

// ---- remote logging ("log") ----

void log_default(log_rec* log)
{
    std::memset(log, 0, sizeof *log);
    log->port = LOG_DEFAULT_PORT;
    log->filter_facility = 136;
    log->nat_facility = 128;
    log->open_priority = LOG_PRIORITY_NONE;
    log->close_priority = 5;
    log->www_facility = 144;
    log->www_priority = 5;
    log->flags |= SECTION_MODIFIED;
}

namespace {

// Copies count consecutive words from old + from into the facility and
// priority words starting at filter_facility.
void log_take_words(log_rec* log, const uint8_t* old, size_t from, int count)
{
    // Indexing runs past filter_facility into the fields behind it, so their order and width in
    // log_rec matter. A count of 4 stops before www_facility, a count of 6 ends with www_priority.
    uint32_t* words = &log->filter_facility;
    for (int i = 0; i < count; i++)
        words[i] = get_le32(old + from + 4 * static_cast<size_t>(i));
}

// The record length alone selects the old layout. In each case the copied words end exactly at the
// end of the record: 16 + 6 * 4 = 40, 12 + 24 = 36, 4 + 24 = 28 and 4 + 4 * 4 = 20. A changed
// offset or count would read beyond the record or miss its tail.
bool log_convert(void* record, const uint8_t* old, size_t length)
{
    auto* log = static_cast<log_rec*>(record);
    switch (length) {
    case 40:
        log->server = get_le32(old + 8);
        log_take_words(log, old, 16, 6);
        break;
    case 36:
        log->server = get_le32(old + 8);
        log_take_words(log, old, 12, 6);
        break;
    case 28:
        log->server = get_le32(old + 0);
        log_take_words(log, old, 4, 6);
        break;
    case 20:
        log->server = get_le32(old + 0);
        log_take_words(log, old, 4, 4);
        // This layout ends after four words, so the last two take the values of log_default.
        log->www_facility = 144;
        log->www_priority = 5;
        break;
    default:
        return false;
    }
    // The port is not read from any of the four layouts, so each converted record gets the default
    // one.
    log->port = LOG_DEFAULT_PORT;
    return true;
}

void log_absent(void* record)
{
    log_default(static_cast<log_rec*>(record));
}

}  // namespace

// A distance of 20 bytes puts the six words at 0, 4, 8, 12, 16 and 20. A field added between them
// stops the build here instead of shifting converted values.
static_assert(offsetof(log_rec, www_priority) - offsetof(log_rec, filter_facility) == 20,
              "log_take_words walks six consecutive words");

int log_load(config_store* store, log_rec* log)
{
    return fixed_load(store, "log", log, sizeof *log, sizeof *log, log_convert, log_absent);
}

int log_save(config_store* store, log_rec* log, int use_section_commands)
{
    return fixed_save(store, log, sizeof *log, "log", CMD_LOG, use_section_commands);
}

// ---- time groups ("time", "timeadd") ----

namespace {

// Old entries hold the schedule at 0, the name in bytes 14 to 31 (18 bytes) and the description
// from 32 to the end. The texts may fill their fields without a terminator, so copy_text gets the
// field sizes and terminates the copies.
void timegroup_convert(void* entry, const uint8_t* old)
{
    auto* group = static_cast<timegroup_rec*>(entry);
    std::memcpy(group->schedule, old, sizeof group->schedule);
    copy_text(group->name, sizeof group->name, reinterpret_cast<const char*>(old + 14), 32 - 14);
    copy_text(group->description, sizeof group->description,
              reinterpret_cast<const char*>(old + 32), TIMEGROUP_OLD_SIZE - 32);
}

const entry_form timegroup_forms[] = {{TIMEGROUP_OLD_SIZE, timegroup_convert}};

// The 1 after timegroup_forms is the number of rows in that table and has to grow with it.
const list_desc timegroup_desc = {
    "time", "timeadd", CMD_TIME, sizeof(timegroup_rec), timegroup_forms, 1,
    "Error allocating space for time groups. %m.", true,
};

}  // namespace

int time_load(config_store* store, section_list<timegroup_rec>* groups)
{
    return list_load(store, *groups, timegroup_desc);
}

int time_save(config_store* store, section_list<timegroup_rec>* groups, int use_section_commands)
{
    return list_save(store, *groups, timegroup_desc, use_section_commands);
}

// ---- IP protocols ("proto", "protoadd") ----

namespace {

// No old entry layouts are converted for this section, hence the null table and the count of 0.
const list_desc proto_desc = {
    "proto", "protoadd", CMD_PROTO, sizeof(proto_rec), nullptr, 0,
    "Error allocating space for protocols. %m.", true,
};

// The default names: IGMP, and the two IPsec protocols.
bool proto_fill_defaults(section_list<proto_rec>& list)
{
    // The old array must go before list.entries is overwritten below, or it would leak.
    section_list_release(list);
    auto* entries = static_cast<proto_rec*>(
        section_alloc(PROTO_DEFAULT_ROOM, sizeof(proto_rec), proto_desc.alloc_warning));
    // On failure the new pointer and the count of 3 are not stored, so the list does not claim
    // entries it lacks.
    if (!entries)
        return false;
    entries[0].number = 2;
    set_text(entries[0].name, "IGMP");
    entries[1].number = 50;
    set_text(entries[1].name, "ESP");
    entries[2].number = 51;
    set_text(entries[2].name, "AH");
    // The list owns the array from here on, and section_list_release gives it back.
    list.entries = entries;
    list.count = 3;
    return true;
}

void proto_absent(section_list<proto_rec>& list)
{
    proto_fill_defaults(list);
}

}  // namespace

// The list must be zeroed or hold an array of its own beforehand, because proto_fill_defaults
// releases what it finds. config_init meets this by clearing the image first.
void proto_default(section_list<proto_rec>* protocols)
{
    protocols->flags = 0;
    protocols->reserved = 0;
    proto_fill_defaults(*protocols);
    protocols->flags |= SECTION_MODIFIED;
}

int proto_load(config_store* store, section_list<proto_rec>* protocols)
{
    return list_load(store, *protocols, proto_desc, proto_absent);
}

int proto_save(config_store* store, section_list<proto_rec>* protocols, int use_section_commands)
{
    return list_save(store, *protocols, proto_desc, use_section_commands);
}

// ---- administration accounts ("password") ----

void password_default(password_rec* password)
{
    std::memset(password, 0, sizeof *password);
    // The count covers accounts[0], the one slot filled here; the other slots stay zero.
    password->count = 1;
    set_text(password->accounts[0].name, "deradod");
    password->accounts[0].rights = RIGHTS_ALL;
    password->flags |= SECTION_MODIFIED;
}

namespace {

// The old record is a single account: a 40-byte name followed by a 40-byte password hash, either
// of which may lack a terminator. It becomes accounts[0], and since no rights are read from the
// record it gets RIGHTS_ALL.
bool password_convert(void* record, const uint8_t* old, size_t length)
{
    if (length != PASSWORD_OLD_SIZE)
        return false;
    auto* password = static_cast<password_rec*>(record);
    password->count = 1;
    account_rec& account = password->accounts[0];
    copy_text(account.name, sizeof account.name, reinterpret_cast<const char*>(old), 40);
    copy_text(account.password_hash, sizeof account.password_hash,
              reinterpret_cast<const char*>(old + 40), 40);
    account.rights = RIGHTS_ALL;
    return true;
}

void password_absent(void* record)
{
    password_default(static_cast<password_rec*>(record));
}

}  // namespace

int password_load(config_store* store, password_rec* password)
{
    int ok = fixed_load(store, "password", password, sizeof *password, sizeof *password,
                        password_convert, password_absent);
    // As in apps_load, a failed load leaves the defaults in place and keeps its errno, yet still
    // returns 0, which makes config_load stop.
    if (!ok) {
        int err = errno;
        password_default(password);
        errno = err;
    }
    password->flags &= ~SECTION_MODIFIED;
    return ok;
}

int password_save(config_store* store, password_rec* password, int use_section_commands)
{
    return fixed_save(store, password, sizeof *password, "password", CMD_PASSWORD,
                      use_section_commands);
}

// ---- keyboard ("keyboard") ----

void keyboard_default(keyboard_rec* keyboard)
{
    std::memset(keyboard, 0, sizeof *keyboard);
    keyboard->layout = KEYBOARD_US;
    keyboard->flags |= SECTION_MODIFIED;
}

namespace {

// Sets the layout without raising SECTION_MODIFIED, unlike keyboard_default, so a missing record
// does not look like a change.
void keyboard_absent(void* record)
{
    static_cast<keyboard_rec*>(record)->layout = KEYBOARD_US;
}

}  // namespace

int keyboard_load(config_store* store, keyboard_rec* keyboard)
{
    return fixed_load(store, "keyboard", keyboard, sizeof *keyboard, sizeof *keyboard, nullptr,
                      keyboard_absent);
}

// A remote store is sent the whole record with CMD_KEYBOARD. A local one keeps a record only for
// other layouts: both 0 and KEYBOARD_US delete it, and keyboard_absent supplies KEYBOARD_US on the
// next load.
int keyboard_save(config_store* store, keyboard_rec* keyboard)
{
    int ok;
    if (store_is_remote(store)) {
        ok = rmc_call(store, CMD_KEYBOARD, sizeof *keyboard, keyboard, 0, nullptr) != 0;
    } else if (keyboard->layout == 0 || keyboard->layout == KEYBOARD_US) {
        // The appliance's own default needs no record.
        store_delete_record(store, "keyboard");
        ok = 1;
    } else {
        ok = store_write_record(store, "keyboard", keyboard, sizeof *keyboard);
    }
    // The bit goes only after success, so a failed save stays pending.
    if (ok)
        keyboard->flags &= ~SECTION_MODIFIED;
    return ok;
}

// ---- network key ("key") ----

int key_load(config_store* store, key_rec* key)
{
    // Reading into a buffer keeps a record of the wrong length from partly filling the caller's
    // key.
    uint8_t buffer[sizeof(key_rec)] = {};
    size_t n = store_read_record(store, "key", buffer, sizeof buffer);
    if (n == sizeof buffer) {
        std::memcpy(key, buffer, sizeof *key);
        // key_save writes the record before it clears the bit, so a stored copy can carry it.
        key->flags &= ~SECTION_MODIFIED;
        return 1;
    }
    std::memset(key, 0, sizeof *key);
    // With nothing read, errno stays as the store left it, and config_load accepts ENOENT as a
    // configuration without a key. Any other wrong length becomes EINVAL, which it treats as a
    // failure.
    if (n != 0)
        errno = EINVAL;
    return 0;
}

int key_save(config_store* store, key_rec* key)
{
    static const uint8_t no_key[sizeof key->key] = {};
    int ok;
    if (store_is_remote(store)) {
        ok = rmc_call(store, CMD_KEY, sizeof *key, key, 0, nullptr) != 0;
    } else if (std::memcmp(key->key, no_key, sizeof no_key) == 0) {
        store_delete_record(store, "key");
        ok = 1;
    } else {
        ok = store_write_record(store, "key", key, sizeof *key);
    }
    if (ok)
        key->flags &= ~SECTION_MODIFIED;
    return ok;
}

// ---- version word ("version") ----

version_word version_load(config_store* store)
{
    // The result of the call is itself the version word, so no reply buffer is passed.
    if (store_is_remote(store))
        return rmc_call(store, CMD_GET_VERSION, 0, nullptr, 0, nullptr);
    uint8_t buffer[4];
    // Only a record of exactly four bytes counts; otherwise the default is returned and no error
    // is reported.
    if (store_read_record(store, "version", buffer, sizeof buffer) == sizeof buffer)
        return get_le32(buffer);
    return VERSION_DEFAULT;
}

int version_save(config_store* store, version_word word)
{
    // Nothing is sent to an appliance, and returning success lets config_save go on to
    // rmc_write_end.
    if (store_is_remote(store))
        return 1;
    uint8_t buffer[4];
    // Stored low byte first: 0x00030101 becomes 01 01 03 00.
    put_le32(buffer, word);
    return store_write_record(store, "version", buffer, sizeof buffer);
}
