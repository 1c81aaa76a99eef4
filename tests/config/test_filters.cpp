// Filter lists, filter preferences and timeouts: stored and older forms,
// the save rules, the schedule refresh and damage.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "config/bytes.h"
#include "config/config_image.h"
#include "config/default_filters.h"
#include "config/filters.h"
#include "store/store.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds the 16-byte list header as four words with the entry count in the third, at byte offset
// 8. A negative count keeps its bit pattern through the cast, so damaged headers can be built the
// same way.
std::vector<uint8_t> header(int32_t count)
{
    return words({0, 0, static_cast<uint32_t>(count), 0});
}

// The source is an object name and the destination a literal host, so one rule covers both address
// forms. The record starts zeroed, which makes whole-record memcmp checks meaningful.
filter_rec rule(const char* description, uint8_t protocol, uint32_t options = FILTER_OPT_ACCEPT)
{
    filter_rec r{};
    set_text(r.description, description);
    set_text(r.source.address.object_name, "ANY_IP");
    r.destination.address.type = ADDRESS_REF_LITERAL;
    r.destination.address.set_kind(ADDRESS_KIND_HOST);
    // Addresses are held in network byte order: 0x0100000a is stored as the bytes 0a 00 00 01,
    // which is 10.0.0.1.
    r.destination.address.set_address(0x0100000a);
    r.destination.port_count = 1;
    r.destination.ports[0] = 443;
    r.protocol = protocol;
    r.options = options;
    set_text(r.interface, "LAN");
    // The reserved words are non-zero so that a save or load that drops them shows up in the
    // memcmp comparisons.
    r.reserved3 = 0x11111111;
    r.reserved4 = 0x22222222;
    return r;
}

// A list that owns a heap copy of the given rules.
section_list<filter_rec> list_of(const std::vector<filter_rec>& rules)
{
    section_list<filter_rec> list{};
    // The list starts marked, so a test that finds the flag cleared knows that the call under test
    // did it.
    list.flags = SECTION_MODIFIED;
    list.count = static_cast<int32_t>(rules.size());
    // An empty rule set still asks for one element, because calloc with a count of 0 may return
    // null.
    list.entries = static_cast<filter_rec*>(std::calloc(rules.size() ? rules.size() : 1, sizeof(filter_rec)));
    if (!rules.empty())
        std::memcpy(list.entries, rules.data(), rules.size() * sizeof(filter_rec));
    return list;
}

// Releases the list when the scope ends. A failing ASSERT returns from the test at once, so a
// release written at the end of the body would be skipped. The guard holds a reference and must be
// declared after its list.
struct ListGuard {
    section_list<filter_rec>& list;
    ~ListGuard() { section_list_release(list); }
};

// Owns a value-initialised image, kept on the heap. The destructor body runs before the unique_ptr
// member is destroyed, so the four lists are released while the image still exists. Entries put
// into these lists must be heap memory that section_list_release can free, and must not be shared
// with another guard.
struct ImageGuard {
    std::unique_ptr<config_image> image = std::make_unique<config_image>();
    ~ImageGuard()
    {
        section_list_release(image->time_groups);
        section_list_release(image->remote_access_filters);
        section_list_release(image->outbound_filters);
        section_list_release(image->passthrough_filters);
    }
};

// Saves two rules as plain records and loads them back. Protocol 0 becomes 255 on the way out,
// both in the stored bytes and in the caller's list, which is why the final memcmp can compare the
// two lists directly.
TEST(FilterLists, RecordSaveStoresProtocolZeroAs255AndLoadsBack)
{
    FakeStore fs;
    filter_rec timed = rule("timed", 6, FILTER_OPT_ACCEPT | FILTER_OPT_TIME_BASED);
    // No time group record exists in this store, so the load finds no schedule to refresh and the
    // rule comes back with the one it was saved with.
    set_text(timed.time_group, "work");
    section_list<filter_rec> list = list_of({rule("all", 0), timed});
    ListGuard guard{list};
    ASSERT_EQ(filters_save(fs.store(), FILTER_TYPE_OUTBOUND, &list, 1), 1);
    EXPECT_EQ(list.flags, 0u);
    EXPECT_EQ(list.entries[0].protocol, 255);   // in the image too
    // The header goes out before the entries, and nothing else is touched.
    EXPECT_EQ(fs.calls, (std::vector<std::string>{"write f_trans", "write f_transadd"}));
    ASSERT_EQ(fs.get("f_trans").size(), 16u);
    EXPECT_EQ(get_le32(fs.get("f_trans").data() + 8), 2u);
    ASSERT_EQ(fs.get("f_transadd").size(), 2 * 416u);
    // Byte 304 of a 416-byte entry is its protocol, here that of the first rule.
    EXPECT_EQ(fs.get("f_transadd")[304], 255);

    section_list<filter_rec> back{};
    ListGuard back_guard{back};
    ASSERT_EQ(filters_load(fs.store(), nullptr, FILTER_TYPE_OUTBOUND, &back), 1);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(back.flags, 0u);
    EXPECT_EQ(std::memcmp(back.entries, list.entries, 2 * sizeof(filter_rec)), 0);
}

