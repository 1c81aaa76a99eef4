// Network information: stored forms, the NIC and interface refresh from an
// appliance, the interface lookup and the name orders.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/netinfo.h"
#include "config/section_list.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// A current record with two interfaces (in name order) and two NICs.
std::vector<uint8_t> current_record()
{
    // Offsets follow a fixed layout: the interface table starts at 72 with 76 bytes per entry, so
    // the second entry is at 148, and 20 entries end at 1592, where the NIC count sits. NICs start
    // at 1596 with 40 bytes each, and 20 of them end at 1596 + 800 = 2396, the record size. Moving
    // one field means moving what follows it, and the same offsets appear as bare numbers in the
    // save and sync tests.
    return ByteFixture(2396)
        .u32(8, 0x11223344)
        .text(12, "gateway")
        .ip(64, 192, 168, 1, 1)
        .u32(68, 2)
        .text(72, "inside").u32(112, IFACE_TYPE_PROTECTED).ip(116, 192, 168, 1, 254)
        .ip(120, 255, 255, 255, 0).text(128, "de1")
        .text(148, "outside").u32(188, IFACE_TYPE_EXTERNAL).ip(192, 203, 0, 113, 7)
        .ip(196, 255, 255, 255, 248).u32(200, IFACE_OPT_DHCP).text(204, "de0")
        .u32(1592, 2)
        .text(1596, "de0").u32(1616, NIC_MEDIA_AUTO | NIC_MEDIA_LINK_UP).u32(1620, 7)
        .raw(1624, {0, 0x10, 0x20, 0x30, 0x40, 0x50}).u32(1632, 1500)
        .text(1636, "de1").u32(1656, NIC_MEDIA_TX_100MB).u32(1672, 1492)
        .bytes;
}

// Loads into a struct that is deliberately left uninitialised, checks chosen fields, then saves to
// a second store and compares the whole record. The byte comparison also covers the offsets that
// no field check names.
TEST(NetInfo, CurrentFormRoundTripsByteForByte)
{
    FakeStore in;
    in.put("netInfo", current_record());
    netinfo_rec netinfo;
    ASSERT_EQ(netinfo_load(in.store(), &netinfo), 1);
    EXPECT_EQ(netinfo.reserved2, 0x11223344u);
    EXPECT_STREQ(netinfo.host_name, "gateway");
    EXPECT_EQ(netinfo.default_route, ip4(192, 168, 1, 1));
    ASSERT_EQ(netinfo.interface_count, 2);
    EXPECT_STREQ(netinfo.interfaces[1].name, "outside");
    EXPECT_EQ(netinfo.interfaces[1].netmask, ip4(255, 255, 255, 248));
    EXPECT_EQ(netinfo.interfaces[1].options, IFACE_OPT_DHCP);
    EXPECT_STREQ(netinfo.interfaces[1].nic, "de0");
    ASSERT_EQ(netinfo.nic_count, 2);
    // The reserved word has to survive load and save unchanged, or the byte comparison at the end
    // would differ at offset 1620.
    EXPECT_EQ(netinfo.nics[0].reserved, 7u);
    EXPECT_EQ(netinfo.nics[0].mac_address[5], 0x50);
    EXPECT_EQ(netinfo.nics[1].mtu, 1492u);

    FakeStore out;
    // The last argument allows section commands, but this store is not an appliance, so a plain
    // "netInfo" record is still what gets written.
    ASSERT_EQ(netinfo_save(out.store(), &netinfo, 1), 1);
    // This can only match because the fixture already has its interfaces and NICs in sorted order;
    // saving sorts the interfaces, so an unsorted fixture would come back rearranged.
    EXPECT_EQ(out.get("netInfo"), current_record());
}

// Expected values for one converted interface. They are listed in the order the loaded table has,
// which is by name and not by stored position.
struct IfaceWant {
    std::string name;
    uint32_t type, address, netmask, options;
    std::string nic;
};

// Expected values for one converted NIC; mac0 is only the first byte of the address, enough to
// show that it was read from the right offset.
struct NicWant {
    std::string name;
    uint32_t media, reserved;
    uint8_t mac0;
    uint32_t mtu;
};

// One stored form and what it must load as. The entries are brace-initialised by position, so the
// member order here and the order of values in old_forms() have to change together.
struct OldForm {
    const char* what;
    std::vector<uint8_t> stored;
    uint32_t reserved2;
    std::string host;
    uint32_t route;
    std::vector<IfaceWant> interfaces;
    std::vector<NicWant> nics;
};

