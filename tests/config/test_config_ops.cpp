// Whole configurations: the fixed orders, progress, stops, appliance framing
// and a round trip through a stream file.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "config/config_ops.h"
#include "config/default_filters.h"
#include "config/dns.h"
#include "config/filters.h"
#include "tests/support/config_builder.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

struct Progress {
    std::vector<int> seen;
    int stop_at = -1;
};

int record_progress(config_store*, int percent, void* user)
{
    auto* p = static_cast<Progress*>(user);
    p->seen.push_back(percent);
    return percent == p->stop_at ? 1 : 0;
}

class WholeConfig : public ::testing::Test {
protected:
    config_image image{};
    void TearDown() override { config_free(&image); }
};

TEST_F(WholeConfig, InitDefaultsExactlyTheSectionsThatHaveDefaults)
{
    config_init(&image);
    EXPECT_TRUE(image.netinfo.flags & SECTION_MODIFIED);
    EXPECT_TRUE(image.rip.flags & SECTION_MODIFIED);
    EXPECT_TRUE(image.objaddr.flags & SECTION_MODIFIED);
    EXPECT_EQ(image.objaddr.count, 1);
    EXPECT_EQ(image.protocols.count, 3);
    EXPECT_EQ(image.prefs.state_flags & PREFS_STATE_FRESH, PREFS_STATE_FRESH);
    // No defaults: lists empty, not modified; version, key and slots zero.
    for (auto* list : {&image.outbound_filters, &image.remote_access_filters, &image.passthrough_filters}) {
        EXPECT_EQ(list->count, 0);
        EXPECT_EQ(list->entries, nullptr);
        EXPECT_EQ(list->flags, 0u);
    }
    EXPECT_EQ(image.routes.flags | image.tunnels.flags | image.dhcps.flags | image.vpns.flags, 0u);
    EXPECT_EQ(image.version, 0u);
    const uint8_t zero[sizeof image.key] = {};
    EXPECT_EQ(std::memcmp(&image.key, zero, sizeof zero), 0);
    EXPECT_TRUE(config_is_modified(&image));
}

TEST_F(WholeConfig, EmptyLocalStoreLoadsTheDefaults)
{
    FakeStore fs;   // valid, and empty: no records
    ASSERT_EQ(config_load(fs.store(), &image), 1);
    config_image fresh{};
    config_init(&fresh);
    expect_same_config(image, fresh, /*ignore_modified=*/false);
    config_free(&fresh);

    fs.valid_answer = 0;   // unrecognised: ENOENT, still the defaults
    ASSERT_EQ(config_load(fs.store(), &image), 1);
    fs.fail("valid", EIO);
    EXPECT_EQ(config_load(fs.store(), &image), 0);
}

TEST_F(WholeConfig, LoadOrderProgressAndStop)
{
    FakeStore fs;
    fs.put("version", {0, 1, 1, 0x13});
    Progress progress;
    store_set_progress(fs.store(), record_progress, &progress);
    ASSERT_EQ(config_load(fs.store(), &image), 1);
    const std::vector<int> want = {5, 10, 15, 20, 25, 30, 35, 40, 45, 45, 50, 51, 52, 53,
                                   55, 57, 60, 65, 70, 75, 78, 80, 85, 90, 93, 94, 97};
    EXPECT_EQ(progress.seen, want);
    EXPECT_EQ(image.version, 0x13010100u);

    // The first reads, in order.
    std::vector<std::string> reads;
    for (const auto& c : fs.calls)
        if (c.rfind("read ", 0) == 0)
            reads.push_back(c.substr(5));
    ASSERT_GE(reads.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(reads.begin(), reads.begin() + 4),
              (std::vector<std::string>{"password", "netInfo", "tunnels", "aliases"}));
    EXPECT_EQ(reads.back(), "version");

    // Stopping at 45 ends the load right after the contact information.
    progress = {};
    progress.stop_at = 45;
    fs.calls.clear();
    EXPECT_EQ(config_load(fs.store(), &image), 0);
    EXPECT_EQ(progress.seen.back(), 45);
    EXPECT_EQ(progress.seen.size(), 9u);
    EXPECT_EQ(fs.calls.back(), "read register");   // the contact loader's last read
}

TEST_F(WholeConfig, ApplianceLoadSkipsTheEmptinessTest)
{
    FakeStore appliance(true);
    appliance.set_reply(244, FakeStore::result(0x23010100));
    ASSERT_EQ(config_load(appliance.store(), &image), 1);
    for (const auto& c : appliance.calls) {
        EXPECT_NE(c, "valid");
        EXPECT_NE(c, "empty");
    }
    EXPECT_EQ(image.version, 0x23010100u);
}

TEST_F(WholeConfig, LocalSaveFormatsWritesEverySectionAndReportsHundred)
{
    config_init(&image);
    image.version = 0x13010100;
    FakeStore fs;
    Progress progress;
    store_set_progress(fs.store(), record_progress, &progress);
    ASSERT_EQ(config_save(fs.store(), &image, 1, 0), 1);   // force_all 0: a local store gets all anyway
    EXPECT_EQ(fs.calls.front(), "format");
    const std::vector<int> want = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 56, 57, 57,
                                   58, 59, 61, 63, 67, 70, 73, 77, 80, 82, 82, 100};
    EXPECT_EQ(progress.seen, want);
    EXPECT_TRUE(fs.has("dns"));     // never modified, still written
    EXPECT_TRUE(fs.has("version"));
    EXPECT_FALSE(config_is_modified(&image));

    // A failed version write fails a local save.
    fs.fail("write", EIO, "version");
    EXPECT_EQ(config_save(fs.store(), &image, 1, 1), 0);
}

