// byte_fixture.h -- stored records for tests, written field by field at their offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "config/bytes.h"

// A zeroed record of a given length; each setter writes one field at its
// offset, so a fixture reads like the layout table it comes from.
class ByteFixture {
public:
    explicit ByteFixture(size_t size) : bytes(size, 0) {}

    ByteFixture& u32(size_t at, uint32_t v) { put_le32(at_(at, 4), v); return *this; }
    ByteFixture& u16(size_t at, uint16_t v) { put_le16(at_(at, 2), v); return *this; }
    ByteFixture& be16(size_t at, uint16_t v) { put_be16(at_(at, 2), v); return *this; }
    // An IPv4 address in network order: ip(at, 10, 0, 0, 1) is 10.0.0.1.
    ByteFixture& ip(size_t at, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        uint8_t* p = at_(at, 4);
        p[0] = a, p[1] = b, p[2] = c, p[3] = d;
        return *this;
    }
    // The bytes of a text, without its terminator (the field's zeroes end it).
    ByteFixture& text(size_t at, const char* s)
    {
        const size_t n = std::strlen(s);
        std::memcpy(at_(at, n), s, n);
        return *this;
    }
    ByteFixture& raw(size_t at, const std::vector<uint8_t>& data)
    {
        if (!data.empty())
            std::memcpy(at_(at, data.size()), data.data(), data.size());
        return *this;
    }

    operator const std::vector<uint8_t>&() const { return bytes; }

    std::vector<uint8_t> bytes;

private:
    uint8_t* at_(size_t at, size_t n)
    {
        if (at + n > bytes.size())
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

// A stored 16-byte list header; its pointer slot holds junk, as old files do.
inline std::vector<uint8_t> list_header(uint32_t flags, int32_t count)
{
    return ByteFixture(16).u32(0, flags).u32(8, static_cast<uint32_t>(count)).u32(12, 0xdeadbeef).bytes;
}
