// RIP and the routing and address-translation lists: current and older
// stored forms, the RIP defaults from the interfaces, section commands.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "config/routing.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

// The image holds four interfaces from which rip_default fills its entries. Entries are compared
// by index, so the row order here has to match from_interfaces below.
std::unique_ptr<config_image> image_with_interfaces()
{
    auto image = std::make_unique<config_image>();
    netinfo_rec& net = image->netinfo;
    const struct {
        const char* name;
        uint32_t type;
    } interfaces[] = {{"wan", IFACE_TYPE_EXTERNAL}, {"lan", IFACE_TYPE_PROTECTED}, {"dmz", IFACE_TYPE_PSN},
                      {"odd", 8}};
    for (const auto& i : interfaces) {
        iface_rec& iface = net.interfaces[net.interface_count++];
        set_text(iface.name, i.name);
        iface.type = i.type;
    }
    return image;
}

struct RipEntryWant {
    std::string name;
    uint32_t options;
    std::string password;
};

// The count is checked apart from entries.size() because the 96- and 88-byte forms fill three
// entries and still load with a count of 0.
void expect_rip(const rip_rec& rip, int32_t count, uint32_t options, const std::vector<RipEntryWant>& entries)
{
    EXPECT_EQ(rip.flags, 0u);
    EXPECT_EQ(rip.count, count);
    EXPECT_EQ(rip.options, options);
    for (size_t i = 0; i < entries.size(); i++) {
        EXPECT_EQ(rip.interfaces[i].name, entries[i].name) << i;
        EXPECT_EQ(rip.interfaces[i].options, entries[i].options) << i;
        EXPECT_EQ(rip.interfaces[i].password, entries[i].password) << i;
    }
    const rip_iface_rec zero{};
    // Callers fill the record with 0xa5 first, so the slot after the last expected entry is zero
    // only if the call cleared it. The expected entries must stay fewer than the 20 slots of the
    // table.
    EXPECT_EQ(std::memcmp(&rip.interfaces[entries.size()], &zero, sizeof zero), 0);
}

// The options follow the interface type: the protected and PSN interfaces get 31, the external one
// and type 8 get 0.
const std::vector<RipEntryWant> from_interfaces = {{"wan", 0, ""}, {"lan", 31, ""}, {"dmz", 31, ""}, {"odd", 0, ""}};

TEST(Rip, DefaultTakesTheInterfaces)
{
    auto image = image_with_interfaces();
    rip_rec rip;
    std::memset(&rip, 0xa5, sizeof rip);
    rip_default(image.get(), &rip);
    EXPECT_EQ(rip.flags, SECTION_MODIFIED);
    rip.flags = 0;
    expect_rip(rip, 4, 0, from_interfaces);

    // A name that fills its whole field is kept terminated.
    std::memset(image->netinfo.interfaces[3].name, 'n', sizeof image->netinfo.interfaces[3].name);
    rip_default(image.get(), &rip);
    // The RIP name field has 40 bytes, so 39 letters and the terminator fit.
    EXPECT_EQ(std::string(rip.interfaces[3].name), std::string(39, 'n'));
}

// A 12-byte head with the count at 8, then 64-byte entries of name (40), options (4) and password
// (20), and the global options at 1292. That makes (1292 - 12) / 64 = 20 slots, two of them
// filled.
std::vector<uint8_t> current_rip()
{
    return ByteFixture(1296)
        .u32(8, 2)
        .text(12, "lan").u32(52, 0x21).text(56, "secret")
        .text(76, "dmz").u32(116, 0x11)
        .u32(1292, RIP_OPT_ENABLED | RIP_OPT_ADVERTISE_DEFAULT)
        .bytes;
}

