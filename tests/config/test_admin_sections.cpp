// Remote administration, logging, time groups, protocols, accounts,
// keyboard, key and version: older forms, defaults and special savers.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "config/admin_sections.h"
#include "config/bytes.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Plants raw byte records in an in-memory FakeStore, runs a section loader or saver on it, and
// checks the fields, flags and errno that come out. Loaders return 1 on success and 0 on failure
// with the reason in errno, while version_load returns the value itself. A store made with
// FakeStore(true) plays an appliance, and its savers are judged by the requests it collected. The
// closing test sends seven sections through a stream file and compares what comes back with what
// was saved.
TEST(Apps, CurrentOldAbsentAndDamaged)
{
    FakeStore fs;
    apps_rec apps{};
    fs.put("apps", words({0, 1, 8080}));   // 12 bytes: no such form
    EXPECT_EQ(apps_load(fs.store(), &apps), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(apps.www_port, 80u);          // the defaults stand
    // Zero flags matter even after a failure: the filled-in defaults must not look like an unsaved
    // change.
    EXPECT_EQ(apps.flags, 0u);

    // Sixteen bytes are the older form. Its second word gives www_allow_updates 0, the third the
    // port 8080 and the fourth the timeout 300; the two rmc fields have no place in it and take 1
    // and 77.
    fs.put("apps", words({1, 0, 8080, 300}));
    ASSERT_EQ(apps_load(fs.store(), &apps), 1);
    EXPECT_EQ(apps.www_allow_updates, 0u);
    EXPECT_EQ(apps.www_port, 8080u);
    EXPECT_EQ(apps.screen_saver_timeout, 300u);
    EXPECT_EQ(apps.rmc_enabled, 1u);
    EXPECT_EQ(apps.rmc_port, 77u);

    // An absent record is a success, unlike a damaged one. The timeout must go from the 300 just
    // loaded back to 600, so the loader overwrites old contents.
    fs.records.clear();
    ASSERT_EQ(apps_load(fs.store(), &apps), 1);
    EXPECT_EQ(apps.screen_saver_timeout, 600u);
    EXPECT_EQ(apps.flags, 0u);
}

TEST(Log, OlderForms)
{
    struct Case {
        std::vector<uint8_t> stored;
        uint32_t server, filter, www_facility, www_priority;
    };
    // Values count upwards so that a field read one word off shows. In the 40-byte row 0x77 sits
    // between server and filter and must be skipped; the 28-byte row starts directly with the
    // server; the 20-byte row ends before the www pair, which therefore gets 144 and 5.
    const std::vector<Case> cases = {
        {words({0, 0, 0x0100000a, 0x77, 1, 2, 3, 4, 5, 6}), 0x0100000a, 1, 5, 6},        // 40
        {words({0, 0, 0x0200000a, 1, 2, 3, 4, 5, 6}), 0x0200000a, 1, 5, 6},              // 36
        {words({0x0300000a, 1, 2, 3, 4, 5, 6}), 0x0300000a, 1, 5, 6},                    // 28
        {words({0x0400000a, 1, 2, 3, 4}), 0x0400000a, 1, 144, 5},                        // 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        FakeStore fs;
        fs.put("log", c.stored);
        log_rec log{};
        ASSERT_EQ(log_load(fs.store(), &log), 1);
        EXPECT_EQ(log.server, c.server);
        // None of the four forms supplies a port, so 514 is expected in each row; 0x77 (119) must
        // not end up here.
        EXPECT_EQ(log.port, 514);
        EXPECT_EQ(log.filter_facility, c.filter);
        EXPECT_EQ(log.www_facility, c.www_facility);
        EXPECT_EQ(log.www_priority, c.www_priority);
        // In the two shortest forms the first word is the server, so this also catches a loader
        // that leaves it in flags.
        EXPECT_EQ(log.flags, 0u);
    }
    FakeStore fs;
    log_rec log{};
    ASSERT_EQ(log_load(fs.store(), &log), 1);
    EXPECT_EQ(log.filter_facility, 136u);
    EXPECT_EQ(log.open_priority, 16u);
}

TEST(TimeGroups, OlderEntriesKeepScheduleAndName)
{
    FakeStore fs;
    // One older entry is 112 bytes: 14 of schedule, 18 of name from offset 14, then the
    // description from offset 32.
    std::vector<uint8_t> old(112, 0);
    // Bytes run from 1 to 14, so schedule[13] must be 14 if the whole schedule was copied.
    for (int i = 0; i < 14; i++)
        old[i] = static_cast<uint8_t>(i + 1);
    std::memcpy(&old[14], "eighteen-chars-abc", 18);   // fills the old field, no terminator
    std::memcpy(&old[32], "weekdays", 8);
    // The third header word is the entry count, which makes the 112 bytes under "timeadd" a single
    // entry.
    fs.put("time", words({0, 0, 1, 0}));
    fs.put("timeadd", old);
    section_list<timegroup_rec> groups{};
    ASSERT_EQ(time_load(fs.store(), &groups), 1);
    ASSERT_EQ(groups.count, 1);
    EXPECT_EQ(groups.entries[0].schedule[13], 14);
    EXPECT_STREQ(groups.entries[0].name, "eighteen-chars-abc");
    EXPECT_STREQ(groups.entries[0].description, "weekdays");
    section_list_release(groups);
}

TEST(Protocols, AbsentListGetsTheDefaults)
{
    FakeStore fs;
    section_list<proto_rec> protocols{};
    ASSERT_EQ(proto_load(fs.store(), &protocols), 1);
    ASSERT_EQ(protocols.count, 3);
    EXPECT_EQ(protocols.entries[1].number, 50);
    EXPECT_STREQ(protocols.entries[2].name, "AH");
    EXPECT_EQ(protocols.flags, 0u);

    // Only 12-byte entries are accepted.
    fs.put("proto", words({0, 0, 1, 0}));
    fs.put("protoadd", std::vector<uint8_t>(10, 0));
    // The list still holds the three defaults on entry, and the failed load has to bring its count
    // down to 0.
    EXPECT_EQ(proto_load(fs.store(), &protocols), 0);
    EXPECT_EQ(protocols.count, 0);
    section_list_release(protocols);
}

TEST(Accounts, OldFormAndDamage)
{
    FakeStore fs;
    // The record is two 40-byte texts. Each has to be cut to 39 characters plus a terminator, or
    // strlen would run past the field.
    std::vector<uint8_t> old(80, 'x');   // names without terminators
    fs.put("password", old);
    password_rec password{};
    ASSERT_EQ(password_load(fs.store(), &password), 1);
    EXPECT_EQ(password.count, 1);
    EXPECT_EQ(std::strlen(password.accounts[0].name), 39u);
    EXPECT_EQ(std::strlen(password.accounts[0].password_hash), 39u);
    EXPECT_EQ(password.accounts[0].rights, 15u);

    // A length that fits no form puts the default account back in place of the names loaded above.
    fs.put("password", std::vector<uint8_t>(100, 0));
    EXPECT_EQ(password_load(fs.store(), &password), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_STREQ(password.accounts[0].name, "deradod");
    EXPECT_EQ(password.flags, 0u);
}

TEST(Keyboard, DefaultLayoutIsNotStoredAndAppliancesGetTheCommand)
{
    FakeStore fs;
    keyboard_rec keyboard{SECTION_MODIFIED, 0, 2};
    ASSERT_EQ(keyboard_save(fs.store(), &keyboard), 1);
    EXPECT_TRUE(fs.has("keyboard"));
    // Layout 1 is what a load yields for an absent record, so saving it deletes the stored layout
    // 2 instead of writing. The flags must be cleared on this path as well.
    keyboard = {SECTION_MODIFIED, 0, 1};
    ASSERT_EQ(keyboard_save(fs.store(), &keyboard), 1);
    EXPECT_FALSE(fs.has("keyboard"));
    EXPECT_EQ(keyboard.flags, 0u);
    ASSERT_EQ(keyboard_load(fs.store(), &keyboard), 1);
    EXPECT_EQ(keyboard.layout, 1u);

    // An appliance has to be told about layout 1 explicitly: the saver sends command 260 with the
    // whole 12-byte record.
    FakeStore appliance(true);
    keyboard = {SECTION_MODIFIED, 0, 1};
    ASSERT_EQ(keyboard_save(appliance.store(), &keyboard), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 260u);
    EXPECT_EQ(appliance.requests[0].body1.size(), 12u);
}

TEST(Key, ZeroKeyIsDeletedAbsentKeyFailsWithEnoent)
{
    FakeStore fs;
    key_rec key{};
    // There is no default to fall back on here, so absence is a failure; ENOENT tells it from the
    // EINVAL of a wrong length.
    EXPECT_EQ(key_load(fs.store(), &key), 0);
    EXPECT_EQ(errno, ENOENT);
    // One non-zero byte is enough for the key to be stored.
    key.key[0] = 0x42;
    ASSERT_EQ(key_save(fs.store(), &key), 1);
    ASSERT_EQ(key_load(fs.store(), &key), 1);
    EXPECT_EQ(key.key[0], 0x42);
    std::memset(key.key, 0, sizeof key.key);
    ASSERT_EQ(key_save(fs.store(), &key), 1);
    EXPECT_FALSE(fs.has("key"));
    fs.put("key", std::vector<uint8_t>(20, 1));
    EXPECT_EQ(key_load(fs.store(), &key), 0);
    EXPECT_EQ(errno, EINVAL);

    FakeStore appliance(true);
    ASSERT_EQ(key_save(appliance.store(), &key), 1);   // even a zero key goes to an appliance
    // Using at() makes a missing request throw and fail the test instead of reading past the end.
    EXPECT_EQ(appliance.requests.at(0).command, 201u);
}

TEST(Version, StoredDefaultAndAppliance)
{
    FakeStore fs;
    EXPECT_EQ(version_load(fs.store()), 0x13010100u);
    ASSERT_EQ(version_save(fs.store(), 0x24020300), 1);
    // The record is one bare 32-bit word, with no flags in front of it.
    EXPECT_EQ(fs.get("version"), words({0x24020300}));
    EXPECT_EQ(version_load(fs.store()), 0x24020300u);

    FakeStore appliance(true);
    appliance.set_reply(244, FakeStore::result(0x53010200));
    EXPECT_EQ(version_load(appliance.store()), 0x53010200u);
    // Saving to an appliance reports success yet stores nothing, which the next check confirms.
    EXPECT_EQ(version_save(appliance.store(), 1), 1);
    EXPECT_TRUE(appliance.records.empty());
    // A failed request gives 0, not the 0x13010100 used for an absent local record, so callers can
    // tell the two apart.
    appliance.set_reply(244, FakeStore::failure(EIO));
    EXPECT_EQ(version_load(appliance.store()), 0u);
}

TEST(SmallSections, RoundTripThroughAStreamFile)
{
    TempDir dir;
    std::string file = dir.path("small.VKcfg");
    apps_rec apps;
    log_rec log;
    password_rec password;
    keyboard_rec keyboard;
    // No default function is called for the key, so it is zeroed here; the records above are
    // filled by theirs.
    key_rec key{};
    section_list<proto_rec> protocols{};
    apps_default(&apps);
    apps.www_port = 8080;
    log_default(&log);
    log.server = 0x0100007f;
    password_default(&password);
    set_text(password.accounts[0].password_hash, "$1$salt$hash");
    keyboard_default(&keyboard);
    keyboard.layout = 3;
    key.key[6] = 7;
    proto_default(&protocols);

    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    // The chain stops at the first saver that fails, so the later sections would not be written.
    ASSERT_TRUE(apps_save(out, &apps, 1) && log_save(out, &log, 1) && password_save(out, &password, 1) &&
                keyboard_save(out, &keyboard) && key_save(out, &key) && proto_save(out, &protocols, 1) &&
                version_save(out, 0x23010100));
    ASSERT_EQ(store_close(out, 0), 1);

    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    apps_rec apps2;
    log_rec log2;
    password_rec password2;
    keyboard_rec keyboard2;
    key_rec key2;
    section_list<proto_rec> protocols2{};
    // Read in another order than written: the scan finds each.
    EXPECT_EQ(version_load(in), 0x23010100u);
    ASSERT_EQ(key_load(in, &key2), 1);
    ASSERT_EQ(apps_load(in, &apps2), 1);
    ASSERT_EQ(proto_load(in, &protocols2), 1);
    ASSERT_EQ(log_load(in, &log2), 1);
    ASSERT_EQ(password_load(in, &password2), 1);
    ASSERT_EQ(keyboard_load(in, &keyboard2), 1);
    store_close(in, 0);

    // Comparing raw bytes includes the flags word, so each saver must leave its original with the
    // same flags that the loader sets.
    EXPECT_EQ(std::memcmp(&apps, &apps2, sizeof apps), 0);
    EXPECT_EQ(std::memcmp(&log, &log2, sizeof log), 0);
    EXPECT_EQ(std::memcmp(&password, &password2, sizeof password), 0);
    EXPECT_EQ(std::memcmp(&keyboard, &keyboard2, sizeof keyboard), 0);
    EXPECT_EQ(std::memcmp(&key, &key2, sizeof key), 0);
    // Stops the test on a wrong count, because the next line reads three entries from both arrays.
    ASSERT_EQ(protocols2.count, 3);
    EXPECT_EQ(std::memcmp(protocols.entries, protocols2.entries, 3 * sizeof(proto_rec)), 0);
    section_list_release(protocols);
    section_list_release(protocols2);
}

}  // namespace
