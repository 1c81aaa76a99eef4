// The DNS client, DHCP server and DNS server sections against hand-made
// stored records: current and older forms, absent and damaged records,
// section commands on an appliance, serial stamps and stream round trips.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/bytes.h"
#include "config/dns.h"
#include "config/section_list.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"

namespace {

using bytes = std::vector<uint8_t>;

// A stored record built field by field at the offsets of its layout table.
struct Rec {
    // The raw record, left public so that single bytes can be read or the whole compared.
    bytes b;
    // Everything not set stays zero. A byte-for-byte comparison with a saved record therefore also
    // requires zero in reserved fields, in padding and after the end of texts.
    explicit Rec(size_t size) : b(size, 0) {}
    // Returns the record so that calls can be chained. Writes go through at(), which throws when
    // an offset lies outside the record, so a wrong layout stops the test instead of damaging
    // memory.
    Rec& u32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));   // little-endian
        return *this;
    }
    // An IPv4 address in network order, as every address field holds it.
    Rec& ip(size_t at, const char* dotted)
    {
        unsigned p[4];
        EXPECT_EQ(std::sscanf(dotted, "%u.%u.%u.%u", &p[0], &p[1], &p[2], &p[3]), 4);
        for (int i = 0; i < 4; i++)
            b.at(at + i) = static_cast<uint8_t>(p[i]);
        return *this;
    }
    // Writes no terminator. The zero fill supplies one, unless the text fills its field
    // completely, which some cases below do deliberately.
    Rec& text(size_t at, const std::string& s)
    {
        for (size_t i = 0; i < s.size(); i++)
            b.at(at + i) = static_cast<uint8_t>(s[i]);
        return *this;
    }
    // Lets a chain of setters be passed directly wherever stored bytes are expected.
    operator bytes() const { return b; }
};

// Joins entries without a separator, as the array records hold them; their number is kept in the
// header record.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The in-memory word of an address field.
uint32_t ip(const char* dotted)
{
    return get_le32(Rec(4).ip(0, dotted).b.data());
}

// ---------------------------------------------------------------------------
// DNS client

bytes dns_fixture()
{
    // The current form has 80 bytes: flags at 0, services at 8, the two servers at 12 and 16, the
    // domain from 20. The flags are 0 because loading clears them, and a save of the loaded
    // section would otherwise differ.
    return Rec(80).u32(8, DNS_SVC_EXTERNAL | DNS_SVC_INTERNAL).ip(12, "10.0.0.53").ip(16, "192.168.1.1")
        .text(20, "corp.example");
}

TEST(DnsClient, CurrentFormRoundTripsByteForByte)
{
    FakeStore in;
    in.put("dns", dns_fixture());
    dns_rec dns;
    // A recognizable fill instead of zeros, so that a field the loader forgets to set is noticed.
    std::memset(&dns, 0xee, sizeof dns);
    ASSERT_EQ(dns_load(in.store(), &dns), 1);
    EXPECT_EQ(dns.services, 3u);
    EXPECT_EQ(dns.external_server, ip("10.0.0.53"));
    EXPECT_EQ(dns.internal_server, ip("192.168.1.1"));
    EXPECT_STREQ(dns.domain, "corp.example");
    EXPECT_EQ(dns_is_enabled(&dns), 1);

    FakeStore out;
    // The last argument permits section commands, but this fake store is not an appliance, so a
    // plain record is written all the same.
    ASSERT_EQ(dns_save(out.store(), &dns, 1), 1);
    EXPECT_EQ(out.get("dns"), dns_fixture());
}

