// Address references and address objects: stored forms, the default object,
// sorting and section commands.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/objaddr.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the address reference copy and the object list load, default and save with hand-built
// bytes, and checks what comes out down to single stored bytes. A list is stored as two records, a
// header with the count and the packed entries; loading turns them into one section_list and
// saving turns that back into records or a command. Older and current entries differ in size but
// end up in the same in-memory form. A list that was filled has to be released by the test, while
// a failed load leaves nothing to release.
TEST(AddressRef, CopiesCurrentAndOlderForms)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> src;
        uint32_t type;
        std::string name;   // object references
        uint32_t kind, address, address2;
    };
    // A stored reference is a 4-byte type followed by the name field: 44 - 4 = 40 bytes in the
    // current form, 24 - 4 = 20 in the old one. A name of 40 digits therefore loses its last one
    // to the terminator and keeps 39, while an old name of 20 fits the wider field whole.
    const std::vector<Case> cases = {
        {"current literal range; bytes after the literal are not carried",
         ByteFixture(44).u32(0, 1).u32(4, 1).ip(8, 10, 0, 0, 1).ip(12, 10, 0, 0, 9).text(16, "junk"),
         1, "", 1, ip4(10, 0, 0, 1), ip4(10, 0, 0, 9)},
        {"current name filling its field is cut to stay terminated",
         ByteFixture(44).text(4, "0123456789012345678901234567890123456789"),
         0, "012345678901234567890123456789012345678", 0, 0, 0},
        {"old name of 20 characters stays whole",
         ByteFixture(24).text(4, "abcdefghijklmnopqrst"), 0, "abcdefghijklmnopqrst", 0, 0, 0},
        {"old literal network", ByteFixture(24).u32(0, 1).u32(4, 2).ip(8, 192, 168, 0, 0).ip(12, 255, 255, 0, 0),
         1, "", 2, ip4(192, 168, 0, 0), ip4(255, 255, 0, 0)},
        {"the type word is copied as it is", ByteFixture(24).u32(0, 3).u32(4, 4).ip(8, 10, 1, 1, 1),
         3, "", 4, ip4(10, 1, 1, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        address_ref ref;
        // The nonzero fill makes each byte that the copy fails to set visible in the checks below.
        std::memset(&ref, 0x5a, sizeof ref);
        address_ref_copy(&ref, c.src.data(), c.src.size());
        EXPECT_EQ(ref.type, c.type);
        if (ref.is_literal()) {
            EXPECT_EQ(ref.kind(), c.kind);
            EXPECT_EQ(ref.address(), c.address);
            EXPECT_EQ(ref.address2(), c.address2);
            // Kind and the two addresses take the first 12 bytes of the 40-byte name field, so 12
            // + 28 = 40 covers the rest. This is where the "junk" at source offset 16 would land.
            const std::vector<uint8_t> zeros(28, 0);
            EXPECT_EQ(std::memcmp(ref.object_name + 12, zeros.data(), zeros.size()), 0);
        } else {
            EXPECT_EQ(std::string(ref.object_name), c.name);
        }
    }
}

// A failed ASSERT leaves only this helper, before a missing entry is read; the calling test goes
// on.
void expect_any_ip(const section_list<objaddr_rec>& list)
{
    ASSERT_EQ(list.count, 1);
    ASSERT_NE(list.entries, nullptr);
    const objaddr_rec& any = list.entries[0];
    EXPECT_STREQ(any.name, "ANY_IP");
    EXPECT_STREQ(any.description, "DEFAULT: Matches all IP addresses.");
    ASSERT_EQ(any.member_count, 1);
    EXPECT_TRUE(any.members[0].is_literal());
    EXPECT_EQ(any.members[0].kind(), ADDRESS_KIND_RANGE);
    EXPECT_EQ(any.members[0].address(), ip4(0, 0, 0, 0));
    EXPECT_EQ(any.members[0].address2(), ip4(255, 255, 255, 255));
}

TEST(AddressObjects, DefaultAndAbsentGiveAnyIp)
{
    section_list<objaddr_rec> list{};
    objaddr_default(&list);
    expect_any_ip(list);
    EXPECT_EQ(list.flags, SECTION_MODIFIED);
    list.entries[9].name[0] = 'x';   // the default array has room for ten
    objaddr_default(&list);          // and a second default releases the first
    section_list_release(list);

    FakeStore fs;
    // Nothing stored is not an error: the load succeeds with the default object, but the list is
    // not marked modified as it is after objaddr_default.
    ASSERT_EQ(objaddr_load(fs.store(), &list), 1);
    expect_any_ip(list);
    EXPECT_EQ(list.flags, 0u);
    section_list_release(list);
}

// Two current objects in name order, one naming the other.
std::vector<uint8_t> current_entries()
{
    // Each entry has its name at 0, description at 40, member count at 200 and members from 204 in
    // steps of 44, so ten members end at 204 + 440 = 644. Member 1 of "hosts" starts at 204 + 44 =
    // 248, and the count of "nets" sits at 644 + 200 = 844.
    return ByteFixture(2 * 644)
        .text(0, "hosts").text(40, "Two hosts").u32(200, 2)
        .u32(204, 1).u32(208, ADDRESS_KIND_HOST).ip(212, 10, 0, 0, 5)
        .u32(248, 0).text(252, "nets")
        .text(644, "nets").u32(844, 1)
        .u32(848, 1).u32(852, ADDRESS_KIND_NETWORK).ip(856, 192, 168, 0, 0).ip(860, 255, 255, 0, 0)
        .bytes;
}

TEST(AddressObjects, CurrentFormRoundTripsByteForByte)
{
    FakeStore in;
    const std::vector<uint8_t> header = ByteFixture(16).u32(8, 2);
    in.put("objaddr", header);
    in.put("objaddradd", current_entries());
    section_list<objaddr_rec> list{};
    ASSERT_EQ(objaddr_load(in.store(), &list), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.entries[0].members[1].object_name, "nets");
    EXPECT_EQ(list.entries[1].members[0].address2(), ip4(255, 255, 0, 0));

    FakeStore out;
    ASSERT_EQ(objaddr_save(out.store(), &list, 1), 1);
    // The entries went in already sorted, so saving has to give the same bytes, unused member
    // slots included.
    EXPECT_EQ(out.get("objaddr"), header);
    EXPECT_EQ(out.get("objaddradd"), current_entries());
    section_list_release(list);
}

TEST(AddressObjects, OlderEntriesConvertAndSortByName)
{
    // Old entries have the description at 20, the count at 100 and members from 104 in steps of
    // 24: 104 + 10 * 24 = 344. The 80-character description runs right up to the count with no
    // terminator, so its length has to be bounded when it is converted.
    ByteFixture old(3 * 344);
    // An 80-character description fills its old field.
    const std::string description(80, 'd');
    old.text(0, "zeta").text(20, description.c_str()).u32(100, 2)
        .text(108, "abcdefghijklmnopqrst")   // member 0 names an object of 20 characters
        .u32(128, 1).u32(132, ADDRESS_KIND_RANGE).ip(136, 10, 0, 0, 1).ip(140, 10, 0, 0, 9);
    old.text(344, "Alpha").u32(444, 0);
    old.text(688, "beta").u32(788, 1).u32(792, 1).u32(796, ADDRESS_KIND_HOST).ip(800, 10, 9, 9, 9);
    FakeStore fs;
    fs.put("objaddr", list_header(0, 3));
    fs.put("objaddradd", old);
    section_list<objaddr_rec> list{};
    ASSERT_EQ(objaddr_load(fs.store(), &list), 1);
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.entries[0].name, "Alpha");
    EXPECT_STREQ(list.entries[1].name, "beta");
    const objaddr_rec& zeta = list.entries[2];
    EXPECT_STREQ(zeta.name, "zeta");
    EXPECT_EQ(zeta.description, description);
    ASSERT_EQ(zeta.member_count, 2);
    EXPECT_FALSE(zeta.members[0].is_literal());
    EXPECT_STREQ(zeta.members[0].object_name, "abcdefghijklmnopqrst");
    EXPECT_EQ(zeta.members[1].kind(), ADDRESS_KIND_RANGE);
    EXPECT_EQ(zeta.members[1].address2(), ip4(10, 0, 0, 9));
    EXPECT_EQ(list.entries[1].members[0].address(), ip4(10, 9, 9, 9));
    EXPECT_EQ(list.flags, 0u);
    section_list_release(list);
}