// The record length is what tells the forms apart, so the size given to each ByteFixture matters
// as much as its contents. The 1996 form has 56-byte interfaces from 72 (72 + 20 * 56 = 1192, the
// NIC count). The three shorter forms have three 36-byte role slots and five NICs of 36, 32 and 24
// bytes: 176 + 5 * 36 = 356, 168 + 5 * 32 = 328, 140 + 5 * 24 = 260.
std::vector<OldForm> old_forms()
{
    // Some inputs are chosen to be reordered or dropped. "Back" is stored first in the 1996 form
    // but loads second, after the sort. In the 356 form the word 5 at offset 200 is not carried
    // over (reserved is expected to be 0), and the unused NIC entry at 212 is skipped, so "ne1"
    // from 248 becomes the second NIC.
    return {
        {"1996: 56-byte interfaces with 20-byte names",
         ByteFixture(1996)
             .u32(8, 0x55).text(12, "old-box").ip(64, 10, 0, 0, 1).u32(68, 2)
             .text(72, "Back").u32(92, 2).ip(96, 10, 0, 0, 2).ip(100, 255, 0, 0, 0).u32(104, 0).text(108, "de1")
             // A name that fills its old field, without a terminator.
             .text(128, "abcdefghijklmnopqrst").u32(148, 1).ip(152, 10, 0, 0, 3).ip(156, 255, 255, 0, 0)
             .u32(160, 2).text(164, "de0")
             .u32(1192, 1).text(1196, "de0").u32(1216, 0x40).u32(1220, 9).raw(1224, {0xa0, 1, 2, 3, 4, 5})
             .u32(1232, 1400),
         0x55, "old-box", ip4(10, 0, 0, 1),
         {{"abcdefghijklmnopqrst", 1, ip4(10, 0, 0, 3), ip4(255, 255, 0, 0), 2, "de0"},
          {"Back", 2, ip4(10, 0, 0, 2), ip4(255, 0, 0, 0), 0, "de1"}},
         {{"de0", 0x40, 9, 0xa0, 1400}}},
        {"356: three role slots, a blank one skipped; NICs without MTU",
         ByteFixture(356)
             .u32(8, 0x66).text(12, "early356").ip(64, 10, 1, 0, 1)
             .u32(68, 1).ip(72, 10, 1, 0, 2).ip(76, 255, 255, 0, 0).u32(80, 0).text(84, "ne0")
             .u32(104, 2).text(120, "  ")   // blank NIC name: the slot is unused
             .u32(140, 4).ip(144, 10, 2, 0, 1).ip(148, 255, 255, 255, 0).u32(152, 1).text(156, "ne1")
             .text(176, "ne0").u32(196, 0x40).u32(200, 5).raw(204, {0xb0})
             .text(248, "ne1").u32(268, 0x100),
         0x66, "early356", ip4(10, 1, 0, 1),
         {{"EXTERNAL", 1, ip4(10, 1, 0, 2), ip4(255, 255, 0, 0), 0, "ne0"},
          {"PSN", 4, ip4(10, 2, 0, 1), ip4(255, 255, 255, 0), 1, "ne1"}},
         {{"ne0", 0x40, 0, 0xb0, 0}, {"ne1", 0x100, 0, 0, 0}}},
        {"328: the slot decides the name, NICs get MTU 1500",
         ByteFixture(328)
             .u32(0, 0x77).text(4, "early328").ip(56, 10, 3, 0, 1)
             .u32(96, 2).ip(100, 10, 3, 0, 2).ip(104, 255, 255, 255, 0).text(112, "ep0")
             .text(168, "ep0").u32(188, 0x2).raw(192, {0xc0}),
         0x77, "early328", ip4(10, 3, 0, 1),
         {{"PROTECTED", 2, ip4(10, 3, 0, 2), ip4(255, 255, 255, 0), 0, "ep0"}},
         {{"ep0", 0x2, 0, 0xc0, 1500}}},
        {"260: unnamed slots named by role, host name from a 24-byte field",
         ByteFixture(260)
             .u32(0, 0x88).text(4, "abcdefghijklmnopqrstuvwx").ip(28, 10, 4, 0, 1)
             .u32(32, 1).ip(36, 10, 4, 0, 2).text(48, "le0")
             .u32(68, 2).ip(72, 10, 5, 0, 1).text(84, "le1")
             .text(140, "le0").u32(160, 0x20)
             .text(164, "le1").u32(184, 0x40),
         0x88, "abcdefghijklmnopqrstuvwx", ip4(10, 4, 0, 1),
         {{"EXTERNAL", 1, ip4(10, 4, 0, 2), 0, 0, "le0"}, {"PROTECTED", 2, ip4(10, 5, 0, 1), 0, 0, "le1"}},
         {{"le0", 0x20, 0, 0, 1500}, {"le1", 0x40, 0, 0, 1500}}},
    };
}

