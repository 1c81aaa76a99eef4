// The VPN section: header forms, older entry forms, damage, saving to
// files and appliances, key lengths and the algorithm table.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "config/vpn.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// A current header: flags, local key options and key, count, and a pointer
// slot that means nothing.
ByteFixture vpn_header(int32_t count, const char* local_key = "shared")
{
    // The count at 144 and the pointer slot at 148 take 4 bytes each, which ends the header at
    // 152. A negative count is stored as its two's complement, -4 as 0xfffffffc.
    ByteFixture h(152);
    h.le32(0, 1).le16(8, VPNS_LOCAL_KEY_HEX).text(10, local_key).le32(144, static_cast<uint32_t>(count));
    // A load must ignore this value and a save writes zero in its place, so tests that compare a
    // saved header first set 148 to zero.
    h.le32(148, 0xdeadbeef);
    return h;
}

// A current entry with every field set.
ByteFixture vpn_entry(const char* description)
{
    ByteFixture e(536);
    e.text(0, description);
    e.le32(160, ADDRESS_REF_LITERAL).le32(164, ADDRESS_KIND_RANGE).ipv4(168, 192, 168, 1, 1).ipv4(172, 192, 168, 1, 9);
    e.text(208, "branch-net");   // destination: an object reference
    e.ipv4(248, 198, 51, 100, 1).ipv4(252, 203, 0, 113, 2);
    e.text(256, "0123456789abcdef").text(324, "fedcba9876543210").text(392, "peer secret");
    // The two SPIs differ, so a load or save that swapped the directions would show.
    e.le32(524, 4096).le32(528, 4097).le16(532, VPN_OPT_IKE | VPN_OPT_PFS_GROUP2).u8(534, 6).u8(535, 25);
    return e;
}

// Sizes and byte offsets of one older layout. A remote of 0 means that the layout has no remote
// key; 0 can serve as the mark because the description occupies that offset. In each row the
// network starts where the description ends, four addresses take 16 bytes before the ESP key, and
// the options lie 8 bytes behind the SPIs: in the 224-byte form 60 + 16 = 76 and 212 + 8 = 220.
struct OldForm {
    size_t size;
    size_t description_size, network, esp, ah, remote, spi, options;
};

// The older entry forms, field places as the stored layouts give them.
const OldForm old_forms[] = {
    {456, 160, 160, 176, 244, 312, 444, 452},
    {324, 160, 160, 176, 244, 0, 312, 320},
    {224, 60, 60, 76, 144, 0, 212, 220},
};

// Puts the same values into whichever layout it is given, so one set of expectations serves all
// three.
ByteFixture old_entry(const OldForm& f, const char* description)
{
    ByteFixture e(f.size);
    e.text(0, description);
    e.ipv4(f.network, 10, 1, 0, 0).ipv4(f.network + 4, 255, 255, 0, 0);
    e.ipv4(f.network + 8, 198, 51, 100, 7).ipv4(f.network + 12, 203, 0, 113, 8);
    e.text(f.esp, "esp-key").text(f.ah, "ah-key");
    if (f.remote)
        e.text(f.remote, "remote-key");
    e.le32(f.spi, 300).le32(f.spi + 4, 301);
    // The hex bits are set although "esp-key" is no hex text: a load takes keys and options over
    // without checking one against the other.
    e.le16(f.options, VPN_OPT_AH_KEY_HEX | VPN_OPT_ESP_KEY_HEX).u8(f.options + 2, 2).u8(f.options + 3, 21);
    return e;
}

