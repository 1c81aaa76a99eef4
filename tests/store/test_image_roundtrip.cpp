// Sections saved to a floppy image, an image file and a floppy drive, and
// loaded back whole, together with the runtime image beside them.
#include <cstring>
#include <gtest/gtest.h>

#include "config/admin_sections.h"
#include "platform/sector_device.h"
#include "store/disk.h"
#include "store/store.h"
#include "tests/store/test_image_util.h"
#include "tests/support/temp_dir.h"

namespace {

// Sections and extra records of the sizes around a block's edge.
struct Sections {
    apps_rec apps;
    log_rec log;
    password_rec password;
    keyboard_rec keyboard;
    // Starts zeroed because fill sets a single element of it, while expect_loaded compares the
    // whole record.
    key_rec key{};
    // Both lists start empty so that the destructor has something valid to release even when a
    // failed load leaves expect_loaded early.
    section_list<proto_rec> protocols{};
    section_list<timegroup_rec> groups{};

    // Releases the heap entries of the wanted and the loaded lists alike. A failed ASSERT returns
    // from the middle of a function, so the cleanup hangs on scope rather than on a last line.
    ~Sections()
    {
        section_list_release(protocols);
        section_list_release(groups);
    }
};

const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra_records()
{
    // Built once on the first call, so save and expect_loaded walk the same twelve names and
    // contents.
    static const std::vector<std::pair<std::string, std::vector<uint8_t>>> records = [] {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
        for (int i = 0; i < 4; ++i) {
            // The second argument is the length and the first differs for each record, which keeps
            // the contents apart. For i = 3 the last line of the loop makes e1000_3 from
            // lcg_bytes(33, 1000, 256), and for i = 2 it makes e1000_2 from lcg_bytes(32, 1000,
            // 8).
            out.emplace_back("e508_" + std::to_string(i), lcg_bytes(10 + i, 508, 256));
            out.emplace_back("e509_" + std::to_string(i), lcg_bytes(20 + i, 509, 4));
            out.emplace_back("e1000_" + std::to_string(i), lcg_bytes(30 + i, 1000, i % 2 ? 256 : 8));
        }
        return out;
    }();
    return records;
}

void fill(Sections& s)
{
    // Each of these records takes its defaults first and then one changed value, so a loader that
    // merely returned defaults would fail the comparison.
    apps_default(&s.apps);
    s.apps.www_port = 8080;
    log_default(&s.log);
    s.log.server = 0x0100007f;
    password_default(&s.password);
    set_text(s.password.accounts[0].password_hash, "$1$salt$hash");
    keyboard_default(&s.keyboard);
    s.keyboard.layout = 3;
    s.key.key[6] = 7;
    proto_default(&s.protocols);
    // Twelve time groups: 2568 bytes, stored compressed over several blocks.
    s.groups.count = 12;
    // calloc matters here: the loop sets one schedule element and two texts per entry, and the
    // bytes left over are compared as well. The list owns this block until section_list_release.
    s.groups.entries = static_cast<timegroup_rec*>(std::calloc(12, sizeof(timegroup_rec)));
    for (int i = 0; i < 12; ++i) {
        // Group i marks element i of its own schedule, so group 0 and group 11 differ there as
        // well as in their names, and entries loaded in the wrong order show up.
        s.groups.entries[i].schedule[i] = 0xff;
        set_text(s.groups.entries[i].name, ("group " + std::to_string(i)).c_str());
        set_text(s.groups.entries[i].description, "office hours, weekdays only");
    }
}

bool save(config_store* out, Sections& s)
{
    // The chain stops at the first section that fails, and the result is true only when each
    // section and each extra record was written.
    bool ok = apps_save(out, &s.apps, 1) && log_save(out, &s.log, 1) && password_save(out, &s.password, 1) &&
              keyboard_save(out, &s.keyboard) && key_save(out, &s.key) && proto_save(out, &s.protocols, 1) &&
              time_save(out, &s.groups, 1) && version_save(out, 0x23010100);
    // Once ok is false the && skips store_write_record, so no further records are written after a
    // failure.
    for (auto& [name, data] : extra_records())
        ok = ok && store_write_record(out, name.c_str(), data.data(), data.size());
    return ok;
}

// Loads into a fresh set and compares it with want. An ASSERT that fails here returns from this
// helper alone; the calling test goes on to its runtime check and close.
void expect_loaded(config_store* in, Sections& want)
{
    Sections got;
    EXPECT_EQ(version_load(in), 0x23010100u);
    ASSERT_EQ(apps_load(in, &got.apps), 1);
    ASSERT_EQ(log_load(in, &got.log), 1);
    ASSERT_EQ(password_load(in, &got.password), 1);
    ASSERT_EQ(keyboard_load(in, &got.keyboard), 1);
    ASSERT_EQ(key_load(in, &got.key), 1);
    ASSERT_EQ(proto_load(in, &got.protocols), 1);
    ASSERT_EQ(time_load(in, &got.groups), 1);
    // memcmp covers padding and the unused ends of text fields too, so a load has to give back
    // each record byte for byte, not just equal fields.
    EXPECT_EQ(std::memcmp(&want.apps, &got.apps, sizeof got.apps), 0);
    EXPECT_EQ(std::memcmp(&want.log, &got.log, sizeof got.log), 0);
    EXPECT_EQ(std::memcmp(&want.password, &got.password, sizeof got.password), 0);
    EXPECT_EQ(std::memcmp(&want.keyboard, &got.keyboard, sizeof got.keyboard), 0);
    EXPECT_EQ(std::memcmp(&want.key, &got.key, sizeof got.key), 0);
    // Must be fatal: the next line takes its length from the loaded count, and a larger count
    // would read past the end of want's entries.
    ASSERT_EQ(got.protocols.count, want.protocols.count);
    EXPECT_EQ(std::memcmp(want.protocols.entries, got.protocols.entries, got.protocols.count * sizeof(proto_rec)), 0);
    ASSERT_EQ(got.groups.count, 12);
    EXPECT_EQ(std::memcmp(want.groups.entries, got.groups.entries, 12 * sizeof(timegroup_rec)), 0);
    for (auto& [name, data] : extra_records())
        EXPECT_EQ(read_record(in, name.c_str()), data) << name;
}

TEST(ImageRoundTrip, SectionsAndRuntimeComeBackWhole)
{
    TempDir dir;
    const std::string device = dir.path("fd0.img");
    write_file(device, std::vector<uint8_t>(FLOPPY_BYTES, 0xF6));   // a freshly formatted disk
    // Drive 0 is the one opened as "A:" in the last case, so the mapping has to be in place before
    // the loop.
    sector_set_drive_path(0, device.c_str());
    const std::vector<uint8_t> runtime = lcg_bytes(99, RUNTIME_BYTES, 256);

    struct Case {
        std::string name;
        uint32_t save_mode;
        uint32_t load_mode;
        bool runtime;
    };
    // The plain image file holds no runtime, so it is loaded without STORE_MODE_CONFIG_AREA and
    // skips both runtime steps.
    const std::vector<Case> cases = {
        {dir.path("conf.flp"), FLOPPY_WRITE_MODE, STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA, true},
        {dir.path("conf.img"), IMAGE_WRITE_MODE, STORE_MODE_ACCEPT_EMPTY, false},
        {"A:", FLOPPY_WRITE_MODE, STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sections want;
        fill(want);

        // As a whole save goes: the runtime first, then a formatted area.
        config_store* out = store_create(c.name.c_str(), c.save_mode, nullptr, nullptr);
        ASSERT_NE(out, nullptr);
        if (c.runtime) {
            ASSERT_EQ(disk_write_image(out, 1, runtime.data(), nullptr, nullptr), 1);
        }
        ASSERT_EQ(store_format(out), 1);
        ASSERT_TRUE(save(out, want));
        // The close has to come before the reopen: a file save appears under its own name only at
        // close, and a drive stays locked while its store is open.
        ASSERT_EQ(store_close(out, 0), 1);

        config_store* in = store_create(c.name.c_str(), c.load_mode, nullptr, nullptr);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->flags & STORE_STREAM, 0u);
        expect_loaded(in, want);
        if (c.runtime) {
            // disk_read_image is given no length, so the buffer must already hold the full
            // RUNTIME_BYTES.
            std::vector<uint8_t> back(RUNTIME_BYTES);
            ASSERT_EQ(disk_read_image(in, 1, back.data(), nullptr, nullptr), 1);
            EXPECT_EQ(back, runtime);
        }
        EXPECT_EQ(store_close(in, 0), 1);
    }
    sector_set_drive_path(0, nullptr);
}

}  // namespace

