// test_image_util.h -- hand-made configuration image areas for the store
// tests, laid out from the format's tables (independently of store/).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/bytes.h"
#include "store/store.h"

// The payload generator that tools/gen_image_fixtures.py shares.
inline std::vector<uint8_t> lcg_bytes(uint32_t seed, size_t n, uint32_t alphabet)
{
    std::vector<uint8_t> out(n);
    uint32_t x = seed;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = alphabet == 256 ? static_cast<uint8_t>((x >> 16) & 0xff) : static_cast<uint8_t>('A' + (x >> 16) % alphabet);
    }
    return out;
}

// An image file with an area of the given header kind ('4', '3', '2') at
// sector base. Entries and blocks are placed byte by byte.
class AreaFixture {
public:
    AreaFixture(char kind, uint32_t base, size_t file_bytes = 0) : kind_(kind), base_(base)
    {
        bytes.assign(std::max<size_t>(file_bytes, (base + 4) * 512), 0);
        std::memcpy(at(base * 512, 8), kind == '4' ? "NATHDR4" : kind == '3' ? "NATHDR3" : "NATHDR2", 8);
    }

    size_t entry_size() const { return kind_ == '2' ? 24 : 28; }
    uint32_t data_sector(uint16_t block) const { return base_ + (kind_ == '3' ? 3 : 4) + block; }

    void entry(size_t index, const std::string& name, uint16_t first, uint32_t flags = 0)
    {
        uint8_t* e = at(base_ * 512 + 520 + index * entry_size(), entry_size());
        std::memset(e, 0, entry_size());
        std::memcpy(e, name.data(), std::min<size_t>(name.size(), 20));
        put_le16(e + 20, first);
        if (entry_size() == 28)
            put_le32(e + 24, flags);
    }

    // One block with explicit next and used fields (used may be a lie).
    void block(uint16_t n, uint16_t next, const std::vector<uint8_t>& data, int used = -1)
    {
        uint8_t* b = at(size_t{data_sector(n)} * 512, 512);
        std::memset(b, 0, 512);
        put_le16(b, next);
        put_le16(b + 2, static_cast<uint16_t>(used < 0 ? data.size() : used));
        std::memcpy(b + 4, data.data(), std::min<size_t>(data.size(), 508));
        bytes[base_ * 512 + 8 + n] = 1;
    }

    // data in 508-byte pieces over the given blocks, in chain order.
    void chain(const std::vector<uint16_t>& blocks, const std::vector<uint8_t>& data)
    {
        for (size_t i = 0; i < blocks.size(); ++i) {
            size_t from = i * 508;
            size_t n = std::min<size_t>(508, data.size() - from);
            block(blocks[i], i + 1 < blocks.size() ? blocks[i + 1] : 0,
                  std::vector<uint8_t>(data.begin() + from, data.begin() + from + n));
        }
    }

    std::vector<uint8_t> bytes;

private:
    uint8_t* at(size_t offset, size_t n)
    {
        if (bytes.size() < offset + n)
            bytes.resize(offset + n, 0);
        return bytes.data() + offset;
    }

    char kind_;
    uint32_t base_;
};

// Reads a record whole into a string of bytes ("" on failure).
inline std::vector<uint8_t> read_record(config_store* s, const char* name, size_t size = 8192)
{
    std::vector<uint8_t> buf(size);
    size_t n = store_read_record(s, name, buf.data(), buf.size());
    buf.resize(n);
    return buf;
}

// A block as stored: {next, used, data}.
struct stored_block {
    uint16_t next;
    uint16_t used;
    std::vector<uint8_t> data;
};

inline stored_block block_at(const std::vector<uint8_t>& file, uint32_t sector)
{
    const uint8_t* b = file.data() + size_t{sector} * 512;
    stored_block out{get_le16(b), get_le16(b + 2), {}};
    out.data.assign(b + 4, b + 4 + std::min<size_t>(out.used, 508));
    return out;
}

constexpr uint32_t IMAGE_WRITE_MODE = STORE_MODE_WRITE | STORE_MODE_KEEP_IMAGE | STORE_MODE_ACCEPT_EMPTY;
constexpr uint32_t FLOPPY_WRITE_MODE = IMAGE_WRITE_MODE | STORE_MODE_CONFIG_AREA;   // 135
constexpr size_t FLOPPY_BYTES = 2880 * 512;
constexpr size_t RUNTIME_BYTES = 2808 * 512;
