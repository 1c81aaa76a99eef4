// image_area.cpp -- records in the configuration image area: directory
// lookup, block chains, zlib compression, initialisation, the old headers.
#include "store/image_area.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>
#include <zlib.h>

#include "config/bytes.h"
#include "store/disk.h"

namespace {

// The directory a store searches: the current one, or the copy of an old
// header it was opened with.
struct dir_view {
    const uint8_t* entries;
    size_t count;
    size_t entry_size;
    uint32_t header_sectors;   // where data block 0 lies behind the base
    uint32_t mark;             // the in-memory flag of an entry found there
};

dir_view active_dir(const config_store* store)
{
    if (store->flags & STORE_OLD_NATHDR3)
        return {store->old_header3 + AREA_DIR_OFFSET, AREA3_DIR_ENTRIES, AREA_ENTRY_SIZE, AREA3_HEADER_SECTORS,
                ENTRY_FROM_NATHDR3};
    if (store->flags & STORE_OLD_NATHDR2)
        return {store->old_header2 + AREA_DIR_OFFSET, AREA2_DIR_ENTRIES, AREA2_ENTRY_SIZE, AREA_HEADER_SECTORS,
                ENTRY_FROM_NATHDR2};
    return {store->header + AREA_DIR_OFFSET, AREA_DIR_ENTRIES, AREA_ENTRY_SIZE, AREA_HEADER_SECTORS, 0};
}

bool is_old(const config_store* store)
{
    return (store->flags & (STORE_OLD_NATHDR2 | STORE_OLD_NATHDR3)) != 0;
}

// The data blocks an area can hold: a floppy's area ends with the disk,
// one at sector 0 has the whole block map.
uint32_t block_limit(const config_store* store, uint32_t header_sectors)
{
    if (store->base_sector == STORE_CONFIG_AREA_SECTOR)
        return DISK_SECTORS - store->base_sector - header_sectors;
    return AREA_MAP_SIZE;
}

uint8_t* current_entry(config_store* store, size_t index)
{
    return store->header + AREA_DIR_OFFSET + index * AREA_ENTRY_SIZE;
}

// The index of a named record in a directory, or -1.
long find_index(const dir_view& dir, const char* name)
{
    for (size_t i = 0; i < dir.count; ++i) {
        const char* entry_name = reinterpret_cast<const char*>(dir.entries + i * dir.entry_size);
        if (entry_name[0] != 0 && std::strncmp(entry_name, name, AREA_NAME_SIZE) == 0)
            return static_cast<long>(i);
    }
    return -1;
}

// Walks the chain that starts at first, handing each block's data to visit
// (which answers false to stop). The chain is outside input: a block beyond
// the area, a used count over 508 or a block seen twice is EINVAL, a block
// that cannot be read EIO.
template <typename Visit>
int walk_chain(config_store* store, uint16_t first, uint32_t header_sectors, Visit&& visit)
{
    const uint32_t limit = block_limit(store, header_sectors);
    std::bitset<AREA_MAP_SIZE> seen;
    uint8_t block[BLOCK_SIZE];
    uint32_t n = first;
    for (;;) {
        if (n >= limit || seen[n]) {
            errno = EINVAL;
            return 0;
        }
        seen[n] = true;
        if (disk_read(store->device, store->base_sector + header_sectors + n, block, BLOCK_SIZE) !=
            static_cast<ssize_t>(BLOCK_SIZE)) {
            errno = EIO;
            return 0;
        }
        const uint16_t next = get_le16(block);
        const uint16_t used = get_le16(block + 2);
        if (used > BLOCK_DATA) {
            errno = EINVAL;
            return 0;
        }
        if (!visit(static_cast<uint16_t>(n), block + BLOCK_DATA_OFFSET, used))
            return 0;
        if (next == 0)
            return 1;
        n = next;
    }
}

int write_header_bytes(config_store* store, const uint8_t* header)
{
    uint8_t bytes[AREA_HEADER_BYTES] = {};
    std::memcpy(bytes, header, STORE_HEADER_SIZE);
    return disk_write(store->device, store->base_sector, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
}

// Rewrites the header after a change of the in-memory copy; on failure the
// copy goes back to saved and so, as far as the device lets us, does the
// header on the device.
int commit_header(config_store* store, const uint8_t saved[STORE_HEADER_SIZE])
{
    if (write_header_bytes(store, store->header))
        return 1;
    int err = errno ? errno : EIO;
    std::memcpy(store->header, saved, STORE_HEADER_SIZE);
    write_header_bytes(store, saved);
    errno = err;
    return 0;
}

int refuse_old(config_store* store)
{
    if (!is_old(store))
        return 0;
    rmc_set_error_text("The configuration area is in an old format: it must be formatted before it can be written.");
    errno = EROFS;
    return 1;
}

int no_room(const char* text)
{
    rmc_set_error_text(text);
    errno = ENOSPC;
    return 0;
}

}  // namespace

int store_find_entry(config_store* store, const char* name, store_dir_entry* entry)
{
    const dir_view dir = active_dir(store);
    long index = find_index(dir, name);
    if (index < 0)
        return 0;
    const uint8_t* p = dir.entries + static_cast<size_t>(index) * dir.entry_size;
    std::memcpy(entry->name, p, AREA_NAME_SIZE);
    entry->first_block = get_le16(p + AREA_FIRST_OFFSET);
    entry->reserved = get_le16(p + AREA_FIRST_OFFSET + 2);
    // Bits 1 and 2 are never stored: only the directory the entry came from sets them.
    uint32_t stored = dir.entry_size == AREA_ENTRY_SIZE ? get_le32(p + AREA_FLAGS_OFFSET) : 0;
    entry->flags = (stored & ENTRY_COMPRESSED) | dir.mark;
    return 1;
}

uint16_t store_write_chain(config_store* store, const void* data, size_t length, const uint8_t* keep_map)
{
    uint8_t* map = store->header + AREA_MAP_OFFSET;
    const uint32_t limit = block_limit(store, AREA_HEADER_SECTORS);
    const size_t needed = std::max<size_t>(1, (length + BLOCK_DATA - 1) / BLOCK_DATA);
    // Lowest free blocks first, so the head takes the lowest and block 0 is
    // only ever a head.
    std::vector<uint16_t> blocks;
    for (uint32_t b = 0; b < limit && blocks.size() < needed; ++b)
        if (map[b] == 0 && (!keep_map || keep_map[b] == 0))
            blocks.push_back(static_cast<uint16_t>(b));
    if (blocks.size() < needed) {
        no_room("No room is left in the configuration area.");
        return BLOCK_NONE;
    }
    // Written from the tail back to the head.
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = needed; i-- > 0;) {
        uint8_t block[BLOCK_SIZE] = {};
        const size_t used = std::min(BLOCK_DATA, length - i * BLOCK_DATA);
        put_le16(block, i + 1 < needed ? blocks[i + 1] : 0);
        put_le16(block + 2, static_cast<uint16_t>(used));
        if (used)
            std::memcpy(block + BLOCK_DATA_OFFSET, bytes + i * BLOCK_DATA, used);
        if (disk_write(store->device, store->base_sector + AREA_HEADER_SECTORS + blocks[i], block, BLOCK_SIZE) !=
            static_cast<ssize_t>(BLOCK_SIZE)) {
            if (errno == 0)
                errno = EIO;
            return BLOCK_NONE;
        }
    }
    for (uint16_t b : blocks)
        map[b] = 1;
    return blocks[0];
}