// The record length tells the stored forms apart. Flags end as 0 in each case, even where the
// entries are rebuilt from the interfaces, although rip_default itself sets the modified bit.
TEST(Rip, CurrentAndOlderForms)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;   // empty: absent
        int32_t count;
        uint32_t options;
        std::vector<RipEntryWant> entries;
    };
    // In the 896-byte form a 20-letter name fills its 20-byte field without a terminator and still
    // loads whole, while the 20-letter password is cut to 19 because the current field needs its
    // last byte for the terminator. The 96- and 88-byte forms hold no names: slots 28 bytes apart
    // become EXTERNAL, PROTECTED and PSN by position, and the stored count of 7 is dropped.
    const std::vector<Case> cases = {
        {"current", current_rip(), 2, 3, {{"lan", 0x21, "secret"}, {"dmz", 0x11, ""}}},
        {"896: 44-byte entries",
         ByteFixture(896).u32(8, 2)
             .text(12, "abcdefghijklmnopqrst").u32(32, 0x11).text(36, "pass")
             .text(56, "wan").u32(76, 1).text(80, "abcdefghijklmnopqrst")
             .u32(892, 1),
         2, 1, {{"abcdefghijklmnopqrst", 0x11, "pass"}, {"wan", 1, "abcdefghijklmnopqrs"}}},
        {"144: rebuilt from the interfaces", std::vector<uint8_t>(144, 0x33), 4, 0, from_interfaces},
        {"96: three role entries, count kept 0",
         ByteFixture(96).u32(8, 7)
             .u32(12, 0x1f).text(16, "one").u32(40, 0x3).text(44, "two").u32(68, 0x5).text(72, "three")
             .u32(92, 1),
         0, 1, {{"EXTERNAL", 0x1f, "one"}, {"PROTECTED", 0x3, "two"}, {"PSN", 0x5, "three"}}},
        {"88: three role entries, count kept 0",
         ByteFixture(88).u32(4, 0x9).text(8, "a").u32(32, 0x11).text(36, "b").u32(60, 0x21).text(64, "c")
             .u32(84, 3),
         0, 3, {{"EXTERNAL", 0x9, "a"}, {"PROTECTED", 0x11, "b"}, {"PSN", 0x21, "c"}}},
        {"absent: rebuilt from the interfaces", {}, 4, 0, from_interfaces},
    };
    auto image = image_with_interfaces();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        if (!c.stored.empty())
            fs.put("rip", c.stored);
        rip_rec rip;
        std::memset(&rip, 0xa5, sizeof rip);
        ASSERT_EQ(rip_load(fs.store(), image.get(), &rip), 1);
        expect_rip(rip, c.count, c.options, c.entries);
    }

    // The current form is saved exactly as it was read.
    FakeStore in, out;
    in.put("rip", current_rip());
    rip_rec rip;
    ASSERT_EQ(rip_load(in.store(), image.get(), &rip), 1);
    ASSERT_EQ(rip_save(out.store(), &rip, 1), 1);
    EXPECT_EQ(out.get("rip"), current_rip());
}

TEST(Rip, DamagedAndFailingRecords)
{
    auto image = image_with_interfaces();
    // 100 lies between the 96- and 144-byte forms, and 1295 and 1300 lie just around the current
    // 1296, so a near match is not enough.
    for (size_t length : {4u, 100u, 1295u, 1300u}) {
        SCOPED_TRACE(length);
        FakeStore fs;
        fs.put("rip", std::vector<uint8_t>(length, 0x41));
        rip_rec rip;
        rip_default(image.get(), &rip);
        EXPECT_EQ(rip_load(fs.store(), image.get(), &rip), 0);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(rip.count, 0);
        EXPECT_EQ(rip.interfaces[0].name[0], 0);
        EXPECT_EQ(rip.flags, 0u);
    }
    FakeStore fs;
    // A read error has to come back as EIO. Taken for an absent record, it would yield the
    // defaults and a result of 1.
    fs.fail("read", EIO, "rip");
    rip_rec rip;
    EXPECT_EQ(rip_load(fs.store(), image.get(), &rip), 0);
    EXPECT_EQ(errno, EIO);
}

TEST(Rip, AnyEnabled)
{
    struct Case {
        uint32_t options;
        int32_t count;
        uint32_t entry1;
        int enabled;
    };
    // A result of 1 needs RIP_OPT_ENABLED on the record, RIP_IFACE_ENABLED on an entry and that
    // entry's index below the count; entry1 has index 1, so a count of 1 leaves it out. With the
    // count of 500 no entry is enabled, so no early hit ends the search before the table does.
    const std::vector<Case> cases = {
        {RIP_OPT_ENABLED, 2, RIP_IFACE_ENABLED, 1},
        {RIP_OPT_ADVERTISE_DEFAULT, 2, RIP_IFACE_ENABLED, 0},   // RIP off: the entries do not matter
        {RIP_OPT_ENABLED, 2, RIP_IFACE_SEND_V2, 0},
        {RIP_OPT_ENABLED, 1, RIP_IFACE_ENABLED, 0},             // the enabled entry is not in use
        {RIP_OPT_ENABLED, 500, 0, 0},                           // a damaged count stays in the table
    };
    for (const Case& c : cases) {
        rip_rec rip{};
        rip.options = c.options;
        rip.count = c.count;
        rip.interfaces[1].options = c.entry1;
        EXPECT_EQ(rip_any_enabled(&rip), c.enabled) << c.options << " " << c.count << " " << c.entry1;
    }
}

