// section_list.h -- the header of a list section and its 16-byte stored form.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "config/bytes.h"

// A list section: flags (bit 0 modified), a zero word, the entry count and a
// heap array of entries owned by the image. On disk and on the wire the
// header is 16 bytes: the three words and a 4-byte pointer slot, written as 0
// and ignored on read (the program is 64-bit, the stored form is not).
template <typename T>
struct section_list {
    uint32_t flags;
    uint32_t reserved;
    int32_t count;
    T* entries;
};

constexpr size_t SECTION_LIST_STORED_SIZE = 16;
constexpr size_t SECTION_LIST_OLD_STORED_SIZE = 8;   // {i32 count, u32 ignored}

constexpr uint32_t SECTION_MODIFIED = 1;

template <typename T>
inline void section_list_store(const section_list<T>& list, uint8_t out[SECTION_LIST_STORED_SIZE])
{
    put_le32(out + 0, list.flags);
    put_le32(out + 4, list.reserved);
    put_le32(out + 8, static_cast<uint32_t>(list.count));
    put_le32(out + 12, 0);
}

// Reads the header words; the entry pointer is left alone (the caller owns it).
template <typename T>
inline void section_list_unstore(section_list<T>& list, const uint8_t in[SECTION_LIST_STORED_SIZE])
{
    list.flags = get_le32(in + 0);
    list.reserved = get_le32(in + 4);
    list.count = static_cast<int32_t>(get_le32(in + 8));
}

// Releases the entry array and empties the list; flags and reserved stay.
template <typename T>
inline void section_list_release(section_list<T>& list)
{
    std::free(list.entries);
    list.entries = nullptr;
    list.count = 0;
}

// The number of entries that the list really holds (a count of 0 or less, or
// a missing array, means none).
template <typename T>
inline int32_t section_list_size(const section_list<T>& list)
{
    return (list.count > 0 && list.entries) ? list.count : 0;
}