TEST(DnsClient, OlderFormsAbsentAndDamaged)
{
    // The domain has 48 bytes in both older forms: from 12 to 59 in the one of 60 bytes and from 4
    // to 51 in the one of 52. At full length the loader has to add the terminator, as the stored
    // field has none.
    const std::string long_domain(48, 'd');   // fills the old field, no terminator
    struct Case {
        const char* what;
        bytes stored;
        int result;
        uint32_t server;
        std::string domain;
    };
    // The form is recognized by the record's length alone. A length of 64 lies between two known
    // forms and 81 exceeds the current one, and both are refused even though their fields could be
    // read.
    const std::vector<Case> cases = {
        {"60 bytes", Rec(60).u32(0, 1).u32(8, ip("10.1.1.1")).text(12, "old.example"), 1,
         ip("10.1.1.1"), "old.example"},
        {"60 bytes, full domain", Rec(60).u32(8, ip("10.1.1.2")).text(12, long_domain), 1,
         ip("10.1.1.2"), long_domain},
        {"52 bytes", Rec(52).ip(0, "10.2.2.2").text(4, "older.example"), 1, ip("10.2.2.2"),
         "older.example"},
        {"52 bytes, full domain", Rec(52).ip(0, "10.2.2.3").text(4, long_domain), 1,
         ip("10.2.2.3"), long_domain},
        {"64 bytes", Rec(64).u32(8, 7), 0, 0, ""},
        {"longer than the record", Rec(81).u32(8, 7), 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        fs.put("dns", c.stored);
        dns_rec dns;
        std::memset(&dns, 0xee, sizeof dns);
        EXPECT_EQ(dns_load(fs.store(), &dns), c.result);
        if (!c.result) {
            EXPECT_EQ(errno, EINVAL);
        }
        // These checks hold for success and failure alike: a refused record leaves a cleared
        // section and none of its values. The first case stores a 1 in the flags, and that must
        // not survive either.
        EXPECT_EQ(dns.flags, 0u);
        EXPECT_EQ(dns.services, 0u);   // the older forms knew no services
        EXPECT_EQ(dns.external_server, c.server);
        EXPECT_EQ(dns.internal_server, 0u);
        // Bounded by the field, so a missing terminator appears as a wrong text and not as a read
        // beyond the array.
        EXPECT_EQ(std::string(dns.domain, field_len(dns.domain)), c.domain);
        // Lies beyond the 48 bytes an older form can supply, so it would still hold 0xee if the
        // rest of the field weren't cleared.
        EXPECT_EQ(dns.domain[57], 0);
    }

    // A section never saved is not an error: it loads as all zero, whereas a damaged one fails.
    FakeStore absent;
    dns_rec dns;
    std::memset(&dns, 0xee, sizeof dns);
    ASSERT_EQ(dns_load(absent.store(), &dns), 1);
    dns_rec zero{};
    EXPECT_EQ(std::memcmp(&dns, &zero, sizeof dns), 0);
}

TEST(DnsClient, DefaultEnabledAndSectionCommand)
{
    dns_rec dns;
    std::memset(&dns, 0xee, sizeof dns);
    dns_default(&dns);
    // Defaults count as a change still to be saved, unlike a freshly loaded section, whose flags
    // are 0.
    EXPECT_EQ(dns.flags, SECTION_MODIFIED);
    EXPECT_EQ(dns.services | dns.external_server | dns.internal_server, 0u);
    EXPECT_EQ(dns.domain[0], 0);
    EXPECT_EQ(dns_is_enabled(&dns), 0);
    // Either of the two lower service bits is enough. The value 4, tried next, sets neither, so
    // the test can't be a simple check for nonzero.
    for (uint32_t services : {1u, 2u}) {
        dns.services = services;
        EXPECT_EQ(dns_is_enabled(&dns), 1);
    }
    dns.services = 4;
    EXPECT_EQ(dns_is_enabled(&dns), 0);

    // With true the fake store acts as an appliance. The save then becomes one request with
    // command 10 and the 80-byte record as its first body, and needs no second body.
    FakeStore fs(true);
    ASSERT_EQ(dns_save(fs.store(), &dns, 1), 1);
    ASSERT_EQ(fs.requests.size(), 1u);
    EXPECT_EQ(fs.requests[0].command, 10u);
    // The request still carries the modified bit, while the section in memory has lost it below.
    // The bit must therefore be cleared after the request is built and accepted.
    EXPECT_EQ(fs.requests[0].body1, Rec(80).u32(0, SECTION_MODIFIED).u32(8, 4).b);
    EXPECT_TRUE(fs.requests[0].body2.empty());
    EXPECT_EQ(dns.flags, 0u);
}

// ---------------------------------------------------------------------------
// DHCP server

bytes dhcps_header(uint32_t flags, uint32_t services, int32_t count, uint32_t pointer = 0)
{
    // The 20 bytes hold flags at 0, services at 8, the subnet count at 12 and a pointer word at
    // 16. Saves write that pointer as 0, hence the default; tests of loading put garbage there.
    return Rec(20).u32(0, flags).u32(8, services).u32(12, static_cast<uint32_t>(count)).u32(16, pointer);
}

// First and last address of an exclusion, both in dotted form.
struct Range {
    const char* begin;
    const char* end;
};

// An exclusion_count of -1 means the number of ranges given. Any other value is stored as it is,
// which is how a test makes a count that doesn't fit the data.
bytes subnet(const char* description, const char* begin, const char* end,
             std::vector<Range> exclusions, int32_t exclusion_count = -1)
{
    Rec r(292);
    r.u32(0, 0).text(4, description).ip(164, begin).ip(168, end).ip(172, "255.255.255.0")
        .u32(176, 1440).text(180, "lan.example").ip(240, "10.0.0.53").ip(244, "10.0.0.1");
    r.u32(248, static_cast<uint32_t>(exclusion_count >= 0 ? exclusion_count : exclusions.size()));
    // Slot i starts at 252 + 8 * i. There is room for five, since 252 + 5 * 8 is the record size
    // of 292; a sixth would be refused by at().
    for (size_t i = 0; i < exclusions.size(); i++)
        r.ip(252 + 8 * i, exclusions[i].begin).ip(256 + 8 * i, exclusions[i].end);
    return r;
}

// Sorted as a save leaves them: by first address in host order (10.0.0.200
// before 10.0.1.5, which a comparison of the stored words would reverse).
bytes dhcps_sorted_subnets()
{
    return cat({subnet("first", "10.0.0.200", "10.0.0.250", {{"10.0.0.210", "10.0.0.211"}, {"10.0.0.220", "10.0.0.230"}}),
                subnet("second", "10.0.1.5", "10.0.1.99", {})});
}

TEST(DhcpServer, CurrentFormRoundTripsByteForByte)
{
    FakeStore in;
    in.put("dhcps", dhcps_header(0, DHCPS_SVC_ENABLED, 2));
    in.put("dhcpsadd", dhcps_sorted_subnets());
    // Must start zeroed, because loading first releases the subnets the section already holds.
    dhcps_rec dhcps{};
    ASSERT_EQ(dhcps_load(in.store(), &dhcps), 1);
    ASSERT_EQ(dhcps.count, 2);
    ASSERT_NE(dhcps.subnets, nullptr);
    EXPECT_EQ(dhcps.services, 1u);
    EXPECT_STREQ(dhcps.subnets[0].description, "first");
    EXPECT_EQ(dhcps.subnets[0].lease_time, 1440u);
    EXPECT_EQ(dhcps.subnets[0].gateway, ip("10.0.0.1"));
    EXPECT_EQ(dhcps.subnets[0].exclusions[1].end, ip("10.0.0.230"));

    FakeStore out;
    ASSERT_EQ(dhcps_save(out.store(), &dhcps, 1), 1);
    EXPECT_EQ(out.get("dhcps"), dhcps_header(0, DHCPS_SVC_ENABLED, 2));
    EXPECT_EQ(out.get("dhcpsadd"), dhcps_sorted_subnets());
    // Leaves the count at 0 and the pointer null, so the section can be loaded again afterwards.
    dhcps_free(&dhcps);
    EXPECT_EQ(dhcps.count, 0);
    EXPECT_EQ(dhcps.subnets, nullptr);
}

TEST(DhcpServer, LoadSortsSubnetsAndExclusions)
{
    FakeStore fs;
    // The modified bit is stored too, because a save writes the header before clearing it in
    // memory. Loading has to drop it, or each loaded section would look changed.
    fs.put("dhcps", dhcps_header(SECTION_MODIFIED, 1, 3, 0xdeadbeef));   // a stored pointer means nothing
    fs.put("dhcpsadd",
           cat({subnet("c", "192.168.0.1", "192.168.0.9", {}),
                subnet("b", "10.0.1.5", "10.0.1.99", {{"10.0.1.50", "10.0.1.60"}, {"10.0.1.7", "10.0.1.8"}, {"10.0.1.20", "10.0.1.21"}}),
                // A damaged exclusion count sorts only the five there are.
                subnet("a", "10.0.0.200", "10.0.0.250", {{"10.0.0.249", "10.0.0.249"}, {"10.0.0.201", "10.0.0.202"}}, 99)}));
    dhcps_rec dhcps{};
    ASSERT_EQ(dhcps_load(fs.store(), &dhcps), 1);
    ASSERT_EQ(dhcps.count, 3);
    EXPECT_EQ(dhcps.flags, 0u);
    EXPECT_STREQ(dhcps.subnets[0].description, "a");
    EXPECT_STREQ(dhcps.subnets[1].description, "b");
    EXPECT_STREQ(dhcps.subnets[2].description, "c");
    // Unused slots (zero) come first among the five of the damaged subnet.
    EXPECT_EQ(dhcps.subnets[0].exclusions[3].begin, ip("10.0.0.201"));
    EXPECT_EQ(dhcps.subnets[0].exclusions[4].begin, ip("10.0.0.249"));
    EXPECT_EQ(dhcps.subnets[1].exclusions[0].begin, ip("10.0.1.7"));
    EXPECT_EQ(dhcps.subnets[1].exclusions[1].begin, ip("10.0.1.20"));
    EXPECT_EQ(dhcps.subnets[1].exclusions[2].begin, ip("10.0.1.50"));
    // Here the count is 3, so the sort leaves the last two slots alone. Had it covered all five,
    // the zero slots would have moved to the front.
    EXPECT_EQ(dhcps.subnets[1].exclusions[3].begin, 0u);   // beyond the count: untouched
    dhcps_free(&dhcps);
}

TEST(DhcpServer, OlderHeaderKeepsSubnetsWithTheServiceOff)
{
    FakeStore fs;
    // The older header has 16 bytes with the count at 8, where the current form keeps the
    // services. Reading it with the current layout would take the count 2 for services and the
    // pointer for the count.
    fs.put("dhcps", Rec(16).u32(0, 0).u32(8, 2).u32(12, 0xdeadbeef));
    fs.put("dhcpsadd", dhcps_sorted_subnets());
    dhcps_rec dhcps{};
    ASSERT_EQ(dhcps_load(fs.store(), &dhcps), 1);
    EXPECT_EQ(dhcps.services, 0u);
    ASSERT_EQ(dhcps.count, 2);
    EXPECT_STREQ(dhcps.subnets[1].description, "second");
    dhcps_free(&dhcps);

    // Absent: empty, and a success.
    FakeStore empty;
    // The section was freed just before, so this load begins with an empty one. An absent header
    // succeeds without any subnets.
    EXPECT_EQ(dhcps_load(empty.store(), &dhcps), 1);
    EXPECT_EQ(dhcps.count, 0);
    EXPECT_EQ(dhcps.subnets, nullptr);
}

TEST(DhcpServer, DamagedRecordsFailWithNoSubnets)
{
    // The header is present in all cases; has_subnets tells a missing subnet record from an
    // existing one of zero length.
    struct Case {
        const char* what;
        bytes header;
        bool has_subnets;
        bytes subnets;
        int error;
    };
    const bytes two = dhcps_sorted_subnets();
    // The subnet record must be exactly count times 292 bytes, so a record that is too long is
    // refused like one too short. The count 0x7fffffff would overflow a 32-bit product with the
    // entry size, so it has to be caught before an allocation is sized by it.
    const std::vector<Case> cases = {
        {"header of 12 bytes", Rec(12).u32(8, 1), true, two, EINVAL},
        {"header longer than 20 bytes", Rec(24).u32(12, 2), true, two, EINVAL},
        {"more subnets announced than stored", dhcps_header(0, 1, 3), true, two, EINVAL},
        {"fewer subnets announced than stored", dhcps_header(0, 1, 1), true, two, EINVAL},
        {"subnet record missing", dhcps_header(0, 1, 2), false, {}, EINVAL},
        {"subnets of another size", dhcps_header(0, 1, 2), true, bytes(2 * 288, 0), EINVAL},
        {"a count no store could hold", dhcps_header(0, 1, 0x7fffffff), true, two, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        fs.put("dhcps", c.header);
        if (c.has_subnets)
            fs.put("dhcpsadd", c.subnets);
        // Whatever was held before is released (the sanitizer build sees leaks).
        dhcps_rec dhcps{SECTION_MODIFIED, 0, 1, 1,
                        static_cast<dhcps_subnet_rec*>(std::calloc(1, sizeof(dhcps_subnet_rec)))};
        // After a failure nothing usable remains: no count, no array and no flags, whatever the
        // section held before.
        EXPECT_EQ(dhcps_load(fs.store(), &dhcps), 0);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(dhcps.count, 0);
        EXPECT_EQ(dhcps.subnets, nullptr);
        EXPECT_EQ(dhcps.flags, 0u);
    }

    // A failing store keeps its own reason.
    FakeStore fs;
    fs.put("dhcps", dhcps_header(0, 1, 2));
    fs.put("dhcpsadd", two);
    // Makes the second read fail, after a good header. The loader must still discard what it has
    // and pass on EIO rather than replace it with the EINVAL used for damaged data.
    fs.fail("read", EIO, "dhcpsadd");
    dhcps_rec dhcps{};
    EXPECT_EQ(dhcps_load(fs.store(), &dhcps), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(dhcps.subnets, nullptr);
}

// Copies stored entries into a heap array, as a loader would hold them.
template <typename T>
T* heap_entries(const bytes& stored)
{
    // Allocated with calloc so that dhcps_free() can release it. The copy is bytewise, so it works
    // for types whose layout in memory equals the stored one, with no pointers among the fields.
    auto* array = static_cast<T*>(std::calloc(stored.size() / sizeof(T), sizeof(T)));
    std::memcpy(array, stored.data(), stored.size());
    return array;
}

TEST(DhcpServer, SaveSortsThenWritesRecordsOrOneSectionCommand)
{
    // Given out of order, subnets and exclusions alike.
    const bytes reversed =
        cat({subnet("second", "10.0.1.5", "10.0.1.99", {}),
             subnet("first", "10.0.0.200", "10.0.0.250", {{"10.0.0.220", "10.0.0.230"}, {"10.0.0.210", "10.0.0.211"}})});
    // Begins with the modified bit set, so the end of each save shows whether it was cleared.
    dhcps_rec dhcps{SECTION_MODIFIED, 0, DHCPS_SVC_ENABLED, 2, heap_entries<dhcps_subnet_rec>(reversed)};

    FakeStore fs;
    ASSERT_EQ(dhcps_save(fs.store(), &dhcps, 1), 1);   // not an appliance: records
    // The header goes first and the subnets second. The section is sorted in memory before either
    // is written.
    EXPECT_EQ(fs.calls, (std::vector<std::string>{"write dhcps", "write dhcpsadd"}));
    EXPECT_EQ(fs.get("dhcps"), dhcps_header(SECTION_MODIFIED, DHCPS_SVC_ENABLED, 2));
    EXPECT_EQ(fs.get("dhcpsadd"), dhcps_sorted_subnets());
    EXPECT_EQ(dhcps.flags, 0u);

    FakeStore appliance(true);
    dhcps.flags = SECTION_MODIFIED;
    // Header and subnets travel in one request with command 11 and nothing is written as a record.
    // The array is already sorted by the earlier save.
    ASSERT_EQ(dhcps_save(appliance.store(), &dhcps, 1), 1);
    ASSERT_EQ(appliance.requests.size(), 1u);
    EXPECT_EQ(appliance.requests[0].command, 11u);
    EXPECT_EQ(appliance.requests[0].body1, dhcps_header(SECTION_MODIFIED, DHCPS_SVC_ENABLED, 2));
    EXPECT_EQ(appliance.requests[0].body2, dhcps_sorted_subnets());
    EXPECT_TRUE(appliance.records.empty());
    EXPECT_EQ(dhcps.flags, 0u);

    // A zero result word is a failed save that keeps the bit.
    appliance.set_reply(11, FakeStore::result(0));
    // Set again because the successful save cleared it. After the refusal it must remain, so that
    // the change is still known to be unsaved.
    dhcps.flags = SECTION_MODIFIED;
    EXPECT_EQ(dhcps_save(appliance.store(), &dhcps, 1), 0);
    EXPECT_EQ(dhcps.flags, SECTION_MODIFIED);
    // Without section commands an appliance gets plain records.
    ASSERT_EQ(dhcps_save(appliance.store(), &dhcps, 0), 1);
    // Two requests in all, the accepted and the refused one; the plain save added none.
    EXPECT_EQ(appliance.requests.size(), 2u);
    EXPECT_TRUE(appliance.has("dhcpsadd"));
    dhcps_free(&dhcps);

    // No subnets (or a count without an array): the header says 0 and the
    // subnet record goes, whether or not it was there.
    for (int32_t count : {0, 3}) {
        SCOPED_TRACE(count);
        // A count of 3 with a null array must not be believed, or the save would read through the
        // null pointer. The second pass also deletes a record that the first has already removed,
        // and that must still succeed.
        dhcps_rec none{SECTION_MODIFIED, 0, 0, count, nullptr};
        fs.calls.clear();
        ASSERT_EQ(dhcps_save(fs.store(), &none, 0), 1);
        EXPECT_EQ(fs.calls, (std::vector<std::string>{"write dhcps", "delete dhcpsadd"}));
        EXPECT_EQ(fs.get("dhcps"), dhcps_header(SECTION_MODIFIED, 0, 0));
        EXPECT_FALSE(fs.has("dhcpsadd"));
        EXPECT_EQ(none.flags, 0u);
    }
}

// ---------------------------------------------------------------------------
// Sort orders

TEST(SortOrders, AddressesCompareInHostOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"10.0.0.200", "10.0.1.5", -1},   // the stored words compare the other way
        {"1.2.3.4", "1.2.3.4", 0},
        {"255.255.255.255", "0.0.0.0", 1},   // no overflow of a difference
        {"0.0.0.0", "255.255.255.255", -1},
        {"128.0.0.0", "127.255.255.255", 1},
    };
    // Comparison functions promise just the sign of their result, so the size is reduced to -1, 0
    // or 1 before it is checked.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        uint32_t x = ip(c.a), y = ip(c.b);
        EXPECT_EQ(sign(ipaddr_compare(&x, &y)), c.sign);
        // Only the sort key is set in the zeroed records, so the result can't depend on other
        // fields. All three functions are held to the same cases.
        dhcps_subnet_rec s1{}, s2{};
        s1.begin = x;
        s2.begin = y;
        EXPECT_EQ(sign(dhcps_subnet_compare(&s1, &s2)), c.sign);
        dnss_host_rec h1{}, h2{};
        h1.address = x;
        h2.address = y;
        EXPECT_EQ(sign(dnss_host_compare(&h1, &h2)), c.sign);
    }
}

