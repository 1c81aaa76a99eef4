// The configuration image area: layouts from the format's tables, zlib
// streams from a second producer, capacity, old headers and damage.
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/sector_device.h"
#include "store/store.h"
#include "tests/store/test_image_util.h"
#include "tests/support/temp_dir.h"

namespace {

#include "tests/store/test_image_fixtures.inc"

// Checks the records of a configuration area from both directions. Areas assembled sector by
// sector with AreaFixture are read through the store, and areas written through the store are
// examined at their raw offsets. The header sectors hold a signature, a block map and a directory;
// an entry names the first block of a chain, and each block carries the number of the next one.
// Tests that write must open with a write mode, format a new area before the first record, and
// close the store before they read the file. Failure tests compare a copy of the in-memory header
// and the file to show that nothing changed.
const std::vector<uint8_t> EXACT_508 = lcg_bytes(1, 508, 256);
// Drawn from all 256 byte values, so compression gains nothing and the record is stored plain, in
// two blocks.
const std::vector<uint8_t> PLAIN_1000 = lcg_bytes(1000, 1000, 256);
// One byte more than the 508 a block holds, from a smaller alphabet so that it does compress and
// fits in one block again.
const std::vector<uint8_t> PAYLOAD_509 = lcg_bytes(ZLIB_509_SEED, ZLIB_509_LENGTH, ZLIB_509_ALPHABET);
const std::vector<uint8_t> PAYLOAD_3000 = lcg_bytes(ZLIB_3000_SEED, ZLIB_3000_LENGTH, ZLIB_3000_ALPHABET);
// The end pointer relies on ZLIB_509 being an array of single bytes, where sizeof equals the
// number of elements.
const std::vector<uint8_t> PACKED_509(ZLIB_509, ZLIB_509 + sizeof ZLIB_509);
const std::vector<uint8_t> PACKED_3000(ZLIB_3000, ZLIB_3000 + sizeof ZLIB_3000);

// Unpacks a zlib stream of at most size bytes. A damaged stream or one that needs more room gives
// an empty vector, so the caller's comparison fails instead of seeing partial data.
std::vector<uint8_t> inflate_all(const std::vector<uint8_t>& packed, size_t size)
{
    std::vector<uint8_t> out(size);
    // Goes in as the room available and comes back as the length produced, which then trims the
    // vector.
    uLongf n = size;
    if (uncompress(out.data(), &n, packed.data(), packed.size()) != Z_OK)
        return {};
    out.resize(n);
    return out;
}

// Same zlib as the one that made the fixtures: the streams must match byte for byte.
bool same_zlib()
{
    // zlibVersion() names the library loaded at run time, which is the one that does the
    // compressing.
    return std::strcmp(zlibVersion(), FIXTURE_ZLIB_VERSION) == 0;
}

class ImageArea : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = dir.path("conf.img");

    // Clears a fault left behind by a test that a failed ASSERT ended early.
    void TearDown() override { sector_set_fault(nullptr); }

    // An empty path means the fixture's own file.
    config_store* open(uint32_t mode, const std::string& path = "")
    {
        return store_create((path.empty() ? file : path).c_str(), mode, nullptr, nullptr);
    }

    // A fresh area at sector 0 holding the given records.
    void make_area(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records)
    {
        config_store* s = open(IMAGE_WRITE_MODE);
        // A failed ASSERT in this helper returns from the helper alone; the calling test goes on
        // to its own checks.
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(store_format(s), 1);
        for (auto& [name, data] : records)
            ASSERT_EQ(store_write_record(s, name.c_str(), data.data(), data.size()), 1) << name;
        ASSERT_EQ(store_close(s, 0), 1);
    }
};