// The last argument of filters_save permits section commands, and the store must support them too.
// When both hold, one request carries the header in its first body and the entries in its second,
// no record is written, and protocol 0 is left alone.
TEST(FilterLists, SectionCommandSendsTheListAsItIs)
{
    FakeStore appliance(true);
    section_list<filter_rec> list = list_of({rule("all", 0)});
    ListGuard guard{list};
    ASSERT_EQ(filters_save(appliance.store(), FILTER_TYPE_PASSTHROUGH, &list, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    const auto& sent = appliance.requests[0];
    EXPECT_EQ(sent.command, 62u);
    ASSERT_EQ(sent.body1.size(), 16u);
    EXPECT_EQ(get_le32(sent.body1.data() + 8), 1u);
    ASSERT_EQ(sent.body2.size(), 416u);
    EXPECT_EQ(sent.body2[304], 0);
    EXPECT_EQ(list.entries[0].protocol, 0);
    EXPECT_TRUE(appliance.records.empty());
    EXPECT_EQ(list.flags, 0u);

    // A refusal keeps the section marked.
    list.flags = SECTION_MODIFIED;
    // From here on the fake answers command 62 with result 0, which filters_save must report as a
    // failure.
    appliance.set_reply(62, FakeStore::result(0));
    EXPECT_EQ(filters_save(appliance.store(), FILTER_TYPE_PASSTHROUGH, &list, 1), 0);
    EXPECT_EQ(list.flags, SECTION_MODIFIED);

    // Without section commands an appliance gets plain records.
    ASSERT_EQ(filters_save(appliance.store(), FILTER_TYPE_PASSTHROUGH, &list, 0), 1);
    EXPECT_TRUE(appliance.has("f_pass") && appliance.has("f_passadd"));
    // The change from 0 to 255 belongs to the record form, so the same list that was sent
    // unchanged above is altered once it is written as records.
    EXPECT_EQ(list.entries[0].protocol, 255);
}

// Fails first the header write and then the entry write. In both cases the save returns 0, passes
// on the store's errno and leaves the section marked, so that a later save can try again.
TEST(FilterLists, FailedWritesKeepTheSectionMarked)
{
    for (const char* failing : {"f_blk", "f_blkadd"}) {
        SCOPED_TRACE(failing);
        FakeStore fs;
        // The third argument limits the failure to one record. With f_blkadd failing, the header
        // write still succeeds and the save gets as far as changing the protocol to 255.
        fs.fail("write", EIO, failing);
        section_list<filter_rec> list = list_of({rule("all", 0)});
        ListGuard guard{list};
        EXPECT_EQ(filters_save(fs.store(), FILTER_TYPE_REMOTE_ACCESS, &list, 1), 0);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(list.flags, SECTION_MODIFIED);
        // The header failing writes nothing else and leaves the rules as they were.
        EXPECT_EQ(list.entries[0].protocol, std::strcmp(failing, "f_blk") == 0 ? 0 : 255);
    }
}

// An empty list is stored as the absence of both records. Loading then finds no header and, given
// an image, fills the list with default rules, so a list saved with no rules does not come back
// empty.
TEST(FilterLists, EmptyListDeletesBothRecordsAndLoadsBackAsTheDefaults)
{
    FakeStore fs;
    fs.put("f_trans", header(1));
    fs.put("f_transadd", std::vector<uint8_t>(416, 0));
    section_list<filter_rec> list{};
    ListGuard guard{list};
    list.flags = SECTION_MODIFIED;
    ASSERT_EQ(filters_save(fs.store(), FILTER_TYPE_OUTBOUND, &list, 1), 1);
    // The entries are deleted before the header, the reverse of the order in which they are
    // written, and no header with count 0 is written in their place.
    EXPECT_EQ(fs.calls, (std::vector<std::string>{"delete f_transadd", "delete f_trans"}));
    EXPECT_TRUE(fs.records.empty());
    EXPECT_EQ(list.flags, 0u);
    // Again, with nothing left to delete.
    list.flags = SECTION_MODIFIED;
    ASSERT_EQ(filters_save(fs.store(), FILTER_TYPE_OUTBOUND, &list, 1), 1);
    EXPECT_EQ(list.flags, 0u);

    // The default rules are built from the image's interfaces, so the image needs one for the load
    // to have something to work from. One protected interface gives two outbound rules.
    ImageGuard img;
    iface_rec& lan = img.image->netinfo.interfaces[0];
    set_text(lan.name, "LAN");
    lan.type = IFACE_TYPE_PROTECTED;
    img.image->netinfo.interface_count = 1;
    ASSERT_EQ(filters_load(fs.store(), img.image.get(), FILTER_TYPE_OUTBOUND, &list), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.entries[1].description,
                 "DEFAULT NO TRADITIONAL URL PROXY: Allow protected network access to anywhere.");
    EXPECT_EQ(list.flags, 0u);   // loading never leaves a section marked
}

TEST(FilterLists, AbsentListWithoutAnImageStillLoads)
{
    FakeStore fs;
    // The list starts filled and marked, so the cleared flag checked below must come from the
    // load.
    section_list<filter_rec> list = list_of({rule("old", 6)});
    ListGuard guard{list};
    EXPECT_EQ(filters_load(fs.store(), nullptr, FILTER_TYPE_REMOTE_ACCESS, &list), 1);
    EXPECT_EQ(list.flags, 0u);
}

// The 256-byte form: 80-byte texts, 24-byte references, a 20-byte
// interface and time group name.
std::vector<uint8_t> old_entry(const char* description, const char* time_group)
{
    std::vector<uint8_t> e(256, 0);
    // A text of exactly 80 characters fills the field and leaves no terminator, so a reader has to
    // stop at the field's length.
    std::memcpy(&e[0], description, std::min<size_t>(std::strlen(description), 80));
    put_le32(&e[80], 0);                                        // source: an object name
    // These 20 bytes fill offsets 84 to 103. The next byte is the range flag, so reading on for a
    // terminator would add it to the name.
    std::memcpy(&e[84], "TWENTY-CHARACTERS-AB", 20);            // filling the old field
    e[104] = 1;                                                 // range 1000:2000
    e[105] = 2;
    put_le16(&e[108], 1000);
    put_le16(&e[110], 2000);
    put_le32(&e[132], ADDRESS_REF_LITERAL);                     // destination: a host
    put_le32(&e[136], ADDRESS_KIND_HOST);
    put_le32(&e[140], 0x0900000a);
    e[157] = 40;                                                // a damaged port count
    // Twelve ports, 21 to 32, fill the array. The count of 40 above must come down to 12 on
    // loading, which leaves port 32 as the last one.
    for (int i = 0; i < 12; i++)
        put_le16(&e[160 + 2 * i], static_cast<uint16_t>(21 + i));
    e[184] = 6;
    put_le16(&e[186], 0x12);
    // Bits 0x1000, 0x2000 and 0x4000 are set here on purpose. In this form the interface comes
    // from its own name field, and the load drops those bits: 0x1F0FF & 0x18FFF = 0x180FF.
    put_le32(&e[188], 0x1F0FF);
    std::memcpy(&e[192], "INTERFACE-NAME-OF-20", 20);
    put_le32(&e[212], 0xAAAA);
    put_le32(&e[216], 0xBBBB);
    for (int i = 0; i < 14; i++)
        e[220 + i] = static_cast<uint8_t>(i + 1);
    // This is the last field: 236 + 20 = 256. A 20-character name therefore runs up to the very
    // end of the entry.
    std::memcpy(&e[236], time_group, std::min<size_t>(std::strlen(time_group), 20));
    return e;
}

// The header does not say which form the entries have; their size does. Here 512 bytes for 2
// entries means 256 each. The fields must be widened to the current record without losing
// characters from names that fill their old field.
TEST(FilterLists, OlderEntriesOf256Bytes)
{
    FakeStore fs;
    std::vector<uint8_t> stored = old_entry(std::string(80, 'd').c_str(), "time-group-name-20ch");
    std::vector<uint8_t> second = old_entry("second", "short");
    // The second entry follows the first directly, so the first one's unterminated time group name
    // is followed in memory by the text "second".
    stored.insert(stored.end(), second.begin(), second.end());
    fs.put("f_blk", header(2));
    fs.put("f_blkadd", stored);
    section_list<filter_rec> list{};
    ListGuard guard{list};
    ASSERT_EQ(filters_load(fs.store(), nullptr, FILTER_TYPE_REMOTE_ACCESS, &list), 1);
    ASSERT_EQ(list.count, 2);
    const filter_rec& r = list.entries[0];
    EXPECT_EQ(std::string(r.description), std::string(80, 'd'));
    EXPECT_EQ(r.source.address.type, 0u);
    EXPECT_STREQ(r.source.address.object_name, "TWENTY-CHARACTERS-AB");
    EXPECT_EQ(r.source.port_range, 1);
    EXPECT_EQ(r.source.port_count, 2);
    EXPECT_EQ(r.source.ports[1], 2000);
    EXPECT_TRUE(r.destination.address.is_literal());
    EXPECT_EQ(r.destination.address.kind(), ADDRESS_KIND_HOST);
    EXPECT_EQ(r.destination.address.address(), 0x0900000au);
    EXPECT_EQ(r.destination.port_count, 12);
    EXPECT_EQ(r.destination.ports[11], 32);
    EXPECT_EQ(r.protocol, 6);
    EXPECT_EQ(r.tcp_flags, 0x12);
    EXPECT_EQ(r.options, 0x180FFu);
    EXPECT_STREQ(r.interface, "INTERFACE-NAME-OF-20");
    EXPECT_EQ(r.reserved3, 0xAAAAu);
    EXPECT_EQ(r.reserved4, 0xBBBBu);
    EXPECT_EQ(r.schedule[13], 14);
    // The name ends with its entry; the next entry's bytes are not part of it.
    EXPECT_STREQ(r.time_group, "time-group-name-20ch");
    EXPECT_STREQ(list.entries[1].description, "second");
    EXPECT_STREQ(list.entries[1].time_group, "short");
}

// The 204-byte form has no interface name, only option bits, and stores each address as a plain
// address and mask pair. The load turns the bits into a name and the pair into a literal network
// reference.
TEST(FilterLists, OldestEntriesTakeTheInterfaceFromTheirOptions)
{
    struct Case {
        uint32_t options;
        const char* interface;
    };
    // Bit 0x1000 gives EXTERNAL, 0x2000 PROTECTED and 0x4000 PSN. When two are set the lower bit
    // decides, so 0x3000 is EXTERNAL and 0x6000 is PROTECTED. The last case sets none of the three
    // and gets an empty name.
    const std::vector<Case> cases = {
        {0x1000 | 0x2, "EXTERNAL"}, {0x2000 | 0x10, "PROTECTED"}, {0x4000, "PSN"},
        {0x3000, "EXTERNAL"},       {0x6000, "PROTECTED"},        {0x18FFF, ""},
    };
    std::vector<uint8_t> stored;
    for (const Case& c : cases) {
        // Source and destination take 36 bytes each here: address, mask, range byte, count byte,
        // two unused bytes and twelve ports. That puts the destination at 80 + 36 = 116 and the
        // protocol at 116 + 36 = 152.
        std::vector<uint8_t> e(204, 0);
        std::memcpy(&e[0], "oldest", 6);
        put_le32(&e[80], 0x0000a8c0);     // 192.168.0.0
        put_le32(&e[84], 0x00ffffff);     // /24
        e[89] = 1;
        put_le16(&e[92], 53);
        put_le32(&e[116], 0x0100000a);
        put_le32(&e[120], 0xffffffff);
        e[152] = 17;
        put_le16(&e[154], 3);
        put_le32(&e[156], c.options);
        put_le32(&e[160], 5);
        put_le32(&e[164], 6);
        // The schedule is 14 bytes from offset 168, so this marks its last byte and catches a copy
        // that stops short.
        e[168 + 13] = 0x42;
        std::memcpy(&e[184], "grp", 3);
        stored.insert(stored.end(), e.begin(), e.end());
    }
    FakeStore fs;
    fs.put("f_pass", header(static_cast<int32_t>(cases.size())));
    fs.put("f_passadd", stored);
    section_list<filter_rec> list{};
    ListGuard guard{list};
    ASSERT_EQ(filters_load(fs.store(), nullptr, FILTER_TYPE_PASSTHROUGH, &list), 1);
    ASSERT_EQ(list.count, static_cast<int32_t>(cases.size()));
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].options);
        const filter_rec& r = list.entries[i];
        EXPECT_STREQ(r.interface, cases[i].interface);
        // The interface bits are removed once they have become a name: 0x1002 loads as 0x2, while
        // 0x18FFF has none of them and stays as it is.
        EXPECT_EQ(r.options, cases[i].options & 0x18FFF);
        EXPECT_STREQ(r.description, "oldest");
        EXPECT_TRUE(r.source.address.is_literal());
        EXPECT_EQ(r.source.address.kind(), ADDRESS_KIND_NETWORK);
        EXPECT_EQ(r.source.address.address(), 0x0000a8c0u);
        EXPECT_EQ(r.source.address.address2(), 0x00ffffffu);
        EXPECT_EQ(r.source.port_count, 1);
        EXPECT_EQ(r.source.ports[0], 53);
        EXPECT_EQ(r.destination.address.address2(), 0xffffffffu);
        EXPECT_EQ(r.protocol, 17);
        EXPECT_EQ(r.tcp_flags, 3);
        EXPECT_EQ(r.reserved3, 5u);
        EXPECT_EQ(r.reserved4, 6u);
        EXPECT_EQ(r.schedule[13], 0x42);
        EXPECT_STREQ(r.time_group, "grp");
    }
}