TEST_F(WholeConfig, ApplianceSaveIsFramedAndStopsAtAFailedSection)
{
    config_init(&image);
    FakeStore appliance(true);
    ASSERT_EQ(config_save(appliance.store(), &image, 1, 1), 1);
    ASSERT_GE(appliance.requests.size(), 3u);
    EXPECT_EQ(appliance.requests.front().command, 220u);
    EXPECT_EQ(appliance.requests.back().command, 221u);

    // Begin refused: nothing written, no progress.
    FakeStore refusing(true);
    refusing.set_reply(220, FakeStore::result(0));
    Progress progress;
    store_set_progress(refusing.store(), record_progress, &progress);
    EXPECT_EQ(config_save(refusing.store(), &image, 1, 1), 0);
    EXPECT_EQ(refusing.requests.size(), 1u);
    EXPECT_TRUE(progress.seen.empty());

    // A failing DHCP server section: progress 100, no end command.
    FakeStore failing(true);
    failing.set_reply(11, FakeStore::result(0));
    progress = {};
    store_set_progress(failing.store(), record_progress, &progress);
    image.vpns.flags |= SECTION_MODIFIED;
    EXPECT_EQ(config_save(failing.store(), &image, 1, 1), 0);
    EXPECT_EQ(progress.seen.back(), 100);
    EXPECT_EQ(failing.requests.back().command, 11u);
    EXPECT_TRUE(image.dhcps.flags & SECTION_MODIFIED);
    EXPECT_TRUE(image.vpns.flags & SECTION_MODIFIED);   // later sections keep their bits
}

TEST_F(WholeConfig, ModifiedTestSeesAnySection)
{
    config_init(&image);
    FakeStore fs;
    ASSERT_EQ(config_save(fs.store(), &image, 1, 1), 1);
    EXPECT_FALSE(config_is_modified(&image));
    image.dhcps.flags |= SECTION_MODIFIED;
    EXPECT_TRUE(config_is_modified(&image));
}

TEST_F(WholeConfig, RoundTripThroughAStreamFile)
{
    TempDir dir;
    const std::string file = dir.path("whole.VKcfg");
    build_sample_config(&image);
    image.version = 0x23010100;

    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(config_save(out, &image, 1, 1), 1);
    ASSERT_EQ(store_close(out, 0), 1);

    config_image loaded{};
    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(config_load(in, &loaded), 1);
    store_close(in, 0);

    // Empty filter lists come back as the default rules; all else as saved.
    for (int type : {FILTER_TYPE_REMOTE_ACCESS, FILTER_TYPE_PASSTHROUGH}) {
        section_list<filter_rec>& list = type == FILTER_TYPE_REMOTE_ACCESS ? image.remote_access_filters
                                                                            : image.passthrough_filters;
        ASSERT_EQ(list.count, 0);
        ASSERT_EQ(default_filters_setup(nullptr, &image, type, &list), 1);
        list.flags = 0;
    }
    expect_same_config(loaded, image, /*ignore_modified=*/false);
    config_free(&loaded);
}

}  // namespace

namespace {

// A filter list absent from a store, loaded without an image, is built from
// the sections read back from that same store: the rules equal those built
// from the image that was saved.
TEST(DefaultFiltersFromStore, MatchTheRulesOfTheSavedImage)
{
    config_image image{};
    build_sample_config(&image);
    FakeStore fs;
    ASSERT_EQ(config_save(fs.store(), &image, 0, 1), 1);
    for (int type : {FILTER_TYPE_REMOTE_ACCESS, FILTER_TYPE_OUTBOUND, FILTER_TYPE_PASSTHROUGH}) {
        SCOPED_TRACE(type);
        fs.records.erase(type == 0 ? "f_blk" : type == 1 ? "f_trans" : "f_pass");
        section_list<filter_rec> from_store{}, from_image{};
        ASSERT_EQ(filters_load(fs.store(), nullptr, type, &from_store), 1);
        ASSERT_EQ(default_filters_setup(nullptr, &image, type, &from_image), 1);
        ASSERT_GT(from_store.count, 0);
        ASSERT_EQ(from_store.count, from_image.count);
        EXPECT_EQ(std::memcmp(from_store.entries, from_image.entries, sizeof(filter_rec) * from_store.count), 0);
        section_list_release(from_store);
        section_list_release(from_image);
    }
    // A section that cannot be read fails the build and leaves the list empty.
    fs.fail("read", EIO, "netInfo");
    section_list<filter_rec> list{};
    EXPECT_EQ(filters_load(fs.store(), nullptr, FILTER_TYPE_OUTBOUND, &list), 1);   // the load itself succeeds
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(default_filters_setup(fs.store(), nullptr, FILTER_TYPE_OUTBOUND, &list), 0);
    EXPECT_EQ(errno, EIO);
    config_free(&image);
}

}  // namespace