// Runs 3 entry layouts against 2 header lengths, 6 loads in all. The headers carry no entry size,
// so the layout has to follow from the record's length and the count: 912 bytes for 2 entries make
// 456 each.
TEST(Vpn, OlderEntryFormsBecomeManualVpnsFromAnyAddress)
{
    for (const OldForm& f : old_forms) {
        for (size_t header : {152u, 16u}) {
            SCOPED_TRACE(testing::Message() << f.size << "-byte entries, " << header << "-byte header");
            FakeStore fs;
            if (header == 152)
                fs.put("vpn", vpn_header(2));
            else
                fs.put("vpn", ByteFixture(16).le32(0, 1).le32(8, 2).le32(12, 0xdeadbeef));
            // The second description fills its old field with no terminator.
            std::string full(f.description_size, 'd');
            fs.put("vpnadd", concat({old_entry(f, "old tunnel"), old_entry(f, full.c_str())}));

            vpns_rec vpns{};
            ASSERT_EQ(vpn_load(fs.store(), &vpns), 1);
            ASSERT_EQ(vpns.count, 2);
            ASSERT_NE(vpns.entries, nullptr);
            EXPECT_STREQ(vpns.local_key, header == 152 ? "shared" : "");
            EXPECT_EQ(vpns.local_key_options, header == 152 ? VPNS_LOCAL_KEY_HEX : 0);
            // Both headers store flags 1, the modified bit, yet a freshly loaded section starts
            // unmarked.
            EXPECT_EQ(vpns.flags, 0u);

            const vpn_rec& v = vpns.entries[0];
            EXPECT_STREQ(v.description, "old tunnel");
            // The older layouts have no source field, so the load supplies a reference by name.
            EXPECT_EQ(v.source.type, 0u);
            EXPECT_STREQ(v.source.object_name, "ANY_IP");
            EXPECT_EQ(v.destination.type, ADDRESS_REF_LITERAL);
            EXPECT_EQ(v.destination.kind(), ADDRESS_KIND_NETWORK);
            EXPECT_EQ(v.destination.address(), ipv4_value(10, 1, 0, 0));
            EXPECT_EQ(v.destination.address2(), ipv4_value(255, 255, 0, 0));
            EXPECT_EQ(v.remote_gateway, ipv4_value(198, 51, 100, 7));
            EXPECT_EQ(v.local_gateway, ipv4_value(203, 0, 113, 8));
            EXPECT_STREQ(v.esp_key, "esp-key");
            EXPECT_STREQ(v.ah_key, "ah-key");
            EXPECT_STREQ(v.remote_key, f.remote ? "remote-key" : "");
            EXPECT_EQ(v.spi_in, 300u);
            EXPECT_EQ(v.spi_out, 301u);
            EXPECT_EQ(v.options, VPN_OPT_AH_KEY_HEX | VPN_OPT_ESP_KEY_HEX);
            EXPECT_EQ(v.encryption, 2);
            EXPECT_EQ(v.hash, 21);
            // Kept whole where it fits, else cut to the field with its terminator.
            EXPECT_EQ(std::string(vpns.entries[1].description), full.substr(0, sizeof v.description - 1));
            vpn_free(&vpns);
            EXPECT_EQ(vpns.entries, nullptr);
            EXPECT_EQ(vpns.count, 0);
        }
    }
}

TEST(Vpn, CurrentFormRoundTripsByteForByte)
{
    FakeStore fs;
    ByteFixture header = vpn_header(2);
    std::vector<uint8_t> entries = concat({vpn_entry("first"), vpn_entry("second")});
    fs.put("vpn", header);
    fs.put("vpnadd", entries);
    vpns_rec vpns{};
    ASSERT_EQ(vpn_load(fs.store(), &vpns), 1);
    EXPECT_STREQ(vpns.entries[1].destination.object_name, "branch-net");

    FakeStore out;
    // The load cleared the bit that the stored header has, so it is set again to make the saved
    // flags equal. A successful save then clears it in memory only.
    vpns.flags |= SECTION_MODIFIED;
    ASSERT_EQ(vpn_save(out.store(), &vpns, 1), 1);   // not an appliance: plain records
    EXPECT_EQ(vpns.flags, 0u);
    header.le32(148, 0);   // written as it stood (modified bit too), pointer slot zero
    EXPECT_EQ(out.get("vpn"), header.bytes);
    EXPECT_EQ(out.get("vpnadd"), entries);
    vpn_free(&vpns);
}