// Runs one set of checks over all the older forms. The expected lists fix the counts as well as
// the values, so a skipped slot that was wrongly kept shows up as a count mismatch before any
// entry is compared.
TEST(NetInfo, OlderFormsLoadWithTheirValues)
{
    for (const OldForm& c : old_forms()) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        fs.put("netInfo", c.stored);
        netinfo_rec netinfo;
        // Filling the struct with a non-zero pattern first makes a field that the load forgets to
        // write read as 0xa5a5a5a5. With a zeroed struct such a field would pass wherever 0 is
        // expected.
        std::memset(&netinfo, 0xa5, sizeof netinfo);
        ASSERT_EQ(netinfo_load(fs.store(), &netinfo), 1);
        EXPECT_EQ(netinfo.flags, 0u);
        EXPECT_EQ(netinfo.reserved2, c.reserved2);
        EXPECT_EQ(netinfo.host_name, c.host);
        EXPECT_EQ(netinfo.default_route, c.route);
        // An ASSERT and not an EXPECT: with a wrong count, the entry comparisons below would only
        // add noise about shifted entries.
        ASSERT_EQ(netinfo.interface_count, static_cast<int32_t>(c.interfaces.size()));
        for (size_t i = 0; i < c.interfaces.size(); i++) {
            const iface_rec& got = netinfo.interfaces[i];
            const IfaceWant& want = c.interfaces[i];
            EXPECT_EQ(got.name, want.name) << i;
            EXPECT_EQ(got.type, want.type) << i;
            EXPECT_EQ(got.address, want.address) << i;
            EXPECT_EQ(got.netmask, want.netmask) << i;
            EXPECT_EQ(got.options, want.options) << i;
            // The interface's nic field is 20 bytes and may be filled without a terminator, so its
            // length is bounded by the field. The interface name needs no such care, since a full
            // 20-byte old name lands in a 40-byte field.
            EXPECT_EQ(std::string(got.nic, text_len(got.nic, sizeof got.nic)), want.nic) << i;
        }
        ASSERT_EQ(netinfo.nic_count, static_cast<int32_t>(c.nics.size()));
        for (size_t k = 0; k < c.nics.size(); k++) {
            const nic_rec& got = netinfo.nics[k];
            EXPECT_EQ(std::string(got.name, text_len(got.name, sizeof got.name)), c.nics[k].name) << k;
            EXPECT_EQ(got.media, c.nics[k].media) << k;
            EXPECT_EQ(got.reserved, c.nics[k].reserved) << k;
            EXPECT_EQ(got.mac_address[0], c.nics[k].mac0) << k;
            EXPECT_EQ(got.mtu, c.nics[k].mtu) << k;
        }
        // Nothing beyond the converted entries.
        const iface_rec zero_iface{};
        // Checks the entry right after the last converted one. Because of the 0xa5 fill above, it
        // is zero only if the load cleared it.
        EXPECT_EQ(std::memcmp(&netinfo.interfaces[c.interfaces.size()], &zero_iface, sizeof zero_iface), 0);
    }
}

// A NIC name that fills its 20-byte field (no terminator) stays whole in the
// NIC table and in the interface that uses the card.
TEST(NetInfo, OlderFormsKeepAFullNicNameInBothTables)
{
    // Exactly 20 characters, the full width of the field. One character fewer would leave room for
    // a terminator and the case would no longer be tested; the assertion below guards that.
    const std::string full = "verylongdriver123456";
    ASSERT_EQ(full.size(), 20u);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> forms = {
        {"1996", ByteFixture(1996).u32(68, 1).text(72, "wan").u32(92, 1).text(108, full.c_str())
                     .u32(1192, 1).text(1196, full.c_str()).u32(1232, 1500)},
        {"356", ByteFixture(356).u32(68, 1).text(84, full.c_str()).text(176, full.c_str())},
    };
    // Both forms describe one interface that uses one card, so the same checks apply although the
    // offsets differ.
    for (const auto& [what, stored] : forms) {
        SCOPED_TRACE(what);
        FakeStore fs;
        fs.put("netInfo", stored);
        netinfo_rec netinfo;
        ASSERT_EQ(netinfo_load(fs.store(), &netinfo), 1);
        ASSERT_EQ(netinfo.interface_count, 1);
        ASSERT_EQ(netinfo.nic_count, 1);
        const iface_rec& iface = netinfo.interfaces[0];
        EXPECT_EQ(std::string(iface.nic, text_len(iface.nic, sizeof iface.nic)), full);
        EXPECT_EQ(std::string(netinfo.nics[0].name, text_len(netinfo.nics[0].name, sizeof netinfo.nics[0].name)),
                  full);
        // Compares the raw 20 bytes, not just the text. An interface refers to its card by name,
        // so the two fields must be cut or terminated in the same way or the reference would stop
        // matching.
        EXPECT_EQ(std::memcmp(iface.nic, netinfo.nics[0].name, sizeof iface.nic), 0);
    }
}

