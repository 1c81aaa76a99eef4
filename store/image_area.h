// image_area.h -- internal: the configuration image area, a small block
// file system of named records shared with the appliance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/store.h"

// The current header ("NATHDR4"), 2048 bytes at the area's base sector:
// the magic with its NUL, a block map of one byte per data block (0 free,
// 1 used), a directory of 54 entries of 28 bytes and 16 reserved zero bytes.
// The handle keeps the first 2032 bytes as the master copy.
constexpr const char* AREA_MAGIC4 = "NATHDR4";
constexpr const char* AREA_MAGIC3 = "NATHDR3";
constexpr const char* AREA_MAGIC2 = "NATHDR2";
constexpr size_t AREA_MAGIC_SIZE = 8;
constexpr size_t AREA_HEADER_BYTES = 2048;
constexpr size_t AREA_MAP_OFFSET = 8;
constexpr size_t AREA_MAP_SIZE = 512;
constexpr size_t AREA_DIR_OFFSET = 520;
constexpr size_t AREA_DIR_ENTRIES = 54;
constexpr uint32_t AREA_HEADER_SECTORS = 4;
constexpr uint32_t AREA_INIT_SECTORS = 72;   // what initialising an area clears

// A directory entry: the name NUL-padded in 20 bytes (a 20-character name
// has no NUL; a first byte of 0 marks a free entry), the first data block,
// a reserved zero and flags (bit 0: the data is a zlib stream; bits 1 and 2
// mark, in memory only, an entry of an old "NATHDR2" or "NATHDR3" directory).
constexpr size_t AREA_ENTRY_SIZE = 28;
constexpr size_t AREA_NAME_SIZE = 20;
constexpr size_t AREA_FIRST_OFFSET = 20;
constexpr size_t AREA_FLAGS_OFFSET = 24;
constexpr uint32_t ENTRY_COMPRESSED = 1;
constexpr uint32_t ENTRY_FROM_NATHDR2 = 2;
constexpr uint32_t ENTRY_FROM_NATHDR3 = 4;

// The old headers, read only. "NATHDR3": 1528 bytes, 36 entries of the
// current layout, data blocks behind a three-sector header. "NATHDR2":
// 2032 bytes, 63 entries of 24 bytes (name, first block, reserved), never
// compressed, data blocks behind four sectors as now.
constexpr size_t AREA3_DIR_ENTRIES = 36;
constexpr uint32_t AREA3_HEADER_SECTORS = 3;
constexpr size_t AREA2_DIR_ENTRIES = 63;
constexpr size_t AREA2_ENTRY_SIZE = 24;

// A data block (512 bytes at sector base + header sectors + its number):
// the next block of the chain (0: the last), the bytes used (0 to 508) and
// the data, zero-padded. Block 0 is only ever the head of a chain.
constexpr size_t BLOCK_SIZE = 512;
constexpr size_t BLOCK_DATA = 508;
constexpr size_t BLOCK_DATA_OFFSET = 4;
constexpr uint16_t BLOCK_NONE = 0xFFFF;   // store_write_chain's failure

// Records longer than a block are compressed at this level when that helps.
constexpr int AREA_ZLIB_LEVEL = 9;

// A directory entry as found, whichever directory it came from.
struct store_dir_entry {
    char name[AREA_NAME_SIZE];
    uint16_t first_block;
    uint16_t reserved;
    uint32_t flags;
};

// Finds a record in the directory in use (the old one of an old area).
int store_find_entry(config_store* store, const char* name, store_dir_entry* entry);
// Writes data as a new chain in free blocks (never in one that keep_map
// marks used) and marks them in the header's map: its first block, or
// BLOCK_NONE with errno (ENOSPC: no room).
uint16_t store_write_chain(config_store* store, const void* data, size_t length, const uint8_t* keep_map);
// Releases a record's blocks and entry in the in-memory header: 1 when it
// existed and its whole chain was walked; else nothing changes.
int store_free_record(config_store* store, const char* name);
// Initialises the area: 72 zero sectors, then an empty current header.
int store_init_image(config_store* store);

// Which header the 2048 bytes hold: 4, 3, 2, or 0 for none.
int area_recognise(const uint8_t* header);
// Reads the 2048 header bytes at the base sector: 1 when read; a file
// shorter than that reads as zeros behind its end (*present tells how many
// bytes it had); a floppy that fails answers 0 with EIO.
int area_read_header(config_store* store, uint8_t header[AREA_HEADER_BYTES], size_t* present);

size_t area_read_record(config_store* store, const char* name, void* buffer, size_t size);
int area_write_record(config_store* store, const char* name, const void* data, size_t length);
int area_delete_record(config_store* store, const char* name);
int area_is_empty(config_store* store);
