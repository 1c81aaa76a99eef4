// Contact information, email proxy, content filtering preferences and
// content access lists: older forms, the registration block, defaults from
// the settings, damage and saving.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "config/contact.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Feeds stored records of different lengths to the loaders for contact information, email proxy,
// content filtering and access lists, and checks which fields survive, which take defaults and
// what a damaged record leaves behind. ByteFixture places values at exact offsets, so the tests
// spell out the stored layouts. Savers are checked on a local store, on an appliance and through a
// stream file. Some defaults come from settings shared by the whole process, so a test that
// changes one puts it back; this text is the support address the other tests expect.
const char PLACEHOLDER_SUPPORT[] = "config-summaries@example.com";

// ---- contact information ----

// An older "prefs" with a text in every place an older form had one; the
// texts at +216 and +252 fill their old fields to the last byte.
ByteFixture old_prefs(size_t length)
{
    // The four texts start 52 bytes apart, from offset 8 up to 164.
    ByteFixture f(length);
    f.text(8, "admin@example.org").text(60, "A. Admin").text(112, "Example Ltd").text(164, "555 0100");
    // At 256 bytes the text at +216 runs to the end of the record (216 + 40); in the longer forms
    // it stops where the next field starts (216 + 36 = 252).
    f.text(216, std::string(length == 256 ? 40 : 36, 'r').c_str());
    // For 308 bytes this gives 56 characters, more than the current field holds, so the loader has
    // to cut them.
    if (length > 252)
        f.text(252, std::string(length - 252, 's').c_str());
    return f;
}

TEST(Prefs, StoredForms)
{
    ByteFixture current(796);
    current.le32(0, SECTION_MODIFIED).text(8, "now@example.org").text(252, "summaries@example.net");
    // Marks the first and last byte of the 488-byte registration block, which spans 304 to 791;
    // the state word follows at 792.
    current.u8(304, 0x5A).u8(791, 0x5B).le32(792, PREFS_STATE_MERGED);
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;   // empty: absent
        const char* email;
        std::string reserved_216;
        std::string support;
        uint32_t state;
    };
    // The 416-byte form is accepted but its texts are dropped in favour of defaults. The two
    // shorter forms keep theirs, cut to the current fields: 40 or 36 'r' become 35, and 56 's'
    // become 51. The 256-byte form has no support address, so it gets the default one.
    const std::vector<Case> cases = {
        {"current", current, "now@example.org", "", "summaries@example.net", PREFS_STATE_MERGED},
        {"416 bytes", old_prefs(416), "", "", PLACEHOLDER_SUPPORT, 0},
        {"308 bytes", old_prefs(308), "admin@example.org", std::string(35, 'r'), std::string(51, 's'), 0},
        {"256 bytes", old_prefs(256), "admin@example.org", std::string(35, 'r'), PLACEHOLDER_SUPPORT, 0},
        {"absent", {}, "", "", PLACEHOLDER_SUPPORT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        if (!c.stored.empty())
            fs.put("prefs", c.stored);
        prefs_rec prefs;
        // Filling with 0xEE exposes any checked field the loader fails to set.
        std::memset(&prefs, 0xEE, sizeof prefs);
        ASSERT_EQ(prefs_load(fs.store(), &prefs), 1);
        EXPECT_EQ(prefs.flags, 0u);
        EXPECT_STREQ(prefs.email, c.email);
        EXPECT_EQ(std::string(prefs.reserved_216, field_len(prefs.reserved_216)), c.reserved_216);
        EXPECT_EQ(prefs.support_email, c.support);
        EXPECT_EQ(prefs.state_flags, c.state);
        if (c.stored.size() == 308 || c.stored.size() == 256) {
            EXPECT_STREQ(prefs.name, "A. Admin");
            EXPECT_STREQ(prefs.company, "Example Ltd");
            EXPECT_STREQ(prefs.phone, "555 0100");
        }
        if (c.stored.size() == 796) {
            // The whole record must match what was stored, apart from the flags word, which the
            // loader clears. The fixture is copied first, so the original stays as it was.
            EXPECT_EQ(bytes_of(prefs), ByteFixture(current).le32(0, 0).bytes);   // as stored
        } else {
            EXPECT_EQ(prefs.register_block[0], 0);
        }
    }
}