// Three outcomes that must stay distinct: no record is a success with defaults, a record of
// unknown length fails with EINVAL and a cleared struct, and a failed read passes on the store's
// own errno.
TEST(NetInfo, AbsentDamagedAndFailingRecords)
{
    FakeStore fs;
    netinfo_rec netinfo;
    ASSERT_EQ(netinfo_load(fs.store(), &netinfo), 1);
    EXPECT_STREQ(netinfo.host_name, "Velk-Box");
    EXPECT_EQ(netinfo.interface_count, 0);
    EXPECT_EQ(netinfo.flags, 0u);

    // None of these lengths is an accepted form. 357 and 2395 are one byte away from the valid 356
    // and 2396, so a "at least this long" or "nearly this long" test would wrongly accept them.
    for (size_t length : {12u, 357u, 2395u, 2400u}) {
        SCOPED_TRACE(length);
        fs.put("netInfo", std::vector<uint8_t>(length, 0x41));
        // Sets a host name before the failing load, so that the empty name checked afterwards
        // proves the load cleared it. The record is full of 0x41, so a partial copy would show up
        // as letters.
        netinfo_default(&netinfo);
        EXPECT_EQ(netinfo_load(fs.store(), &netinfo), 0);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(netinfo.host_name[0], 0);   // cleared, not defaulted
        EXPECT_EQ(netinfo.flags, 0u);
    }

    fs.fail("read", EIO, "netInfo");
    EXPECT_EQ(netinfo_load(fs.store(), &netinfo), 0);
    EXPECT_EQ(errno, EIO);
}

// Counts come straight from the stored record and later bound the loops over the tables, so they
// are limited on load at both ends. Entries in this form are counted even when blank, unlike the
// role slots of the shorter forms.
TEST(NetInfo, OldCountsBeyondTheTablesAreClamped)
{
    FakeStore fs;
    std::vector<uint8_t> old = ByteFixture(1996).u32(68, 99).u32(1192, 0x7fffffff);
    fs.put("netInfo", old);
    netinfo_rec netinfo;
    ASSERT_EQ(netinfo_load(fs.store(), &netinfo), 1);
    EXPECT_EQ(netinfo.interface_count, NETINFO_MAX_INTERFACES);
    EXPECT_EQ(netinfo.nic_count, NETINFO_MAX_NICS);

    // The casts store 0xfffffffd and 0xffffffff. Read back as signed counts they are -3 and -1 and
    // must become 0; treated as unsigned they would be clamped to the table size instead.
    old = ByteFixture(1996).u32(68, static_cast<uint32_t>(-3)).u32(1192, static_cast<uint32_t>(-1));
    fs.put("netInfo", old);
    ASSERT_EQ(netinfo_load(fs.store(), &netinfo), 1);
    EXPECT_EQ(netinfo.interface_count, 0);
    EXPECT_EQ(netinfo.nic_count, 0);
}

