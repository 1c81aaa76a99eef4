// bytes.h -- byte-order helpers and bounded text copies for stored records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "records are stored as held in memory: a little-endian host is required");

inline uint16_t get_le16(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t get_le32(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline uint32_t get_be32(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

inline uint16_t get_be16(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline void put_le16(void* p, uint16_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

inline void put_le32(void* p, uint32_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}

inline void put_be32(void* p, uint32_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v >> 24);
    b[1] = static_cast<uint8_t>(v >> 16);
    b[2] = static_cast<uint8_t>(v >> 8);
    b[3] = static_cast<uint8_t>(v);
}

inline void put_be16(void* p, uint16_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v >> 8);
    b[1] = static_cast<uint8_t>(v);
}

// Length of a text in a fixed field that may lack its terminator.
inline size_t text_len(const char* s, size_t field_size)
{
    const void* nul = std::memchr(s, 0, field_size);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : field_size;
}

// Copies a text from a source field of src_size bytes (not necessarily
// terminated) into a destination field of dst_size bytes: cut to fit, always
// terminated, the rest of the destination zeroed.
inline void copy_text(char* dst, size_t dst_size, const char* src, size_t src_size)
{
    if (dst_size == 0)
        return;
    // A null source (set_text of null) is an empty text: memchr and memmove
    // must not see it, not even for zero bytes.
    size_t n = src ? text_len(src, src_size) : 0;
    if (n > dst_size - 1)
        n = dst_size - 1;
    if (n)
        std::memmove(dst, src, n);
    std::memset(dst + n, 0, dst_size - n);
}

// Same, from an ordinary NUL-terminated C text.
inline void set_text(char* dst, size_t dst_size, const char* src)
{
    copy_text(dst, dst_size, src, src ? std::strlen(src) + 1 : 0);
}

template <size_t N>
inline void set_text(char (&dst)[N], const char* src)
{
    set_text(dst, N, src);
}

// Bounded read of a fixed text field as a std::string-compatible view length.
template <size_t N>
inline size_t field_len(const char (&s)[N])
{
    return text_len(s, N);
}
