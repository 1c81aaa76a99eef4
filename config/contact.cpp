// contact.cpp -- the contact ("prefs"), email proxy ("eproxy"), content
// filtering ("blocking") and content access ("urlAccess") sections.
#include "config/contact.h"

#include <cerrno>
#include <cstring>

#include "config/bytes.h"
#include "config/section_io.h"

namespace {

// Copies a text field of an older stored form.
void copy_old_text(char* dst, size_t dst_size, const uint8_t* old, size_t offset, size_t old_size)
{
    copy_text(dst, dst_size, reinterpret_cast<const char*>(old + offset), old_size);
}

// ---- the maker's values, as set by the console ----

// Placeholders: the console sets the real values from its settings.
char default_support_email[sizeof(prefs_rec::support_email)] = "config-summaries@example.com";
char default_mail_server[sizeof(eproxy_rec::primary_server)] = "mail.example.com";
char default_maps_hosts[EPROXY_MAPS_COUNT][sizeof(eproxy_rec::maps_host[0])] = {
    "blackhole-list.example.com",   // realtime black-hole list
    "dialup-list.example.com",      // dial-up user list
    "relay-list-1.example.com",     // open relays
    "relay-list-2.example.com",
};

}  // namespace

void contact_set_default_support_email(const char* mailbox)
{
    set_text(default_support_email, mailbox);
}

void eproxy_set_default_mail_server(const char* host)
{
    set_text(default_mail_server, host);
}

void eproxy_set_default_maps_host(int index, const char* host)
{
    if (index >= 0 && index < EPROXY_MAPS_COUNT)
        set_text(default_maps_hosts[index], host);
}

// ---- contact information ("prefs") ----

namespace {

constexpr size_t PREFS_READ_BUFFER = 1024;
constexpr size_t PREFS_OLD_416 = 416;
constexpr size_t PREFS_OLD_308 = 308;
constexpr size_t PREFS_OLD_256 = 256;
constexpr size_t PREFS_TEXT_SIZE = 52;

bool prefs_convert(void* record, const uint8_t* old, size_t length)
{
    if (length != PREFS_OLD_416 && length != PREFS_OLD_308 && length != PREFS_OLD_256)
        return false;
    auto* prefs = static_cast<prefs_rec*>(record);
    prefs_default(prefs);   // the record is clear, so state_flags stays 0
    if (length == PREFS_OLD_416)
        return true;        // nothing of that form is taken over
    copy_old_text(prefs->email, sizeof prefs->email, old, 8, PREFS_TEXT_SIZE);
    copy_old_text(prefs->name, sizeof prefs->name, old, 60, PREFS_TEXT_SIZE);
    copy_old_text(prefs->company, sizeof prefs->company, old, 112, PREFS_TEXT_SIZE);
    copy_old_text(prefs->phone, sizeof prefs->phone, old, 164, PREFS_TEXT_SIZE);
    // The text at +216 ran to the next field (+252) or to the end (+256).
    const size_t text_216 = (length == PREFS_OLD_308 ? 252 : length) - 216;
    copy_old_text(prefs->reserved_216, sizeof prefs->reserved_216, old, 216, text_216);
    if (length == PREFS_OLD_308)
        copy_old_text(prefs->support_email, sizeof prefs->support_email, old, 252, length - 252);
    return true;
}

void prefs_absent(void* record)
{
    prefs_default(static_cast<prefs_rec*>(record));
}

}  // namespace

void prefs_default(prefs_rec* prefs)
{
    const uint32_t state = prefs->state_flags;
    std::memset(prefs, 0, sizeof *prefs);
    prefs->state_flags = state;
    set_text(prefs->support_email, default_support_email);
    prefs->flags |= SECTION_MODIFIED;
}

int prefs_load(config_store* store, prefs_rec* prefs)
{
    int ok = fixed_load(store, "prefs", prefs, sizeof *prefs, PREFS_READ_BUFFER, prefs_convert,
                        prefs_absent);
    // The registration block once had a record of its own. A failed load
    // stays cleared and keeps its own error, so it is not looked for then.
    if (ok) {
        uint8_t block[PREFS_REGISTER_SIZE] = {};
        size_t n = store_read_record(store, "register", block, sizeof block);
        if (n == sizeof block)
            std::memcpy(prefs->register_block, block, sizeof block);
        else if (n != 0 || errno != ENOENT)
            std::memset(prefs->register_block, 0, sizeof prefs->register_block);
    }
    return ok;
}

int prefs_save(config_store* store, prefs_rec* prefs, int use_section_commands)
{
    if (!(use_section_commands && store_is_remote(store)))
        store_delete_record(store, "register");   // its answer does not matter
    return fixed_save(store, prefs, sizeof *prefs, "prefs", CMD_PREFS, use_section_commands);
}

// ---- email proxy ("eproxy") ----

