// vpn.h -- load, save and release of the VPN section, the algorithm table
// and key lengths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/section_list.h"   // SECTION_MODIFIED
#include "config/vpn_rec.h"
#include "store/store.h"

// Section command that sends the VPN section whole.
constexpr uint32_t CMD_VPN = 262;

// Reads "vpn" and "vpnadd" (the current form, the older 16-byte header and
// the older 456, 324 and 224-byte entries). An absent section is empty.
int vpn_load(config_store* store, vpns_rec* vpns);

// Writes the section: command 262 on an appliance when use_section_commands
// is set, else "vpn" and "vpnadd" (deleted when there are no VPNs).
int vpn_save(config_store* store, vpns_rec* vpns, int use_section_commands);

// Wipes and releases the VPN array (it holds keys); count becomes 0.
void vpn_free(vpns_rec* vpns);

// Length in bits of a key text: 4 per character when the text is
// hexadecimal, 8 otherwise. A null text is 0 bits.
int key_bit_length(const char* text, int is_hex);

// The same for a text in a field of field_size bytes that may lack its
// terminator (a record read from outside).
int key_bit_length(const char* text, size_t field_size, int is_hex);

// One row of the algorithm table: the id stored in vpn_rec.encryption or
// vpn_rec.hash, the name shown for it, three further names under which the
// algorithm is known, and the key lengths in bits that it takes.
struct vpn_algorithm {
    uint8_t id;
    const char* name;
    const char* other_names[3];
    uint16_t min_bits;
    uint16_t max_bits;
};

// Ids above this are hash algorithms, the others encryption algorithms.
constexpr uint8_t VPN_HASH_ID_BASE = 20;

// The algorithms in the order the editor and the summary list them, ended
// by a row with id 0. "strong" and "all" stand for the choice an IKE VPN
// negotiates.
extern const vpn_algorithm vpn_algorithms[];

// The row of an id, or null when the table has none (0 included).
const vpn_algorithm* vpn_algorithm_find(int id);
