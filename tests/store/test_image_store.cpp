// Image stores: what each name and mode opens, saving on a copy of a file,
// and floppy drives mapped onto image files.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "platform/sector_device.h"
#include "store/store.h"
#include "tests/store/test_image_util.h"
#include "tests/support/temp_dir.h"

namespace {

// Lays out a whole floppy in memory: the runtime from byte 0, then an area at sector 2808 holding
// one record. With 512-byte sectors the area begins at byte 1437696, right where the runtime ends.
std::vector<uint8_t> floppy_with_record(const std::vector<uint8_t>& runtime, const std::string& name,
                                        const std::vector<uint8_t>& data)
{
    AreaFixture area('4', 2808, FLOPPY_BYTES);
    std::copy(runtime.begin(), runtime.end(), area.bytes.begin());
    area.entry(0, name, 0);
    area.chain({0}, data);
    return area.bytes;
}

// Leaves out the terminating zero, so "flp" gives 3 bytes, the same as a record written with its
// bare length.
std::vector<uint8_t> text(const char* s)
{
    return std::vector<uint8_t>(s, s + std::strlen(s));
}

// The mask drops the file type bits so that the result compares directly with values such as 0600.
// A file that cannot be examined gives 0, which fails such a comparison.
mode_t file_mode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class ImageStore : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    std::string file = dir.path("conf.flp");
    const std::vector<uint8_t> runtime = lcg_bytes(3, RUNTIME_BYTES, 256);

    // Runs after a failed ASSERT too, so no fault or drive path reaches the next test.
    // FloppyHeaderReadsAreRetried ends with its fault still set and relies on this.
    void TearDown() override
    {
        sector_set_fault(nullptr);
        sector_set_drive_path(0, nullptr);
        sector_set_drive_path(1, nullptr);
    }

    // Opens the fixture's own file unless a name is given. The caller closes the store.
    config_store* open(uint32_t mode, const std::string& name = "")
    {
        return store_create((name.empty() ? file : name).c_str(), mode, nullptr, nullptr);
    }
};