TEST(Vpn, AbsentAndDamagedSections)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> header;      // empty: no "vpn" record
        std::vector<uint8_t> entries;     // empty: no "vpnadd" record
        int ok;
        int error;
    };
    // Three entries announced over 2 * 536 = 1072 bytes fit no layout, nor do 1000 bytes for two.
    // For 0x7fffffff entries of 536 bytes, a 32-bit size would wrap to 4294966760, yet the load
    // must still refuse them. A zero or negative count means no VPNs and succeeds.
    const std::vector<Case> cases = {
        {"absent", {}, {}, 1, 0},
        {"header of no known length", std::vector<uint8_t>(100, 0), {}, 0, EINVAL},
        {"header of the old list form", ByteFixture(8).le32(0, 1), {}, 0, EINVAL},
        {"entries of no known size", vpn_header(2), std::vector<uint8_t>(2 * 500, 0), 0, EINVAL},
        {"fewer entries than announced", vpn_header(3), concat({vpn_entry("a"), vpn_entry("b")}), 0, EINVAL},
        {"entries missing", vpn_header(1), {}, 0, EINVAL},
        {"count beyond any store", vpn_header(0x7fffffff), {}, 0, EINVAL},
        {"no VPNs", vpn_header(0), {}, 1, 0},
        {"negative count", vpn_header(-4), {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        if (!c.header.empty())
            fs.put("vpn", c.header);
        if (!c.entries.empty())
            fs.put("vpnadd", c.entries);
        vpns_rec vpns{};
        vpns.count = 1;   // whatever was loaded before is released
        // The load frees the array it finds, so this one must come from the heap. A caller has to
        // pass a zeroed struct or one that was loaded before.
        vpns.entries = static_cast<vpn_rec*>(std::calloc(1, sizeof(vpn_rec)));
        // A successful call need not reset errno, so it is cleared here and read only after a
        // failure.
        errno = 0;
        EXPECT_EQ(vpn_load(fs.store(), &vpns), c.ok);
        if (!c.ok) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(vpns.count, 0);
        EXPECT_EQ(vpns.entries, nullptr);
        EXPECT_EQ(vpns.flags, 0u);
        if (!c.ok) {
            EXPECT_STREQ(vpns.local_key, "");   // nothing half-loaded
        }
    }

    FakeStore failing;
    failing.put("vpn", vpn_header(0));
    // A record that exists but cannot be read fails with the store's own error, unlike an absent
    // one, which loads as an empty section.
    failing.fail("read", EIO, "vpn");
    vpns_rec vpns{};
    EXPECT_EQ(vpn_load(failing.store(), &vpns), 0);
    EXPECT_EQ(errno, EIO);
}

TEST(Vpn, SavesOneSectionCommandToAnAppliance)
{
    FakeStore fs;
    fs.put("vpn", vpn_header(2));
    fs.put("vpnadd", concat({vpn_entry("first"), vpn_entry("second")}));
    vpns_rec vpns{};
    ASSERT_EQ(vpn_load(fs.store(), &vpns), 1);

    FakeStore appliance(true);
    vpns.flags |= SECTION_MODIFIED;
    ASSERT_EQ(vpn_save(appliance.store(), &vpns, 1), 1);
    // Header and entries travel as the two bodies of one command, and no plain record is written
    // beside it.
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 262u);
    ByteFixture expected = vpn_header(2);
    expected.le32(148, 0);
    EXPECT_EQ(appliance.requests[0].body1, expected.bytes);   // sent as it stood, modified bit too
    EXPECT_EQ(appliance.requests[0].body2, fs.get("vpnadd"));
    EXPECT_TRUE(appliance.records.empty());
    EXPECT_EQ(vpns.flags, 0u);

    // A refusal leaves the section marked for the next save.
    appliance.set_reply(262, FakeStore::result(0));
    vpns.flags |= SECTION_MODIFIED;
    EXPECT_EQ(vpn_save(appliance.store(), &vpns, 1), 0);
    EXPECT_EQ(vpns.flags, SECTION_MODIFIED);

    // Without section commands an appliance gets the two plain records.
    FakeStore plain(true);
    // The last argument chooses between the command and plain records; being an appliance is not
    // enough. The section is still marked here from the refused save.
    ASSERT_EQ(vpn_save(plain.store(), &vpns, 0), 1);
    EXPECT_TRUE(plain.requests.empty());
    EXPECT_EQ(plain.get("vpnadd").size(), 2u * 536);
    vpn_free(&vpns);
}

