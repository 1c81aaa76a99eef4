// Stream files: exact bytes, reads in any order, damage and safe saving.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "config/bytes.h"
#include "platform/sector_device.h"
#include "store/store.h"
#include "tests/support/temp_dir.h"

namespace {

// Saves records to stream files in a temporary folder, reads them back, and compares both the
// results and the raw bytes. A stream is a run of 36-byte headers, each followed by its data, and
// ends with a header named -theEnd- of length 0. The expected bytes are built by hand here, so the
// store is not checked against itself. A save goes through create, write and close, and the target
// changes only at a successful close. The last two tests cover refused opens and the error text
// that falls back to errno.
std::vector<uint8_t> header(const char* name, uint32_t length)
{
    std::vector<uint8_t> h(36, 0);
    // Eight bytes take in the literal's terminating zero, so the name starts at offset 8.
    std::memcpy(h.data(), "VKSV300", 8);
    // At most 19 characters are copied, which leaves a zero behind a cut name:
    // a-name-longer-than-twenty becomes a-name-longer-than-.
    std::memcpy(h.data() + 8, name, std::min<size_t>(std::strlen(name), 19));
    put_le32(h.data() + 28, length);
    return h;
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& part)
{
    out.insert(out.end(), part.begin(), part.end());
}

class StreamStore : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = dir.path("conf.VKcfg");

    // A failed ASSERT leaves only this helper; the calling test runs on.
    void write_records(const std::vector<std::pair<std::string, std::string>>& records)
    {
        config_store* s = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->flags & (STORE_STREAM | STORE_WRITING), STORE_STREAM | STORE_WRITING);
        for (auto& [name, data] : records)
            ASSERT_EQ(store_write_record(s, name.c_str(), data.data(), data.size()), 1);
        ASSERT_EQ(store_close(s, 0), 1);
    }

    // A failed read returns 0 bytes and so an empty string, just as an empty record would. Callers
    // look at errno to tell why.
    std::string read(config_store* s, const char* name, size_t size = 64)
    {
        std::vector<char> buf(size);
        size_t n = store_read_record(s, name, buf.data(), size);
        return std::string(buf.data(), n);
    }
};

TEST_F(StreamStore, WritesExactBytesAndClosingRecord)
{
    write_records({{"netInfo", "abc"}, {"a-name-longer-than-twenty", "xy"}});
    std::vector<uint8_t> want;
    append(want, header("netInfo", 3));
    append(want, {'a', 'b', 'c'});
    append(want, header("a-name-longer-than-", 2));
    append(want, {'x', 'y'});
    append(want, header("-theEnd-", 0));
    EXPECT_EQ(read_file(file), want);
}

