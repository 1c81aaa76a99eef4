// The PPP section: defaults, short records that overlay the start, absent
// and failing reads, and saving.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "config/ppp.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Follows one fixed-size PPP record through its defaults, loading and saving. Loading lays the
// stored bytes over whatever the caller's record already holds, so the state before the call
// matters when the stored record is short. An absent record gives the defaults, while a failed
// read or an oversized record leaves all zeros. Saving goes out either as an appliance command or
// as a stored record, depending on the store and the last argument.
TEST(Ppp, DefaultsAsTheDialerExpectsThem)
{
    ppp_rec ppp;
    std::memset(&ppp, 0xAA, sizeof ppp);
    ppp_default(&ppp);
    EXPECT_EQ(ppp.flags, SECTION_MODIFIED);
    EXPECT_EQ(ppp.options, 0x33F101u);
    EXPECT_EQ(ppp.port, 1);
    EXPECT_EQ(ppp.retries, 3);
    EXPECT_EQ(ppp.retry_wait, 10);
    EXPECT_EQ(ppp.timeout, 600u);
    EXPECT_EQ(ppp.speed, 57600u);
    EXPECT_STREQ(ppp.phone, "");
    EXPECT_EQ(ppp.local_address, 0u);
    EXPECT_EQ(ppp.multilink_ports[3], 0);
    // Backslashes and quotes are characters of the scripts, not escapes.
    const std::string abort = R"(BUSY NO\sCARRIER NO\sDIALTONE)";
    const std::string dial = R"(TIMEOUT 5 "" ATE1V1Q0 OK-AT-OK \dATDT${NUM} TIMEOUT 60 CONNECT)";
    const std::string login = R"(TIMEOUT 5 gin:-\r-gin: ${USERNAME} word: ${PASSWORD})";
    EXPECT_EQ(ppp.abort_keywords, abort);
    EXPECT_EQ(ppp.dial_script, dial);
    EXPECT_EQ(ppp.login_script, login);
    EXPECT_EQ(ppp.abort_keywords[sizeof ppp.abort_keywords - 1], 0);   // the rest of each field zero
}

TEST(Ppp, ShortRecordsOverlayTheStartOfTheRecord)
{
    struct Case {
        size_t length;
        bool takes_phone;        // the phone field (28..67) lies inside the stored bytes
        bool takes_dial_script;  // the dial script (388..487) does
    };
    // The lengths sit at telling places: 1 ends inside the flags word, 68 just after the phone,
    // 300 before the dial script at 388, and 596 is the whole record.
    const Case cases[] = {{1, false, false}, {68, true, false}, {300, true, false}, {596, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ByteFixture full(596);
        full.le32(0, SECTION_MODIFIED).le32(8, 0x4).text(28, "5551234").text(388, "stored dial");
        FakeStore fs;
        fs.put("PPP", std::vector<uint8_t>(full.bytes.begin(), full.bytes.begin() + c.length));
        ppp_rec ppp;
        ppp_default(&ppp);   // as after config_init
        set_text(ppp.auth_name, "kept");
        ASSERT_EQ(ppp_load(fs.store(), &ppp), 1);
        // The stored flags say modified, yet a freshly loaded record must not.
        EXPECT_EQ(ppp.flags, 0u);
        EXPECT_STREQ(ppp.phone, c.takes_phone ? "5551234" : "");
        // The options word occupies bytes 8 to 11, so it is taken only from 12 stored bytes on.
        EXPECT_EQ(ppp.options, c.length >= 12 ? 0x4u : PPP_DEFAULT_OPTIONS);
        if (c.takes_dial_script) {
            EXPECT_STREQ(ppp.dial_script, "stored dial");
            // The full record carries zeros here, and stored zeros replace the earlier text just
            // as other bytes do.
            EXPECT_STREQ(ppp.auth_name, "");
        } else {
            EXPECT_EQ(std::strncmp(ppp.dial_script, "TIMEOUT 5 \"\"", 12), 0);
            EXPECT_STREQ(ppp.auth_name, "kept");
        }
    }
}

TEST(Ppp, AbsentFailingAndOversizedRecords)
{
    FakeStore fs;
    ppp_rec ppp{};
    ASSERT_EQ(ppp_load(fs.store(), &ppp), 1);
    EXPECT_EQ(ppp.speed, 57600u);
    EXPECT_EQ(ppp.flags, 0u);   // the defaults, but not marked modified

    struct Case {
        const char* what;
        int error;
    };
    for (const Case& c : {Case{"oversized", EINVAL}, Case{"read error", EIO}}) {
        SCOPED_TRACE(c.what);
        FakeStore bad;
        // One byte more than the 596 of a full record is enough to be refused.
        if (c.error == EINVAL)
            bad.put("PPP", std::vector<uint8_t>(597, 1));
        else
            bad.fail("read", EIO, "PPP");
        // Starting from nonzero defaults proves that the failing load itself clears the record.
        ppp_default(&ppp);
        EXPECT_EQ(ppp_load(bad.store(), &ppp), 0);
        EXPECT_EQ(errno, c.error);
        const ppp_rec zero{};
        EXPECT_EQ(std::memcmp(&ppp, &zero, sizeof ppp), 0);
    }
}

TEST(Ppp, SaveSendsTheSectionCommandToAnAppliance)
{
    ppp_rec ppp;
    ppp_default(&ppp);
    set_text(ppp.password, "dial-in");
    FakeStore appliance(true);
    ASSERT_EQ(ppp_save(appliance.store(), &ppp, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 100u);
    EXPECT_EQ(appliance.requests[0].body1.size(), 596u);
    EXPECT_TRUE(appliance.requests[0].body2.empty());
    EXPECT_TRUE(appliance.records.empty());
    EXPECT_EQ(ppp.flags, 0u);

    // With a last argument of 0 even an appliance store gets a plain record and no command. The
    // flags are already 0 from the first save, so the stored bytes can be compared with the record
    // directly.
    FakeStore plain(true);
    ASSERT_EQ(ppp_save(plain.store(), &ppp, 0), 1);
    EXPECT_TRUE(plain.requests.empty());
    EXPECT_EQ(plain.get("PPP"), bytes_of(ppp));
}

TEST(Ppp, RoundTripThroughAStreamFile)
{
    ppp_rec ppp;
    ppp_default(&ppp);
    set_text(ppp.phone, "5550100");
    set_text(ppp.auth_password, "secret");
    ppp.local_address = ipv4_value(192, 0, 2, 1);
    ppp.multilink_ports[0] = 2;

    TempDir dir;
    std::string file = dir.path("ppp.VKcfg");
    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(ppp_save(out, &ppp, 1), 1);
    // The writer is closed, and its result checked, before the same file is opened for reading.
    ASSERT_EQ(store_close(out, 0), 1);
    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    ppp_rec back{};
    ASSERT_EQ(ppp_load(in, &back), 1);
    store_close(in, 0);
    // The flags are part of this comparison: the save clears them in the caller's record and the
    // load returns them as 0, so both sides agree.
    EXPECT_EQ(std::memcmp(&ppp, &back, sizeof ppp), 0);
}

}  // namespace
