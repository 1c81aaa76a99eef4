// Raw floppy access and whole images: geometry, the probe, retries, track
// and file transfers with their progress, cancel and faults.
#include <cerrno>
#include <gtest/gtest.h>
#include <tuple>

#include "platform/sector_device.h"
#include "store/disk.h"
#include "store/store.h"
#include "tests/store/test_image_util.h"
#include "tests/support/temp_dir.h"

namespace {

// Moves images through disk_read_image and disk_write_image on two kinds of store: drive A:,
// mapped to an ordinary file in a temporary directory, and an image file opened by its path.
// ProgressLog is handed to the transfers as user data; record_progress fills it and can cancel at
// a chosen call. Sector faults are installed around a transfer and must be taken out again before
// the next check. The results are then compared on both sides, in the caller's buffer and in the
// file.
struct ProgressLog {
    std::vector<std::tuple<int, int, int, int>> calls;   // track, head, sectors, percent
    size_t cancel_at = 0;                                 // 1-based call that cancels; 0 never
};

// Logs the call before deciding, so the cancelling call is counted as well: with cancel_at 1 the
// log ends with one entry. A return of 1 asks the transfer to stop, 0 lets it go on.
int record_progress(void* user, int track, int head, int sectors, int percent)
{
    auto* log = static_cast<ProgressLog*>(user);
    log->calls.emplace_back(track, head, sectors, percent);
    return log->cancel_at && log->calls.size() >= log->cancel_at ? 1 : 0;
}

TEST(Disk, GeometryAndDriveNames)
{
    struct Case {
        uint32_t absolute, cylinder, head, sector;
    };
    // A cylinder has 2 heads of 18 sectors, and sectors count from 1: 2879 = 79 * 36 + 35 gives
    // cylinder 79, then 35 = 18 + 17 gives head 1, sector 18.
    for (const Case& c : {Case{0, 0, 0, 1}, Case{17, 0, 0, 18}, Case{18, 0, 1, 1}, Case{36, 1, 0, 1},
                          Case{2808, 78, 0, 1}, Case{2879, 79, 1, 18}}) {
        disk_request r = disk_make_request(1, c.absolute, 1, nullptr);
        EXPECT_EQ(std::tie(r.cylinder, r.head, r.sector), std::tie(c.cylinder, c.head, c.sector)) << c.absolute;
        EXPECT_EQ(r.absolute, c.absolute);
        EXPECT_EQ(r.drive, 1u);
    }
    for (const char* name : {"A:", "B:", "a:", "b:"})
        EXPECT_EQ(disk_is_floppy_name(name), 1) << name;
    // A drive name is exactly a letter and a colon; a root path, a device path or a longer path
    // that ends in A: does not count.
    for (const char* name : {"A:\\", "C:", "c:", "A", "/dev/fd0", "x/A:", ""})
        EXPECT_EQ(disk_is_floppy_name(name), 0) << name;
}

class DiskImage : public ::testing::Test {
protected:
    // Must stay ahead of device and file, whose initialisers call dir.path(): members are built in
    // the order of declaration.
    TempDir dir;
    std::string device = dir.path("fd0.img");
    std::string file = dir.path("image.flp");
    const std::vector<uint8_t> whole = lcg_bytes(11, FLOPPY_BYTES, 256);

    void SetUp() override { sector_set_drive_path(0, device.c_str()); }
    void TearDown() override
    {
        // A failed ASSERT leaves the test at once, so the fault and the drive mapping are undone
        // here; otherwise the next test would inherit them.
        sector_set_fault(nullptr);
        sector_set_drive_path(0, nullptr);
    }

    config_store* open(const std::string& name, uint32_t mode)
    {
        return store_create(name.c_str(), mode, nullptr, nullptr);
    }

    // The probe of a drive whose device holds these bytes.
    int probe(size_t sectors)
    {
        write_file(device, std::vector<uint8_t>(sectors * 512, 0));
        store_device dev{};
        // Value-initialising would leave 0 here, which is a valid descriptor number; -1 marks both
        // as not open.
        dev.raw_handle = dev.descriptor = -1;
        // Returning -1 keeps a failed open apart from 0, the answer when no geometry fits.
        if (!disk_raw_open(&dev, 0, 0))
            return -1;
        int n = disk_sectors_per_track(&dev);
        disk_raw_close(&dev);
        return n;
    }
};

TEST_F(DiskImage, FileTransfersGoInTrackPiecesWithProgress)
{
    // Runtime only, to a new file: exactly the runtime image's bytes.
    config_store* s = open(file, IMAGE_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    ProgressLog log;
    ASSERT_EQ(disk_write_image(s, 1, whole.data(), record_progress, &log), 1);
    // The 2808 runtime sectors go in pieces of 18, which makes 156 calls.
    ASSERT_EQ(log.calls.size(), 156u);
    // For a file the piece number is reported as the track and the head stays 0. At i = 77 the
    // percent is 78 * 18 * 100 / 2808 = 50.
    for (size_t i = 0; i < log.calls.size(); ++i)
        EXPECT_EQ(log.calls[i], std::make_tuple(int(i), 0, 18, int((i + 1) * 18 * 100 / 2808))) << i;
    EXPECT_EQ(std::get<3>(log.calls.back()), 100);
    ASSERT_EQ(store_close(s, 0), 1);
    auto bytes = read_file(file);
    ASSERT_EQ(bytes.size(), RUNTIME_BYTES);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin()));

