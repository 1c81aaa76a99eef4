// section_io.h -- internal: the load, save and default pattern that every
// section of the configuration follows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/section_list.h"
#include "store/store.h"

// The most bytes that one section's entries may take: an image area holds
// at most 512 blocks of 508 bytes, so a stored count that needs more than
// this is damage, refused before anything is allocated.
constexpr size_t SECTION_MAX_RECORD_BYTES = 4u << 20;

// Saves a fixed record: the section command on an appliance when asked,
// else a plain record write. Clears the modified bit on success.
int fixed_save(config_store* store, void* record, size_t size, const char* key, uint32_t command,
               int use_section_commands);

// Converts an older stored form (length bytes at old, in a zeroed scratch
// buffer at least as large as the record) into the cleared record; answers
// false when the section does not accept that length.
using fixed_convert_fn = bool (*)(void* record, const uint8_t* old, size_t length);
// Sets the values of an absent record.
using fixed_absent_fn = void (*)(void* record);

// Loads a fixed record: the current length as stored, an older length
// through convert, an absent record through absent (success), anything else
// fails with the record cleared. buffer_size is the most the store may
// answer (at least size). The modified bit ends clear in every case.
int fixed_load(config_store* store, const char* key, void* record, size_t size, size_t buffer_size,
               fixed_convert_fn convert, fixed_absent_fn absent);

// One older entry form of a list: its stored size and the conversion of one
// entry into a zeroed current entry.
struct entry_form {
    size_t size;
    void (*convert)(void* entry, const uint8_t* old);
};

// What the list pattern needs to know of a list section.
struct list_desc {
    const char* key;             // header record
    const char* entry_key;       // entry record
    uint32_t command;            // section command
    size_t entry_size;           // current stored entry size
    const entry_form* forms;     // older entry forms, or null
    size_t form_count;
    const char* alloc_warning;   // ShowWarning format for an allocation failure
    bool old_header;             // the 8-byte header form is accepted
};

// Reads a list header: 1 read (flags and count set), 0 failure (errno set),
// -1 absent (ENOENT). The header is cleared unless read.
int list_read_header(config_store* store, const list_desc& desc, uint32_t* flags,
                     uint32_t* reserved, int32_t* count);

// Reads count entries into a fresh array (current or older form); on
// failure *entries is null and the load fails with errno set.
int list_read_entries(config_store* store, const list_desc& desc, int32_t count, void** entries);

// Checks that count entries of entry_size bytes fit in a store (EINVAL if not).
bool list_count_fits(int32_t count, size_t entry_size);

// The list pattern's save over a raw header.
int list_save_raw(config_store* store, const list_desc& desc, uint32_t* flags, uint32_t reserved,
                  int32_t count, const void* entries, int use_section_commands);

// The same for a section whose header record is larger than the 16-byte
// list header (it carries fields of its own): header holds its stored form,
// header_size bytes, whose count agrees with count. flags may be null when
// the caller clears the modified bit itself.
int list_save_stored(config_store* store, const list_desc& desc, uint32_t* flags,
                     const void* header, size_t header_size, int32_t count, const void* entries,
                     int use_section_commands);

// The list pattern's load; absent, when given, fills an absent list
// (defaults) instead of leaving it empty.
template <typename T>
int list_load(config_store* store, section_list<T>& list, const list_desc& desc,
              void (*absent)(section_list<T>&) = nullptr)
{
    section_list_release(list);
    int32_t count = 0;
    int got = list_read_header(store, desc, &list.flags, &list.reserved, &count);
    int result = 1;
    if (got < 0) {
        if (absent)
            absent(list);
    } else if (got == 0) {
        result = 0;
    } else if (count > 0) {
        void* entries = nullptr;
        if (list_read_entries(store, desc, count, &entries)) {
            list.entries = static_cast<T*>(entries);
            list.count = count;
        } else {
            result = 0;
        }
    }
    list.flags &= ~SECTION_MODIFIED;
    return result;
}

template <typename T>
int list_save(config_store* store, section_list<T>& list, const list_desc& desc,
              int use_section_commands)
{
    return list_save_raw(store, desc, &list.flags, list.reserved, section_list_size(list),
                         list.entries, use_section_commands);
}

// Allocates count zeroed entries of size bytes, or shows the warning and
// answers null.
void* section_alloc(size_t count, size_t size, const char* warning);
