// default_filters.h -- the filter rules a configuration gets for a list it
// does not hold yet, built from its interfaces, VPNs, tunnels,
// pass-through hosts and services.
#pragma once

#include <cstddef>

#include "config/filter_rec.h"
#include "config/section_list.h"
#include "store/store.h"

struct config_image;

// Replaces the list with the default rules of the filter type (another type
// gives an empty list) and marks it modified. The rules are built from the
// image; without one, the sections they depend on are read from the store
// into a scratch image that is released before returning. Answers 0 (the
// list empty) without image and store, when a section cannot be read, or
// when the rules cannot be allocated (after a warning).
int default_filters_setup(config_store* store, config_image* image, int type, section_list<filter_rec>* list);

// The number of default rules of a type for the image.
size_t default_filters_count(const config_image* image, int type);

// Writes the default rules into list->entries, which has room for
// default_filters_count entries, and sets list->count.
void default_filters_build(const config_image* image, int type, section_list<filter_rec>* list);