// Uses one record for three saves to an appliance: an accepted section command, a refused one, and
// a plain record write. The later steps depend on the state the earlier ones leave.
TEST(NetInfo, SaveSortsAndSendsOneSectionCommand)
{
    netinfo_rec netinfo;
    netinfo_default(&netinfo);
    netinfo.interface_count = 3;
    set_text(netinfo.interfaces[0].name, "zeta");
    set_text(netinfo.interfaces[1].name, "Alpha");
    set_text(netinfo.interfaces[2].name, "beta");

    FakeStore appliance(true);
    ASSERT_EQ(netinfo_save(appliance.store(), &netinfo, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 90u);
    const std::vector<uint8_t>& body = appliance.requests[0].body1;
    ASSERT_EQ(body.size(), 2396u);
    EXPECT_TRUE(appliance.requests[0].body2.empty());
    // The entries are at 72 + n * 76 in the body, so Alpha, beta and zeta at 72, 148 and 224 show
    // that the body was sorted before it was sent.
    EXPECT_STREQ(reinterpret_cast<const char*>(&body[72]), "Alpha");
    EXPECT_STREQ(reinterpret_cast<const char*>(&body[72 + 76]), "beta");
    EXPECT_STREQ(reinterpret_cast<const char*>(&body[72 + 152]), "zeta");
    // The section command takes the place of the record write; nothing may be stored under
    // "netInfo" as well.
    EXPECT_TRUE(appliance.records.empty());
    EXPECT_EQ(netinfo.flags, 0u);

    // A refused section command keeps the section modified.
    appliance.set_reply(90, FakeStore::result(0));
    // The accepted save left the flags at 0, so the bit is set again by hand. Keeping it after a
    // refusal tells the caller that there are still changes to send.
    netinfo.flags |= SECTION_MODIFIED;
    EXPECT_EQ(netinfo_save(appliance.store(), &netinfo, 1), 0);
    EXPECT_EQ(netinfo.flags & SECTION_MODIFIED, SECTION_MODIFIED);

    // Without section commands the appliance gets the plain record.
    ASSERT_EQ(netinfo_save(appliance.store(), &netinfo, 0), 1);
    // Command 90 is still set to be refused here, so the success of this save also shows that it
    // did not go through the section command.
    EXPECT_EQ(appliance.get("netInfo").size(), 2396u);
}

// ---- the appliance's NIC list and interface table ----

struct NicSpec {
    // One entry of a reported list; the MAC address is not given here because nic_list() makes it
    // up from the entry's position.
    const char* name;
    uint32_t media;
    uint32_t mtu;
};

// Builds the body of the appliance's NIC answer with the same 40-byte entries as the stored NIC
// table. The default 800 bytes hold 20 of them, and those after the given ones stay zero, which
// reads as blank names. A smaller size gives a short list and must still hold the given entries.
std::vector<uint8_t> nic_list(std::initializer_list<NicSpec> nics, size_t size = 800)
{
    ByteFixture body(size);
    size_t at = 0;
    for (const NicSpec& n : nics) {
        // The last MAC byte is the entry's offset (0, 40, 80), so a test can tell from the address
        // alone which reported entry a card was taken from.
        body.text(at, n.name).u32(at + 20, n.media).raw(at + 28, {0x02, 0, 0, 0, 0, static_cast<uint8_t>(at)})
            .u32(at + 36, n.mtu);
        at += 40;
    }
    return body.bytes;
}

// Leaves the error at its default, which the sync takes as an accepted exchange; a test that wants
// a refusal sets the error on the returned reply.
FakeStore::Reply reply_body(const std::vector<uint8_t>& body1)
{
    FakeStore::Reply r;
    r.body1 = body1;
    return r;
}

// Appends at the current count and raises it, so the count must be below the table size on entry.
// It does not sort, which the tests use to set up a table that is out of order.
void add_nic(netinfo_rec* netinfo, const char* name, uint32_t media, uint32_t mtu)
{
    nic_rec& nic = netinfo->nics[netinfo->nic_count++];
    set_text(nic.name, name);
    nic.media = media;
    nic.mtu = mtu;
}

// Reads the names as C strings, so it is meant for tables whose names are terminated, as
// set_text() and the sync leave them. Tables converted from older forms can hold full fields and
// are read with text_len() instead.
std::vector<std::string> nic_names(const netinfo_rec& netinfo)
{
    std::vector<std::string> names;
    for (int i = 0; i < netinfo.nic_count; i++)
        names.emplace_back(netinfo.nics[i].name);
    return names;
}

// Merges by name: de0 is in both lists and keeps its stored settings, de1 is only reported and is
// added, de5 is only stored and is dropped. The count is 3 before and after, so the names have to
// be checked and not just the number.
TEST(NetInfoSync, ApplianceNicsAreAddedAndDroppedAndSorted)
{
    FakeStore appliance(true);
    // The reported values differ from the stored ones on purpose (MTU 9000 against 1400, media
    // 0x100 against 0x2), so the checks can tell which side won.
    appliance.set_reply(91, reply_body(nic_list({{"de0", 0x100, 9000}, {"de1", 0x40, 9000}, {"PPP", 0, 0}})));
    netinfo_rec netinfo;
    netinfo_default(&netinfo);
    add_nic(&netinfo, "de0", 0x2, 1400);
    add_nic(&netinfo, "de5", 0x2, 1500);   // no longer on the appliance
    add_nic(&netinfo, "PPP", 0, 1500);
    ASSERT_EQ(netinfo_sync_nics(appliance.store(), &netinfo), 1);
    EXPECT_EQ(nic_names(netinfo), (std::vector<std::string>{"de0", "de1", "PPP"}));
    EXPECT_EQ(netinfo.nics[0].media, 0x2u);     // the stored values stay
    EXPECT_EQ(netinfo.nics[0].mtu, 1400u);
    EXPECT_EQ(netinfo.nics[1].media, 0x40u);    // a new card as reported, MTU 1500
    EXPECT_EQ(netinfo.nics[1].mtu, 1500u);
    // 40 is the offset of the second reported entry, so the address came from de1's own entry.
    EXPECT_EQ(netinfo.nics[1].mac_address[5], 40);
    const nic_rec zero{};
    EXPECT_EQ(std::memcmp(&netinfo.nics[3], &zero, sizeof zero), 0);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_TRUE(appliance.requests[0].body1.empty());
}

// An answer that cannot be used must not be taken as "no cards", since that would drop all the
// stored NICs. The sync still returns 1: a failed refresh does not make the stored information
// unusable.
TEST(NetInfoSync, UnusableAnswersLeaveTheTable)
{
    struct Case {
        const char* what;
        FakeStore::Reply reply;
    };
    // Carries a well-formed list together with an error code, so the case fails if the body is
    // looked at before the code.
    FakeStore::Reply refused = reply_body(nic_list({{"de9", 0, 0}}));
    refused.error = EACCES;
    const std::vector<Case> cases = {
        {"failed exchange", FakeStore::failure(EIO)},
        {"refused with a code", refused},
        {"no body", FakeStore::Reply{}},
        {"an empty list", reply_body(std::vector<uint8_t>(800, 0))},
        {"a blank first name", reply_body(nic_list({{" ", 0, 0}, {"de9", 0, 0}}))},
    };
    // The blank first name case has a valid de9 behind it: a first blank entry makes the whole
    // list count as empty, so de9 must not be added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore appliance(true);
        appliance.set_reply(91, c.reply);
        netinfo_rec netinfo;
        netinfo_default(&netinfo);
        add_nic(&netinfo, "de1", 0x2, 1500);
        add_nic(&netinfo, "de0", 0x2, 1500);   // out of order: untouched means unsorted too
        const netinfo_rec before = netinfo;
        EXPECT_EQ(netinfo_sync_nics(appliance.store(), &netinfo), 1);
        EXPECT_EQ(std::memcmp(&before, &netinfo, sizeof netinfo), 0);
    }

    // A store that is not an appliance has nobody to ask; the sync succeeds without sending a
    // request.
    FakeStore local;
    netinfo_rec netinfo;
    netinfo_default(&netinfo);
    EXPECT_EQ(netinfo_sync_nics(local.store(), &netinfo), 1);
    EXPECT_TRUE(local.requests.empty());
}