// ---- the lists ----

template <typename T>
struct ListOps {
    // Bundles what differs between the five lists, so that the templates below can run the same
    // checks on each. T ties load and save to the matching entry type at compile time.
    int (*load)(config_store*, section_list<T>*);
    int (*save)(config_store*, section_list<T>*, int);
    // A list is stored as two records, the header under key and the packed entries under
    // entry_key.
    const char* key;
    const char* entry_key;
    uint32_t command;
};

const ListOps<route_rec> routes_ops = {routes_load, routes_save, "routes", "routeadd", 160};
const ListOps<alias_rec> aliases_ops = {aliases_load, aliases_save, "aliases", "aliasesadd", 30};
const ListOps<map_rec> maps_ops = {maps_load, maps_save, "maps", "mapsadd", 20};
const ListOps<tunnel_rec> tunnels_ops = {tunnels_load, tunnels_save, "tunnels", "tunneladd", 190};
const ListOps<passhost_rec> pass_ops = {pass_load, pass_save, "pass", "passadd", 120};

// Loads count entries stored as given (behind an old 8-byte header when
// asked) and answers copies of them.
template <typename T>
std::vector<T> load_entries(const ListOps<T>& ops, int32_t count, const std::vector<uint8_t>& stored,
                            bool old_header = false)
{
    FakeStore fs;
    fs.put(ops.key, old_header ? ByteFixture(8).u32(0, static_cast<uint32_t>(count)).bytes : list_header(0, count));
    fs.put(ops.entry_key, stored);
    section_list<T> list{};
    // EXPECT is used because ASSERT needs a function that returns void. Callers therefore assert
    // the size before they index the result.
    EXPECT_EQ(ops.load(fs.store(), &list), 1);
    EXPECT_EQ(list.flags, 0u);
    std::vector<T> out(list.entries, list.entries + section_list_size(list));
    section_list_release(list);
    EXPECT_EQ(out.size(), static_cast<size_t>(count));
    return out;
}

// Current entries, one or two per list, from the layout tables.
const std::vector<uint8_t> current_routes =
    ByteFixture(24).ip(0, 10, 1, 0, 0).ip(4, 255, 255, 0, 0).ip(8, 10, 0, 0, 254).ip(12, 0, 0, 0, 0).ip(20, 10, 0, 0, 1);
const std::vector<uint8_t> current_aliases =
    ByteFixture(48).text(0, "wan").ip(40, 203, 0, 113, 9).ip(44, 255, 255, 255, 255);
const std::vector<uint8_t> current_maps =
    ByteFixture(96).u32(0, 1).u32(4, ADDRESS_KIND_NETWORK).ip(8, 192, 168, 5, 0).ip(12, 255, 255, 255, 0)
        .ip(44, 203, 0, 113, 10)
        .text(52, "printers").ip(92, 203, 0, 113, 11);
const std::vector<uint8_t> current_tunnels =
    ByteFixture(24).u16(0, TUNNEL_PROTO_UDP).ip(4, 203, 0, 113, 1).be16(8, 5060).ip(12, 192, 168, 1, 20)
        .be16(16, 5062).u32(20, TUNNEL_OPT_HIDE | TUNNEL_OPT_FILTER);
const std::vector<uint8_t> current_pass =
    ByteFixture(88).text(4, "servers").text(44, "dmz").u32(84, PASSHOST_OPT_INBOUND);

template <typename T>
void expect_round_trip(const ListOps<T>& ops, const std::vector<uint8_t>& entries)
{
    SCOPED_TRACE(ops.key);
    FakeStore in, out;
    const int32_t count = static_cast<int32_t>(entries.size() / sizeof(T));
    const std::vector<uint8_t> header = ByteFixture(16).u32(8, static_cast<uint32_t>(count));
    in.put(ops.key, header);
    in.put(ops.entry_key, entries);
    section_list<T> list{};
    ASSERT_EQ(ops.load(in.store(), &list), 1);
    ASSERT_EQ(list.count, count);
    ASSERT_EQ(ops.save(out.store(), &list, 1), 1);
    // The last header word has to be written as 0 even though the list now holds a live entries
    // pointer, so no memory address reaches the store.
    EXPECT_EQ(out.get(ops.key), header);
    EXPECT_EQ(out.get(ops.entry_key), entries);
    section_list_release(list);
}