TEST(Vpn, SavingNoVpnsDeletesTheEntryRecord)
{
    FakeStore fs;
    fs.put("vpnadd", std::vector<uint8_t>(536, 1));
    vpns_rec vpns{};
    set_text(vpns.local_key, "k");
    vpns.count = 3;   // a count without an array saves as none
    ASSERT_EQ(vpn_save(fs.store(), &vpns, 0), 1);
    EXPECT_FALSE(fs.has("vpnadd"));
    EXPECT_EQ(get_le32(fs.get("vpn").data() + 144), 0u);
    ASSERT_EQ(vpn_load(fs.store(), &vpns), 1);
    EXPECT_EQ(vpns.count, 0);
    EXPECT_STREQ(vpns.local_key, "k");
}

TEST(Vpn, RoundTripThroughAStreamFile)
{
    FakeStore fs;
    fs.put("vpn", vpn_header(2, "local pre-shared"));
    fs.put("vpnadd", concat({vpn_entry("first"), vpn_entry("second")}));
    vpns_rec vpns{};
    ASSERT_EQ(vpn_load(fs.store(), &vpns), 1);

    TempDir dir;
    std::string file = dir.path("vpn.VKcfg");
    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(vpn_save(out, &vpns, 1), 1);
    ASSERT_EQ(store_close(out, 0), 1);

    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    vpns_rec back{};
    ASSERT_EQ(vpn_load(in, &back), 1);
    store_close(in, 0);
    // The structs cannot be compared directly, since each points to its own array. The stored form
    // has no such difference, and the entries hold no pointers, so those are compared as they lie
    // in memory.
    uint8_t a[VPNS_REC_STORED_SIZE], b[VPNS_REC_STORED_SIZE];
    vpns_rec_store(vpns, a);
    vpns_rec_store(back, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(std::memcmp(vpns.entries, back.entries, 2 * sizeof(vpn_rec)), 0);
    vpn_free(&vpns);
    vpn_free(&back);
}

TEST(Vpn, KeyBitLength)
{
    struct Case {
        const char* text;
        int is_hex;
        int bits;
    };
    const Case cases[] = {
        {"abcd", 1, 16}, {"abcd", 0, 32}, {"", 1, 0}, {nullptr, 0, 0}, {"0123456789abcdef", 1, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // A hex digit gives 4 bits and a plain character 8, so "abcd" is 16 or 32. Null and empty
        // texts give 0.
        EXPECT_EQ(key_bit_length(c.text, c.is_hex), c.bits);
    }
    // A field that lacks its terminator is measured to its end.
    const char field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(key_bit_length(field, sizeof field, 0), 32);
    // The terminator ends the text before the given size does: 2 digits of 4 bits, not 5
    // characters.
    EXPECT_EQ(key_bit_length("ab\0cd", 5, 1), 8);
}

TEST(Vpn, AlgorithmTableOrderAndLookup)
{
    std::vector<int> ids;
    // Id 0 ends the table, so a row placed behind it would not be reached, and a lookup of 0 must
    // not return the end row.
    for (const vpn_algorithm* a = vpn_algorithms; a->id != 0; a++)
        ids.push_back(a->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 6, 21, 22, 25}));

    const vpn_algorithm* des = vpn_algorithm_find(4);
    ASSERT_NE(des, nullptr);
    EXPECT_STREQ(des->name, "des");
    EXPECT_STREQ(des->other_names[0], "des-cbc");
    EXPECT_EQ(des->min_bits, 64);
    const vpn_algorithm* all = vpn_algorithm_find(25);
    ASSERT_NE(all, nullptr);
    EXPECT_GT(all->id, VPN_HASH_ID_BASE);
    for (const char* name : all->other_names)
        EXPECT_STREQ(name, "hmac_sha1, hmac_md5");
    EXPECT_EQ(vpn_algorithm_find(0), nullptr);
    EXPECT_EQ(vpn_algorithm_find(5), nullptr);
    // 260 would become 4, "des", if the id were cut to 8 bits.
    EXPECT_EQ(vpn_algorithm_find(256 + 4), nullptr);
}

}  // namespace
