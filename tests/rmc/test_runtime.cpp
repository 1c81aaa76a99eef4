// test_runtime.cpp -- version marks of runtime images, the version text, and
// runtime update files checked and sent to the fake appliance.
#include "tests/rmc/link_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "rmc/rmc_admin.h"
#include "rmc/runtime.h"
#include "store/disk.h"
#include "tests/support/temp_dir.h"

namespace {

// The fixtures were made once with tar (see tests/data/runtime/README).
std::string data_path(const std::string& name)
{
    // Without the variable the path is relative, so the tests must then be started from the folder
    // that holds tests/data.
    const char* root = std::getenv("VK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/runtime/" + name;
}

// The word follows the mark directly, big-endian and with no NUL between them. A negative word,
// the default, writes the mark alone, so words from 0x80000000 up cannot be planted this way. The
// caller makes sure that mark and word fit in the image.
void put_mark(std::vector<uint8_t>& image, size_t at, const char* mark, int32_t word = -1)
{
    const size_t n = std::strlen(mark);
    std::memcpy(image.data() + at, mark, n);
    if (word >= 0)
        put_be32(image.data() + at + n, static_cast<uint32_t>(word));
}

// The limits apply to where a mark starts: a version mark may begin at 10239 at the latest, the
// boot mark at 2047. The boot mark carries no word and stands for the fixed version 0x12000200.
TEST(RuntimeVersion, MarksAreFoundInTheirWindows)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<size_t, const char*, int32_t>> marks;
        int found;
        uint32_t version;
    };
    // Marks are written in the order listed, not by offset. In the first row the one at 100 goes
    // in first, yet the one at 50 must win, so position decides and not the kind of mark.
    const Case cases[] = {
        {"earlier mark wins", {{100, "VKvers", 0x23000000}, {50, "DeradodVersion", 0x13010100}}, 1, 0x13010100},
        {"long mark at the window's end", {{10239, "DeradodVersion", 0x14020000}}, 1, 0x14020000},
        {"short mark at the window's end", {{10239, "VKvers", 0x15000100}}, 1, 0x15000100},
        {"long mark past the window", {{10240, "DeradodVersion", 0x14020000}}, 0, 0},
        {"boot mark at its window's end", {{2047, " VELK BOOT ", -1}}, 1, 0x12000200},
        {"boot mark past its window", {{2048, " VELK BOOT ", -1}}, 0, 0},
        {"a version mark beats the boot mark", {{0, " VELK BOOT ", -1}, {9000, "VKvers", 0x71000000}}, 1,
         0x71000000},
        {"no mark", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image(DISK_RUNTIME_BYTES, 0);
        for (const auto& [at, mark, word] : c.marks)
            put_mark(image, at, mark, word);
        // A value that no row expects, so a search that reports success without storing a version
        // is noticed. What the variable holds after a failed search is not checked.
        version_word v = 0xdeadbeef;
        EXPECT_EQ(runtime_find_version(image.data(), image.size(), &v), c.found);
        if (c.found) {
            EXPECT_EQ(v, c.version);
        }
    }

    // The smallest buffer the whole window needs; a mark whose word would
    // lie past the buffer does not count.
    std::vector<uint8_t> exact(10239 + 14 + 4, 0);
    put_mark(exact, 10239, "DeradodVersion", 0x13010100);
    version_word v = 0;
    EXPECT_EQ(runtime_find_version(exact.data(), exact.size(), &v), 1);
    EXPECT_EQ(v, 0x13010100u);
    EXPECT_EQ(runtime_find_version(exact.data(), exact.size() - 1, &v), 0);
}

TEST(RuntimeVersion, TextTable)
{
    struct Case {
        uint32_t word;
        const char* text;
    };
    // The top hex digit picks the product and the next one is the major number; two bytes for the
    // other numbers follow. In the last byte 0x80 flags a pre-release and the rest counts letters
    // from a: 0x13010182 is Gold, 3, 1, 1 and letter 2, so c.
    const Case cases[] = {
        {0x13010100, "Velk Box Gold 3.1.1"},
        {0x12000200, "Velk Box Gold 2.0.2"},
        {0x24020300, "Velk Box Bronze 4.2.3"},
        {0x3f0a0b00, "Velk Box Sample 15.10.11"},
        {0x40000000, "Velk Box Bench 0.0.0"},
        {0x5fffff00, "Velk Box VK-S 15.255.255"},
        {0x61000000, "Velk Box VK-Chip 1.0.0"},
        {0x71000000, "Velk Box VK-M 1.0.0"},
        {0x81000000, "Velk Box VK-L 1.0.0"},
        {0x13010182, "Velk Box Gold 3.1.1 pre-release c"},
        {0x13010180, "Velk Box Gold 3.1.1 pre-release a"},
        {0x13010102, "Velk Box Gold 3.1.1"},   // a letter without the flag shows nothing
        {0x93010182, "Unknown product"},
        {0x03010100, "Unknown product"},
        {0xf0000000, "Unknown product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[64];
        version_to_text(c.word, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }

    // Ten bytes hold nine characters and the NUL, which cuts the text right after "Velk Box ". The
    // 0x7f filling would show a missing terminator.
    char small[10];
    std::memset(small, 0x7f, sizeof small);
    version_to_text(0x13010100, small, sizeof small);
    EXPECT_STREQ(small, "Velk Box ");
    // With room for one byte only the terminator is written.
    char one[1] = {'x'};
    version_to_text(0x13010100, one, sizeof one);
    EXPECT_EQ(one[0], 0);
}

class RuntimeFiles : public LinkTest {
protected:
    // The accepted fixture with some of its bytes replaced.
    std::string variant(const std::string& name, size_t at, const std::string& bytes, size_t keep = SIZE_MAX)
    {
        // The replacement overwrites bytes and does not lengthen the file, so it has to lie within
        // the fixture. Cutting to keep comes afterwards and counts from the start of the file,
        // header included.
        auto data = read_file(data_path("update-ustar.rtm"));
        std::memcpy(data.data() + at, bytes.data(), bytes.size());
        if (keep < data.size())
            data.resize(keep);
        const std::string path = dir.path(name);
        write_file(path, data);
        return path;
    }

    // Every test gets a new fixture object and with it its own folder. Within one test the names
    // must differ, since a second variant of the same name would overwrite the first.
    TempDir dir;
};

TEST_F(RuntimeFiles, CheckAcceptsUstarAndRefusesTheRest)
{
    EXPECT_EQ(runtime_file_check(data_path("update-ustar.rtm").c_str()), 1) << rmc_last_error_text();
    struct Case {
        const char* name;
        std::string path;
        int err;
    };
    // The variants are all written while this table is built, before the first check. The tar
    // block starts after the 20-byte header and has its magic at 257, so 20 + 257 + 5 is the byte
    // behind "ustar": a NUL in the accepted format, a blank in GNU tar's. 20 + 511 is one byte
    // short of a full first block.
    const Case cases[] = {
        {"GNU tar", data_path("update-gnu.rtm"), EINVAL},
        {"other header", variant("other.rtm", 0, "VKrt-v2"), EINVAL},
        {"ustar without its NUL", variant("nonul.rtm", 20 + 257 + 5, " "), EINVAL},
        {"header and part of the first block", variant("short.rtm", 0, "", 20 + 511), EINVAL},
        {"header only", variant("header.rtm", 0, "", 20), EINVAL},
        {"missing", dir.path("absent.rtm"), ENOENT},
        {"a folder", std::filesystem::temp_directory_path().string(), EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal is the return value 0 with the reason in errno. Only the absent file keeps the
        // system's own error; a folder, though it exists, counts as invalid content.
        EXPECT_EQ(runtime_file_check(c.path.c_str()), 0);
        EXPECT_EQ(errno, c.err);
    }
    // The header's magic is compared without regard to case.
    EXPECT_EQ(runtime_file_check(variant("case.rtm", 0, "vkRT-V1").c_str()), 1);
    EXPECT_EQ(runtime_file_check(nullptr), 0);
}

TEST_F(RuntimeFiles, UploadSendsTheWholeFile)
{
    open();
    const auto file = read_file(data_path("update-ustar.rtm"));
    // Opening the store may have left requests in the log; it is emptied so that the single entry
    // expected below is the upload itself.
    fake->clear_log();
    ASSERT_EQ(runtime_upload(store, data_path("update-ustar.rtm").c_str()), 1) << rmc_last_error_text();
    const auto log = fake->requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, RMC_CMD_RUNTIME_UPLOAD);
    // The file travels in two parts, the 20-byte header as first body and everything after it as
    // second, with nothing lost or repeated at the seam.
    EXPECT_EQ(log[0].body1, std::vector<uint8_t>(file.begin(), file.begin() + 20));
    EXPECT_EQ(log[0].body2, std::vector<uint8_t>(file.begin() + 20, file.end()));

    // The same file has just been accepted, so this failure comes from the appliance alone. Its
    // error number must arrive in errno and its text as the last error.
    fake->queue_reply(RMC_CMD_RUNTIME_UPLOAD, FakeAppliance::refusal(28, "No room for the runtime"));
    EXPECT_EQ(runtime_upload(store, data_path("update-ustar.rtm").c_str()), 0);
    EXPECT_EQ(errno, 28);
    EXPECT_EQ(rmc_last_error_text(), "No room for the runtime");
}

TEST_F(RuntimeFiles, UploadRefusesWhatIsNotAnUpdateBeforeSendingIt)
{
    open();
    // Far larger than any update: refused from its size alone (a sparse file).
    const std::string huge = dir.path("huge.rtm");
    // The large file starts as a valid update and is then extended with zeros, so its header and
    // first tar block would pass. Only the size can be the reason for EFBIG.
    write_file(huge, read_file(data_path("update-ustar.rtm")));
    std::filesystem::resize_file(huge, RUNTIME_FILE_MAX + 1);
    fake->clear_log();
    EXPECT_EQ(runtime_upload(store, huge.c_str()), 0);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(runtime_upload(store, data_path("update-gnu.rtm").c_str()), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(runtime_upload(store, dir.path("absent.rtm").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
    // One count for all three refusals: none of them may have reached the appliance.
    EXPECT_EQ(fake->request_count(), 0u);

    // At the bound it is still an update.
    std::filesystem::resize_file(huge, RUNTIME_FILE_MAX);
    EXPECT_EQ(runtime_upload(store, huge.c_str()), 1) << rmc_last_error_text();
    // The fake keeps the header apart from the rest, hence the 20 bytes less.
    EXPECT_EQ(fake->uploaded_rest().size(), RUNTIME_FILE_MAX - 20);
}

}  // namespace
