// config_ops.h -- operations on a whole configuration image.
#pragma once

#include <cstdint>

#include "config/config_image.h"
#include "store/store.h"

// Clears the image and gives every section that has defaults its defaults
// (each marked modified). The image must hold no arrays (fresh or freed).
void config_init(config_image* image);

// Loads every section from the store in the fixed order, reporting progress;
// 0 on the first failing section or when the callback asks to stop. Whatever
// the image held before is released first.
int config_load(config_store* store, config_image* image);

// Saves the sections in the fixed order: on an appliance the modified ones
// (all with force_all) between the begin and end commands; a local store is
// formatted first and then given every section.
int config_save(config_store* store, config_image* image, int use_section_commands, int force_all);

// Releases everything the image owns and zeroes it.
void config_free(config_image* image);

// 1 when any section's modified bit is set.
int config_is_modified(const config_image* image);

// The modified bits of every section the whole save writes, one bit per
// section in the order of the save. A save that did not complete puts back
// the bits it found, since the savers that ran cleared theirs.
uint32_t config_get_modified_bits(const config_image* image);
void config_set_modified_bits(config_image* image, uint32_t bits);

// Frame one section's write to an appliance; answer the reply's result word.
uint32_t rmc_write_begin(config_store* store);
uint32_t rmc_write_end(config_store* store);

constexpr uint32_t CMD_WRITE_BEGIN = 220;
constexpr uint32_t CMD_WRITE_END = 221;
