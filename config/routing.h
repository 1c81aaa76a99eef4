// routing.h -- load, save and default of RIP, static routes, NAT aliases,
// static mappings, inbound tunnels and IP pass-through hosts.
#pragma once

#include <cstdint>

#include "config/config_image.h"
#include "config/routing_rec.h"
#include "config/section_list.h"
#include "store/store.h"

// Section commands of these sections.
constexpr uint32_t CMD_RIP = 150;
constexpr uint32_t CMD_ROUTES = 160;
constexpr uint32_t CMD_ALIASES = 30;
constexpr uint32_t CMD_MAPS = 20;
constexpr uint32_t CMD_TUNNELS = 190;
constexpr uint32_t CMD_PASS = 120;

// One RIP entry per interface of the image, protected and PSN interfaces
// enabled for both versions in and out; marks the section modified.
void rip_default(const config_image* image, rip_rec* rip);
// Reads "rip" in its current or an older form; the forms that predate
// per-interface entries, and an absent record, are rebuilt from the image's
// interfaces.
int rip_load(config_store* store, const config_image* image, rip_rec* rip);
int rip_save(config_store* store, rip_rec* rip, int use_section_commands);
// 1 when RIP is on and some entry in use is enabled.
int rip_any_enabled(const rip_rec* rip);

int routes_load(config_store* store, section_list<route_rec>* routes);
int routes_save(config_store* store, section_list<route_rec>* routes, int use_section_commands);

int aliases_load(config_store* store, section_list<alias_rec>* aliases);
int aliases_save(config_store* store, section_list<alias_rec>* aliases, int use_section_commands);

int maps_load(config_store* store, section_list<map_rec>* maps);
int maps_save(config_store* store, section_list<map_rec>* maps, int use_section_commands);

int tunnels_load(config_store* store, section_list<tunnel_rec>* tunnels);
int tunnels_save(config_store* store, section_list<tunnel_rec>* tunnels, int use_section_commands);

int pass_load(config_store* store, section_list<passhost_rec>* hosts);
int pass_save(config_store* store, section_list<passhost_rec>* hosts, int use_section_commands);