TEST(SortOrders, DomainsCompareByNameIgnoringCase)
{
    struct Case {
        std::string a, b;
        int sign;
    };
    // These fill the 80-byte name field to the end. The comparison must stop at the field's limit,
    // since there is no terminator to find.
    const std::string full_a(80, 'a'), full_A(80, 'A');   // no terminators
    const std::vector<Case> cases = {
        {"alpha.example", "Beta.example", -1},   // byte order would put "B" first
        {"ALPHA.example", "alpha.EXAMPLE", 0},
        {"b.example", "a.example", 1},
        {full_a, full_A, 0},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        // Zeroed first, because the copies below bring no terminator and the shorter names depend
        // on the bytes that follow.
        dnss_domain_rec d1{}, d2{};
        std::memcpy(d1.name, c.a.data(), c.a.size());
        std::memcpy(d2.name, c.b.data(), c.b.size());
        EXPECT_EQ(sign(dnss_domain_compare(&d1, &d2)), c.sign);
    }
}

// ---------------------------------------------------------------------------
// DNS server

bytes dnss_header(uint32_t flags, uint32_t services, int32_t networks, int32_t domains,
                  uint32_t pointer = 0)
{
    // The five server names are 80 bytes apart from offset 12, the primary first, and the contact
    // follows at 412. Each count has a pointer word behind it: networks at 540 and 544, domains at
    // 548 and 552.
    return Rec(556).u32(0, flags).u32(8, services).text(12, "ns1.example").text(92, "ns2.example")
        .text(172, "ns3.example").text(252, "ns4.example").text(332, "ns5.example")
        .text(412, "hostmaster.example").u32(540, static_cast<uint32_t>(networks)).u32(544, pointer)
        .u32(548, static_cast<uint32_t>(domains)).u32(552, pointer);
}

