// contact.h -- contact information, email proxy, content filtering
// preferences and content access lists: defaults, load and save.
#pragma once

#include <cstdint>

#include "config/contact_rec.h"
#include "config/section_list.h"
#include "store/store.h"

// Section commands of these sections.
constexpr uint32_t CMD_PREFS = 130;
constexpr uint32_t CMD_EPROXY = 135;
constexpr uint32_t CMD_BLOCKING = 50;
constexpr uint32_t CMD_URLACCESS = 51;

// Values that belong to the appliance's maker: the mailbox that receives
// configuration summaries, the mail server and the four mail-blocking list
// hosts that the email proxy starts with. Each has a placeholder until the
// console sets it from its settings; a text is cut to its record field.
void contact_set_default_support_email(const char* mailbox);
void eproxy_set_default_mail_server(const char* host);
void eproxy_set_default_maps_host(int index, const char* host);   // index 0 to 3, MAPS 1 to 4

// Contact information ("prefs"). The default keeps state_flags. The load
// takes the current form and the older 416, 308 and 256-byte forms, and
// fills register_block from the record "register" when the store holds
// one; the save deletes "register" (it now lives inside "prefs").
void prefs_default(prefs_rec* prefs);
int prefs_load(config_store* store, prefs_rec* prefs);
int prefs_save(config_store* store, prefs_rec* prefs, int use_section_commands);

// Email proxy ("eproxy"); the older 392-byte form had one blocking list.
void eproxy_default(eproxy_rec* eproxy);
int eproxy_load(config_store* store, eproxy_rec* eproxy);
int eproxy_save(config_store* store, eproxy_rec* eproxy, int use_section_commands);

// Content filtering preferences ("blocking"); older 80, 76 and 62-byte forms.
void blocking_default(blocking_rec* blocking);
int blocking_load(config_store* store, blocking_rec* blocking);
int blocking_save(config_store* store, blocking_rec* blocking, int use_section_commands);

// Content access lists ("urlAccess", "urlAadd").
int urlaccess_load(config_store* store, section_list<urlaccess_rec>* list);
int urlaccess_save(config_store* store, section_list<urlaccess_rec>* list, int use_section_commands);
