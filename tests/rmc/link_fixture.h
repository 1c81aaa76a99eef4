// link_fixture.h -- a fake appliance and an open connection to it, for the link tests.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/bytes.h"
#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "store/store.h"
#include "tests/support/fake_appliance.h"

// Records the notices of the link.
struct notice_log {
    std::vector<std::pair<uintptr_t, uint32_t>> notices;
    // Static, so that it can be passed as a plain function pointer; the log it appends to comes
    // back through user.
    static void hook(uintptr_t socket, uint32_t event, void* user)
    {
        static_cast<notice_log*>(user)->notices.emplace_back(socket, event);
    }
};

// Tests queue replies on the fake, call the link through store, then look at what the fake
// recorded.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_unique<FakeAppliance>(options());
        ASSERT_TRUE(fake->listening());
        // The settings come from the running fake, so it must be listening before they are applied
        // and before open() is called.
        link_use_fake_settings(fake->options(), reply_wait_ms());
        rmc_set_notify(&notice_log::hook, &notices);
    }

    void TearDown() override
    {
        // The store is closed while the fake still exists, and the hook is removed before the
        // notices it points to are destroyed.
        store_close(store, 0);
        store = nullptr;
        rmc_set_notify(nullptr, nullptr);
        fake.reset();
    }

    // Derived fixtures can override this and reply_wait_ms; both are called from SetUp rather than
    // a constructor, so the overrides take effect.
    virtual FakeAppliance::Options options() { return FakeAppliance::test_options(); }
    virtual int reply_wait_ms() { return 5000; }

    // Opens the connection; a test that expects failure calls store_create itself.
    void open()
    {
        store = store_create(fake->name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
        ASSERT_NE(store, nullptr) << rmc_last_error_text();
    }

    // The word is laid out high byte first: 7 becomes 00 00 00 07.
    static std::vector<uint8_t> word_bytes(uint32_t w)
    {
        std::vector<uint8_t> v(4);
        put_be32(v.data(), w);
        return v;
    }

    std::unique_ptr<FakeAppliance> fake;
    config_store* store = nullptr;
    notice_log notices;
};