    // Read back as a runtime image file; the whole disk is not there (EIO),
    // and a failed read leaves the buffer alone.
    s = open(file, STORE_MODE_ACCEPT_EMPTY);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> buffer(FLOPPY_BYTES, 0xEE);
    EXPECT_EQ(disk_read_image(s, 0, buffer.data(), nullptr, nullptr), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(buffer, std::vector<uint8_t>(FLOPPY_BYTES, 0xEE));
    ASSERT_EQ(disk_read_image(s, 1, buffer.data(), nullptr, nullptr), 1);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + RUNTIME_BYTES, buffer.begin()));
    EXPECT_EQ(buffer[RUNTIME_BYTES], 0xEE);   // the runtime buffer is never overrun
    store_close(s, 0);

    // The whole disk, into the same file: it grows to a floppy image.
    s = open(file, FLOPPY_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    log = {};
    ASSERT_EQ(disk_write_image(s, 0, whole.data(), record_progress, &log), 1);
    EXPECT_EQ(log.calls.size(), 160u);
    EXPECT_EQ(std::get<3>(log.calls.back()), 100);
    ASSERT_EQ(store_close(s, 0), 1);
    EXPECT_EQ(read_file(file), whole);
}

TEST_F(DiskImage, FloppyTransfersGoTrackByTrack)
{
    write_file(device, std::vector<uint8_t>(FLOPPY_BYTES, 0));
    config_store* s = open("A:", FLOPPY_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    ProgressLog log;
    ASSERT_EQ(disk_write_image(s, 0, whole.data(), record_progress, &log), 1);
    ASSERT_EQ(log.calls.size(), 160u);
    // On a floppy the heads alternate within a track: i = 3 is track 1, head 1, at 4 * 18 * 100 /
    // 2880 = 2 percent.
    for (size_t i = 0; i < log.calls.size(); ++i)
        EXPECT_EQ(log.calls[i], std::make_tuple(int(i / 2), int(i % 2), 18, int((i + 1) * 18 * 100 / 2880))) << i;
    // Read while the store is still open: a floppy write reaches the device without waiting for
    // the close.
    EXPECT_EQ(read_file(device), whole);   // in place

    std::vector<uint8_t> buffer(RUNTIME_BYTES);
    log = {};
    ASSERT_EQ(disk_read_image(s, 1, buffer.data(), record_progress, &log), 1);
    ASSERT_EQ(log.calls.size(), 156u);
    // The last of 156 calls has index 155 = 77 * 2 + 1, so a runtime read stops before tracks 78
    // and 79.
    EXPECT_EQ(log.calls.back(), std::make_tuple(77, 1, 18, 100));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), whole.begin()));
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(DiskImage, CancelAfterTheFirstTrackFails)
{
    write_file(device, whole);
    write_file(file, whole);
    for (const std::string& name : {std::string("A:"), file}) {
        SCOPED_TRACE(name);
        config_store* s = open(name, FLOPPY_WRITE_MODE);
        ASSERT_NE(s, nullptr);
        std::vector<uint8_t> buffer(RUNTIME_BYTES, 0xEE);
        ProgressLog log;
        log.cancel_at = 1;
        EXPECT_EQ(disk_read_image(s, 1, buffer.data(), record_progress, &log), 0);
        EXPECT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(buffer, std::vector<uint8_t>(RUNTIME_BYTES, 0xEE));

        // Even the last track's answer counts.
        log = {};
        // Call 156 comes with the last runtime track, yet a cancel there still fails the read and
        // leaves the buffer as it was.
        log.cancel_at = 156;
        EXPECT_EQ(disk_read_image(s, 1, buffer.data(), record_progress, &log), 0);
        EXPECT_EQ(buffer, std::vector<uint8_t>(RUNTIME_BYTES, 0xEE));

        log = {};
        log.cancel_at = 1;
        const std::vector<uint8_t> zeros(FLOPPY_BYTES, 0);
        EXPECT_EQ(disk_write_image(s, 0, zeros.data(), record_progress, &log), 0);
        EXPECT_EQ(log.calls.size(), 1u);
        // A file keeps its old bytes however the store is closed; a floppy
        // has its first track written.
        const bool floppy = name == "A:";
        // After a cancelled write the file store reports failure even on a normal close, as its
        // new contents are not put in place. The floppy was written directly, so its close
        // succeeds.
        EXPECT_EQ(store_close(s, 0), floppy ? 1 : 0);
        auto bytes = read_file(floppy ? device : file);
        // One track is 18 * 512 = 9216 bytes. They are zero only on the floppy; the bytes after
        // them must hold the old pattern in both cases.
        EXPECT_EQ(std::all_of(bytes.begin(), bytes.begin() + 9216, [](uint8_t b) { return b == 0; }), floppy);
        EXPECT_TRUE(std::equal(bytes.begin() + 9216, bytes.end(), whole.begin() + 9216));
    }
}