TEST_F(ImageStore, WhatEachFileOpensAs)
{
    // The same kind of area at sector 0, with no runtime before it. Its text "zero" differs from
    // the floppy's "flp", so the record read shows which layout was found.
    AreaFixture at_zero('4', 0);
    at_zero.entry(0, "rec", 0);
    at_zero.chain({0}, text("zero"));
    std::vector<uint8_t> stream(36, 0);
    // Copies seven letters and their terminating zero. The end mark that follows is eight letters
    // without one, so it fills bytes 8 to 15 and the remaining 20 bytes stay zero.
    std::memcpy(stream.data(), "VKSV300", 8);
    std::memcpy(stream.data() + 8, "-theEnd-", 8);
    std::vector<uint8_t> cut_header(at_zero.bytes.begin(), at_zero.bytes.begin() + 100);

    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> bytes;   // none: no file
        uint32_t mode;
        int error;                // 0: opens
        // The defaults from here on let the rows that expect an error stop after the error number.
        uint32_t flags = 0;       // expected store flags
        int empty = -1;           // expected store_is_empty, -1 unchecked
        const char* rec = nullptr;
    };
    // Zeroed contents open as an empty store in mode 2 but give ENOENT in mode 0. Foreign text
    // gives EINVAL in both, so accepting empty does not extend to contents that are not
    // recognised.
    const std::vector<Case> cases = {
        {"floppy image with an area", floppy_with_record(runtime, "rec", text("flp")), 6, 0, 0, 0, "flp"},
        {"runtime image file", runtime, 2, 0, 0, 1},
        {"empty file", std::vector<uint8_t>{}, 2, 0, 0, 1},
        {"zeroed image", std::vector<uint8_t>(8192, 0), 2, 0, 0, 1},
        {"image file with an area", at_zero.bytes, 0, 0, 0, 0, "zero"},
        {"stream file found by its magic", stream, 2, 0, STORE_STREAM | STORE_CLOSE_FILE},
        {"zeroed image without accepting empty", std::vector<uint8_t>(8192, 0), 0, ENOENT},
        {"a small file of other bytes", text("hello, world\n"), 2, EINVAL},
        {"a small file of other bytes, not accepting empty", text("hello, world\n"), 0, EINVAL},
        {"an area header cut short", cut_header, 2, EINVAL},
        {"no such file", std::nullopt, 2, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous row's file; otherwise the row without a file would open what was
        // left behind.
        std::remove(file.c_str());
        if (c.bytes)
            write_file(file, *c.bytes);
        config_store* s = open(c.mode);
        if (c.error) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(errno, c.error);
            if (c.error == EINVAL) {
                EXPECT_NE(rmc_last_error_text().find("not a configuration file"), std::string::npos);
            }
            continue;
        }
        ASSERT_NE(s, nullptr);
        // Compared as a whole, not masked, so an image that opens with a stray flag fails too.
        EXPECT_EQ(s->flags, c.flags);
        if (c.empty >= 0) {
            EXPECT_EQ(store_is_empty(s), c.empty);
        }
        if (c.rec) {
            EXPECT_EQ(read_record(s, "rec"), text(c.rec));
        }
        EXPECT_EQ(store_close(s, 0), 1);
        if (c.bytes) {
            EXPECT_EQ(read_file(file), *c.bytes);   // reading changes nothing
        }
    }
    // A directory is refused with its own error, even when empty stores are accepted.
    EXPECT_EQ(open(STORE_MODE_ACCEPT_EMPTY, dir.path("")), nullptr);
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(ImageStore, WritingModes)
{
    // A plain file opened for writing is a stream unless the image is kept.
    for (uint32_t mode : {STORE_MODE_WRITE, STORE_MODE_WRITE | STORE_MODE_ACCEPT_EMPTY}) {
        config_store* s = open(mode);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->flags & STORE_STREAM);
        // Aborted rather than closed normally, because the next step needs the file not to exist
        // yet.
        store_close(s, STORE_CLOSE_ABORT);
    }

    // Kept as an image, a new file without an area gets one at once, and
    // only owner permissions.
    config_store* s = open(STORE_MODE_WRITE | STORE_MODE_KEEP_IMAGE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags & STORE_STREAM, 0u);
    // Valid and empty together mean that an area exists but holds no records. Further down, a file
    // without an area is not valid at all.
    EXPECT_EQ(store_is_valid(s), 1);
    EXPECT_EQ(store_is_empty(s), 1);
    ASSERT_EQ(store_close(s, 0), 1);
    auto bytes = read_file(file);
    // 36864 bytes: the area alone, with no room for a runtime before it.
    EXPECT_EQ(bytes.size(), 72u * 512);
    // The string ends at the first zero byte, so this checks the name and its terminator at the
    // very start of the file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "NATHDR4");
    EXPECT_EQ(file_mode(file), 0600u);

    // Accepting empty, nothing is written until asked; an existing file
    // keeps its permissions only where they are narrower than owner-only.
    write_file(file, runtime);
    ::chmod(file.c_str(), 0640);
    s = open(IMAGE_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(store_is_valid(s), 0);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_EQ(store_close(s, 0), 1);
    EXPECT_EQ(read_file(file), runtime);
    // 0640 loses its group read bit and ends as 0600, although the contents did not change.
    EXPECT_EQ(file_mode(file), 0600u);

    // A folder that does not exist.
    EXPECT_EQ(open(FLOPPY_WRITE_MODE, dir.path("none/x.flp")), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ImageStore, SavesGoToACopyRenamedByClose)
{
    const auto original = floppy_with_record(runtime, "old", text("kept"));
    write_file(file, original);

    // No store_format follows, since formatting would start a new area and the record "old" has to
    // survive the save.
    config_store* s = open(FLOPPY_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(store_write_record(s, "new", "added", 5), 1);
    EXPECT_EQ(read_file(file), original);   // nothing reaches the file before close
    // An aborted copy reports 0, where a completed close reports 1.
    EXPECT_EQ(store_close(s, STORE_CLOSE_ABORT), 0);
    EXPECT_EQ(read_file(file), original);
    // The listing must show the one name, which proves that the working copy is gone after the
    // abort. The same check follows the successful close.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"conf.flp"});

    s = open(FLOPPY_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(store_write_record(s, "new", "added", 5), 1);
    ASSERT_EQ(store_close(s, 0), 1);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"conf.flp"});
    const auto saved = read_file(file);
    ASSERT_EQ(saved.size(), FLOPPY_BYTES);
    EXPECT_TRUE(std::equal(runtime.begin(), runtime.end(), saved.begin()));   // sectors never written keep their bytes

    s = open(STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_record(s, "old"), text("kept"));
    EXPECT_EQ(read_record(s, "new"), text("added"));
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(ImageStore, FloppyDrivesMapOntoTheirDevices)
{
    const std::string device_a = dir.path("fd0.img");
    const std::string device_b = dir.path("fd1.img");
    write_file(device_a, std::vector<uint8_t>(FLOPPY_BYTES, 0));
    write_file(device_b, floppy_with_record(runtime, "rec", text("on b")));
    sector_set_drive_path(0, device_a.c_str());
    sector_set_drive_path(1, device_b.c_str());
    EXPECT_EQ(sector_drive_path(0), device_a);

    // An unformatted disk accepted as empty.
    config_store* s = open(FLOPPY_WRITE_MODE, "A:");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->base_sector, 2808);
    EXPECT_EQ(s->device->device_flags & (DEVICE_RAW_FLOPPY | DEVICE_LOCKED | DEVICE_OPEN),
              DEVICE_RAW_FLOPPY | DEVICE_LOCKED | DEVICE_OPEN);
    // Empty for want of an area, which is why errno is ENOENT and the store is not valid. errno is
    // checked before the next store call can change it.
    EXPECT_EQ(store_is_empty(s), 1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(store_is_valid(s), 0);

    // The drive is locked while the store is open.
    EXPECT_EQ(open(STORE_MODE_ACCEPT_EMPTY, "a:"), nullptr);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_NE(rmc_last_error_text().find("A: is in use"), std::string::npos);

    // A floppy is written in place, whatever the close says.
    ASSERT_EQ(store_format(s), 1);
    ASSERT_EQ(store_write_record(s, "rec", "on a", 4), 1);
    // Read from the device file while the store is still open, so the write has arrived without
    // waiting for close.
    auto bytes = read_file(device_a);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[RUNTIME_BYTES])), "NATHDR4");
    // The abort returns 1 here because there is no copy to discard; the loop below finds "on a"
    // still on the disk.
    EXPECT_EQ(store_close(s, STORE_CLOSE_ABORT), 1);

    for (auto [name, want] : {std::pair{"a:", "on a"}, std::pair{"B:", "on b"}}) {
        s = open(0, name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(read_record(s, "rec"), text(want));
        EXPECT_EQ(store_close(s, 0), 1);
    }

    // Opening for writing a drive holding no area initialises it; reading it fails.
    write_file(device_a, std::vector<uint8_t>(FLOPPY_BYTES, 0));
    // This failed open must also give up the drive's lock, or the open for writing that follows
    // would find it in use.
    EXPECT_EQ(open(0, "A:"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    s = open(STORE_MODE_WRITE, "A:");
    ASSERT_NE(s, nullptr);
    // The same mode on a plain file gives a stream; a drive is opened as an image.
    EXPECT_EQ(s->flags & STORE_STREAM, 0u);
    EXPECT_EQ(store_is_valid(s), 1);
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(ImageStore, FloppyHeaderReadsAreRetried)
{
    const std::string device = dir.path("fd0.img");
    write_file(device, floppy_with_record(runtime, "rec", text("ok")));
    sector_set_drive_path(0, device.c_str());

    struct Case {
        int failures;
        bool opens;
    };
    // The header read gets three attempts: two failures leave the third to succeed, and three use
    // them all up.
    for (const Case& c : {Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.failures);
        sector_fault fault;
        // The second sector of the area, which is read while the store is being opened.
        fault.bad_sector = 2808 + 1;
        fault.bad_ops = SECTOR_FAULT_READ;
        fault.failures = c.failures;
        sector_set_fault(&fault);
        config_store* s = open(STORE_MODE_ACCEPT_EMPTY, "A:");
        // Lifted straight after the open, so the record read below meets no fault. errno is
        // checked only after this call, which therefore has to leave it alone.
        sector_set_fault(nullptr);
        EXPECT_EQ(s != nullptr, c.opens);
        if (!s) {
            EXPECT_EQ(errno, EIO);
            EXPECT_NE(rmc_last_error_text().find("floppy"), std::string::npos);
            continue;
        }
        EXPECT_EQ(read_record(s, "rec"), text("ok"));
        store_close(s, 0);
    }

    // A disk too short to hold the area cannot be read at all.
    write_file(device, std::vector<uint8_t>(100 * 512, 0));
    EXPECT_EQ(open(STORE_MODE_ACCEPT_EMPTY, "A:"), nullptr);
    EXPECT_EQ(errno, EIO);
    // Nor can a record on a sector that keeps failing: EIO, never an absent record.
    write_file(device, floppy_with_record(runtime, "rec", text("ok")));
    config_store* s = open(STORE_MODE_ACCEPT_EMPTY, "A:");
    ASSERT_NE(s, nullptr);
    sector_fault fault;
    // Sector 2812 is not needed for opening, so the store opens and the fault strikes only when
    // the record is read.
    fault.bad_sector = 2808 + 4;
    fault.bad_ops = SECTOR_FAULT_READ;
    sector_set_fault(&fault);
    // A failed read and an empty record both give an empty vector, so the errno check is what
    // tells them apart.
    EXPECT_EQ(read_record(s, "rec"), std::vector<uint8_t>{});
    EXPECT_EQ(errno, EIO);
    // One unreadable record does not make the area itself invalid.
    EXPECT_EQ(store_is_valid(s), 1);
    store_close(s, 0);
}

}  // namespace