// Entries in the current form are checked as well as the older ones. The port arrays hold 12, so a
// larger stored count would send later loops past their end. 13 is the first value beyond the
// limit and 200 is far beyond it.
TEST(FilterLists, StoredPortCountsAreClamped)
{
    filter_rec r = rule("wide", 6);
    r.source.port_count = 200;
    r.destination.port_count = 13;
    FakeStore fs;
    fs.put("f_blk", header(1));
    fs.put_struct("f_blkadd", r);
    section_list<filter_rec> list{};
    ListGuard guard{list};
    ASSERT_EQ(filters_load(fs.store(), nullptr, FILTER_TYPE_REMOTE_ACCESS, &list), 1);
    EXPECT_EQ(list.entries[0].source.port_count, 12);
    EXPECT_EQ(list.entries[0].destination.port_count, 12);
}

// Each case stores one header and entry pair and loads it over a list that already holds a rule.
// Success must replace that rule, and failure must leave an empty list with null entries, so old
// rules are never taken for loaded ones.
TEST(FilterLists, HeaderFormsAndDamage)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> header;     // empty: absent
        std::vector<uint8_t> entries;    // empty: absent
        int result;
        int error;                       // on failure
        int32_t count;                   // on success
    };
    const std::vector<uint8_t> one(416, 0);
    // The 8-byte header has its count in the first word, so {1, 99} announces one entry. A count
    // of 0 or below is a valid empty list and needs no entries record. With 0x7fffffff entries the
    // total size cannot be held, and the load must refuse it before allocating.
    const std::vector<Case> cases = {
        {"older 8-byte header", words({1, 99}), one, 1, 0, 1},
        {"count 0", header(0), {}, 1, 0, 0},
        {"negative count", header(-3), {}, 1, 0, 0},
        {"header of 12 bytes", words({0, 0, 1}), one, 0, EINVAL, 0},
        {"fewer entries than announced", header(2), one, 0, EINVAL, 0},
        {"entries of no known size", header(1), std::vector<uint8_t>(300, 0), 0, EINVAL, 0},
        {"entries missing", header(1), {}, 0, EINVAL, 0},
        {"count too large to hold", header(0x7fffffff), one, 0, EINVAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        if (!c.header.empty())
            fs.put("f_trans", c.header);
        if (!c.entries.empty())
            fs.put("f_transadd", c.entries);
        section_list<filter_rec> list = list_of({rule("held before", 6)});
        ListGuard guard{list};
        // Cleared first so that an errno left by an earlier case cannot satisfy the check below.
        errno = 0;
        EXPECT_EQ(filters_load(fs.store(), nullptr, FILTER_TYPE_OUTBOUND, &list), c.result);
        EXPECT_EQ(list.flags, 0u);
        if (c.result) {
            EXPECT_EQ(list.count, c.count);
        } else {
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(list.count, 0);
            EXPECT_EQ(list.entries, nullptr);
        }
    }

    // A store that cannot be read is not an absent list: no default rules.
    FakeStore broken;
    broken.fail("read", EIO);
    section_list<filter_rec> list{};
    ImageGuard img;
    // The image has an interface, so default rules could be built here. The empty result therefore
    // shows that the read error was kept apart from a missing record.
    img.image->netinfo.interface_count = 1;
    img.image->netinfo.interfaces[0].type = IFACE_TYPE_PSN;
    EXPECT_EQ(filters_load(broken.store(), img.image.get(), FILTER_TYPE_OUTBOUND, &list), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(list.count, 0);
}

// The list types are 0, 1 and 2, so 3 and -1 are the nearest values outside on either side. The
// type is checked before the store is used, as the empty call log shows.
TEST(FilterLists, UnknownTypeIsRefused)
{
    FakeStore fs;
    section_list<filter_rec> list{};
    EXPECT_EQ(filters_load(fs.store(), nullptr, 3, &list), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(filters_save(fs.store(), -1, &list, 0), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(fs.calls.empty());
}

// Rules that cache a time group's schedule get the group's current one,
// from the image or, without one, from the store's time groups.
TEST(FilterLists, SchedulesFollowTheirTimeGroups)
{
    timegroup_rec work{};
    set_text(work.name, "work");
    std::memset(work.schedule, 7, sizeof work.schedule);
    // The cached copy differs from the group's schedule in every byte, so a refreshed rule cannot
    // be mistaken for one that kept its copy.
    const uint8_t stale[14] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    auto timed = [&](const char* group, uint32_t options) {
        filter_rec r = rule(group, 6, options);
        set_text(r.time_group, group);
        std::memcpy(r.schedule, stale, sizeof stale);
        return r;
    };
    const uint32_t time_based = FILTER_OPT_ACCEPT | FILTER_OPT_TIME_BASED;
    const std::vector<filter_rec> rules = {
        timed("work", time_based),          // refreshed
        timed("gone", time_based),          // its group is gone: keeps its copy
        timed("work", FILTER_OPT_ACCEPT),   // not time based
        timed("Work", time_based),          // names match exactly
    };
    // Matches the rules above by index. Only the first is time based and also names an existing
    // group exactly.
    const std::vector<bool> refreshed = {true, false, false, false};

    for (bool from_image : {true, false}) {
        SCOPED_TRACE(from_image ? "image" : "store");
        FakeStore fs;
        fs.put("f_blk", header(static_cast<int32_t>(rules.size())));
        std::vector<uint8_t> stored;
        for (const filter_rec& r : rules) {
            std::vector<uint8_t> b = bytes_of(r);
            stored.insert(stored.end(), b.begin(), b.end());
        }
        fs.put("f_blkadd", stored);
        ImageGuard img;
        if (from_image) {
            img.image->time_groups.count = 1;
            // Allocated with calloc because ImageGuard releases this list; pointing it at the
            // local record would hand stack memory to the release.
            img.image->time_groups.entries = static_cast<timegroup_rec*>(std::calloc(1, sizeof work));
            img.image->time_groups.entries[0] = work;
        } else {
            // Time groups are stored like the filter lists, as a 16-byte header record and a
            // record of entries.
            fs.put("time", header(1));
            fs.put_struct("timeadd", work);
        }
        section_list<filter_rec> list{};
        ListGuard guard{list};
        ASSERT_EQ(filters_load(fs.store(), from_image ? img.image.get() : nullptr, FILTER_TYPE_REMOTE_ACCESS, &list),
                  1);
        ASSERT_EQ(list.count, 4);
        for (size_t i = 0; i < rules.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::memcmp(list.entries[i].schedule, refreshed[i] ? work.schedule : stale, 14), 0);
        }
        // When an image is given, its groups are used and the store's are not read at all. A
        // caller must therefore have the image's time groups loaded before its filters.
        const bool read_groups = std::find(fs.calls.begin(), fs.calls.end(), "read time") != fs.calls.end();
        EXPECT_EQ(read_groups, !from_image);
    }
}

TEST(FiltParms, DefaultsAndTheirSettings)
{
    filtparms_rec parms;
    // Filling the record with 0xEE first shows that the defaults set these fields themselves and
    // do not rely on a zeroed record.
    std::memset(&parms, 0xEE, sizeof parms);
    filtparms_default(&parms);
    EXPECT_EQ(parms.flags, SECTION_MODIFIED);
    EXPECT_EQ(parms.reserved, 0u);
    EXPECT_EQ(parms.log_flags, 245800u);
    EXPECT_EQ(parms.alarm_window, 120u);
    EXPECT_EQ(parms.alarm_threshold, 10u);
    EXPECT_EQ(parms.alarms_per_email, 500u);
    EXPECT_EQ(parms.services, 0);
    EXPECT_NE(parms.email_server[0], 0);
    EXPECT_STREQ(parms.email_from, "");
    EXPECT_STREQ(parms.email_to, "postmaster");
    EXPECT_STREQ(parms.snmp_manager, "");
    EXPECT_EQ(parms.pager_speed, 4800u);
    EXPECT_EQ(parms.pager_port, 0);
    EXPECT_STREQ(parms.pager_phone, "");
    const std::string code = parms.pager_code;
    // The code is checked by shape: six commas at 0 to 5, four digits at 6 to 9 and a final # at
    // 10, 11 characters in all.
    ASSERT_EQ(code.size(), 11u);
    EXPECT_EQ(code.substr(0, 6), ",,,,,,");
    EXPECT_EQ(code.find_first_not_of("0123456789", 6), 10u);
    EXPECT_EQ(code[10], '#');
    const std::string placeholder_server = parms.email_server;

    // The two setters take no record: they change what later filtparms_default calls in this
    // process fill in. The text must be copied, because the temporary string passed on the next
    // line is gone when its statement ends.
    filtparms_set_default_email_server("smtp.example.net");
    filtparms_set_default_pager_code(std::string(80, '9').c_str());   // cut to the field
    filtparms_default(&parms);
    EXPECT_STREQ(parms.email_server, "smtp.example.net");
    // 80 characters are cut to 55, which leaves room for the terminator.
    EXPECT_EQ(std::strlen(parms.pager_code), 55u);
    // Null brings back the built-in values. Without this, tests that run later in the same process
    // would see the changed defaults.
    filtparms_set_default_email_server(nullptr);
    filtparms_set_default_pager_code(nullptr);
    filtparms_default(&parms);
    EXPECT_EQ(parms.email_server, placeholder_server);
    EXPECT_EQ(parms.pager_code, code);
}

// The length of the record decides how it is read. The full 376 bytes are taken as stored, 2 or 12
// bytes or no record give the defaults, and other lengths fail with EINVAL and a zeroed record.
TEST(FiltParms, StoredForms)
{
    filtparms_rec custom;
    filtparms_default(&custom);
    custom.flags = SECTION_MODIFIED;
    custom.alarm_window = 33;
    set_text(custom.snmp_manager, "10.0.0.7");
    filtparms_rec defaults;
    filtparms_default(&defaults);
    defaults.flags = 0;
    const filtparms_rec zero{};

    struct Case {
        const char* what;
        std::vector<uint8_t> stored;   // empty: absent
        int result;
        const filtparms_rec* want;
    };
    // A null want stands for the custom record. Sizes 1024 and 1025 lie on either side of the read
    // buffer's limit, and both must end in the same EINVAL.
    const std::vector<Case> cases = {
        {"current", bytes_of(custom), 1, nullptr},
        {"12 bytes", std::vector<uint8_t>(12, 0x55), 1, &defaults},
        {"2 bytes", std::vector<uint8_t>(2, 0x55), 1, &defaults},
        {"absent", {}, 1, &defaults},
        {"another length", std::vector<uint8_t>(100, 0x55), 0, &zero},
        {"within the read buffer", std::vector<uint8_t>(1024, 0x55), 0, &zero},
        {"longer than the read buffer", std::vector<uint8_t>(1025, 0x55), 0, &zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        if (!c.stored.empty())
            fs.put("filtParms", c.stored);
        filtparms_rec parms;
        std::memset(&parms, 0xEE, sizeof parms);
        EXPECT_EQ(filtparms_load(fs.store(), &parms), c.result);
        if (!c.result) {
            EXPECT_EQ(errno, EINVAL);
        }
        filtparms_rec want = c.want ? *c.want : custom;
        // The custom record was stored with its modified flag set, and a load must return it
        // cleared. For the other expected records the flag is already clear and this changes
        // nothing.
        want.flags &= ~SECTION_MODIFIED;
        EXPECT_EQ(std::memcmp(&parms, &want, sizeof parms), 0);
    }
}

TEST(Timeouts, DefaultsAndStoredForms)
{
    timeouts_rec defaults;
    timeouts_default(&defaults);
    EXPECT_EQ(defaults.flags, SECTION_MODIFIED);
    // Compares the seven words that follow the two leading ones: 36 - 8 = 28 bytes.
    EXPECT_EQ(std::memcmp(&defaults.tcp_timeout, words({600, 30, 600, 15, 600, 20, 0}).data(), 28), 0);
    defaults.flags = 0;
    // The older form is 28 bytes and lacks the two leading words, so they load as 0 and the seven
    // stored words move into the fields after them.
    const timeouts_rec older{0, 0, 1, 2, 3, 4, 5, 6, 1};
    // On loading, the stored modified flag is dropped but the second word, 9, is kept.
    const timeouts_rec current{SECTION_MODIFIED, 9, 10, 20, 30, 40, 50, 60, 0};
    const timeouts_rec zero{};

    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
        int result;
        timeouts_rec want;
    };
    const std::vector<Case> cases = {
        {"current", bytes_of(current), 1, {0, 9, 10, 20, 30, 40, 50, 60, 0}},
        {"older 28 bytes", words({1, 2, 3, 4, 5, 6, 1}), 1, older},
        {"absent", {}, 1, defaults},
        {"another length", words({1, 2, 3, 4, 5, 6, 7, 8}), 0, zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        if (!c.stored.empty())
            fs.put("timeouts", c.stored);
        timeouts_rec timeouts;
        std::memset(&timeouts, 0xEE, sizeof timeouts);
        EXPECT_EQ(timeouts_load(fs.store(), &timeouts), c.result);
        if (!c.result) {
            EXPECT_EQ(errno, EINVAL);
        }
        EXPECT_EQ(std::memcmp(&timeouts, &c.want, sizeof timeouts), 0);
    }
}

// These sections have a fixed size and no entry list, so the whole structure goes out as one
// record or as the first body of one request.
TEST(FixedFilterSections, SaveAsRecordOrSectionCommand)
{
    filtparms_rec parms;
    filtparms_default(&parms);
    timeouts_rec timeouts;
    timeouts_default(&timeouts);

    FakeStore fs;
    ASSERT_EQ(filtparms_save(fs.store(), &parms, 1), 1);
    ASSERT_EQ(timeouts_save(fs.store(), &timeouts, 1), 1);
    EXPECT_EQ(fs.get("filtParms").size(), 376u);
    EXPECT_EQ(fs.get("timeouts").size(), 36u);
    EXPECT_EQ(parms.flags, 0u);
    EXPECT_EQ(timeouts.flags, 0u);

    FakeStore appliance(true);
    // Both flags were cleared by the saves above, yet two requests are still sent. These functions
    // do not skip an unmarked section; that decision is left to the caller.
    ASSERT_EQ(filtparms_save(appliance.store(), &parms, 1), 1);
    ASSERT_EQ(timeouts_save(appliance.store(), &timeouts, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 2u);
    EXPECT_EQ(appliance.requests[0].command, 70u);
    EXPECT_EQ(appliance.requests[0].body1.size(), 376u);
    EXPECT_EQ(appliance.requests[1].command, 200u);
    EXPECT_EQ(appliance.requests[1].body1.size(), 36u);
}

// Through a real stream file: the lists come back as saved (protocol 0 now
// 255), an empty list as the default rules, the fixed sections unmarked.
TEST(FilterSections, RoundTripThroughAStreamFile)
{
    TempDir dir;
    const std::string file = dir.path("filters.VKcfg");
    ImageGuard img;
    config_image& image = *img.image;
    set_text(image.netinfo.interfaces[0].name, "LAN");
    image.netinfo.interfaces[0].type = IFACE_TYPE_PROTECTED;
    image.netinfo.interface_count = 1;
    image.time_groups.count = 1;
    image.time_groups.entries = static_cast<timegroup_rec*>(std::calloc(1, sizeof(timegroup_rec)));
    set_text(image.time_groups.entries[0].name, "night");
    std::memset(image.time_groups.entries[0].schedule, 3, 14);
    filter_rec night = rule("night only", 17, FILTER_OPT_ACCEPT | FILTER_OPT_TIME_BASED);
    set_text(night.time_group, "night");
    // The cached schedule equals the group's, so the refresh during loading leaves the rule
    // identical to the saved one.
    std::memset(night.schedule, 3, 14);
    // The assignment copies the pointer, so the image now owns the entries and its guard frees
    // them.
    image.remote_access_filters = list_of({rule("all", 0), night, rule("tcp", 6, FILTER_OPT_DISABLED)});
    image.passthrough_filters = list_of({rule("through", 255)});
    filtparms_default(&image.filtparms);
    // This setting and the UDP timeout below differ from the defaults, so a load that fell back to
    // defaults would fail the comparisons.
    image.filtparms.log_flags |= FILTPARMS_STEALTH;
    timeouts_default(&image.timeouts);
    image.timeouts.udp_timeout = 90;

    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(filters_save(out, FILTER_TYPE_OUTBOUND, &image.outbound_filters, 1), 1);
    ASSERT_EQ(filters_save(out, FILTER_TYPE_REMOTE_ACCESS, &image.remote_access_filters, 1), 1);
    ASSERT_EQ(filters_save(out, FILTER_TYPE_PASSTHROUGH, &image.passthrough_filters, 1), 1);
    ASSERT_EQ(filtparms_save(out, &image.filtparms, 1), 1);
    ASSERT_EQ(timeouts_save(out, &image.timeouts, 1), 1);
    // The file must be closed successfully before it is opened again for reading.
    ASSERT_EQ(store_close(out, 0), 1);

    ImageGuard back_img;
    config_image& back = *back_img.image;
    // The interfaces and time groups are set up before the filters load, because default rules
    // need the former and the schedule refresh the latter.
    back.netinfo = image.netinfo;
    back.time_groups.count = 1;
    // A separate allocation is needed because both image guards release their own time group list.
    back.time_groups.entries = static_cast<timegroup_rec*>(std::calloc(1, sizeof(timegroup_rec)));
    back.time_groups.entries[0] = image.time_groups.entries[0];
    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(timeouts_load(in, &back.timeouts), 1);
    ASSERT_EQ(filtparms_load(in, &back.filtparms), 1);
    // The sections are read in a different order from the one they were written in, so loading
    // must not depend on their position in the file.
    for (int type : {FILTER_TYPE_PASSTHROUGH, FILTER_TYPE_REMOTE_ACCESS, FILTER_TYPE_OUTBOUND}) {
        // Indexed by filter type, so the order here must match the constants: remote access 0,
        // outbound 1, passthrough 2.
        section_list<filter_rec>* lists[] = {&back.remote_access_filters, &back.outbound_filters,
                                             &back.passthrough_filters};
        ASSERT_EQ(filters_load(in, &back, type, lists[type]), 1);
    }
    store_close(in, 0);

    // The flags are part of this comparison. They match because saving cleared them in the source
    // image and loading cleared them in the new one.
    EXPECT_EQ(std::memcmp(&back.timeouts, &image.timeouts, sizeof back.timeouts), 0);
    EXPECT_EQ(std::memcmp(&back.filtparms, &image.filtparms, sizeof back.filtparms), 0);
    ASSERT_EQ(back.remote_access_filters.count, 3);
    EXPECT_EQ(image.remote_access_filters.entries[0].protocol, 255);
    EXPECT_EQ(std::memcmp(back.remote_access_filters.entries, image.remote_access_filters.entries,
                          3 * sizeof(filter_rec)),
              0);
    ASSERT_EQ(back.passthrough_filters.count, 1);
    EXPECT_EQ(std::memcmp(back.passthrough_filters.entries, image.passthrough_filters.entries, sizeof(filter_rec)),
              0);
    // The saved outbound list was empty, so these are default rules. The count is checked against
    // default_filters_count and also against 2, so an error shared by both functions would still
    // be noticed.
    ASSERT_EQ(back.outbound_filters.count, static_cast<int32_t>(default_filters_count(&back, FILTER_TYPE_OUTBOUND)));
    EXPECT_EQ(back.outbound_filters.count, 2);
    for (auto* list : {&back.remote_access_filters, &back.outbound_filters, &back.passthrough_filters})
        EXPECT_EQ(list->flags, 0u);
}

}  // namespace