bytes net(const char* address, const char* netmask, const char* zone)
{
    // The current form has 128 bytes, with the reverse zone from offset 8. The older form ends
    // before the zone.
    return Rec(128).ip(0, address).ip(4, netmask).text(8, zone);
}

bytes dnss_networks()
{
    return cat({net("10.0.0.0", "255.255.255.0", "0.0.10.in-addr.arpa"),
                net("192.168.1.0", "255.255.255.0", "1.168.192.in-addr.arpa")});
}

bytes domain(const char* name, int32_t host_count, uint32_t serial_time = 0, uint32_t sequence = 0,
             uint32_t flags = 0, uint32_t pointer = 0)
{
    // The four times from offset 8 are the values dnss_domain_default() sets. The serial is kept
    // in two parts, the time of the last save at 24 and the number of saves that day at 28, which
    // the tests compare with the clock.
    return Rec(348).u32(0, flags).u32(8, 10800).u32(12, 3600).u32(16, 604800).u32(20, 86400)
        .u32(24, serial_time).u32(28, sequence).u32(32, 0).text(36, name).ip(116, "10.0.0.1")
        .text(120, std::string("zone ") + name).text(280, "mx1").text(300, "mx2").text(320, "mx3")
        .u32(340, static_cast<uint32_t>(host_count)).u32(344, pointer);
}