int store_free_record(config_store* store, const char* name)
{
    if (refuse_old(store))
        return 0;
    long index = find_index(active_dir(store), name);
    if (index < 0) {
        errno = ENOENT;
        return 0;
    }
    uint8_t* entry = current_entry(store, static_cast<size_t>(index));
    std::vector<uint16_t> blocks;
    if (!walk_chain(store, get_le16(entry + AREA_FIRST_OFFSET), AREA_HEADER_SECTORS,
                    [&](uint16_t n, const uint8_t*, size_t) {
                        blocks.push_back(n);
                        return true;
                    }))
        return 0;
    for (uint16_t b : blocks)
        store->header[AREA_MAP_OFFSET + b] = 0;
    std::memset(entry, 0, AREA_ENTRY_SIZE);
    return 1;
}

int store_init_image(config_store* store)
{
    errno = 0;
    std::vector<uint8_t> zeros(size_t{AREA_INIT_SECTORS} * DISK_SECTOR_SIZE);
    bool ok = disk_write(store->device, store->base_sector, zeros.data(), zeros.size()) ==
              static_cast<ssize_t>(zeros.size());
    std::memset(store->header, 0, sizeof store->header);
    std::memset(store->old_header2, 0, sizeof store->old_header2);
    std::memset(store->old_header3, 0, sizeof store->old_header3);
    store->flags = 0;
    std::memcpy(store->header, AREA_MAGIC4, AREA_MAGIC_SIZE);
    // The header is written even after a failed zero sector.
    ok = write_header_bytes(store, store->header) && ok;
    if (!ok && errno == 0)
        errno = EIO;
    return ok ? 1 : 0;
}

int area_recognise(const uint8_t* header)
{
    const char* magic = reinterpret_cast<const char*>(header);
    if (std::strncmp(magic, AREA_MAGIC4, AREA_MAGIC_SIZE) == 0)
        return 4;
    if (std::strncmp(magic, AREA_MAGIC3, AREA_MAGIC_SIZE) == 0)
        return 3;
    if (std::strncmp(magic, AREA_MAGIC2, AREA_MAGIC_SIZE) == 0)
        return 2;
    return 0;
}

