// filters.h -- load and save of the three filter lists, the filter
// preferences and the connection timeouts.
#pragma once

#include "config/filter_rec.h"
#include "config/section_list.h"
#include "store/store.h"

struct config_image;

// Section commands. A filter list goes whole to an appliance with
// CMD_FILTERS + its type (60 remote access, 61 outbound, 62 pass-through).
constexpr uint32_t CMD_FILTERS = 60;
constexpr uint32_t CMD_FILTPARMS = 70;
constexpr uint32_t CMD_TIMEOUTS = 200;

// Older stored forms.
constexpr size_t FILTER_OLD_SIZE = 256;          // names of 20 bytes, 24-byte address references
constexpr size_t FILTER_OLDEST_SIZE = 204;       // literal networks, interface in the option bits
constexpr size_t TIMEOUTS_OLD_SIZE = 28;         // the seven timeouts without flags and reserved

// Loads the filter list of a type (FILTER_TYPE_*). An absent list is built
// from the rest of the configuration (default_filters_setup, given the store
// and image, which may be null) and the load succeeds. Time-based rules get
// the current schedule of their time group: from the image's time groups,
// or without an image from the store's. The modified bit ends clear.
int filters_load(config_store* store, config_image* image, int type, section_list<filter_rec>* list);

// Saves the filter list of a type. An empty list deletes both its records
// (so it loads back as the default rules). A plain record save stores
// protocol 0 as 255, in the list as well.
int filters_save(config_store* store, int type, section_list<filter_rec>* list, int use_section_commands);

void filtparms_default(filtparms_rec* parms);
int filtparms_load(config_store* store, filtparms_rec* parms);
int filtparms_save(config_store* store, filtparms_rec* parms, int use_section_commands);

// Settings: the mail server and the pager code that filtparms_default puts
// in. Both are the appliance's own values, so the library only carries
// placeholders until the console sets them at start-up. Texts are cut to
// their fields; null restores the placeholder.
void filtparms_set_default_email_server(const char* server);
void filtparms_set_default_pager_code(const char* code);

void timeouts_default(timeouts_rec* timeouts);
int timeouts_load(config_store* store, timeouts_rec* timeouts);
int timeouts_save(config_store* store, timeouts_rec* timeouts, int use_section_commands);