bytes host(uint32_t options, const char* address, const char* name)
{
    // Three names of 20 bytes each follow the options and the address. The suffixes -2 and -3 make
    // the names distinct, so a wrong offset doesn't go unnoticed.
    return Rec(68).u32(0, options).ip(4, address).text(8, name).text(28, std::string(name) + "-2")
        .text(48, std::string(name) + "-3");
}

bytes dnss_hosts()
{
    // The addresses are the pair whose stored words compare the wrong way round, so the order also
    // depends on a proper host-order comparison.
    return cat({host(DNSS_HOST_REVERSE, "10.0.0.200", "www"), host(DNSS_HOST_DISABLED, "10.0.1.5", "mail")});
}

// A whole DNS server as stored, sorted as a save leaves it.
void put_dnss(FakeStore& fs)
{
    // Each domain has a record named "do" and its index, and its hosts are in "doh" with the same
    // index. The second domain has no hosts, so it has no "doh1" either.
    fs.put("dnss", dnss_header(0, DNSS_SVC_ENABLED, 2, 2));
    fs.put("dnssadd", dnss_networks());
    fs.put("do0", domain("alpha.example", 2));
    fs.put("doh0", dnss_hosts());
    fs.put("do1", domain("Beta.example", 0));
}

bytes stored_domain(const dnss_domain_rec& d)
{
    // Comparing the stored form instead of the struct leaves out the heap address of the hosts,
    // which differs between two loaded copies.
    bytes out(DNSS_DOMAIN_REC_STORED_SIZE);
    dnss_domain_rec_store(d, out.data());
    return out;
}

// Exactly 19783 days of 86400 seconds since the epoch. Adding seconds up to 86399 stays within
// this UTC day, which the serial tests use.
constexpr time_t MARCH_1_2024 = 1709251200;   // 00:00:00 UTC
// Shared by all tests of the fixture. A test sets it to choose the time at which the next save
// happens.
time_t g_now = 0;
// Has the plain function form that dnss_set_clock() takes, so the time has to come from a global.
time_t test_clock()
{
    return g_now;
}

class DnsServer : public ::testing::Test {
protected:
    // Fixes the time at 10:00 UTC, so stamped serials can be predicted exactly and no test depends
    // on the real date.
    void SetUp() override
    {
        g_now = MARCH_1_2024 + 10 * 3600;
        dnss_set_clock(test_clock);
    }
    // Releases the section even when a fatal assertion ended the test early. The clock is a global
    // setting, so it is taken out again for the tests that follow.
    void TearDown() override
    {
        dnss_free(&dnss);
        dnss_set_clock(nullptr);
    }
    // Zeroed for the first load, which releases whatever the section holds.
    dnss_rec dnss{};
};

TEST_F(DnsServer, CurrentFormLoadsAndSavesBackWithStampedSerials)
{
    FakeStore in;
    put_dnss(in);
    // Replaces the header with one that has the modified bit and garbage pointers, and the first
    // domain likewise. Neither may influence what is loaded.
    in.put("dnss", dnss_header(SECTION_MODIFIED, DNSS_SVC_ENABLED, 2, 2, 0xdeadbeef));
    in.put("do0", domain("alpha.example", 2, 0, 0, 0, 0xdeadbeef));
    ASSERT_EQ(dnss_load(in.store(), &dnss), 1);
    EXPECT_EQ(dnss.flags, 0u);
    EXPECT_EQ(dnss_is_enabled(&dnss), 1);
    EXPECT_STREQ(dnss.primary_name, "ns1.example");
    EXPECT_STREQ(dnss.secondary_names[3], "ns5.example");
    EXPECT_STREQ(dnss.contact, "hostmaster.example");
    ASSERT_EQ(dnss.network_count, 2);
    EXPECT_STREQ(dnss.networks[1].reverse_zone, "1.168.192.in-addr.arpa");
    ASSERT_EQ(dnss.domain_count, 2);
    EXPECT_STREQ(dnss.domains[0].name, "alpha.example");
    EXPECT_EQ(dnss.domains[0].expire, 604800u);
    EXPECT_STREQ(dnss.domains[0].mail_exchangers[2], "mx3");
    ASSERT_EQ(dnss.domains[0].host_count, 2);
    EXPECT_EQ(dnss.domains[0].hosts[1].address, ip("10.0.1.5"));
    EXPECT_STREQ(dnss.domains[0].hosts[1].names[2], "mail-3");
    EXPECT_EQ(dnss.domains[1].host_count, 0);
    EXPECT_EQ(dnss.domains[1].hosts, nullptr);

    FakeStore out;
    ASSERT_EQ(dnss_save(out.store(), &dnss, 1), 1);
    // The header and the networks come first, then each domain with its hosts. A domain without
    // hosts has its host record deleted, so hosts from an earlier save can't come back with the
    // next load.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"write dnss", "write dnssadd", "write do0", "write doh0",
                                                   "write do1", "delete doh1"}));
    const auto now = static_cast<uint32_t>(g_now);
    EXPECT_EQ(out.get("dnss"), dnss_header(0, DNSS_SVC_ENABLED, 2, 2));
    EXPECT_EQ(out.get("dnssadd"), dnss_networks());
    // The stored serial was 0, so the save sets the current time and sequence 1. Apart from that
    // the record is what was loaded, with the pointer as 0.
    EXPECT_EQ(out.get("do0"), domain("alpha.example", 2, now, 1));
    EXPECT_EQ(out.get("doh0"), dnss_hosts());
    EXPECT_EQ(out.get("do1"), domain("Beta.example", 0, now, 1));
    EXPECT_FALSE(out.has("doh1"));
    // The stamp is also kept in memory. Without it a second save of the same section would start
    // again at 1 instead of counting on.
    EXPECT_EQ(dnss.domains[0].serial_sequence, 1u);
    EXPECT_EQ(dnss.domains[1].serial_time, now);
}