TEST(AddressObjects, DamagedListsFailEmpty)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        std::vector<uint8_t> entries;
    };
    // The last row holds 2 * 644 = 1288 bytes for three entries, which matches neither 3 * 644 =
    // 1932 nor 3 * 344 = 1032.
    const std::vector<Case> cases = {
        {"the 8-byte header form is not read here", ByteFixture(8).u32(0, 1), std::vector<uint8_t>(644, 0)},
        {"entries of no known size", list_header(0, 1), std::vector<uint8_t>(645, 0)},
        {"fewer entries than announced", list_header(0, 3), std::vector<uint8_t>(2 * 644, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        fs.put("objaddr", c.header);
        fs.put("objaddradd", c.entries);
        section_list<objaddr_rec> list{};
        EXPECT_EQ(objaddr_load(fs.store(), &list), 0);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.entries, nullptr);
    }
}

TEST(AddressObjects, SaveSendsOneSectionCommand)
{
    section_list<objaddr_rec> list{};
    objaddr_default(&list);
    // As an appliance, the store takes header and entries as the two bodies of a single request,
    // and no separate records are written. The save also clears the modified mark set by
    // objaddr_default.
    FakeStore appliance(true);
    ASSERT_EQ(objaddr_save(appliance.store(), &list, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 261u);
    EXPECT_EQ(appliance.requests[0].body1.size(), 16u);
    EXPECT_EQ(appliance.requests[0].body2.size(), 644u);
    EXPECT_TRUE(appliance.records.empty());
    EXPECT_EQ(list.flags, 0u);
    section_list_release(list);
}

TEST(AddressObjects, RoundTripThroughAStreamFile)
{
    TempDir dir;
    const std::string file = dir.path("objects.VKcfg");
    FakeStore source;
    source.put("objaddr", ByteFixture(16).u32(8, 2));
    source.put("objaddradd", current_entries());
    section_list<objaddr_rec> list{};
    ASSERT_EQ(objaddr_load(source.store(), &list), 1);

    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(objaddr_save(out, &list, 1), 1);
    ASSERT_EQ(store_close(out, 0), 1);

    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    section_list<objaddr_rec> back{};
    ASSERT_EQ(objaddr_load(in, &back), 1);
    store_close(in, 0);
    ASSERT_EQ(back.count, 2);
    // Comparing raw memory works because objaddr_rec holds no pointers; it covers the unused
    // members as well.
    EXPECT_EQ(std::memcmp(list.entries, back.entries, 2 * sizeof(objaddr_rec)), 0);
    section_list_release(list);
    section_list_release(back);
}

}  // namespace
