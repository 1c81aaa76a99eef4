// byte_fixture.h -- stored records built byte by byte for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "config/bytes.h"

// A record of a given length, zero-filled, into which a test writes the
// fields at the offsets of a record layout. Writing past the end throws, so
// a wrong offset in a fixture fails the test instead of growing the record.
class ByteFixture {
public:
    explicit ByteFixture(size_t size) : bytes(size, 0) {}

    // The text's characters, without a terminator (the zero fill or the
    // next field ends it).
    ByteFixture& text(size_t offset, const char* s) { return raw(offset, s, std::strlen(s)); }
    ByteFixture& u8(size_t offset, uint8_t v) { return raw(offset, &v, 1); }
    ByteFixture& le16(size_t offset, uint16_t v)
    {
        uint8_t b[2];
        put_le16(b, v);
        return raw(offset, b, 2);
    }
    ByteFixture& le32(size_t offset, uint32_t v)
    {
        uint8_t b[4];
        put_le32(b, v);
        return raw(offset, b, 4);
    }
    // An IPv4 address in network order.
    ByteFixture& ipv4(size_t offset, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        const uint8_t v[4] = {a, b, c, d};
        return raw(offset, v, 4);
    }
    ByteFixture& raw(size_t offset, const void* data, size_t length)
    {
        if (offset > bytes.size() || length > bytes.size() - offset)
            throw std::out_of_range("fixture field outside the record");
        std::memcpy(bytes.data() + offset, data, length);
        return *this;
    }

    operator const std::vector<uint8_t>&() const { return bytes; }

    std::vector<uint8_t> bytes;
};

// The value a record field holds for an IPv4 address kept in network order.
inline uint32_t ipv4_value(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t v[4] = {a, b, c, d};
    return get_le32(v);
}

// Several records one after another (an entry array).
inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