TEST_F(DnsServer, OlderHeaderAndOlderNetworks)
{
    FakeStore fs;
    // The same fields four bytes earlier, without services.
    fs.put("dnss", Rec(552).u32(0, 1).text(8, "primary.example").text(88, "second-0").text(328, "second-3")
                       .text(408, "contact.example").u32(536, 2).u32(540, 0xdeadbeef).u32(544, 0));
    // Two entries in 16 bytes give 8 bytes each, which is how the older form is recognized. The
    // current one has 128 each, and the older has no reverse zone, so that is expected empty.
    fs.put("dnssadd", cat({Rec(8).ip(0, "10.0.0.0").ip(4, "255.0.0.0"), Rec(8).ip(0, "172.16.0.0").ip(4, "255.240.0.0")}));
    ASSERT_EQ(dnss_load(fs.store(), &dnss), 1);
    EXPECT_EQ(dnss.services, 0u);
    EXPECT_STREQ(dnss.primary_name, "primary.example");
    EXPECT_STREQ(dnss.secondary_names[0], "second-0");
    EXPECT_STREQ(dnss.secondary_names[3], "second-3");
    EXPECT_STREQ(dnss.contact, "contact.example");
    EXPECT_EQ(dnss.domain_count, 0);
    ASSERT_EQ(dnss.network_count, 2);
    EXPECT_EQ(dnss.networks[1].address, ip("172.16.0.0"));
    EXPECT_EQ(dnss.networks[1].netmask, ip("255.240.0.0"));
    EXPECT_EQ(dnss.networks[0].reverse_zone[0], 0);
    EXPECT_EQ(dnss.networks[1].reverse_zone[0], 0);

    // Absent: cleared and a success.
    FakeStore empty;
    // Loads over the section filled above, so its networks must be released and the names cleared,
    // not just the counts.
    ASSERT_EQ(dnss_load(empty.store(), &dnss), 1);
    EXPECT_EQ(dnss.network_count, 0);
    EXPECT_EQ(dnss.networks, nullptr);
    EXPECT_EQ(dnss.primary_name[0], 0);
}

TEST_F(DnsServer, DomainsWithoutRecordsOrHosts)
{
    // A domain whose record is absent stays as allocated (zero); a host
    // count of 0 or less reads no host record at all.
    FakeStore fs;
    put_dnss(fs);
    fs.records.erase("do1");
    fs.put("do0", domain("alpha.example", -1));
    // Five bytes are no valid host array, so reading them would make the load fail. The call log
    // below confirms that the record isn't even requested.
    fs.put("doh0", bytes(5, 0xff));
    ASSERT_EQ(dnss_load(fs.store(), &dnss), 1);
    ASSERT_EQ(dnss.domain_count, 2);
    EXPECT_EQ(dnss.domains[0].host_count, 0);
    EXPECT_EQ(dnss.domains[0].hosts, nullptr);
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "read doh0"), 0);
    // All 348 bytes are zero, the times included: a missing record does not bring the default
    // times.
    EXPECT_EQ(stored_domain(dnss.domains[1]), bytes(348, 0));
}