TEST(Prefs, DamagedRecordFailsCleared)
{
    // One length is far too short, the other a single byte longer than the current 796.
    for (size_t length : {100u, 797u}) {
        SCOPED_TRACE(length);
        FakeStore fs;
        fs.put("prefs", std::vector<uint8_t>(length, 'x'));
        // A registration record of the right length is present, yet nothing of it may reach a
        // record whose main part failed to load.
        fs.put("register", std::vector<uint8_t>(488, 1));
        prefs_rec prefs;
        // Starts from filled-in defaults, so the all-zero result shows that the loader cleared
        // them.
        prefs_default(&prefs);
        EXPECT_EQ(prefs_load(fs.store(), &prefs), 0);
        EXPECT_EQ(errno, EINVAL);   // the failure's own reason survives
        EXPECT_EQ(bytes_of(prefs), std::vector<uint8_t>(796, 0));
    }
}

TEST(Prefs, RegistrationBlockFromItsOwnRecord)
{
    ByteFixture current(796);
    current.text(60, "Contact").u8(304, 0x11);   // a block of its own inside "prefs"
    struct Case {
        const char* what;
        std::vector<uint8_t> reg;   // empty: no "register" record
        uint8_t first;              // register_block[0] after the load
    };
    // The separate record wins over the block inside "prefs". One of the wrong length does not
    // fail the load, but it zeroes the block instead of keeping 0x11.
    const std::vector<Case> cases = {
        {"no register record", {}, 0x11},
        {"register record", std::vector<uint8_t>(488, 0x22), 0x22},
        {"register of the wrong length", std::vector<uint8_t>(100, 0x33), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        fs.put("prefs", current);
        if (!c.reg.empty())
            fs.put("register", c.reg);
        prefs_rec prefs{};
        ASSERT_EQ(prefs_load(fs.store(), &prefs), 1);
        EXPECT_STREQ(prefs.name, "Contact");
        EXPECT_EQ(prefs.register_block[0], c.first);
        // The last byte of the block is set only when all 488 bytes came from "register"; the
        // fixture itself fills just the first.
        EXPECT_EQ(prefs.register_block[487], c.first == 0x22 ? 0x22 : 0);

        // The block now lives in "prefs": saving drops the old record.
        ASSERT_EQ(prefs_save(fs.store(), &prefs, 1), 1);
        EXPECT_FALSE(fs.has("register"));
        // Offset 304 is where the block starts in the stored record, so the merged block was
        // written, not merely held in memory.
        EXPECT_EQ(fs.get("prefs")[304], c.first);
    }

    // A failing read of "register" leaves the block zero.
    FakeStore fs;
    fs.put("prefs", current);
    // A read error is not treated as absence: with no record the 0x11 would have stayed.
    fs.fail("read", EIO, "register");
    prefs_rec prefs{};
    ASSERT_EQ(prefs_load(fs.store(), &prefs), 1);
    EXPECT_EQ(prefs.register_block[0], 0);

    // An older form takes the block too.
    FakeStore old;
    old.put("prefs", old_prefs(416));
    old.put("register", std::vector<uint8_t>(488, 0x44));
    // The block was zero after the previous load, so 0x44 can come only from this store's
    // "register".
    ASSERT_EQ(prefs_load(old.store(), &prefs), 1);
    EXPECT_EQ(prefs.register_block[100], 0x44);
}

TEST(Prefs, DefaultKeepsTheStateAndUsesTheSetting)
{
    prefs_rec prefs;
    // Non-zero garbage shows which fields the default function really resets.
    std::memset(&prefs, 0x41, sizeof prefs);
    // The default function leaves the state word alone, so a caller has to give it a value
    // beforehand.
    prefs.state_flags = PREFS_STATE_FRESH | PREFS_STATE_MERGED;
    contact_set_default_support_email("support@maker.example");
    prefs_default(&prefs);
    // The setting outlives this test, so it is restored as soon as it has been used.
    contact_set_default_support_email(PLACEHOLDER_SUPPORT);
    EXPECT_EQ(prefs.flags, SECTION_MODIFIED);
    EXPECT_EQ(prefs.state_flags, PREFS_STATE_FRESH | PREFS_STATE_MERGED);
    EXPECT_STREQ(prefs.email, "");
    EXPECT_STREQ(prefs.support_email, "support@maker.example");
    EXPECT_EQ(prefs.register_block[0], 0);

    // A setting longer than the field is cut to it.
    contact_set_default_support_email(std::string(80, 'm').c_str());
    prefs_default(&prefs);
    contact_set_default_support_email(PLACEHOLDER_SUPPORT);
    EXPECT_EQ(std::strlen(prefs.support_email), sizeof prefs.support_email - 1);
}

TEST(Prefs, ApplianceGetsOnlyTheSectionCommand)
{
    prefs_rec prefs;
    prefs_default(&prefs);
    FakeStore appliance(true);
    appliance.put("register", std::vector<uint8_t>(488, 1));
    // With 1 as the last argument an appliance gets the whole record in a single command 130, and
    // the old "register" is not deleted.
    ASSERT_EQ(prefs_save(appliance.store(), &prefs, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 130u);
    EXPECT_EQ(appliance.requests[0].body1.size(), 796u);
    EXPECT_EQ(appliance.calls, std::vector<std::string>{"request 130"});
    EXPECT_EQ(prefs.flags, 0u);

    // Plain records on an appliance: the delete, then the write.
    ASSERT_EQ(prefs_save(appliance.store(), &prefs, 0), 1);
    // The call list adds up over both saves, so its first entry belongs to the earlier one.
    EXPECT_EQ(appliance.calls, (std::vector<std::string>{"request 130", "delete register", "write prefs"}));
}

// ---- email proxy ----

TEST(Eproxy, DefaultsComeFromTheSettings)
{
    eproxy_rec eproxy;
    eproxy_default(&eproxy);
    EXPECT_EQ(eproxy.flags, SECTION_MODIFIED);
    EXPECT_STREQ(eproxy.primary_server, "mail.example.com");
    // Index 3 is the last blocking list.
    EXPECT_STREQ(eproxy.maps_host[3], "relay-list-2.example.com");
    EXPECT_EQ(eproxy.timeout, 120u);
    EXPECT_EQ(eproxy.max_connections, 50u);
    EXPECT_EQ(eproxy.max_size, 0u);
    EXPECT_EQ(eproxy.options, 50u);

    eproxy_set_default_mail_server("smtp.maker.example");
    eproxy_set_default_maps_host(1, "dul.maker.example");
    // An index past the last list must be ignored, not written.
    eproxy_set_default_maps_host(4, "ignored.example");   // there are four lists
    eproxy_default(&eproxy);
    eproxy_set_default_mail_server("mail.example.com");
    eproxy_set_default_maps_host(1, "dialup-list.example.com");
    EXPECT_STREQ(eproxy.primary_server, "smtp.maker.example");
    EXPECT_STREQ(eproxy.maps_host[1], "dul.maker.example");
}

ByteFixture old_eproxy(uint32_t options)
{
    // In the older 392-byte form both servers take 56 bytes, and the single blocking list fills
    // 248 to 375 without a terminator, right up to the numbers at 376.
    ByteFixture f(392);
    f.le32(0, SECTION_MODIFIED).text(8, "mail.example.org").text(64, "backup.example.org");
    f.text(120, "example.org example.net").text(248, std::string(128, 'h').c_str());
    f.le32(376, 90).le32(380, 12).le32(384, 2048).le32(388, options);
    return f;
}

TEST(Eproxy, OlderFormMovesItsBlockingListToTheFirst)
{
    struct Case {
        uint32_t old_options;
        uint32_t options;
    };
    // The old list bit must turn into the bit for the first list and disappear. Without it nothing
    // is added, as the second row shows, and a first-list bit already present stays set in the
    // third.
    const Case cases[] = {
        {EPROXY_OPT_ENABLED | EPROXY_OPT_OLD_MAPS, EPROXY_OPT_ENABLED | EPROXY_OPT_MAPS1},
        {EPROXY_OPT_ENABLED | EPROXY_OPT_USE_MX, EPROXY_OPT_ENABLED | EPROXY_OPT_USE_MX},
        {EPROXY_OPT_OLD_MAPS | EPROXY_OPT_VERIFY_REVERSE | EPROXY_OPT_MAPS1,
         EPROXY_OPT_VERIFY_REVERSE | EPROXY_OPT_MAPS1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old_options);
        FakeStore fs;
        fs.put("eproxy", old_eproxy(c.old_options));
        eproxy_rec eproxy;
        // Begins with default host names in all four lists, so the empty second list expected
        // below proves that the loader cleared it.
        eproxy_default(&eproxy);
        ASSERT_EQ(eproxy_load(fs.store(), &eproxy), 1);
        EXPECT_EQ(eproxy.flags, 0u);
        EXPECT_EQ(eproxy.options, c.options);
        EXPECT_STREQ(eproxy.primary_server, "mail.example.org");
        EXPECT_STREQ(eproxy.alternate_server, "backup.example.org");
        EXPECT_STREQ(eproxy.domain, "example.org example.net");
        EXPECT_EQ(std::string(eproxy.maps_host[0]), std::string(127, 'h'));   // cut to its field
        EXPECT_STREQ(eproxy.maps_host[1], "");
        EXPECT_EQ(eproxy.timeout, 90u);
        EXPECT_EQ(eproxy.max_connections, 12u);
        EXPECT_EQ(eproxy.max_size, 2048u);
    }
}

TEST(Eproxy, CurrentAbsentAndDamaged)
{
    eproxy_rec eproxy;
    eproxy_default(&eproxy);
    set_text(eproxy.domain, "example.org");
    FakeStore fs;
    ASSERT_EQ(eproxy_save(fs.store(), &eproxy, 1), 1);
    eproxy_rec back{};
    ASSERT_EQ(eproxy_load(fs.store(), &back), 1);
    // Equal bytes include the flags: the saver cleared them in the original, and the loader leaves
    // them zero.
    EXPECT_EQ(bytes_of(back), bytes_of(eproxy));

    FakeStore empty;
    ASSERT_EQ(eproxy_load(empty.store(), &back), 1);
    EXPECT_STREQ(back.primary_server, "mail.example.com");
    EXPECT_EQ(back.flags, 0u);

    // One byte more than the older form, and not the current 776 either.
    fs.put("eproxy", std::vector<uint8_t>(393, 1));
    EXPECT_EQ(eproxy_load(fs.store(), &back), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(bytes_of(back), std::vector<uint8_t>(776, 0));
}

// ---- content filtering preferences ----

TEST(Blocking, StoredForms)
{
    // Current layout: proxy port at 8, options at 12, server text from 20, its port at 76, then
    // the update options and day at 80 and 84.
    ByteFixture current(144);
    current.le16(8, 8080).le32(12, BLOCKING_OPT_BLOCK_JAVA).text(20, "filter.example.org").le16(76, 9000);
    current.le32(80, 0).le16(84, 2);
    // The oldest form has no flags word: it starts with the proxy port, and its options are only
    // 16 bits wide. The server text fills 4 to 59 without a terminator.
    ByteFixture oldest(62);
    oldest.le16(0, 3128).le16(2, BLOCKING_OPT_TRADITIONAL_PROXY | BLOCKING_OPT_BLOCK_ACTIVEX);
    oldest.text(4, std::string(56, 'w').c_str()).le16(60, 15000);
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;   // empty: absent
        uint16_t proxy_port;
        uint32_t options;
        std::string server;
        uint16_t websense_port;
        uint32_t update_options;
        uint16_t update_day;
    };
    // Records of 80 and 76 bytes are accepted, but their contents give way to the defaults. The
    // 62-byte form keeps its values, and its update fields become 0 rather than the default 1 and
    // 5.
    const std::vector<Case> cases = {
        {"current", current, 8080, BLOCKING_OPT_BLOCK_JAVA, "filter.example.org", 9000, 0, 2},
        {"80 bytes", std::vector<uint8_t>(80, 0x7F), 2784, 0, "", 15868, 1, 5},
        {"76 bytes", std::vector<uint8_t>(76, 0x7F), 2784, 0, "", 15868, 1, 5},
        {"62 bytes", oldest, 3128, BLOCKING_OPT_TRADITIONAL_PROXY | BLOCKING_OPT_BLOCK_ACTIVEX,
         std::string(55, 'w'), 15000, 0, 0},
        {"absent", {}, 2784, 0, "", 15868, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        if (!c.stored.empty())
            fs.put("blocking", c.stored);
        blocking_rec blocking;
        std::memset(&blocking, 0xEE, sizeof blocking);
        ASSERT_EQ(blocking_load(fs.store(), &blocking), 1);
        EXPECT_EQ(blocking.flags, 0u);
        EXPECT_EQ(blocking.proxy_port, c.proxy_port);
        EXPECT_EQ(blocking.options, c.options);
        EXPECT_EQ(std::string(blocking.websense_server), c.server);
        // Byte 75 is the last of the server field (20 + 56 = 76), so it must hold the terminator
        // even when the stored text had none.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&blocking)[75], 0);
        EXPECT_EQ(blocking.websense_port, c.websense_port);
        EXPECT_EQ(blocking.update_options, c.update_options);
        EXPECT_EQ(blocking.update_day, c.update_day);
    }

    FakeStore fs;
    // Sixty-four bytes match none of the forms above, so the load fails and clears the defaults
    // set beforehand.
    fs.put("blocking", std::vector<uint8_t>(64, 1));
    blocking_rec blocking;
    blocking_default(&blocking);
    EXPECT_EQ(blocking_load(fs.store(), &blocking), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(bytes_of(blocking), std::vector<uint8_t>(144, 0));
}

// ---- content access lists ----

ByteFixture urlaccess_entry(const char* description, const char* source)
{
    // An entry is 208 bytes: description at 0, source at 160, options at 200 and the category bits
    // at 204.
    ByteFixture e(208);
    e.text(0, description).text(160, source).le32(200, URLACCESS_OPT_CYBERNOT).le32(204, 0x00F0000F);
    return e;
}

TEST(UrlAccess, LoadSaveAndDamage)
{
    FakeStore fs;
    ByteFixture header(16);
    // The count is at offset 8. The value at 12 is a marker that must not be passed on when the
    // list is saved.
    header.le32(0, SECTION_MODIFIED).le32(8, 2).le32(12, 0xdeadbeef);
    std::vector<uint8_t> entries = concat({urlaccess_entry("staff", "LAN"), urlaccess_entry("guests", "WIFI")});
    fs.put("urlAccess", header);
    fs.put("urlAadd", entries);
    section_list<urlaccess_rec> list{};
    ASSERT_EQ(urlaccess_load(fs.store(), &list), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.entries[1].source, "WIFI");
    EXPECT_EQ(list.entries[0].categories, 0x00F0000Fu);
    EXPECT_EQ(list.flags, 0u);

    FakeStore appliance(true);
    ASSERT_EQ(urlaccess_save(appliance.store(), &list, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 51u);
    // Header and entries travel as two bodies of one request. The header goes out with the count
    // of 2 but with zero in the flags and at offset 12.
    EXPECT_EQ(appliance.requests[0].body1, ByteFixture(header).le32(0, 0).le32(12, 0).bytes);
    EXPECT_EQ(appliance.requests[0].body2, entries);

    // Neither an 8-byte header nor entries of another size are accepted.
    struct Case {
        const char* what;
        std::vector<uint8_t> header, entries;
    };
    // The count of 2 calls for 416 bytes of entries; these rows offer 400 and 208, or a header of
    // half the size.
    const std::vector<Case> bad = {
        {"8-byte header", ByteFixture(8).le32(0, 2), entries},
        {"short entries", header, std::vector<uint8_t>(2 * 200, 0)},
        {"too few entries", header, urlaccess_entry("one", "LAN")},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        FakeStore damaged;
        damaged.put("urlAccess", c.header);
        damaged.put("urlAadd", c.entries);
        section_list<urlaccess_rec> loaded{};
        EXPECT_EQ(urlaccess_load(damaged.store(), &loaded), 0);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(loaded.count, 0);
        // With no array left behind, a failed load gives the caller nothing to release.
        EXPECT_EQ(loaded.entries, nullptr);
    }
    section_list_release(list);
}

// ---- all four through a stream file ----

TEST(ContactSections, RoundTripThroughAStreamFile)
{
    prefs_rec prefs;
    eproxy_rec eproxy;
    blocking_rec blocking;
    // Set before the defaults are filled in, because prefs_default keeps this word and it would
    // otherwise be indeterminate.
    prefs.state_flags = PREFS_STATE_FRESH;
    prefs_default(&prefs);
    set_text(prefs.name, "Contact Person");
    prefs.register_block[10] = 0x99;
    eproxy_default(&eproxy);
    eproxy.options |= EPROXY_OPT_ENABLED;
    blocking_default(&blocking);
    set_text(blocking.websense_server, "filter.example.org");
    section_list<urlaccess_rec> list{};
    // Zeroed memory gives the fields not set below a known value for the byte comparison. The list
    // owns the block, and section_list_release gives it up at the end.
    list.entries = static_cast<urlaccess_rec*>(std::calloc(1, sizeof(urlaccess_rec)));
    list.count = 1;
    set_text(list.entries[0].source, "LAN");

    TempDir dir;
    std::string file = dir.path("contact.VKcfg");
    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(prefs_save(out, &prefs, 1) && eproxy_save(out, &eproxy, 1) &&
                blocking_save(out, &blocking, 1) && urlaccess_save(out, &list, 1));
    ASSERT_EQ(store_close(out, 0), 1);

    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    prefs_rec prefs2;
    eproxy_rec eproxy2;
    blocking_rec blocking2;
    section_list<urlaccess_rec> list2{};
    // Sections are loaded in the reverse of the order they were written, so the reader has to find
    // each by name.
    ASSERT_EQ(urlaccess_load(in, &list2), 1);
    ASSERT_EQ(blocking_load(in, &blocking2), 1);
    ASSERT_EQ(eproxy_load(in, &eproxy2), 1);
    ASSERT_EQ(prefs_load(in, &prefs2), 1);
    store_close(in, 0);
    EXPECT_EQ(bytes_of(prefs2), bytes_of(prefs));
    EXPECT_EQ(bytes_of(eproxy2), bytes_of(eproxy));
    EXPECT_EQ(bytes_of(blocking2), bytes_of(blocking));
    // Guards the access to the first entry below.
    ASSERT_EQ(list2.count, 1);
    EXPECT_EQ(bytes_of(list2.entries[0]), bytes_of(list.entries[0]));
    section_list_release(list);
    section_list_release(list2);
}

}  // namespace