TEST(RoutingLists, CurrentFormsRoundTripByteForByte)
{
    expect_round_trip(routes_ops, current_routes);
    expect_round_trip(aliases_ops, current_aliases);
    expect_round_trip(maps_ops, current_maps);
    expect_round_trip(tunnels_ops, current_tunnels);
    expect_round_trip(pass_ops, current_pass);
}

TEST(RoutingLists, OldAliasesNameTheirInterface)
{
    // 56 bytes for two entries make 28 each: a 20-byte name, the address at 20 and the netmask at
    // 24. The first name uses all 20 bytes, so the conversion must stop at the field's end and not
    // look for a terminator.
    auto named = load_entries(aliases_ops, 2,
                              ByteFixture(56).text(0, "abcdefghijklmnopqrst").ip(20, 10, 0, 0, 1).ip(24, 255, 0, 0, 0)
                                  .text(28, "lan").ip(48, 10, 0, 0, 2));
    ASSERT_EQ(named.size(), 2u);
    EXPECT_STREQ(named[0].interface, "abcdefghijklmnopqrst");
    EXPECT_EQ(named[0].address, ip4(10, 0, 0, 1));
    EXPECT_EQ(named[0].netmask, ip4(255, 0, 0, 0));
    EXPECT_STREQ(named[1].interface, "lan");

    // By role code, behind the old 8-byte header.
    auto coded = load_entries(aliases_ops, 4,
                              ByteFixture(48).u32(0, 1).u32(12, 2).ip(16, 10, 2, 0, 1).ip(20, 255, 255, 0, 0)
                                  .u32(24, 4).u32(36, 3),
                              true);
    ASSERT_EQ(coded.size(), 4u);
    // These entries take 48 / 4 = 12 bytes, each starting with a role code. The codes stored are
    // 1, 2, 4 and 3 in that order; 3 matches no role and leaves the name empty.
    const char* names[] = {"EXTERNAL", "PROTECTED", "PSN", ""};
    for (size_t i = 0; i < 4; i++)
        EXPECT_STREQ(coded[i].interface, names[i]) << i;
    EXPECT_EQ(coded[1].address, ip4(10, 2, 0, 1));
    EXPECT_EQ(coded[1].netmask, ip4(255, 255, 0, 0));
}

TEST(RoutingLists, OldMapsTakeTheirReferences)
{
    // 56 / 2 = 28 bytes an entry, with the target address at 24. The bytes from offset 4 hold
    // either a kind and addresses or a 20-byte object name, and the first word says which: 1 in
    // the first entry, 0 in the second.
    auto refs = load_entries(maps_ops, 2,
                             ByteFixture(56).u32(0, 1).u32(4, ADDRESS_KIND_HOST).ip(8, 10, 0, 0, 5).ip(24, 203, 0, 113, 5)
                                 .text(32, "abcdefghijklmnopqrst").ip(52, 203, 0, 113, 6));
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_TRUE(refs[0].from.is_literal());
    EXPECT_EQ(refs[0].from.kind(), ADDRESS_KIND_HOST);
    EXPECT_EQ(refs[0].from.address(), ip4(10, 0, 0, 5));
    EXPECT_EQ(refs[0].to, ip4(203, 0, 113, 5));
    EXPECT_FALSE(refs[1].from.is_literal());
    EXPECT_STREQ(refs[1].from.object_name, "abcdefghijklmnopqrst");
    EXPECT_EQ(refs[1].to, ip4(203, 0, 113, 6));

    // The 12-byte form stores no reference type, just address, mask and target, so the load has to
    // build a literal network reference from the first two.
    auto nets = load_entries(maps_ops, 1, ByteFixture(12).ip(0, 192, 168, 0, 0).ip(4, 255, 255, 0, 0).ip(8, 203, 0, 113, 7));
    ASSERT_EQ(nets.size(), 1u);
    EXPECT_EQ(nets[0].from.type, ADDRESS_REF_LITERAL);
    EXPECT_EQ(nets[0].from.kind(), ADDRESS_KIND_NETWORK);
    EXPECT_EQ(nets[0].from.address(), ip4(192, 168, 0, 0));
    EXPECT_EQ(nets[0].from.address2(), ip4(255, 255, 0, 0));
    EXPECT_EQ(nets[0].to, ip4(203, 0, 113, 7));
}

