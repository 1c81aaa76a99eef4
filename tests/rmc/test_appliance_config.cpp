// A whole configuration saved to the fake appliance and loaded back, by
// records and by section commands.
#include "tests/rmc/link_fixture.h"

#include "config/config_ops.h"
#include "tests/support/config_builder.h"

namespace {

using ApplianceConfig = LinkTest;

TEST_F(ApplianceConfig, WholeConfigurationRoundTrip)
{
    // The first round saves by records, the second by section commands; the load and the
    // comparison are the same for both.
    for (int use_section_commands = 0; use_section_commands < 2; ++use_section_commands) {
        SCOPED_TRACE(use_section_commands);
        // Each round needs its own connection, since the end of the loop closes the store and
        // replaces the appliance.
        open();
        config_image image{};
        build_sample_config(&image);
        image.version = 0x23010100;
        // The version, the interface table and the NIC list are handed to the fake from the same
        // image, so the loaded configuration can match it there.
        fake->set_version(image.version);
        std::vector<uint8_t> table(1520);
        std::memcpy(table.data(), image.netinfo.interfaces, 1520);
        fake->set_interfaces(table);
        std::vector<uint8_t> nics(800);
        std::memcpy(nics.data(), image.netinfo.nics, 800);
        fake->set_nic_list(nics);
        fake->clear_log();
        ASSERT_EQ(config_save(store, &image, use_section_commands, 1), 1) << rmc_last_error_text();
        const size_t saved = fake->request_count();
        config_image loaded{};
        ASSERT_EQ(config_load(store, &loaded), 1) << rmc_last_error_text();
        // The load has to ask the appliance and not answer from what the save left behind.
        EXPECT_GT(fake->request_count(), saved);
        // The sample's empty filter lists come back as the default rules.
        section_list_release(loaded.remote_access_filters);
        section_list_release(loaded.passthrough_filters);
        loaded.remote_access_filters.flags = loaded.passthrough_filters.flags = 0;
        section_list_release(image.remote_access_filters);
        section_list_release(image.passthrough_filters);
        // Both sides are emptied alike, so the comparison leaves the filter lists out.
        image.remote_access_filters.flags = image.passthrough_filters.flags = 0;
        expect_same_config(loaded, image, true);
        config_free(&loaded);
        config_free(&image);
        store_close(store, 0);
        store = nullptr;
        // A new appliance holds no records, so the second round cannot pass on what the first one
        // saved.
        fake.reset(new FakeAppliance(options()));
    }
}

}  // namespace