TEST(NetInfoSync, NamesAreReadWithinTheirFieldAndShortListsCount)
{
    FakeStore appliance(true);
    // 20 letters fill the name field; the short body holds two entries.
    appliance.set_reply(91, reply_body(nic_list({{"abcdefghijklmnopqrst", 0x40, 0}, {"xl0", 0x2, 0}}, 80)));
    netinfo_rec netinfo;
    netinfo_default(&netinfo);
    ASSERT_EQ(netinfo_sync_nics(appliance.store(), &netinfo), 1);
    ASSERT_EQ(netinfo.nic_count, 2);
    EXPECT_STREQ(netinfo.nics[0].name, "abcdefghijklmnopqrs");   // kept terminated in its field
    EXPECT_EQ(netinfo.nics[0].media, 0x40u);                     // the name did not run into it
    // The second entry starts at 40 and ends with the 80-byte body, so the number of entries is
    // taken from the body length and not from a fixed 20.
    EXPECT_STREQ(netinfo.nics[1].name, "xl0");

    // The same list again: the card is known, not dropped and re-added.
    netinfo.nics[0].mtu = 9000;
    // The stored name has 19 letters while the appliance reports 20, so the comparison must be
    // made on the shortened form. Otherwise the card would look new on each refresh, and the 9000
    // set here would fall back to 1500.
    ASSERT_EQ(netinfo_sync_nics(appliance.store(), &netinfo), 1);
    ASSERT_EQ(netinfo.nic_count, 2);
    EXPECT_EQ(netinfo.nics[0].mtu, 9000u);
}