TEST(RoutingLists, OldTunnelsLoadWithoutOptions)
{
    // The old entry is the current one without its final options word. The fixture has option bits
    // set there, so the expected 0 comes from the conversion and not from the data.
    auto tunnels = load_entries(tunnels_ops, 1, std::vector<uint8_t>(current_tunnels.begin(), current_tunnels.begin() + 20));
    ASSERT_EQ(tunnels.size(), 1u);
    EXPECT_EQ(tunnels[0].protocol, TUNNEL_PROTO_UDP);
    EXPECT_EQ(tunnels[0].from_address, ip4(203, 0, 113, 1));
    EXPECT_EQ(get_be16(&tunnels[0].from_port), 5060);
    EXPECT_EQ(tunnels[0].to_address, ip4(192, 168, 1, 20));
    EXPECT_EQ(get_be16(&tunnels[0].to_port), 5062);
    EXPECT_EQ(tunnels[0].options, 0u);
}

TEST(RoutingLists, OldPassHostsTakeAddressInterfaceAndOptions)
{
    // A 48-byte entry: a 24-byte address reference, a 20-byte interface name that leaves no room
    // for a terminator, and the options at 44, which carry over.
    auto named = load_entries(pass_ops, 1,
                              ByteFixture(48).u32(0, 1).u32(4, ADDRESS_KIND_NETWORK).ip(8, 10, 0, 0, 0).ip(12, 255, 0, 0, 0)
                                  .text(24, "abcdefghijklmnopqrst").u32(44, 1));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].address.kind(), ADDRESS_KIND_NETWORK);
    EXPECT_EQ(named[0].address.address2(), ip4(255, 0, 0, 0));
    EXPECT_STREQ(named[0].interface, "abcdefghijklmnopqrst");
    EXPECT_EQ(named[0].options, 1u);

    struct Case {
        uint32_t old_options;
        const char* interface;
        uint32_t options;
    };
    // Bit 0x1 carries over as the option, 0x2 gives EXTERNAL and 0x4 gives PSN. With both set, as
    // in 0x6, EXTERNAL wins, and 0x8 has no effect. These are not the alias role codes, where 1 is
    // EXTERNAL and 2 is PROTECTED.
    const std::vector<Case> cases = {{0x3, "EXTERNAL", 1}, {0x4, "PSN", 0}, {0x6, "EXTERNAL", 0}, {0x1, "", 1},
                                     {0x8, "", 0}};
    ByteFixture old(12 * cases.size());
    for (size_t i = 0; i < cases.size(); i++)
        old.ip(12 * i, 10, 0, 0, static_cast<uint8_t>(i)).ip(12 * i + 4, 255, 255, 255, 255).u32(12 * i + 8, cases[i].old_options);
    auto coded = load_entries(pass_ops, static_cast<int32_t>(cases.size()), old);
    ASSERT_EQ(coded.size(), cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].old_options);
        EXPECT_EQ(coded[i].address.type, ADDRESS_REF_LITERAL);
        EXPECT_EQ(coded[i].address.kind(), ADDRESS_KIND_NETWORK);
        EXPECT_EQ(coded[i].address.address(), ip4(10, 0, 0, static_cast<uint8_t>(i)));
        EXPECT_STREQ(coded[i].interface, cases[i].interface);
        EXPECT_EQ(coded[i].options, cases[i].options);
    }
}