int area_read_header(config_store* store, uint8_t header[AREA_HEADER_BYTES], size_t* present)
{
    std::memset(header, 0, AREA_HEADER_BYTES);
    ssize_t n = disk_read(store->device, store->base_sector, header, AREA_HEADER_BYTES);
    if (store->device->device_flags & DEVICE_RAW_FLOPPY) {
        if (n != static_cast<ssize_t>(AREA_HEADER_BYTES)) {
            rmc_set_error_text("Unable to read the configuration area of the floppy disk.");
            errno = EIO;
            return 0;
        }
    }
    *present = n > 0 ? static_cast<size_t>(n) : 0;
    return 1;
}

size_t area_read_record(config_store* store, const char* name, void* buffer, size_t size)
{
    store_dir_entry entry;
    if (!store_find_entry(store, name, &entry)) {
        errno = ENOENT;
        return 0;
    }
    const uint32_t header_sectors = (entry.flags & ENTRY_FROM_NATHDR3) ? AREA3_HEADER_SECTORS : AREA_HEADER_SECTORS;
    // Gathered apart, so a damaged record leaves the caller's buffer alone.
    std::vector<uint8_t> stored;
    bool too_long = false;
    if (!walk_chain(store, entry.first_block, header_sectors, [&](uint16_t, const uint8_t* data, size_t used) {
            if (used > size - stored.size()) {
                too_long = true;
                return false;
            }
            stored.insert(stored.end(), data, data + used);
            return true;
        })) {
        if (too_long)
            errno = EINVAL;
        return 0;
    }
    if (!(entry.flags & ENTRY_COMPRESSED)) {
        if (!stored.empty())
            std::memcpy(buffer, stored.data(), stored.size());
        return stored.size();
    }
    std::vector<uint8_t> inflated(size);
    uLongf length = size;
    if (size == 0 || uncompress(inflated.data(), &length, stored.data(), stored.size()) != Z_OK) {
        rmc_set_error_text("A record of the configuration area does not decompress.");
        errno = EINVAL;
        return 0;
    }
    std::memcpy(buffer, inflated.data(), length);
    return length;
}

int area_write_record(config_store* store, const char* name, const void* data, size_t length)
{
    if (refuse_old(store))
        return 0;
    if (name[0] == 0) {
        errno = EINVAL;
        return 0;
    }
    uint8_t saved[STORE_HEADER_SIZE];
    std::memcpy(saved, store->header, sizeof saved);
    auto fail = [&]() {
        std::memcpy(store->header, saved, sizeof saved);
        return 0;
    };

    if (find_index(active_dir(store), name) >= 0 && !store_free_record(store, name))
        return fail();
    long index = -1;
    for (size_t i = 0; i < AREA_DIR_ENTRIES && index < 0; ++i)
        if (current_entry(store, i)[0] == 0)
            index = static_cast<long>(i);
    if (index < 0) {
        no_room("The configuration area holds no more records.");
        return fail();
    }

    // More than a block goes compressed when that is smaller.
    const uint8_t* payload = static_cast<const uint8_t*>(data);
    size_t payload_length = length;
    uint32_t flags = 0;
    std::vector<uint8_t> packed;
    if (length > BLOCK_DATA) {
        uLongf packed_length = length + length / 100 + 112;
        try {
            packed.resize(packed_length);
        } catch (const std::bad_alloc&) {
            packed.clear();
        }
        if (!packed.empty() &&
            compress2(packed.data(), &packed_length, payload, length, AREA_ZLIB_LEVEL) == Z_OK &&
            packed_length < length) {
            payload = packed.data();
            payload_length = packed_length;
            flags = ENTRY_COMPRESSED;
        }
    }

    // New blocks never overwrite ones the header on the device still uses.
    uint16_t first = store_write_chain(store, payload, payload_length, saved + AREA_MAP_OFFSET);
    if (first == BLOCK_NONE)
        return fail();
    uint8_t* entry = current_entry(store, static_cast<size_t>(index));
    std::memset(entry, 0, AREA_ENTRY_SIZE);
    std::memcpy(entry, name, text_len(name, AREA_NAME_SIZE));
    put_le16(entry + AREA_FIRST_OFFSET, first);
    put_le32(entry + AREA_FLAGS_OFFSET, flags);
    return commit_header(store, saved);
}

int area_delete_record(config_store* store, const char* name)
{
    if (refuse_old(store))
        return 0;
    uint8_t saved[STORE_HEADER_SIZE];
    std::memcpy(saved, store->header, sizeof saved);
    if (!store_free_record(store, name))
        return 0;
    return commit_header(store, saved);
}

int area_is_empty(config_store* store)
{
    const dir_view dir = active_dir(store);
    for (size_t i = 0; i < dir.count; ++i)
        if (dir.entries[i * dir.entry_size] != 0)
            return 0;
    errno = ENOENT;
    return 1;
}