TEST_F(ImageArea, ReadsRecordsLaidOutByHand)
{
    AreaFixture area('4', 0);
    area.entry(0, "exact508", 0);
    area.chain({0}, EXACT_508);
    area.entry(1, "packed509", 1, 1);
    area.chain({1}, PACKED_509);
    area.entry(2, "plain1000", 2);
    area.chain({2, 3}, PLAIN_1000);
    // This entry is written again below, once the chain's real first block, 9, is known.
    area.entry(3, "packed3000", 4, 1);
    // Running down from 9, up to six blocks (6 * 508 = 3048 bytes) stay clear of blocks 0 to 3,
    // which the other records use.
    std::vector<uint16_t> blocks;
    for (size_t i = 0; i * 508 < PACKED_3000.size(); ++i)
        blocks.push_back(static_cast<uint16_t>(9 - i));   // a chain may run downwards too
    area.chain(blocks, PACKED_3000);
    area.entry(3, "packed3000", blocks[0], 1);
    // Entry 53 is the last of 54, with unused entries before it, so a lookup must not stop at the
    // first gap.
    area.entry(53, "twenty-characters-xx", 20);   // a full name field has no NUL
    area.chain({20}, {'z'});
    write_file(file, area.bytes);

    config_store* s = open(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_record(s, "exact508"), EXACT_508);
    EXPECT_EQ(read_record(s, "packed509"), PAYLOAD_509);
    EXPECT_EQ(read_record(s, "plain1000"), PLAIN_1000);
    EXPECT_EQ(read_record(s, "packed3000"), PAYLOAD_3000);
    EXPECT_EQ(read_record(s, "twenty-characters-xx"), std::vector<uint8_t>{'z'});
    EXPECT_EQ(store_record_exists(s, "plain1000"), 1);
    EXPECT_EQ(store_record_exists(s, "missing"), 0);
    // A missing record reads as an empty vector, and errno tells it apart from an empty result of
    // another cause.
    EXPECT_EQ(read_record(s, "missing"), std::vector<uint8_t>{});
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(store_is_empty(s), 0);
    EXPECT_EQ(store_is_valid(s), 1);

    // Buffers that are too small, each failing without touching the buffer:
    // for the stored bytes, and for the inflated bytes of a compressed record.
    struct Case {
        const char* name;
        size_t size;
    };
    // 999 is one short of the stored bytes. For packed509 the first size is one short of the
    // packed stream, while 508 has room for the stream but is one short of the 509 bytes it
    // inflates to. 2999 is one short in the same way.
    for (const Case& c : {Case{"plain1000", 999}, Case{"packed509", PACKED_509.size() - 1},
                          Case{"packed509", 508}, Case{"packed3000", 2999}}) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.size));
        std::vector<uint8_t> buf(c.size, 0xEE);
        EXPECT_EQ(store_read_record(s, c.name, buf.data(), buf.size()), 0u);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(buf, std::vector<uint8_t>(c.size, 0xEE));
    }
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(ImageArea, WritesTheLayoutOfTheTables)
{
    make_area({{"exact508", EXACT_508}, {"packed509", PAYLOAD_509}, {"plain1000", PLAIN_1000},
               {"packed3000", PAYLOAD_3000}});
    const auto bytes = read_file(file);
    // Four header sectors and 68 blocks make 72 sectors.
    ASSERT_GE(bytes.size(), 72u * 512);   // the initialised area
    // The length 8 is given on both sides because the signature includes its NUL, at which a plain
    // C string would stop.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 8), std::string("NATHDR4\0", 8));
    // The directory starts at 520 and has 54 entries of 28 bytes, so it ends at 520 + 1512 = 2032.
    // The 16 bytes left in the fourth sector must be zero.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2032, bytes.begin() + 2048), std::vector<uint8_t>(16, 0));

    // Entries start after the 8-byte signature and the 512-byte map. Reading up to the NUL works
    // for the names used here, which are shorter than the 20-byte field.
    auto entry_name = [&](size_t i) { return std::string(reinterpret_cast<const char*>(&bytes[520 + i * 28])); };
    // The first block follows the 20-byte name as a 16-bit number; the flags are 32 bits at offset
    // 24.
    auto entry_first = [&](size_t i) { return get_le16(&bytes[520 + i * 28 + 20]); };
    auto entry_flags = [&](size_t i) { return get_le32(&bytes[520 + i * 28 + 24]); };

    // 508 bytes: one block, never compressed; the first head is block 0 at sector 4.
    EXPECT_EQ(entry_name(0), "exact508");
    EXPECT_EQ(entry_first(0), 0);
    EXPECT_EQ(entry_flags(0), 0u);
    stored_block b = block_at(bytes, 4);
    // A next of 0 ends the chain, so block 0 can only be the first block of a record.
    EXPECT_EQ(b.next, 0);
    EXPECT_EQ(b.used, 508);
    EXPECT_EQ(b.data, EXACT_508);

    // 509 compressible bytes: one block of zlib data.
    EXPECT_EQ(entry_name(1), "packed509");
    EXPECT_EQ(entry_first(1), 1);
    EXPECT_EQ(entry_flags(1), 1u);
    b = block_at(bytes, 5);
    EXPECT_EQ(b.next, 0);
    EXPECT_EQ(inflate_all(b.data, 509), PAYLOAD_509);
    // Another zlib version may pack the same data differently, so the exact bytes count only when
    // the versions match; the inflated data is compared in any case.
    if (same_zlib()) {
        EXPECT_EQ(b.data, PACKED_509);
    }

    // 1000 bytes that do not compress: two blocks, 508 then 492.
    EXPECT_EQ(entry_name(2), "plain1000");
    EXPECT_EQ(entry_first(2), 2);
    EXPECT_EQ(entry_flags(2), 0u);
    b = block_at(bytes, 6);
    EXPECT_EQ(b.next, 3);
    EXPECT_EQ(b.used, 508);
    stored_block tail = block_at(bytes, 7);
    EXPECT_EQ(tail.next, 0);
    EXPECT_EQ(tail.used, 492);
    b.data.insert(b.data.end(), tail.data.begin(), tail.data.end());
    EXPECT_EQ(b.data, PLAIN_1000);

    // A compressed chain over increasing blocks, 4 upwards.
    EXPECT_EQ(entry_first(3), 4);
    EXPECT_EQ(entry_flags(3), 1u);
    std::vector<uint8_t> packed;
    uint16_t n = 4;
    // Counts the steps from one block to the next. The last block breaks out before the increment,
    // so the chain ends at block 4 + count, which the map check below uses as the last block in
    // use.
    size_t count = 0;
    for (;; ++count) {
        stored_block part = block_at(bytes, 4u + n);
        packed.insert(packed.end(), part.data.begin(), part.data.end());
        if (!part.next)
            break;
        EXPECT_EQ(part.next, n + 1);
        n = part.next;
    }
    EXPECT_EQ(inflate_all(packed, 3000), PAYLOAD_3000);
    if (same_zlib()) {
        EXPECT_EQ(packed, PACKED_3000);
    }

    // The map marks exactly the blocks in use.
    for (size_t i = 0; i < 512; ++i)
        EXPECT_EQ(bytes[8 + i], i <= 4 + count ? 1 : 0) << i;

    // Closes the circle: the area checked byte by byte above must also read back through the
    // store.
    config_store* s = open(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_record(s, "packed3000"), PAYLOAD_3000);
    EXPECT_EQ(read_record(s, "plain1000"), PLAIN_1000);
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(ImageArea, DeleteFreesTheChainAndItsEntry)
{
    // plain1000 takes blocks 0 and 1, exact508 block 2.
    make_area({{"plain1000", PLAIN_1000}, {"exact508", EXACT_508}});
    config_store* s = open(IMAGE_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(store_delete_record(s, "missing"), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(store_delete_record(s, "plain1000"), 1);
    EXPECT_EQ(store_record_exists(s, "plain1000"), 0);
    // The map starts at offset 8 with one byte for each block. Both blocks of the deleted chain
    // are free again, while block 2 still belongs to exact508.
    EXPECT_EQ(s->header[8 + 0], 0);
    EXPECT_EQ(s->header[8 + 1], 0);
    EXPECT_EQ(s->header[8 + 2], 1);
    // The freed head is the lowest free block again.
    ASSERT_EQ(store_write_record(s, "next", "n", 1), 1);
    // Offset 520 + 20 is the first-block field of entry 0, so this shows block 0 given out again.
    EXPECT_EQ(get_le16(s->header + 520 + 20), 0);
    EXPECT_EQ(store_delete_record(s, "exact508"), 1);
    EXPECT_EQ(store_delete_record(s, "next"), 1);
    // With both records deleted the area counts as empty, and errno is set to ENOENT along with
    // the answer 1.
    EXPECT_EQ(store_is_empty(s), 1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(ImageArea, FloppyAreaFillsAfter68Blocks)
{
    const std::string flp = dir.path("disk.flp");
    // The image starts full of patterned bytes, so a write that strayed into the runtime part
    // would show.
    std::vector<uint8_t> disk = lcg_bytes(7, FLOPPY_BYTES, 256);
    write_file(flp, disk);

    config_store* s = open(FLOPPY_WRITE_MODE, flp);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(store_format(s), 1);
    // 34 records of two incompressible blocks fill the 68 blocks.
    for (int i = 0; i < 34; ++i) {
        // 1016 = 2 * 508 fills two blocks exactly, and 34 * 2 = 68. A floppy has 2880 - 2808 = 72
        // sectors after the runtime image, 4 of them for the header.
        auto data = lcg_bytes(100 + i, 1016, 256);
        ASSERT_EQ(store_write_record(s, ("r" + std::to_string(i)).c_str(), data.data(), data.size()), 1) << i;
    }
    uint8_t before[STORE_HEADER_SIZE];
    std::memcpy(before, s->header, sizeof before);
    // Even one byte needs a block of its own, so the smallest record is refused.
    EXPECT_EQ(store_write_record(s, "one-more", "x", 1), 0);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_NE(rmc_last_error_text().find("configuration area"), std::string::npos);
    EXPECT_EQ(std::memcmp(before, s->header, sizeof before), 0);
    ASSERT_EQ(store_close(s, 0), 1);

    const auto after = read_file(flp);
    ASSERT_EQ(after.size(), FLOPPY_BYTES);
    EXPECT_TRUE(std::equal(disk.begin(), disk.begin() + RUNTIME_BYTES, after.begin()));   // runtime kept
    // The comparison starts at 8, after the signature, and covers the map and the directory as
    // they were before the refused write.
    EXPECT_EQ(std::memcmp(after.data() + RUNTIME_BYTES + 8, before + 8, STORE_HEADER_SIZE - 8), 0);
    s = open(STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA, flp);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(read_record(s, ("r" + std::to_string(i)).c_str()), lcg_bytes(100 + i, 1016, 256)) << i;
    EXPECT_EQ(store_record_exists(s, "one-more"), 0);
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(ImageArea, FullDirectoryRefusesANewNameOnly)
{
    config_store* s = open(IMAGE_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(store_format(s), 1);
    // One-byte records take one block each, so after 54 of them the directory is full while the
    // map's 512 places are not. The refusal below is therefore about entries, not blocks.
    for (int i = 0; i < 54; ++i)
        ASSERT_EQ(store_write_record(s, ("r" + std::to_string(i)).c_str(), "a", 1), 1) << i;
    uint8_t before[STORE_HEADER_SIZE];
    std::memcpy(before, s->header, sizeof before);
    EXPECT_EQ(store_write_record(s, "r54", "a", 1), 0);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(std::memcmp(before, s->header, sizeof before), 0);
    // A name already there is replaced in its own entry.
    EXPECT_EQ(store_write_record(s, "r0", "new", 3), 1);
    EXPECT_EQ(read_record(s, "r0"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(read_record(s, "r53"), std::vector<uint8_t>{'a'});
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(ImageArea, OldAreasAreReadAndOnlyFormattingMakesThemWritable)
{
    // "NATHDR3" in a floppy image: block 5 lies at base + 8.
    AreaFixture three('3', 2808, FLOPPY_BYTES);
    three.entry(0, "prefs", 5);
    three.chain({5}, {'o', 'l', 'd', '3'});
    three.entry(35, "packed509", 6, 1);
    three.chain({6}, PACKED_509);
    // Checks the fixture's own arithmetic first, 2808 + 3 header sectors + 5, so that a wrong test
    // layout is not taken for a fault in the reader.
    ASSERT_EQ(three.data_sector(5), 2808u + 8);
    const std::string flp = dir.path("old.flp");
    write_file(flp, three.bytes);

    // "NATHDR2" in an image file: block 5 lies at base + 9, 24-byte entries.
    AreaFixture two('2', 0);
    two.entry(0, "filler", 0);
    two.chain({0}, {'f'});
    two.entry(62, "prefs", 5);
    two.chain({5}, {'o', 'l', 'd', '2'});
    // Here the header takes 4 sectors, and 4 + 5 = 9.
    ASSERT_EQ(two.data_sector(5), 9u);
    write_file(file, two.bytes);

    struct Case {
        std::string path;
        uint32_t mode;
        uint32_t flag;
        std::vector<uint8_t> prefs;
    };
    for (const Case& c : {Case{flp, STORE_MODE_CONFIG_AREA, STORE_OLD_NATHDR3, {'o', 'l', 'd', '3'}},
                          Case{file, 0, STORE_OLD_NATHDR2, {'o', 'l', 'd', '2'}}}) {
        SCOPED_TRACE(c.path);
        // Taken before the first open, to compare with the file after formatting.
        const auto original = read_file(c.path);
        config_store* s = open(c.mode, c.path);
        ASSERT_NE(s, nullptr);
        // An exact comparison: a plain read-only open sets the flag of the old layout and no
        // other.
        EXPECT_EQ(s->flags, c.flag);
        EXPECT_EQ(read_record(s, "prefs"), c.prefs);
        if (c.flag == STORE_OLD_NATHDR3) {
            EXPECT_EQ(read_record(s, "packed509"), PAYLOAD_509);
        }
        EXPECT_EQ(store_is_valid(s), 1);
        EXPECT_EQ(store_is_empty(s), 0);
        EXPECT_EQ(store_close(s, 0), 1);

        // Opening an old area for writing succeeds; the refusal comes with each write or delete,
        // as EROFS, and the records stay readable.
        s = open(c.mode | IMAGE_WRITE_MODE, c.path);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(store_write_record(s, "new", "n", 1), 0);
        EXPECT_EQ(errno, EROFS);
        EXPECT_EQ(store_delete_record(s, "prefs"), 0);
        EXPECT_EQ(errno, EROFS);
        EXPECT_EQ(read_record(s, "prefs"), c.prefs);
        // Formatting replaces the old header with the new layout. The old records are gone after
        // it, and writes are accepted from then on.
        ASSERT_EQ(store_format(s), 1);
        EXPECT_EQ(s->flags & (STORE_OLD_NATHDR2 | STORE_OLD_NATHDR3), 0u);
        EXPECT_EQ(store_record_exists(s, "prefs"), 0);
        EXPECT_EQ(store_write_record(s, "new", "n", 1), 1);
        ASSERT_EQ(store_close(s, 0), 1);

        const auto now = read_file(c.path);
        // The & binds tighter than ?:, so the mode bit selects the base: sector 2808, byte
        // 1437696, in the floppy image and 0 in the image file.
        const size_t header = (c.mode & STORE_MODE_CONFIG_AREA ? 2808u : 0u) * 512;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&now[header]), 7), "NATHDR4");
        // What lies before the area must be unchanged. For the image file the range is empty, so
        // only the floppy image is really compared.
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + header, now.begin()));
    }
}

TEST_F(ImageArea, DamagedAreasFailCleanly)
{
    struct Case {
        const char* what;
        std::function<void(AreaFixture&)> damage;
        int read_error;
        // Deleting has to walk the chain to free it, and a rewrite has to free the old one, so
        // both fail with the same error. A chain that walks well but holds bad data can still be
        // replaced.
        int free_error;   // of a delete or a rewrite; 0 when the chain itself is sound
        char kind = '4';
        bool floppy = false;
    };
    const std::vector<Case> cases = {
        {"first block beyond the map", [](AreaFixture& a) { a.entry(0, "rec", 600); }, EINVAL, EINVAL},
        {"first block beyond a floppy area",
         [](AreaFixture& a) {
             // Block 68 would lie at sector 2808 + 4 + 68 = 2880, one past the floppy's last
             // sector, though the 512-byte map has a place for it.
             a.entry(0, "rec", 68);
             a.block(68, 0, {'x'});
         },
         EINVAL, EINVAL, '4', true},
        {"next block beyond the map",
         [](AreaFixture& a) {
             // The first block is sound and the bad number comes from its next field, so the check
             // must be made at each step and not just at the start.
             a.entry(0, "rec", 1);
             a.block(1, 900, {'x'});
         },
         EINVAL, EINVAL},
        {"used over 508",
         [](AreaFixture& a) {
             // The block holds one byte but claims 509, one more than its data part.
             a.entry(0, "rec", 1);
             a.block(1, 0, {'x'}, 509);
         },
         EINVAL, EINVAL},
        {"a cycle",
         [](AreaFixture& a) {
             // Block 1 leads to 2 and 2 back to 1: both numbers are in range, so only a limit on
             // the walk or a record of visited blocks can end it.
             a.entry(0, "rec", 1);
             a.block(1, 2, {'x'});
             a.block(2, 1, {'y'});
         },
         EINVAL, EINVAL},
        {"a block naming itself",
         [](AreaFixture& a) {
             a.entry(0, "rec", 3);
             a.block(3, 3, {'x'});
         },
         EINVAL, EINVAL},
        {"compressed bytes that do not inflate",
         [](AreaFixture& a) {
             // The flag marks the record as compressed while the chain of one block is sound, so
             // reading fails but a rewrite goes through.
             a.entry(0, "rec", 1, 1);
             a.block(1, 0, {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'});
         },
         EINVAL, 0},
        {"a block past the end of the file", [](AreaFixture& a) { a.entry(0, "rec", 40); }, EIO, EIO},
        {"an old directory's block beyond the map", [](AreaFixture& a) { a.entry(0, "rec", 700); }, EINVAL,
         EROFS, '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AreaFixture area(c.kind, c.floppy ? 2808 : 0, c.floppy ? FLOPPY_BYTES : 0);
        // The good record uses entry 1 and block 0, which the damage functions leave alone; they
        // work on entry 0 and on other blocks.
        area.entry(1, "good", 0);
        area.chain({0}, {'g'});
        c.damage(area);
        write_file(file, area.bytes);
        const uint32_t base_mode = c.floppy ? STORE_MODE_CONFIG_AREA : 0;

        config_store* s = open(base_mode);
        ASSERT_NE(s, nullptr);
        std::vector<uint8_t> buf(4096, 0xEE);
        EXPECT_EQ(store_read_record(s, "rec", buf.data(), buf.size()), 0u);
        EXPECT_EQ(errno, c.read_error);
        EXPECT_EQ(buf, std::vector<uint8_t>(4096, 0xEE));
        // Damage to one record must not keep its neighbour from being read.
        EXPECT_EQ(read_record(s, "good"), std::vector<uint8_t>{'g'});
        store_close(s, 0);

        s = open(base_mode | IMAGE_WRITE_MODE);
        ASSERT_NE(s, nullptr);
        uint8_t before[STORE_HEADER_SIZE];
        // A refused delete or rewrite must leave the map and directory in memory as they are here,
        // without a half-freed chain.
        std::memcpy(before, s->header, sizeof before);
        if (c.free_error) {
            EXPECT_EQ(store_delete_record(s, "rec"), 0);
            EXPECT_EQ(errno, c.free_error);
            EXPECT_EQ(store_write_record(s, "rec", "new", 3), 0);
            EXPECT_EQ(errno, c.free_error);
            EXPECT_EQ(std::memcmp(before, s->header, sizeof before), 0);
        } else {
            EXPECT_EQ(store_write_record(s, "rec", "new", 3), 1);
            EXPECT_EQ(read_record(s, "rec"), (std::vector<uint8_t>{'n', 'e', 'w'}));
        }
        EXPECT_EQ(read_record(s, "good"), std::vector<uint8_t>{'g'});
        // The abort drops the changes, so the file must match the fixture's bytes even in the case
        // where the rewrite succeeded.
        store_close(s, STORE_CLOSE_ABORT);
        EXPECT_EQ(read_file(file), area.bytes);
    }
}

TEST_F(ImageArea, FailedWritesKeepEveryRecordAndTheOldFile)
{
    make_area({{"a", PLAIN_1000}, {"b", {'b'}}});   // a: blocks 0-1, b: block 2
    const auto original = read_file(file);

    config_store* s = open(IMAGE_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    uint8_t before[STORE_HEADER_SIZE];
    std::memcpy(before, s->header, sizeof before);

    struct Case {
        const char* what;
        int64_t sector;
    };
    // Replacing "a" may not reuse its own blocks: its new head would be block 3.
    for (const Case& c : {Case{"a data block", 4 + 3}, Case{"the header", 0}}) {
        SCOPED_TRACE(c.what);
        sector_fault fault;
        // The fault hits writes alone, so the reads that follow are not what it tests. Sector 0 is
        // the header; sector 4 + 3 holds block 3, the first free one.
        fault.bad_sector = c.sector;
        fault.bad_ops = SECTOR_FAULT_WRITE;
        sector_set_fault(&fault);
        auto data = lcg_bytes(5, 1000, 256);
        EXPECT_EQ(store_write_record(s, "a", data.data(), data.size()), 0);
        EXPECT_EQ(errno, EIO);
        sector_set_fault(nullptr);
        // The failed replacement is rolled back in memory too: the directory still points to the
        // old blocks, and "a" reads as before.
        EXPECT_EQ(std::memcmp(before, s->header, sizeof before), 0);
        EXPECT_EQ(read_record(s, "a"), PLAIN_1000);
        EXPECT_EQ(read_record(s, "b"), std::vector<uint8_t>{'b'});
    }
    // A short write is a failure too.
    sector_fault fault;
    // With blocks 0 to 2 in use, "c" takes 3 and 4 for its 1000 bytes, so the short write strikes
    // its second block.
    fault.short_write_sector = 4 + 4;
    sector_set_fault(&fault);
    EXPECT_EQ(store_write_record(s, "c", PLAIN_1000.data(), PLAIN_1000.size()), 0);
    sector_set_fault(nullptr);
    EXPECT_EQ(store_record_exists(s, "c"), 0);

    // Once the device failed, the copy is never put in place.
    EXPECT_EQ(store_close(s, 0), 0);
    EXPECT_EQ(read_file(file), original);
    // The only name left in the directory is the image, so the unfinished copy has been removed as
    // well.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"conf.img"});
}

}  // namespace
