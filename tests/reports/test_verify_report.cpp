// The verification report: grouping, the compact form, the PPP line, HTML
// escaping of the messages and write failures.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "config/config_ops.h"
#include "reports/verify.h"
#include "reports/verify_report.h"
#include "tests/support/config_builder.h"

namespace {

// The file is read in binary so that the comparison is byte for byte. VK_TEST_DATA replaces the
// root "tests/data", which is relative to the working directory. A file that cannot be opened
// yields an empty string.
std::string read_golden(const char* name)
{
    const char* root = std::getenv("VK_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests/data") + "/verify/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report of an image, as written into a memory stream.
std::string report(config_image* image, int compact, int* result = nullptr)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    const int ok = verify_report(out, image, compact);
    // The stream has to be closed first: open_memstream settles buffer and size only on a flush or
    // close. The buffer is then owned by this function and freed once copied.
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    if (result)
        *result = ok;
    return text;
}

// Each test gets its own image, set up by config_init and released by config_free, so what one
// test adds never reaches another.
class VerifyReport : public ::testing::Test {
protected:
    config_image image{};
    void SetUp() override { config_init(&image); }
    void TearDown() override { config_free(&image); }
};

TEST_F(VerifyReport, AFreshConfiguration)
{
    const std::string golden = read_golden("init_report.txt");
    ASSERT_FALSE(golden.empty());
    // Starting from 0 means that the 1 checked below must come from verify_report.
    int ok = 0;
    EXPECT_EQ(report(&image, 0, &ok), golden);
    EXPECT_EQ(ok, 1);
}

TEST_F(VerifyReport, CompactDropsTheEmptyLinesAndPppAddsItsLine)
{
    std::string expected = read_golden("init_report.txt");
    // One newline of a pair is erased and the search restarts from the beginning, so longer runs
    // shrink too: three newlines become two, then one.
    for (size_t at; (at = expected.find("\n\n")) != std::string::npos;)
        expected.erase(at, 1);
    EXPECT_EQ(report(&image, 1), expected);

    // The interface carries the PPP option but no user id, password, phone number or remote
    // address, which gives the three warnings and the error. The expected text runs from the
    // network line to the contact line, so it also fixes where the PPP part stands.
    add_interface(&image, "PPP", IFACE_TYPE_EXTERNAL, "0.0.0.0", "0.0.0.0", "", IFACE_OPT_PPP);
    const std::string with_ppp = report(&image, 1);
    EXPECT_NE(with_ppp.find(" Verify network information.\n"
                            " Verify PPP information.\n"
                            "  WARNING: No user id.\n"
                            "  WARNING: No password.\n"
                            "  WARNING: No phone number.\n"
                            "    ERROR: No remote IP address.\n"
                            " Verify contact information.\n"),
              std::string::npos)
        << with_ppp;
}

TEST_F(VerifyReport, NamesInMessagesAreTextInThePage)
{
    // The name holds all three characters that need escaping here, and the reference names an
    // object that was never added, so both strings appear in one message.
    add_object(&image, "<B>R&D</B>", {object_ref("a<b")});
    const std::string text = report(&image, 0);
    EXPECT_NE(text.find(" Verify addresses.\n"
                        "  WARNING: Object \"&lt;B&gt;R&amp;D&lt;/B&gt;\" (2.1) references missing object \"a&lt;b\".\n"
                        "\n"),
              std::string::npos)
        << text;
    // The slot keeps the raw text for the tree's tooltips.
    EXPECT_STREQ(image.verify[VERIFY_SLOT_OBJECTS].text,
                 "  WARNING: Object \"<B>R&D</B>\" (2.1) references missing object \"a<b\".\n");
}

TEST_F(VerifyReport, AFailedWriteIsReported)
{
    // Opening /dev/full succeeds but writing to it fails. As stdio may hold text back until a
    // flush, the 0 expected below requires the failure to be noticed before verify_report returns.
    FILE* full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    errno = 0;
    EXPECT_EQ(verify_report(full, &image, 0), 0);
    EXPECT_NE(errno, 0);
    std::fclose(full);
    // A null stream is refused with EINVAL, without needing a device that fails.
    EXPECT_EQ(verify_report(nullptr, &image, 0), 0);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