TEST_F(DiskImage, ProbeRetriesAndFaults)
{
    // The last sector of track 0 that reads tells the geometry.
    for (auto [sectors, answer] : {std::pair{2880, 18}, std::pair{17, 15}, std::pair{14, 9}, std::pair{8, 0}})
        EXPECT_EQ(probe(sectors), answer) << sectors;
    // A device without sectors still opens, so the answer is 0 and not the -1 of a failed open.
    EXPECT_EQ(probe(0), 0);

    write_file(device, whole);
    config_store* s = open("A:", STORE_MODE_ACCEPT_EMPTY);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> buffer(RUNTIME_BYTES, 0xEE);
    const std::vector<uint8_t> untouched = buffer;

    struct Case {
        const char* what;
        sector_fault fault;
        size_t tracks;   // progress calls before the failure
    };
    // Builds one fault: a sector of -1 leaves that kind of fault out, and a failure count of -1
    // makes it last.
    auto fault = [](int64_t sector, int ops, int failures, int64_t short_write = -1) {
        sector_fault f;
        f.bad_sector = sector;
        f.bad_ops = ops;
        f.failures = failures;
        f.short_write_sector = short_write;
        return f;
    };
    // Sector 17 is the last of track 0, so without it the probe cannot find 18 sectors and the
    // image fails before any progress call. Sector 10 * 18 + 3 = 183 lies in track 10, after the
    // ten good tracks 0 to 9.
    const std::vector<Case> reads = {
        {"not a 1.44 MB disk", fault(17, SECTOR_FAULT_READ, -1), 0},
        {"a bad track", fault(10 * 18 + 3, SECTOR_FAULT_READ, -1), 10},
        // Track transfers are not retried: one failure fails the image.
        {"a track failing once", fault(20 * 18, SECTOR_FAULT_READ, 1), 20},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.what);
        sector_set_fault(&c.fault);
        ProgressLog log;
        EXPECT_EQ(disk_read_image(s, 1, buffer.data(), record_progress, &log), 0);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(log.calls.size(), c.tracks);
        EXPECT_EQ(buffer, untouched);
        sector_set_fault(nullptr);
    }

    // Single sectors are tried three times.
    for (auto [failures, ok] : {std::pair{2, true}, std::pair{3, false}}) {
        // Each round installs its own fault with its own count: two failures leave the third try
        // to succeed, three use up the tries.
        sector_fault f = fault(5, SECTOR_FAULT_READ, failures);
        sector_set_fault(&f);
        uint8_t sector[512];
        EXPECT_EQ(disk_read(s->device, 5, sector, 512), ok ? 512 : -1) << failures;
        sector_set_fault(nullptr);
    }
    store_close(s, 0);

    // A short write fails a floppy image write.
    s = open("A:", FLOPPY_WRITE_MODE);
    ASSERT_NE(s, nullptr);
    sector_fault f = fault(-1, 0, 0, 100);
    sector_set_fault(&f);
    ProgressLog log;
    EXPECT_EQ(disk_write_image(s, 1, whole.data(), record_progress, &log), 0);
    EXPECT_EQ(errno, EIO);
    // Sector 100 is in the sixth track, sectors 90 to 107, so 100 / 18 = 5 whole tracks were
    // reported before the failure.
    EXPECT_EQ(log.calls.size(), 100u / 18);
    sector_set_fault(nullptr);
    store_close(s, 0);
}

TEST_F(DiskImage, OnlyImageStoresHoldImages)
{
    std::vector<uint8_t> buffer(RUNTIME_BYTES);
    EXPECT_EQ(disk_read_image(nullptr, 1, buffer.data(), nullptr, nullptr), 0);
    EXPECT_EQ(errno, EINVAL);
    // A configuration file opens as a store but holds no disk image, so the transfer is refused
    // with EINVAL, just as for a null store.
    config_store* s = open(dir.path("conf.VKcfg"), STORE_MODE_WRITE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(disk_write_image(s, 1, buffer.data(), nullptr, nullptr), 0);
    EXPECT_EQ(errno, EINVAL);
    store_close(s, STORE_CLOSE_ABORT);
}

}  // namespace
