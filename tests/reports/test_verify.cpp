// The verification engine: the message collector, the interface and address
// lookups, the object walks, and what a run leaves in the image.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/config_ops.h"
#include "reports/verify.h"
#include "tests/support/config_builder.h"

namespace {

// Drives the verification engine on images built in memory and compares what it writes or returns
// with fixed values. The fixture gives each test a fresh image; a test adds interfaces, routes,
// aliases, objects or tunnels to it, then either calls a lookup directly or runs verify_config and
// reads the slots of image.verify through slot_text. That helper takes the stored length rather
// than looking for a terminator, so a wrong length shows up as wrong text, and a slot without text
// reads as an empty string. Tests that collect into a slot of their own must free its text
// themselves.
std::string slot_text(const verify_result& slot)
{
    return slot.text ? std::string(slot.text, slot.length) : std::string();
}

// TearDown runs even after a failed ASSERT, so whatever a test puts in the image has to be
// releasable by config_free. A test that wants other contents calls config_free first and then
// fills the image again, as the deep hierarchy test does.
class VerifyEngine : public ::testing::Test {
protected:
    config_image image{};
    void SetUp() override { config_init(&image); }
    void TearDown() override { config_free(&image); }
};

// The second argument picks the flag, 0 for a warning and 1 for an error, and flags gather by OR.
// The words "WARNING:" and "ERROR:" come from the format, so text and flag are independent of each
// other. Here 20 characters are followed by 23, a length of 43 without the terminator.
TEST_F(VerifyEngine, MessagesAppendInOrderAndSetTheirFlag)
{
    verify_result slot{};
    verify_add_message(&slot, 0, "  WARNING: first %d.\n", 1);
    EXPECT_EQ(slot.flags, VERIFY_WARNING);
    verify_add_message(&slot, 1, "    ERROR: second %s.\n", "two");
    EXPECT_EQ(slot.flags, VERIFY_WARNING | VERIFY_ERROR);
    EXPECT_EQ(slot_text(slot), "  WARNING: first 1.\n    ERROR: second two.\n");
    EXPECT_EQ(slot.length, std::strlen(slot.text));
    std::free(slot.text);
}

// The limit holds for one message, not for the slot: 600 characters leave 511, and the next 4
// bring the length to 515. A message that is cut loses its line break as well, so the following
// one continues on the same line.
TEST_F(VerifyEngine, OneMessageIsCutAt511Characters)
{
    verify_result slot{};
    const std::string long_name(600, 'x');
    verify_add_message(&slot, 0, "%s", long_name.c_str());
    EXPECT_EQ(slot.length, 511u);
    verify_add_message(&slot, 0, "%s\n", "end");
    EXPECT_EQ(slot.length, 515u);
    EXPECT_EQ(slot_text(slot), std::string(511, 'x') + "end\n");
    std::free(slot.text);
}

TEST_F(VerifyEngine, OneSlotTakesThousandsOfMessages)
{
    // Messages of varied lengths cross many growth steps of the text.
    verify_result slot{};
    std::string expected;
    for (int i = 0; i < 5000; i++) {
        const std::string name(static_cast<size_t>(i % 97), 'a' + i % 26);
        // Name lengths cycle through 0 to 96, so message 0 has an empty name. The last message
        // alone, number 4999, is passed as an error, which shows that a flag set at the very end
        // joins the one set before.
        verify_add_message(&slot, i == 4999, "  WARNING: Tunnel %d, %s.\n", i, name.c_str());
        expected += "  WARNING: Tunnel " + std::to_string(i) + ", " + name + ".\n";
    }
    EXPECT_EQ(slot.flags, VERIFY_WARNING | VERIFY_ERROR);
    ASSERT_EQ(slot.length, expected.size());
    EXPECT_EQ(std::strlen(slot.text), expected.size());
    EXPECT_EQ(slot_text(slot), expected);
    std::free(slot.text);

    // And through a run: every tunnel from one unknown start has its message.
    add_interface(&image, "EXTERNAL", IFACE_TYPE_EXTERNAL, "192.0.2.10", "255.255.255.0", "de0");
    // The starting ports 1000 to 3999 are all different, so no tunnel hides another, and
    // TUNNEL_OPT_FILTER keeps the remote access rules out of it. That leaves one line for each
    // tunnel, which is why counting 3000 line breaks is enough below.
    for (int t = 0; t < 3000; t++)
        add_tunnel(&image, TUNNEL_PROTO_TCP, "192.0.2.99", static_cast<uint16_t>(1000 + t), "10.1.0.5", 80,
                   TUNNEL_OPT_FILTER);
    verify_config(&image);
    const std::string tunnels = slot_text(image.verify[VERIFY_SLOT_TUNNELS]);
    const std::string first = "  WARNING: Tunnel 1, starting IP (192.0.2.99) doesn't match any interface/alias.\n";
    EXPECT_EQ(tunnels.compare(0, first.size(), first), 0);
    EXPECT_NE(tunnels.find("  WARNING: Tunnel 3000, starting IP (192.0.2.99)"), std::string::npos);
    EXPECT_EQ(std::count(tunnels.begin(), tunnels.end(), '\n'), 3000);
}

TEST_F(VerifyEngine, ARunReplacesEverySlotAndNeverChangesTheConfiguration)
{
    config_free(&image);
    build_sample_config(&image);
    // A circle of objects: the walks must mark members, and must not do it in the image.
    add_object(&image, "LOOP_A", {object_ref("LOOP_B"), host_ref("10.1.0.7")});
    add_object(&image, "LOOP_B", {object_ref("loop_a")});
    image.objaddr.entries[0].members[0].type |= ADDRESS_REF_VISITED;   // a mark left by an older program
    add_filter(image.remote_access_filters, 6, FILTER_OPT_ACCEPT, object_ref("ANY_IP"), object_ref("LOOP_A"));

    // The image holds just a pointer to the object entries, so a copy of the struct can't show a
    // change in them; their bytes are copied separately. The copy is taken after the stale mark
    // was set, so clearing that mark would count as a change too.
    const std::vector<uint8_t> objects_before(reinterpret_cast<uint8_t*>(image.objaddr.entries),
                                              reinterpret_cast<uint8_t*>(image.objaddr.entries + image.objaddr.count));
    config_image before;
    std::memcpy(static_cast<void*>(&before), &image, sizeof image);

    verify_config(&image);
    std::vector<std::string> first;
    for (const verify_result& slot : image.verify)
        first.push_back(slot_text(slot));
    verify_config(&image);
    for (int i = 0; i < VERIFY_SLOTS; i++)
        EXPECT_EQ(slot_text(image.verify[i]), first[i]) << "slot " << i;

    EXPECT_NE(first[VERIFY_SLOT_OBJECTS].find("heirarchy for \"LOOP_A\""), std::string::npos);
    // The verify slots are the part a run may write, so the struct is compared in two pieces, up
    // to verify and from key to the end.
    EXPECT_EQ(std::memcmp(&before, &image, offsetof(config_image, verify)), 0);
    EXPECT_EQ(std::memcmp(&before.key, &image.key, sizeof image - offsetof(config_image, key)), 0);
    EXPECT_EQ(std::memcmp(objects_before.data(), image.objaddr.entries, objects_before.size()), 0);
    EXPECT_FALSE(image.verify[20].text || image.verify[23].text);
}

TEST_F(VerifyEngine, FindInterfaceByNetworkThenByAlias)
{
    add_interface(&image, "PPP", IFACE_TYPE_EXTERNAL, "10.0.0.1", "255.0.0.0", "", IFACE_OPT_PPP);
    add_interface(&image, "DIAL", IFACE_TYPE_EXTERNAL, "10.0.0.2", "255.0.0.0", "ppp");
    add_interface(&image, "LAN", IFACE_TYPE_PROTECTED, "10.1.2.3", "255.0.0.0", "de0");
    add_interface(&image, "ZERO", IFACE_TYPE_PSN, "0.0.0.0", "0.0.0.0", "de1");
    int prefix = -1;
    EXPECT_EQ(verify_find_interface(&image, ip_of("10.9.9.9"), &prefix), 2);
    EXPECT_EQ(prefix, 8);

    image.netinfo.interfaces[2].options = IFACE_OPT_DHCP;
    // With LAN under DHCP its stored address no longer counts. ZERO, whose netmask of 0 would
    // match any address, must not step in, so the answer is -1 and the prefix is set to 0.
    EXPECT_EQ(verify_find_interface(&image, ip_of("10.9.9.9"), &prefix), -1);
    EXPECT_EQ(prefix, 0);

    // Reached only through an alias: the alias's interface, the alias's prefix.
    add_alias(&image, "nowhere", "198.51.100.1", "255.255.255.128");
    add_alias(&image, "lan", "198.51.100.129", "255.255.255.128");
    add_alias(&image, "zero", "198.51.100.130", "255.255.255.0");
    EXPECT_EQ(verify_find_interface(&image, ip_of("198.51.100.200"), &prefix), 2);
    EXPECT_EQ(prefix, 25);
    // The first alias that holds the address decides, even when its interface is missing.
    EXPECT_EQ(verify_find_interface(&image, ip_of("198.51.100.5"), nullptr), -1);
    add_alias(&image, "local", "203.0.113.1", "255.255.255.0");   // "local" is no table entry
    EXPECT_EQ(verify_find_interface(&image, ip_of("203.0.113.9"), nullptr), -1);
}

TEST_F(VerifyEngine, LocateTakesTheLongestRouteUnlessTheAddressIsCloser)
{
    add_interface(&image, "EXTERNAL", IFACE_TYPE_EXTERNAL, "192.0.2.10", "255.255.255.0", "de0");
    add_interface(&image, "LAN", IFACE_TYPE_PROTECTED, "10.1.0.1", "255.255.0.0", "de1");
    add_interface(&image, "DMZ", IFACE_TYPE_PSN, "172.16.0.1", "255.255.255.0", "de2");
    EXPECT_EQ(verify_locate_address(&image, 0), 0u);
    EXPECT_EQ(verify_locate_address(&image, ip_of("198.51.100.1")), 0u);   // no route, no default

    image.netinfo.default_route = ip_of("192.0.2.1");
    EXPECT_EQ(verify_locate_address(&image, ip_of("198.51.100.1")), IFACE_TYPE_EXTERNAL);
    EXPECT_EQ(verify_locate_address(&image, ip_of("10.1.4.4")), IFACE_TYPE_PROTECTED);

    add_route(&image, "10.0.0.0", "255.0.0.0", "172.16.0.254");        // /8 through the DMZ
    add_route(&image, "10.20.0.0", "255.255.0.0", "10.1.0.254");       // /16 through the LAN
    add_route(&image, "10.20.0.0", "255.255.0.0", "172.16.0.254");     // a tie: the first stays
    EXPECT_EQ(verify_locate_address(&image, ip_of("10.30.0.1")), IFACE_TYPE_PSN);
    EXPECT_EQ(verify_locate_address(&image, ip_of("10.20.0.1")), IFACE_TYPE_PROTECTED);
    // The LAN's own /16 beats the /8 route.
    EXPECT_EQ(verify_locate_address(&image, ip_of("10.1.9.9")), IFACE_TYPE_PROTECTED);
    // A route whose gateway lies nowhere falls back on the default route.
    add_route(&image, "203.0.113.0", "255.255.255.0", "198.18.0.1");
    image.netinfo.default_route = ip_of("172.16.0.254");
    EXPECT_EQ(verify_locate_address(&image, ip_of("203.0.113.5")), IFACE_TYPE_PSN);
}

TEST_F(VerifyEngine, LiteralReferencesHoldTheirAddresses)
{
    const section_list<objaddr_rec>* objects = &image.objaddr;
    const address_ref range = range_ref("10.0.0.1", "10.0.0.9");
    EXPECT_TRUE(address_ref_contains(objects, ip_of("10.0.0.5"), &range));
    EXPECT_TRUE(address_ref_contains(objects, ip_of("10.0.0.9"), &range));
    EXPECT_FALSE(address_ref_contains(objects, ip_of("10.0.1.5"), &range));
    // Compared in host order: 10.0.0.200 lies below 10.0.1.1.
    const address_ref wide = range_ref("10.0.0.200", "10.0.1.1");
    EXPECT_TRUE(address_ref_contains(objects, ip_of("10.0.0.255"), &wide));

    const address_ref net = network_ref("10.1.0.0", "255.255.0.0");
    EXPECT_TRUE(address_ref_contains(objects, ip_of("10.1.200.3"), &net));
    EXPECT_FALSE(address_ref_contains(objects, ip_of("10.2.0.3"), &net));
    const address_ref host = host_ref("10.1.0.5");
    EXPECT_TRUE(address_ref_contains(objects, ip_of("10.1.0.5"), &host));
    EXPECT_FALSE(address_ref_contains(objects, ip_of("10.1.0.6"), &host));

    // Bit 1 of the type is a stale mark, not a kind of reference.
    address_ref marked = host;
    marked.type |= ADDRESS_REF_VISITED;
    EXPECT_TRUE(address_ref_contains(objects, ip_of("10.1.0.5"), &marked));
    address_ref other_kind = host;
    other_kind.set_kind(3);
    EXPECT_FALSE(address_ref_contains(objects, ip_of("10.1.0.5"), &other_kind));
}

TEST_F(VerifyEngine, ObjectsHoldAddressesThroughTheirHierarchy)
{
    add_object(&image, "WEB", {host_ref("10.1.0.5"), object_ref("mail")});
    add_object(&image, "MAIL", {object_ref("WEB"), network_ref("10.2.0.0", "255.255.0.0")});
    add_object(&image, "MAIL", {host_ref("10.3.0.3")});   // a repeated name is searched too
    add_object(&image, "SITE", {object_ref("WEB"), object_ref("MAIL"), object_ref("WEB"), host_ref("10.9.0.9")});
    const section_list<objaddr_rec>* objects = &image.objaddr;
    EXPECT_TRUE(objaddr_contains(objects, ip_of("10.2.7.7"), "web", 1));
    EXPECT_TRUE(objaddr_contains(objects, ip_of("10.3.0.3"), "WEB", 1));
    EXPECT_TRUE(objaddr_contains(objects, ip_of("10.1.0.5"), "MAIL", 1));
    EXPECT_FALSE(objaddr_contains(objects, ip_of("10.4.0.4"), "WEB", 1));
    EXPECT_FALSE(objaddr_contains(objects, ip_of("10.1.0.5"), "NOBODY", 1));
    // A literal after members met twice still counts.
    EXPECT_TRUE(objaddr_contains(objects, ip_of("10.9.0.9"), "SITE", 1));
    EXPECT_TRUE(objaddr_contains(objects, ip_of("10.3.0.3"), "SITE", 0));
    const address_ref ref = object_ref("site");
    EXPECT_TRUE(address_ref_contains(objects, ip_of("10.2.0.1"), &ref));
}

TEST_F(VerifyEngine, WalksFindCirclesAndOnlyCircles)
{
    add_object(&image, "A", {object_ref("B")});
    add_object(&image, "B", {host_ref("10.0.0.1"), object_ref("a")});
    add_object(&image, "C", {object_ref("D"), object_ref("D")});
    add_object(&image, "D", {object_ref("E")});
    add_object(&image, "E", {object_ref("D")});
    add_object(&image, "F", {object_ref("F")});
    const section_list<objaddr_rec>* objects = &image.objaddr;
    // An object is on a circle when a walk from it arrives at its own name. C names D twice, and D
    // and E name each other, but none of them names C, so the walk from C back to C fails while
    // the one from C to E succeeds.
    EXPECT_TRUE(objaddr_walk(objects, "A", "A", 1));
    EXPECT_TRUE(objaddr_walk(objects, "B", "a", 1));
    EXPECT_TRUE(objaddr_walk(objects, "F", "F", 1));
    // C leads into the circle D-E but is not on it.
    EXPECT_FALSE(objaddr_walk(objects, "C", "C", 1));
    EXPECT_TRUE(objaddr_walk(objects, "C", "E", 1));
    EXPECT_FALSE(objaddr_walk(objects, "ANY_IP", "ANY_IP", 1));
}

TEST_F(VerifyEngine, ADeepHierarchyIsWalkedWithoutExhaustingTheStack)
{
    // Far more levels than any call stack would take one frame each for.
    constexpr int depth = 50000;
    config_free(&image);
    image.objaddr.count = depth;
    image.objaddr.entries = static_cast<objaddr_rec*>(std::calloc(depth, sizeof(objaddr_rec)));
    ASSERT_NE(image.objaddr.entries, nullptr);
    for (int i = 0; i < depth; i++) {
        objaddr_rec& object = image.objaddr.entries[i];
        std::snprintf(object.name, sizeof object.name, "O%d", i);
        object.member_count = 1;
        object.members[0] = i + 1 < depth ? object_ref(("O" + std::to_string(i + 1)).c_str()) : host_ref("10.0.0.1");
    }
    EXPECT_TRUE(objaddr_contains(&image.objaddr, ip_of("10.0.0.1"), "O0", 1));
    EXPECT_FALSE(objaddr_walk(&image.objaddr, "O0", "O0", 1));
    // The last object gets its host literal turned into a reference to O0, by name and by type 0.
    // That closes the chain, and the walk from O1 arrives at O0 after 49999 steps.
    set_text(image.objaddr.entries[depth - 1].members[0].object_name, "O0");
    image.objaddr.entries[depth - 1].members[0].type = 0;
    EXPECT_TRUE(objaddr_walk(&image.objaddr, "O1", "O0", 1));
}

TEST_F(VerifyEngine, DamagedCountsAreClampedAndNamesReadWithinTheirFields)
{
    add_interface(&image, "EXTERNAL", IFACE_TYPE_EXTERNAL, "192.0.2.10", "255.255.255.0", "de0");
    image.netinfo.default_route = ip_of("192.0.2.1");
    image.netinfo.interface_count = 1000;   // read as the 20 of the table
    // A negative count reads as no NICs at all, hence the message that de0 does not exist. The
    // name set below fills all 40 bytes of its field, and the message has to stop there.
    image.netinfo.nic_count = -4;
    image.password.count = 1 << 30;
    objaddr_rec* object = add_object(&image, "X", {host_ref("10.0.0.1")});
    object->member_count = 99;
    std::memset(object->name, 'N', sizeof object->name);   // no terminator
    verify_config(&image);
    EXPECT_NE(slot_text(image.verify[VERIFY_SLOT_NETINFO]).find("\"de0\" NIC does not exist."), std::string::npos);
    EXPECT_NE(slot_text(image.verify[VERIFY_SLOT_ACCOUNTS]).find("User 6 ()"), std::string::npos);
    EXPECT_NE(slot_text(image.verify[VERIFY_SLOT_OBJECTS]).find("Object \"" + std::string(40, 'N') + "\" (2.10)"),
              std::string::npos);
}

}  // namespace