#include "config/config_ops.h"
#include "tests/support/config_builder.h"

namespace {

// Runs the same three kinds of target through config_save and config_load instead of the single
// section calls. There is no store_format here; config_save gets the store just as it was opened.
TEST(ImageRoundTrip, WholeConfigurationOnFloppyImageImageFileAndDrive)
{
    TempDir dir;
    const std::string device = dir.path("fd0.img");
    write_file(device, std::vector<uint8_t>(FLOPPY_BYTES, 0xF6));
    sector_set_drive_path(0, device.c_str());

    const struct {
        std::string name;
        uint32_t save_mode;
        uint32_t load_mode;
    } cases[] = {
        {dir.path("whole.flp"), FLOPPY_WRITE_MODE, STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA},
        {dir.path("whole.img"), IMAGE_WRITE_MODE, STORE_MODE_ACCEPT_EMPTY},
        {"A:", FLOPPY_WRITE_MODE, STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_image image{};
        build_sample_config(&image);
        image.version = 0x23010100;
        config_store* out = store_create(c.name.c_str(), c.save_mode, nullptr, nullptr);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(config_save(out, &image, 1, 1), 1);
        ASSERT_EQ(store_close(out, 0), 1);

        config_image loaded{};
        config_store* in = store_create(c.name.c_str(), c.load_mode, nullptr, nullptr);
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(config_load(in, &loaded), 1);
        store_close(in, 0);
        // The sample's empty filter lists come back as the default rules.
        EXPECT_GT(loaded.remote_access_filters.count, 0);
        // Once the default rules have been seen, both lists are emptied and their flags cleared by
        // hand, so that they match the sample's empty lists in the comparison below.
        section_list_release(loaded.remote_access_filters);
        section_list_release(loaded.passthrough_filters);
        loaded.remote_access_filters.flags = loaded.passthrough_filters.flags = 0;
        expect_same_config(loaded, image, false);
        // Both images are built anew in each round and own their lists, so both are freed before
        // the next one.
        config_free(&loaded);
        config_free(&image);
    }
    sector_set_drive_path(0, nullptr);
}

}  // namespace
