// objaddr.h -- address references and the address object section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/address_ref.h"
#include "config/section_list.h"
#include "store/store.h"

// Section command of the address object list.
constexpr uint32_t CMD_OBJADDR = 261;

// Builds a reference from its stored bytes: src_size is 44 for the current
// form or 24 for the older one (object names of at most 20 bytes). The type
// word is copied; a literal takes its kind and addresses, an object
// reference its name, read within the source's field.
void address_ref_copy(address_ref* dst, const uint8_t* src, size_t src_size);

// The list becomes the one object "ANY_IP" (every address) in an array with
// room for ten, and is marked modified.
void objaddr_default(section_list<objaddr_rec>* objects);

// Reads the list (older 344-byte objects too) and sorts it by name; a store
// without the list gets the "ANY_IP" object.
int objaddr_load(config_store* store, section_list<objaddr_rec>* objects);
int objaddr_save(config_store* store, section_list<objaddr_rec>* objects, int use_section_commands);