TEST_F(StreamStore, ReadsInAnyOrderAndReportsAbsence)
{
    write_records({{"one", "1111"}, {"two", "22"}, {"three", "333"}, {"a-name-longer-than-twenty", "cut"}});
    config_store* s = store_create(file.c_str(), 0, nullptr, nullptr);   // plain path, detected
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flags & STORE_STREAM);
    EXPECT_EQ(read(s, "one"), "1111");      // quick look
    EXPECT_EQ(read(s, "two"), "22");        // quick look
    EXPECT_EQ(read(s, "one"), "1111");      // scan from the start
    EXPECT_EQ(read(s, "three"), "333");
    EXPECT_EQ(read(s, "a-name-longer-than-"), "cut");
    // The name asked for is not cut to fit: the record is stored under its first 19 characters,
    // and only that form finds it.
    EXPECT_EQ(read(s, "a-name-longer-than-twenty"), "");
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read(s, "missing"), "");
    EXPECT_EQ(errno, ENOENT);

    // The rest of the interface of a stream.
    EXPECT_EQ(store_delete_record(s, "one"), 0);
    // A stream answers 1 even for a name that was never written, so this is no proof that a record
    // is there; a read is.
    EXPECT_EQ(store_record_exists(s, "anything"), 1);
    EXPECT_EQ(store_is_empty(s), 0);
    EXPECT_EQ(store_is_valid(s), 1);
    EXPECT_EQ(store_is_remote(s), 0);
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST_F(StreamStore, DamagedStreams)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* name;
        size_t size;
        int error;
    };
    std::vector<uint8_t> good;
    append(good, header("rec", 4));
    append(good, {1, 2, 3, 4});
    std::vector<uint8_t> closed = good;
    append(closed, header("-theEnd-", 0));
    // The header promises 10 bytes and 3 follow, so the data ends early although the header itself
    // is good.
    std::vector<uint8_t> truncated;
    append(truncated, header("rec", 10));
    append(truncated, {1, 2, 3});
    std::vector<uint8_t> bad_magic = closed;
    bad_magic[0] = 'X';
    // 36 bytes of z fill the place of a whole second header, so the scan meets a wrong magic and
    // not a short file.
    std::vector<uint8_t> bad_second = good;
    append(bad_second, std::vector<uint8_t>(36, 'z'));

    // ENOENT needs the closing record to be reached. A stream that merely stops after its last
    // record cannot prove a name absent, hence EINVAL. A buffer of 3 for a record of 4 fails
    // outright and does not get a shortened record.
    const std::vector<Case> cases = {
        {"buffer one byte short", closed, "rec", 3, EINVAL},
        {"record cut short", truncated, "rec", 64, EIO},
        {"absent without closing record", good, "other", 64, EINVAL},
        {"absent in a closed stream", closed, "other", 64, ENOENT},
        {"corrupt header in the scan", bad_second, "other", 64, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file, c.bytes);
        // The open must succeed even for damaged bytes; the error shows only when a record is
        // read.
        config_store* s = store_create(file.c_str(), STORE_MODE_STREAM_PATH, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        std::vector<uint8_t> buf(c.size);
        EXPECT_EQ(store_read_record(s, c.name, buf.data(), buf.size()), 0u);
        EXPECT_EQ(errno, c.error);
        store_close(s, 0);
    }

    // A file that is not a stream: opened as a stream it answers EINVAL.
    write_file(file, bad_magic);
    config_store* s = store_create(file.c_str(), STORE_MODE_STREAM_PATH, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    uint8_t buf[8];
    EXPECT_EQ(store_read_record(s, "rec", buf, sizeof buf), 0u);
    EXPECT_EQ(errno, EINVAL);
    store_close(s, 0);
}

TEST_F(StreamStore, FailedOrAbortedSaveKeepsTheOldFile)
{
    write_records({{"old", "data"}});
    const auto before = read_file(file);

    config_store* s = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(store_format(s), 1);
    ASSERT_EQ(store_write_record(s, "new", "x", 1), 1);
    EXPECT_EQ(read_file(file), before);            // nothing reaches the target before close
    // 0 is the expected answer to an abort; a completed save returns 1.
    EXPECT_EQ(store_close(s, STORE_CLOSE_ABORT), 0);
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"conf.VKcfg"});   // no temporary left

    // A completed save replaces the file as a whole: the record old is gone, not kept beside new.
    write_records({{"new", "x"}});
    std::vector<uint8_t> want;
    append(want, header("new", 1));
    append(want, {'x'});
    append(want, header("-theEnd-", 0));
    EXPECT_EQ(read_file(file), want);
}

TEST(StoreOpen, RefusalsAndErrors)
{
    TempDir dir;
    EXPECT_EQ(store_close(nullptr, 0), 1);
    EXPECT_EQ(store_create(nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);

    // A missing folder is already reported when the store is created, before any record is
    // written.
    EXPECT_EQ(store_create(dir.path("none/x.VKcfg").c_str(), STORE_MODE_WRITE, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(store_create(dir.path("missing.VKcfg").c_str(), 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);

    // A drive whose device is missing fails plainly, naming the drive.
    sector_set_drive_path(0, dir.path("no-such-device").c_str());
    sector_set_drive_path(1, dir.path("no-such-device").c_str());
    for (const char* name : {"A:", "b:"}) {
        EXPECT_EQ(store_create(name, 0, nullptr, nullptr), nullptr);
        EXPECT_EQ(errno, ENOENT);
        // Clearing bit 0x20 makes an ASCII letter upper case: b is 0x62 and becomes 0x42, B. The
        // name b: must therefore be reported as drive B:.
        EXPECT_NE(rmc_last_error_text().find(std::string("drive ") + char(name[0] & ~0x20) + ":"), std::string::npos);
    }
    // Null clears the paths set above, which would otherwise still hold for tests run later in the
    // same process.
    sector_set_drive_path(0, nullptr);
    sector_set_drive_path(1, nullptr);
    // An appliance name that does not parse fails before any connection.
    EXPECT_EQ(store_create("DERADOD:/127.0.0.1", STORE_MODE_REMOTE, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // A zeroed image holds no area: refused unless an empty store is accepted.
    write_file(dir.path("image.flp"), std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(store_create(dir.path("image.flp").c_str(), 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);
    config_store* s = store_create(dir.path("image.flp").c_str(), STORE_MODE_ACCEPT_EMPTY, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(store_is_empty(s), 1);
    EXPECT_EQ(store_close(s, 0), 1);
}

TEST(LastError, TextOrSystemText)
{
    rmc_set_error_text("Appliance says no");
    EXPECT_EQ(rmc_last_error_text(), "Appliance says no");
    // A text of blanks only counts as no text, so the message comes from errno again.
    rmc_set_error_text("  \t");
    errno = ENOENT;
    EXPECT_EQ(rmc_last_error_text(), std::strerror(ENOENT));
    rmc_clear_error();
    errno = EIO;
    EXPECT_EQ(rmc_last_error_text(), std::strerror(EIO));
}

}  // namespace