namespace {

constexpr size_t EPROXY_OLD_SIZE = 392;

bool eproxy_convert(void* record, const uint8_t* old, size_t length)
{
    if (length != EPROXY_OLD_SIZE)
        return false;
    auto* eproxy = static_cast<eproxy_rec*>(record);
    eproxy->flags = get_le32(old + 0);
    eproxy->reserved = get_le32(old + 4);
    copy_old_text(eproxy->primary_server, sizeof eproxy->primary_server, old, 8, 56);
    copy_old_text(eproxy->alternate_server, sizeof eproxy->alternate_server, old, 64, 56);
    copy_old_text(eproxy->domain, sizeof eproxy->domain, old, 120, 128);
    copy_old_text(eproxy->maps_host[0], sizeof eproxy->maps_host[0], old, 248, 128);
    eproxy->timeout = get_le32(old + 376);
    eproxy->max_connections = get_le32(old + 380);
    eproxy->max_size = get_le32(old + 384);
    // The form's single blocking list is now the first of four.
    const uint32_t options = get_le32(old + 388);
    eproxy->options = options & ~EPROXY_OPT_OLD_MAPS;
    if (options & EPROXY_OPT_OLD_MAPS)
        eproxy->options |= EPROXY_OPT_MAPS1;
    return true;
}

void eproxy_absent(void* record)
{
    eproxy_default(static_cast<eproxy_rec*>(record));
}

}  // namespace

void eproxy_default(eproxy_rec* eproxy)
{
    std::memset(eproxy, 0, sizeof *eproxy);
    set_text(eproxy->primary_server, default_mail_server);
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
        set_text(eproxy->maps_host[i], default_maps_hosts[i]);
    eproxy->timeout = 120;
    eproxy->max_connections = 50;
    eproxy->max_size = 0;
    eproxy->options = EPROXY_OPT_USE_MX | EPROXY_OPT_MAPS1 | EPROXY_OPT_MAPS2;
    eproxy->flags |= SECTION_MODIFIED;
}

int eproxy_load(config_store* store, eproxy_rec* eproxy)
{
    return fixed_load(store, "eproxy", eproxy, sizeof *eproxy, sizeof *eproxy, eproxy_convert,
                      eproxy_absent);
}

int eproxy_save(config_store* store, eproxy_rec* eproxy, int use_section_commands)
{
    return fixed_save(store, eproxy, sizeof *eproxy, "eproxy", CMD_EPROXY, use_section_commands);
}

// ---- content filtering preferences ("blocking") ----

namespace {

constexpr uint16_t BLOCKING_DEFAULT_PROXY_PORT = 2784;
constexpr uint16_t BLOCKING_DEFAULT_WEBSENSE_PORT = 15868;
constexpr uint16_t BLOCKING_DEFAULT_UPDATE_DAY = 5;   // Friday

// The oldest form: {u16 proxy port, u16 options, server[56], u16 server port}.
constexpr size_t BLOCKING_OLDEST_SIZE = 62;

bool blocking_convert(void* record, const uint8_t* old, size_t length)
{
    auto* blocking = static_cast<blocking_rec*>(record);
    switch (length) {
    case 80:
    case 76:
        blocking_default(blocking);   // nothing of these forms is taken over
        return true;
    case BLOCKING_OLDEST_SIZE:
        blocking->proxy_port = get_le16(old + 0);
        blocking->options = get_le16(old + 2);
        copy_old_text(blocking->websense_server, sizeof blocking->websense_server, old, 4, 56);
        blocking->websense_port = get_le16(old + 60);
        return true;
    default:
        return false;
    }
}

void blocking_absent(void* record)
{
    blocking_default(static_cast<blocking_rec*>(record));
}

}  // namespace

void blocking_default(blocking_rec* blocking)
{
    std::memset(blocking, 0, sizeof *blocking);
    blocking->proxy_port = BLOCKING_DEFAULT_PROXY_PORT;
    blocking->websense_port = BLOCKING_DEFAULT_WEBSENSE_PORT;
    blocking->update_options = BLOCKING_UPDATE_DAILY;
    blocking->update_day = BLOCKING_DEFAULT_UPDATE_DAY;
    blocking->flags |= SECTION_MODIFIED;
}

int blocking_load(config_store* store, blocking_rec* blocking)
{
    return fixed_load(store, "blocking", blocking, sizeof *blocking, sizeof *blocking,
                      blocking_convert, blocking_absent);
}

int blocking_save(config_store* store, blocking_rec* blocking, int use_section_commands)
{
    return fixed_save(store, blocking, sizeof *blocking, "blocking", CMD_BLOCKING,
                      use_section_commands);
}

// ---- content access lists ("urlAccess", "urlAadd") ----

namespace {

// No older forms, of the header or of the entries.
const list_desc urlaccess_desc = {
    "urlAccess", "urlAadd", CMD_URLACCESS, sizeof(urlaccess_rec), nullptr, 0,
    "Error allocating space for URL acess list. %m.", false,
};

}  // namespace

int urlaccess_load(config_store* store, section_list<urlaccess_rec>* list)
{
    return list_load(store, *list, urlaccess_desc);
}

int urlaccess_save(config_store* store, section_list<urlaccess_rec>* list, int use_section_commands)
{
    return list_save(store, *list, urlaccess_desc, use_section_commands);
}