TEST_F(DnsServer, DamagedRecordsFailWithNoArrays)
{
    // Each case starts from a complete stored server, then replaces the records in put and drops
    // those in remove, so it differs from a good one in a single respect.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bytes>> put;
        std::vector<std::string> remove;
    };
    // The damage sits at every level: header, networks, domains and hosts. A fault in one domain
    // makes the whole section fail, and arrays already loaded must go with it, including the hosts
    // of earlier domains.
    const std::vector<Case> cases = {
        {"header of 500 bytes", {{"dnss", bytes(500, 0)}}, {}},
        {"header longer than 556 bytes", {{"dnss", bytes(560, 0)}}, {}},
        {"more networks announced than stored", {{"dnss", dnss_header(0, 1, 3, 2)}}, {}},
        {"network record missing", {}, {"dnssadd"}},
        {"networks of another size", {{"dnssadd", bytes(2 * 16, 0)}}, {}},
        {"a network count no store could hold", {{"dnss", dnss_header(0, 1, 0x7fffffff, 2)}}, {}},
        {"a domain count no store could hold", {{"dnss", dnss_header(0, 1, 2, 0x7fffffff)}}, {}},
        {"domain record of 300 bytes", {{"do1", bytes(300, 0)}}, {}},
        {"domain record longer than 348 bytes", {{"do1", bytes(352, 0)}}, {}},
        {"more hosts announced than stored", {{"do0", domain("alpha.example", 3)}}, {}},
        {"fewer hosts announced than stored", {{"do0", domain("alpha.example", 1)}}, {}},
        {"host record missing", {}, {"doh0"}},
        {"a host count no store could hold", {{"do0", domain("alpha.example", 0x7fffffff)}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        put_dnss(fs);
        for (const auto& [name, data] : c.put)
            fs.put(name, data);
        for (const auto& name : c.remove)
            fs.records.erase(name);
        // A load over a loaded section releases what it held (the sanitizer
        // build sees leaks).
        FakeStore good;
        put_dnss(good);
        // Fatal, because the next check means little unless the section really held arrays before.
        ASSERT_EQ(dnss_load(good.store(), &dnss), 1);
        EXPECT_EQ(dnss_load(fs.store(), &dnss), 0);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(dnss.network_count, 0);
        EXPECT_EQ(dnss.networks, nullptr);
        EXPECT_EQ(dnss.domain_count, 0);
        EXPECT_EQ(dnss.domains, nullptr);
        EXPECT_EQ(dnss.flags, 0u);
    }

    // A failing store keeps its own reason.
    FakeStore fs;
    put_dnss(fs);
    // By now the header, the networks and the first domain have been read, so this covers
    // releasing a partly built section. The store's own error must be kept.
    fs.fail("read", EIO, "doh0");
    EXPECT_EQ(dnss_load(fs.store(), &dnss), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(dnss.domains, nullptr);
}

TEST_F(DnsServer, HostsLoadOfOneDomain)
{
    FakeStore fs;
    // Hosts stored out of order come back sorted by address.
    fs.put("do3", domain("gamma.example", 2));
    fs.put("doh3", cat({host(0, "10.0.1.5", "b"), host(0, "10.0.0.200", "a")}));
    // Zeroed, so there are no hosts to release at the first load.
    dnss_domain_rec d{};
    // The index 3 selects the records "do3" and "doh3". It needs no header and no other domains.
    ASSERT_EQ(dnss_hosts_load(fs.store(), 3, &d), 1);
    ASSERT_EQ(d.host_count, 2);
    EXPECT_STREQ(d.hosts[0].names[0], "a");
    EXPECT_STREQ(d.hosts[1].names[0], "b");

    // Absent: the domain stays as it was.
    ASSERT_EQ(dnss_hosts_load(fs.store(), 4, &d), 1);
    EXPECT_STREQ(d.name, "gamma.example");
    EXPECT_EQ(d.host_count, 2);

    // Damaged: the hosts it held are released and it gets the defaults.
    fs.put("do3", bytes(100, 1));
    // Unlike an absent record, a damaged one doesn't leave the old content in place. The hosts are
    // already released at this point, so the test has nothing to free.
    EXPECT_EQ(dnss_hosts_load(fs.store(), 3, &d), 0);
    EXPECT_EQ(errno, EINVAL);
    dnss_domain_rec defaults;
    dnss_domain_default(&defaults);
    // Covers every byte, padding and the host pointer included, so setting the defaults must clear
    // the whole record first; the one it is given here was never initialized.
    EXPECT_EQ(std::memcmp(&d, &defaults, sizeof d), 0);
    EXPECT_EQ(d.refresh, 10800u);
    EXPECT_EQ(d.retry, 3600u);
    EXPECT_EQ(d.expire, 604800u);
    EXPECT_EQ(d.minimum, 86400u);
    // The defaults of a domain carry no modified bit, whereas dns_default() sets one for its
    // section.
    EXPECT_EQ(d.flags, 0u);
}

TEST_F(DnsServer, SaveSortsDomainsNetworksAndHosts)
{
    FakeStore in;
    put_dnss(in);
    ASSERT_EQ(dnss_load(in.store(), &dnss), 1);
    // The domains are exchanged first, so "alpha.example" with its two hosts is then at index 1.
    // That is why the hosts are swapped there below.
    std::swap(dnss.domains[0], dnss.domains[1]);
    std::swap(dnss.networks[0], dnss.networks[1]);
    std::swap(dnss.domains[1].hosts[0], dnss.domains[1].hosts[1]);

    FakeStore out;
    ASSERT_EQ(dnss_save(out.store(), &dnss, 0), 1);
    EXPECT_EQ(out.get("dnssadd"), dnss_networks());
    // Reads the name at offset 36 of a domain record up to its terminator. The stamped serial
    // makes comparing the whole record less convenient here.
    auto stored_name = [&out](const char* record) {
        return std::string(reinterpret_cast<const char*>(&out.get(record)[36]));
    };
    EXPECT_EQ(stored_name("do0"), "alpha.example");
    EXPECT_EQ(stored_name("do1"), "Beta.example");
    EXPECT_EQ(out.get("doh0"), dnss_hosts());
    // The sort changes the section in memory and not just what is written, so indexes held from
    // before a save may point to other domains.
    EXPECT_STREQ(dnss.domains[0].name, "alpha.example");
}

TEST_F(DnsServer, ApplianceGetsCommand12ThenOne13PerDomain)
{
    FakeStore in;
    put_dnss(in);
    ASSERT_EQ(dnss_load(in.store(), &dnss), 1);
    const auto now = static_cast<uint32_t>(g_now);

    FakeStore fs(true);
    dnss.flags = SECTION_MODIFIED;
    ASSERT_EQ(dnss_save(fs.store(), &dnss, 1), 1);
    // One request for the header with the networks, then one per domain with its hosts: three for
    // two domains. The second domain has no hosts, so its second body is empty.
    ASSERT_EQ(fs.requests.size(), 3u);
    EXPECT_EQ(fs.requests[0].command, 12u);
    EXPECT_EQ(fs.requests[0].body1, dnss_header(SECTION_MODIFIED, DNSS_SVC_ENABLED, 2, 2));
    EXPECT_EQ(fs.requests[0].body2, dnss_networks());
    EXPECT_EQ(fs.requests[1].command, 13u);
    EXPECT_EQ(fs.requests[1].body1, domain("alpha.example", 2, now, 1));
    EXPECT_EQ(fs.requests[1].body2, dnss_hosts());
    EXPECT_EQ(fs.requests[2].command, 13u);
    EXPECT_EQ(fs.requests[2].body1, domain("Beta.example", 0, now, 1));
    EXPECT_TRUE(fs.requests[2].body2.empty());
    EXPECT_TRUE(fs.records.empty());
    // One bit stands for the whole section and is cleared once all requests have been accepted.
    EXPECT_EQ(dnss.flags, 0u);

    // The first result answers command 12, the others the domains' command 13. A refusal ends the
    // save, so the number of requests sent equals the number of results listed.
    struct Case {
        const char* what;
        std::vector<uint32_t> results;   // result words of the requests, in order
        size_t sent;
    };
    const std::vector<Case> cases = {
        {"header refused", {0}, 1},
        {"first domain refused", {1, 0}, 2},
        {"second domain refused", {1, 1, 0}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore appliance(true);
        appliance.queue_reply(12, FakeStore::result(c.results[0]));
        for (size_t i = 1; i < c.results.size(); i++)
            appliance.queue_reply(13, FakeStore::result(c.results[i]));
        // Set for each case, as the check is that a save which stops halfway keeps the bit.
        // Domains accepted before the refusal aren't taken back.
        dnss.flags = SECTION_MODIFIED;
        EXPECT_EQ(dnss_save(appliance.store(), &dnss, 1), 0);
        EXPECT_EQ(appliance.requests.size(), c.sent);
        EXPECT_EQ(dnss.flags, SECTION_MODIFIED);
    }

    // Without section commands an appliance gets plain records.
    FakeStore plain(true);
    ASSERT_EQ(dnss_save(plain.store(), &dnss, 0), 1);
    EXPECT_TRUE(plain.requests.empty());
    EXPECT_TRUE(plain.has("dnss") && plain.has("do1"));
}

// The sequence counts on when the last save was on the same UTC day and otherwise starts at 1. It
// goes by the day and not by the time elapsed.
TEST_F(DnsServer, SerialCountsSavesPerUtcDay)
{
    const time_t day = MARCH_1_2024;
    struct Case {
        const char* what;
        uint32_t serial_time, sequence;
        time_t now;
        uint32_t expect;
    };
    // Saves at 60 and at 86399 seconds fall on one day, so 4 becomes 5. From 86399 to 86400 is a
    // single second but crosses midnight, so 9 becomes 1. A clock set back gives a different day
    // too, so the count restarts there as well.
    const std::vector<Case> cases = {
        {"never saved", 0, 0, day + 3600, 1},
        {"same day", static_cast<uint32_t>(day + 60), 4, day + 86399, 5},
        {"next day", static_cast<uint32_t>(day + 60), 4, day + 86400 + 60, 1},
        {"a second after midnight UTC", static_cast<uint32_t>(day + 86399), 9, day + 86400, 1},
        {"a day earlier (clock set back)", static_cast<uint32_t>(day + 86400), 3, day + 3600, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dnss_domain_rec d;
        // Fills the uninitialized record. The serial fields are then set to what an earlier save
        // would have left.
        dnss_domain_default(&d);
        d.serial_time = c.serial_time;
        d.serial_sequence = c.sequence;
        g_now = c.now;
        FakeStore fs;
        ASSERT_EQ(dnss_domain_save(fs.store(), 0, &d, 1), 1);
        EXPECT_EQ(d.serial_sequence, c.expect);
        EXPECT_EQ(d.serial_time, static_cast<uint32_t>(c.now));
    }

    // One domain saved twice on one day, then on the next: 1, 2, then 1.
    FakeStore fs;
    dnss_domain_rec d;
    dnss_domain_default(&d);
    d.flags = SECTION_MODIFIED;
    // 10:00 and 23:00 on one day, then 01:00 on the next. The last two are just two hours apart,
    // yet the sequence restarts.
    const time_t times[] = {day + 10 * 3600, day + 23 * 3600, day + 86400 + 3600};
    const uint32_t expect[] = {1, 2, 1};
    for (int i = 0; i < 3; i++) {
        g_now = times[i];
        // Uses the record left by the previous round, so the count depends on the save having
        // updated it.
        ASSERT_EQ(dnss_domain_save(fs.store(), 7, &d, 0), 1);
        const bytes& stored = fs.get("do7");
        // Reads time and sequence from the stored bytes, to show that the stamp is set before the
        // record is written and not just in memory.
        EXPECT_EQ(get_le32(&stored[24]), static_cast<uint32_t>(times[i]));
        EXPECT_EQ(get_le32(&stored[28]), expect[i]);
    }
    // Saving a single domain clears that domain's own modified bit.
    EXPECT_EQ(d.flags, 0u);
    EXPECT_FALSE(fs.has("doh7"));
}

// ---------------------------------------------------------------------------
// Round trips through a stream file

TEST_F(DnsServer, AllThreeSectionsRoundTripThroughAStreamFile)
{
    // The sections come from the same hand-made records as above, so this test needs no separate
    // way to fill them.
    FakeStore fixtures;
    fixtures.put("dns", dns_fixture());
    fixtures.put("dhcps", dhcps_header(0, DHCPS_SVC_ENABLED, 2));
    fixtures.put("dhcpsadd", dhcps_sorted_subnets());
    put_dnss(fixtures);
    dns_rec dns;
    dhcps_rec dhcps{};
    ASSERT_EQ(dns_load(fixtures.store(), &dns), 1);
    ASSERT_EQ(dhcps_load(fixtures.store(), &dhcps), 1);
    ASSERT_EQ(dnss_load(fixtures.store(), &dnss), 1);

    TempDir dir;
    const std::string file = dir.path("dns.VKcfg");
    config_store* out = store_create(file.c_str(), STORE_MODE_WRITE, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    // All three sections go into one file. The DNS server's serials are stamped here, so the
    // section in memory holds the same values as the file when they are compared below.
    ASSERT_TRUE(dns_save(out, &dns, 1) && dhcps_save(out, &dhcps, 1) && dnss_save(out, &dnss, 1));
    // Must succeed before the file is opened again; a failed close would mean the file can't be
    // relied on for the rest of the test.
    ASSERT_EQ(store_close(out, 0), 1);

    config_store* in = store_create(file.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    dns_rec dns2;
    dhcps_rec dhcps2{};
    dnss_rec dnss2{};
    // Loaded in the opposite order to the saves, so records must be found by name and not by their
    // position in the file.
    ASSERT_EQ(dnss_load(in, &dnss2), 1);
    ASSERT_EQ(dhcps_load(in, &dhcps2), 1);
    ASSERT_EQ(dns_load(in, &dns2), 1);
    store_close(in, 0);

    EXPECT_EQ(std::memcmp(&dns, &dns2, sizeof dns), 0);
    ASSERT_EQ(dhcps2.count, 2);
    EXPECT_EQ(dhcps2.services, dhcps.services);
    // The subnets contain no pointers, so they can be compared directly, unlike the DNS server
    // header, which holds two array pointers and is compared in stored form below.
    EXPECT_EQ(std::memcmp(dhcps.subnets, dhcps2.subnets, 2 * sizeof(dhcps_subnet_rec)), 0);
    bytes h1(DNSS_REC_STORED_SIZE), h2(DNSS_REC_STORED_SIZE);
    dnss_rec_store(dnss, h1.data());
    dnss_rec_store(dnss2, h2.data());
    EXPECT_EQ(h1, h2);
    ASSERT_EQ(dnss2.network_count, 2);
    EXPECT_EQ(std::memcmp(dnss.networks, dnss2.networks, 2 * sizeof(dnss_net_rec)), 0);
    ASSERT_EQ(dnss2.domain_count, 2);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored_domain(dnss.domains[i]), stored_domain(dnss2.domains[i]));
        ASSERT_EQ(dnss2.domains[i].host_count, dnss.domains[i].host_count);
        // Skips the domain without hosts, whose array pointers are null and must not be passed to
        // memcmp.
        if (dnss.domains[i].host_count) {
            EXPECT_EQ(std::memcmp(dnss.domains[i].hosts, dnss2.domains[i].hosts,
                                  dnss.domains[i].host_count * sizeof(dnss_host_rec)), 0);
        }
    }
    // Counted once by the save; loading leaves the sequence alone.
    EXPECT_EQ(dnss2.domains[0].serial_sequence, 1u);
    // These three are local to the test. The fixture's own section is released in TearDown.
    dhcps_free(&dhcps);
    dhcps_free(&dhcps2);
    dnss_free(&dnss2);
}

}  // namespace