TEST(RoutingLists, RoutesAcceptOnlyTheirOneEntrySize)
{
    FakeStore fs;
    // Three entries in 24 bytes make 8 each. The same 24 bytes would hold one current route, but
    // the announced count decides the entry size, and routes have no older form of 8 bytes.
    fs.put("routes", list_header(0, 3));
    fs.put("routeadd", std::vector<uint8_t>(3 * 8, 1));
    section_list<route_rec> routes{};
    EXPECT_EQ(routes_load(fs.store(), &routes), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(routes.count, 0);
    EXPECT_EQ(routes.entries, nullptr);

    fs.records.clear();   // absent: an empty list
    EXPECT_EQ(routes_load(fs.store(), &routes), 1);
    EXPECT_EQ(routes.count, 0);
}

// Saves a list of one zeroed entry on an appliance with section commands.
template <typename T>
void expect_one_command(const ListOps<T>& ops)
{
    SCOPED_TRACE(ops.key);
    T one{};
    // The list borrows an entry on the stack, so it must not go to section_list_release. The
    // modified bit is set so that its clearing can be checked after the save.
    section_list<T> list{SECTION_MODIFIED, 0, 1, &one};
    FakeStore appliance(true);
    ASSERT_EQ(ops.save(appliance.store(), &list, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, ops.command);
    // The first body is the list header and the second the entries, so what would be two records
    // travels in one request.
    EXPECT_EQ(appliance.requests[0].body1.size(), 16u);
    EXPECT_EQ(appliance.requests[0].body2.size(), sizeof(T));
    EXPECT_TRUE(appliance.records.empty());
    EXPECT_EQ(list.flags, 0u);
}

TEST(Routing, SavesSendOneSectionCommand)
{
    expect_one_command(routes_ops);
    expect_one_command(aliases_ops);
    expect_one_command(maps_ops);
    expect_one_command(tunnels_ops);
    expect_one_command(pass_ops);

    rip_rec rip{};
    rip.flags = SECTION_MODIFIED;
    FakeStore appliance(true);
    ASSERT_EQ(rip_save(appliance.store(), &rip, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 150u);
    EXPECT_EQ(appliance.requests[0].body1.size(), 1296u);
    EXPECT_TRUE(appliance.requests[0].body2.empty());
    EXPECT_TRUE(appliance.records.empty());
}

// Loads a list from a store into a fresh list and answers its entry bytes.
template <typename T>
std::vector<uint8_t> reload(config_store* store, const ListOps<T>& ops)
{
    section_list<T> list{};
    EXPECT_EQ(ops.load(store, &list), 1) << ops.key;
    const auto* p = reinterpret_cast<const uint8_t*>(list.entries);
    std::vector<uint8_t> bytes(p, p + sizeof(T) * static_cast<size_t>(section_list_size(list)));
    section_list_release(list);
    return bytes;
}

template <typename T>
int save_copy(config_store* store, const ListOps<T>& ops, const std::vector<uint8_t>& entries)
{
    // The copy gives the entries the alignment of T and the list something to point at. The vector
    // owns that memory, so the list is not released here.
    std::vector<T> array(entries.size() / sizeof(T));
    std::memcpy(array.data(), entries.data(), entries.size());
    section_list<T> list{SECTION_MODIFIED, 0, static_cast<int32_t>(array.size()), array.data()};
    return ops.save(store, &list, 1);
}

TEST(Routing, RoundTripThroughAStreamFile)
{
    TempDir dir;
    const std::string file = dir.path("routing.VKcfg");
    auto image = image_with_interfaces();
    FakeStore source;
    source.put("rip", current_rip());
    rip_rec rip;
    ASSERT_EQ(rip_load(source.store(), image.get(), &rip), 1);

    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(rip_save(out, &rip, 1) && save_copy(out, routes_ops, current_routes) &&
                save_copy(out, aliases_ops, current_aliases) && save_copy(out, maps_ops, current_maps) &&
                save_copy(out, tunnels_ops, current_tunnels) && save_copy(out, pass_ops, current_pass));
    ASSERT_EQ(store_close(out, 0), 1);

    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    // The sections are read in the reverse of the order in which they were written, so a load
    // cannot rely on finding its section next in the file.
    EXPECT_EQ(reload(in, pass_ops), current_pass);
    EXPECT_EQ(reload(in, tunnels_ops), current_tunnels);
    EXPECT_EQ(reload(in, maps_ops), current_maps);
    EXPECT_EQ(reload(in, aliases_ops), current_aliases);
    EXPECT_EQ(reload(in, routes_ops), current_routes);
    rip_rec back;
    ASSERT_EQ(rip_load(in, image.get(), &back), 1);
    store_close(in, 0);
    // back starts uninitialised, so comparing the whole record also checks that the load sets the
    // unused slots.
    EXPECT_EQ(std::memcmp(&rip, &back, sizeof rip), 0);
}

}  // namespace
