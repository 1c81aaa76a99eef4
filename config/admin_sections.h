// admin_sections.h -- load, save and default of the remote administration,
// logging, time group, protocol, account, keyboard, key and version sections.
#pragma once

#include "config/admin_rec.h"
#include "store/store.h"

// Moves eight configuration sections between their in-memory records and a config_store, which may
// be local or a remote appliance. The loaders and savers return nonzero for success, except
// version_load, which returns the word itself. Defaults raise SECTION_MODIFIED, and config_save
// uses that bit to pick the sections it sends to an appliance. List sections own heap arrays, so
// their headers must be zeroed or valid before a load or default.
void apps_default(apps_rec* apps);
int apps_load(config_store* store, apps_rec* apps);
int apps_save(config_store* store, apps_rec* apps, int use_section_commands);

void log_default(log_rec* log);
int log_load(config_store* store, log_rec* log);
int log_save(config_store* store, log_rec* log, int use_section_commands);

int time_load(config_store* store, section_list<timegroup_rec>* groups);
int time_save(config_store* store, section_list<timegroup_rec>* groups, int use_section_commands);

void proto_default(section_list<proto_rec>* protocols);
int proto_load(config_store* store, section_list<proto_rec>* protocols);
int proto_save(config_store* store, section_list<proto_rec>* protocols, int use_section_commands);

void password_default(password_rec* password);
int password_load(config_store* store, password_rec* password);
int password_save(config_store* store, password_rec* password, int use_section_commands);

void keyboard_default(keyboard_rec* keyboard);
int keyboard_load(config_store* store, keyboard_rec* keyboard);
int keyboard_save(config_store* store, keyboard_rec* keyboard);

int key_load(config_store* store, key_rec* key);
int key_save(config_store* store, key_rec* key);

version_word version_load(config_store* store);
int version_save(config_store* store, version_word word);

// Section commands of these sections.
constexpr uint32_t CMD_APPS = 40;
constexpr uint32_t CMD_LOG = 80;
constexpr uint32_t CMD_TIME = 180;
constexpr uint32_t CMD_PROTO = 140;
constexpr uint32_t CMD_PASSWORD = 110;
constexpr uint32_t CMD_KEYBOARD = 260;
constexpr uint32_t CMD_KEY = 201;
// Used for reading only: the version row of config_sections has -1 as its command, whereas the
// seven values above equal those in their rows.
constexpr uint32_t CMD_GET_VERSION = 244;
