// The section table of the configuration image.
#include <cstring>
#include <gtest/gtest.h>
#include <set>

#include "config/config_image.h"

namespace {

// Holds the section table to the layout of the configuration image: stored sections must follow
// one another without gap or overlap and add up to the full stored size. Further tests compare
// table sizes with the record types, reach flags words through the table, and check the version
// text.
TEST(SectionTable, CoversTheStoredLayoutWithoutGaps)
{
    // Sum of the sizes so far, which is where the next section has to start.
    size_t offset = 0;
    std::set<int> slots;
    for (size_t i = 0; i < config_section_count; i++) {
        const section_desc& d = config_sections[i];
        SCOPED_TRACE(d.field);
        EXPECT_EQ(d.stored_offset, offset);
        offset += d.stored_size;
        // A negative slot means the section has none. For the others insert() reports false on a
        // repeat, so two sections sharing a slot fail here.
        if (d.verify_slot >= 0) {
            EXPECT_TRUE(slots.insert(d.verify_slot).second);
        }
        if (d.kind == SECTION_LIST) {
            EXPECT_EQ(d.stored_size, SECTION_LIST_STORED_SIZE);
        }
    }
    EXPECT_EQ(offset, CONFIG_IMAGE_STORED_SIZE);
    // Every slot but 20 and 23 belongs to one section.
    EXPECT_EQ(slots.size(), 26u);
    EXPECT_EQ(slots.count(20) + slots.count(23), 0u);
}

TEST(SectionTable, FixedSizesMatchTheRecordTypes)
{
    const std::pair<const char*, size_t> fixed[] = {
        {"netinfo", sizeof(netinfo_rec)}, {"apps", sizeof(apps_rec)}, {"log", sizeof(log_rec)},
        {"filtparms", sizeof(filtparms_rec)}, {"ppp", sizeof(ppp_rec)}, {"timeouts", sizeof(timeouts_rec)},
        {"prefs", sizeof(prefs_rec)}, {"eproxy", sizeof(eproxy_rec)}, {"dns", sizeof(dns_rec)},
        {"rip", sizeof(rip_rec)}, {"blocking", sizeof(blocking_rec)}, {"password", sizeof(password_rec)},
        {"keyboard", sizeof(keyboard_rec)}, {"key", sizeof(key_rec)},
    };
    for (auto [field, size] : fixed) {
        const section_desc* d = config_find_section(field);
        // Stops before the dereference below if the name is not in the table.
        ASSERT_NE(d, nullptr) << field;
        EXPECT_EQ(d->stored_size, size) << field;
    }
    EXPECT_EQ(config_find_section("dhcps")->stored_size, DHCPS_REC_STORED_SIZE);
    EXPECT_EQ(config_find_section("dnss")->stored_size, DNSS_REC_STORED_SIZE);
    EXPECT_EQ(config_find_section("vpns")->stored_size, VPNS_REC_STORED_SIZE);
    EXPECT_EQ(config_find_section("objaddr")->entry_size, sizeof(objaddr_rec));
    EXPECT_EQ(config_find_section("outbound_filters")->entry_size, sizeof(filter_rec));
}

TEST(SectionTable, FlagsWordIsTheSectionsFirstWord)
{
    config_image image;
    // Starting from zero, a set bit can come only from the two writes through the table.
    std::memset(&image, 0, sizeof image);
    *config_section_flags(&image, config_find_section("dhcps")) |= 1;
    *config_section_flags(&image, config_find_section("routes")) |= 1;
    EXPECT_EQ(image.dhcps.flags, 1u);
    EXPECT_EQ(image.routes.flags, 1u);
    // The version has no flags word, so callers must be ready for a null pointer.
    EXPECT_EQ(config_section_flags(&image, config_find_section("version")), nullptr);
}

TEST(Version, ConsoleVersionText)
{
    EXPECT_STREQ(get_version_string(), "3.1.1");
    // Compares pointers, not text: repeated calls must return the same buffer.
    EXPECT_EQ(get_version_string(), get_version_string());
}

}  // namespace