// On an appliance a load has three steps: read the record, refresh the NICs with request 91, then
// fetch the interface table with request 247. The table replaces the loaded interfaces only if it
// has the exact size; otherwise those from the record stay and the load still succeeds.
TEST(NetInfoSync, ApplianceLoadRefreshesNicsAndTakesAnExactInterfaceTable)
{
    // 1520 bytes are 20 entries of 76, laid out as in the stored record but starting at 0. Three
    // entries are filled while the record counts two, which shows whether the count follows the
    // table.
    std::vector<uint8_t> table = ByteFixture(1520)
                                     .text(0, "wan").u32(40, IFACE_TYPE_EXTERNAL).ip(44, 198, 51, 100, 2)
                                     .text(56, "de0")
                                     .text(76, "lan").u32(116, IFACE_TYPE_PROTECTED).text(132, "de1")
                                     .text(152, "dmz").u32(192, IFACE_TYPE_PSN).text(208, "de2");
    struct Case {
        const char* what;
        FakeStore::Reply reply;
        bool taken;
    };
    // The dropped byte is a zero at the end of an unused entry, so the length is the only
    // difference from the accepted table.
    std::vector<uint8_t> short_table(table.begin(), table.end() - 1);
    const std::vector<Case> cases = {
        {"exactly 1520 bytes", reply_body(table), true},
        {"one byte short", reply_body(short_table), false},
        {"a failed request", FakeStore::failure(EIO), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore appliance(true);
        appliance.put("netInfo", current_record());
        appliance.set_reply(91, reply_body(nic_list({{"de0", 0, 0}, {"de1", 0, 0}, {"de2", 0, 0}})));
        appliance.set_reply(247, c.reply);
        netinfo_rec netinfo;
        ASSERT_EQ(netinfo_load(appliance.store(), &netinfo), 1);
        // The order matters as well as the set: the record read fills the whole struct and would
        // overwrite a refresh made before it.
        EXPECT_EQ(appliance.calls, (std::vector<std::string>{"read netInfo", "request 91", "request 247"}));
        EXPECT_EQ(nic_names(netinfo), (std::vector<std::string>{"de0", "de1", "de2"}));
        EXPECT_EQ(netinfo.interface_count, 2);   // the table never changes the count
        if (c.taken) {
            EXPECT_STREQ(netinfo.interfaces[0].name, "wan");
            EXPECT_EQ(netinfo.interfaces[0].address, ip4(198, 51, 100, 2));
            // The third entry lies beyond the count of 2, yet it is filled, because the table is
            // copied whole.
            EXPECT_STREQ(netinfo.interfaces[2].nic, "de2");
            EXPECT_EQ(netinfo.interfaces[2].type, IFACE_TYPE_PSN);
        } else {
            EXPECT_STREQ(netinfo.interfaces[0].name, "inside");
            EXPECT_EQ(netinfo.interfaces[2].name[0], 0);
        }
        EXPECT_EQ(netinfo.flags, 0u);
    }
}

// ---- lookups and orders ----

TEST(NetInfoLookup, LoopbackAndCaseInsensitiveNames)
{
    netinfo_rec netinfo;
    netinfo_default(&netinfo);
    netinfo.interface_count = 2;
    set_text(netinfo.interfaces[0].name, "LOCAL");
    set_text(netinfo.interfaces[1].name, "Inside");
    set_text(netinfo.interfaces[2].name, "beyond");   // not in use

    // Exactly "local" in lower case gives a built-in loopback entry, even though the table holds
    // "LOCAL". Only the lookup in the table ignores case, so "LOCAL" below finds the table entry.
    iface_rec* local = netinfo_find_interface(&netinfo, "local");
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(local->name, "local");
    EXPECT_EQ(local->type, IFACE_TYPE_PROTECTED);
    EXPECT_EQ(local->address, ip4(127, 0, 0, 1));
    EXPECT_EQ(local->netmask, ip4(255, 0, 0, 0));
    EXPECT_EQ(local->options, IFACE_OPT_LOOPBACK);
    EXPECT_STREQ(local->nic, "lo0");
    local->address = 0;   // a caller's change does not stick
    // The built-in entry is set up again on each lookup, so what the caller wrote to it is gone. A
    // pointer from an earlier lookup should not be used to keep changes.
    EXPECT_EQ(netinfo_find_interface(&netinfo, "local")->address, ip4(127, 0, 0, 1));

    EXPECT_EQ(netinfo_find_interface(&netinfo, "LOCAL"), &netinfo.interfaces[0]);
    EXPECT_EQ(netinfo_find_interface(&netinfo, "inSIDE"), &netinfo.interfaces[1]);
    // A name has to match in full; "Insid" is a prefix of "Inside" and finds nothing.
    EXPECT_EQ(netinfo_find_interface(&netinfo, "Insid"), nullptr);
    EXPECT_EQ(netinfo_find_interface(&netinfo, "beyond"), nullptr);
    const netinfo_rec& read_only = netinfo;
    EXPECT_EQ(netinfo_find_interface(&read_only, "inside"), &netinfo.interfaces[1]);

    netinfo.interface_count = 500;   // damage: the lookup stays in the table
    EXPECT_EQ(netinfo_find_interface(&netinfo, "nowhere"), nullptr);
}

// PPP counts as in use when an interface within the count is named PPP in any case, or has the PPP
// option and a name that is not blank. The name must match whole, so "PPP0" without the option
// does not count.
TEST(NetInfoLookup, PppInUse)
{
    struct Case {
        const char* name;
        uint32_t options;
        int32_t count;
        int in_use;
    };
    const std::vector<Case> cases = {
        {"ppp", 0, 1, 1},  {"dialup", IFACE_OPT_PPP, 1, 1}, {"wan", IFACE_OPT_DHCP, 1, 0},
        {"  ", IFACE_OPT_PPP, 1, 0},   // a blank interface is no interface
        {"PPP", 0, 0, 0},              // not in use
        {"PPP0", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        netinfo_rec netinfo;
        netinfo_default(&netinfo);
        netinfo.interface_count = c.count;
        set_text(netinfo.interfaces[0].name, c.name);
        netinfo.interfaces[0].options = c.options;
        EXPECT_EQ(ppp_in_use(&netinfo), c.in_use);
    }
}

// Puts the names into zeroed records because the comparison takes records, in the form qsort
// needs, and not strings.
int nic_compare_names(const char* a, const char* b)
{
    nic_rec na{}, nb{};
    set_text(na.name, a);
    set_text(nb.name, b);
    return nic_name_compare(&na, &nb);
}

// A comparison function promises only the sign of its result, so results are reduced to -1, 0 or 1
// before two of them are compared.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(NetInfoOrder, NicOrderIsDriverThenUnitWithPppLast)
{
    // The size must match the number of names below, as the loop runs over the records and indexes
    // the names.
    std::vector<nic_rec> nics(8);
    const char* names[] = {"PPP", "de10", "xl0", "De2", "de02", "ppp", "dex1", "de"};
    for (size_t i = 0; i < nics.size(); i++)
        set_text(nics[i].name, names[i]);
    std::qsort(nics.data(), nics.size(), sizeof(nic_rec), nic_name_compare);
    std::vector<std::string> sorted;
    for (const nic_rec& n : nics)
        sorted.emplace_back(n.name);
    // "de" is unit 0; "De2" and "de02" are the same card number.
    EXPECT_EQ(sorted[0], "de");
    // Slots 1 and 2 hold "De2" and "de02", and slots 6 and 7 hold the two PPP spellings. These
    // pairs compare equal and qsort does not keep the order of equal elements, so those slots are
    // not checked by text.
    EXPECT_EQ(sorted[3], "de10");
    EXPECT_EQ(sorted[4], "dex1");
    EXPECT_EQ(sorted[5], "xl0");
    EXPECT_EQ(nic_compare_names("De2", "de02"), 0);
    EXPECT_EQ(nic_compare_names("PPP", "ppp"), 0);
    // Units compare as numbers: as text, "de10" would come before "de2" because '1' is less than
    // '2'.
    EXPECT_LT(nic_compare_names("de2", "de10"), 0);
    EXPECT_GT(nic_compare_names("PPP", "zz99"), 0);
    EXPECT_LT(nic_compare_names("de9999999999999999", "de10000000000000000"), 0);   // no overflow

    // A true order over awkward names: antisymmetric and transitive, where
    // comparing the first name's letters against the other's bytes is not.
    const char* awkward[] = {"de", "de0", "dex0", "de1", "DE1a", "1de", "12", "", "PPP", "de-1", "x",
                             "abcdefghijklmnopqrst"};
    // Tries all 12 * 12 pairs and 12 * 12 * 12 triples. qsort relies on a consistent order; a
    // comparison that contradicts itself can leave the table in an arbitrary order.
    for (const char* a : awkward)
        for (const char* b : awkward) {
            // With a and b the same name this can hold only if the result is 0, so it also checks
            // that a name equals itself.
            EXPECT_EQ(sign(nic_compare_names(a, b)), -sign(nic_compare_names(b, a))) << a << " " << b;
            for (const char* c : awkward) {
                // Ties are let through with <=, so names that compare equal must also stand in the
                // same relation to all the others.
                if (nic_compare_names(a, b) <= 0 && nic_compare_names(b, c) <= 0) {
                    EXPECT_LE(nic_compare_names(a, c), 0) << a << " " << b << " " << c;
                }
            }
        }
}

TEST(NetInfoOrder, NameCompareIgnoresCaseWithinTheField)
{
    iface_rec a{}, b{};
    set_text(a.name, "Inside");
    set_text(b.name, "inside");
    EXPECT_EQ(name_compare(&a, &b), 0);
    set_text(b.name, "inside2");
    EXPECT_LT(name_compare(&a, &b), 0);
    // '_' is 0x5f, between 'I' (0x49) and 'i' (0x69). Folding to lower case puts "_x" before
    // "Inside"; folding to upper case would reverse them and change the stored order.
    set_text(b.name, "_x");   // letters compare as lower case
    EXPECT_LT(name_compare(&b, &a), 0);
    std::memset(a.name, 'a', sizeof a.name);   // no terminator: read within the field
    std::memset(b.name, 'A', sizeof b.name);
    EXPECT_EQ(name_compare(&a, &b), 0);
}

// Uses the real stream store in place of the fake one, so the record passes through a file. The
// writer is closed before the file is opened for reading, and that close is checked because the
// save is not complete without it.
TEST(NetInfo, RoundTripThroughAStreamFile)
{
    TempDir dir;
    const std::string file = dir.path("net.VKcfg");
    FakeStore source;
    source.put("netInfo", current_record());
    netinfo_rec netinfo;
    ASSERT_EQ(netinfo_load(source.store(), &netinfo), 1);

    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(netinfo_save(out, &netinfo, 1), 1);
    ASSERT_EQ(store_close(out, 0), 1);

    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    netinfo_rec back;
    ASSERT_EQ(netinfo_load(in, &back), 1);
    store_close(in, 0);
    // Compares the structs whole, though back was never initialised, so the load has to write all
    // of it.
    EXPECT_EQ(std::memcmp(&netinfo, &back, sizeof back), 0);
}

}  // namespace
