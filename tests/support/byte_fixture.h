// byte_fixture.h -- stored records for tests, written field by field at their offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "config/bytes.h"

// A zeroed record of a given length; each setter writes one field at its
// offset, so a fixture reads like the layout table it comes from. Writing
// past the end throws, so a wrong offset fails the test instead of growing
// the record.
class ByteFixture {
public:
    explicit ByteFixture(size_t size) : bytes(size, 0) {}

    ByteFixture& u8(size_t at, uint8_t v) { *at_(at, 1) = v; return *this; }
    ByteFixture& u16(size_t at, uint16_t v) { put_le16(at_(at, 2), v); return *this; }
    ByteFixture& u32(size_t at, uint32_t v) { put_le32(at_(at, 4), v); return *this; }
    ByteFixture& le16(size_t at, uint16_t v) { return u16(at, v); }
    ByteFixture& le32(size_t at, uint32_t v) { return u32(at, v); }
    ByteFixture& be16(size_t at, uint16_t v) { put_be16(at_(at, 2), v); return *this; }
    // An IPv4 address in network order: ip(at, 10, 0, 0, 1) is 10.0.0.1.
    ByteFixture& ip(size_t at, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        uint8_t* p = at_(at, 4);
        p[0] = a, p[1] = b, p[2] = c, p[3] = d;
        return *this;
    }
    ByteFixture& ipv4(size_t at, uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return ip(at, a, b, c, d); }
    // The bytes of a text, without its terminator (the field's zeroes end it).
    ByteFixture& text(size_t at, const char* s)
    {
        const size_t n = std::strlen(s);
        if (n)
            std::memcpy(at_(at, n), s, n);
        return *this;
    }
    ByteFixture& raw(size_t at, const void* data, size_t length)
    {
        if (length)
            std::memcpy(at_(at, length), data, length);
        return *this;
    }
    ByteFixture& raw(size_t at, const std::vector<uint8_t>& data) { return raw(at, data.data(), data.size()); }

    operator const std::vector<uint8_t>&() const { return bytes; }

    std::vector<uint8_t> bytes;

private:
    uint8_t* at_(size_t at, size_t n)
    {
        if (at > bytes.size() || n > bytes.size() - at)
            throw std::out_of_range("fixture field past the record's end");
        return bytes.data() + at;
    }
};

// The value an IPv4 field holds in memory when its stored bytes are a.b.c.d.
constexpr uint32_t ip4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) | (static_cast<uint32_t>(c) << 16) |
           (static_cast<uint32_t>(d) << 24);
}

constexpr uint32_t ipv4_value(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return ip4(a, b, c, d);
}

// A stored 16-byte list header; its pointer slot holds junk, as old files do.
inline std::vector<uint8_t> list_header(uint32_t flags, int32_t count)
{
    return ByteFixture(16).u32(0, flags).u32(8, static_cast<uint32_t>(count)).u32(12, 0xdeadbeef).bytes;
}

// Several records one after another (an entry array).
inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Little-endian 32-bit words one after another (a record of words).
inline std::vector<uint8_t> words(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values) {
        uint8_t b[4];
        put_le32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}
