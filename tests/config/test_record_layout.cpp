// test_record_layout.cpp -- stored forms of the pointer-bearing records and the address reference overlay.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "config/address_ref.h"
#include "config/contact_rec.h"
#include "config/dns_rec.h"
#include "config/filter_rec.h"
#include "config/netinfo_rec.h"
#include "config/ppp_rec.h"
#include "config/routing_rec.h"
#include "config/vpn_rec.h"

// The pointer-free records are stored as held in memory: they must stay
// plain bytes (the headers cannot ask this themselves without <type_traits>).
template <typename... T>
constexpr bool all_plain = ((std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>) && ...);
static_assert(all_plain<iface_rec, nic_rec, netinfo_rec, address_ref, objaddr_rec, filter_end,
                        filter_rec, filtparms_rec, timeouts_rec, dns_rec, dhcps_subnet_rec,
                        dnss_net_rec, dnss_host_rec, vpn_rec, ppp_rec, prefs_rec, eproxy_rec,
                        blocking_rec, urlaccess_rec, rip_iface_rec, rip_rec, route_rec,
                        alias_rec, map_rec, tunnel_rec, passhost_rec>);

// The appliance's interface table (command 247) is 20 interface entries.
static_assert(sizeof(iface_rec) * NETINFO_MAX_INTERFACES == 1520);

namespace {

// ---------------------------------------------------------------------------
// Stored forms of the records that hold heap pointers.

template <typename T>
struct codec;

template <>
struct codec<dhcps_rec> {
    static constexpr size_t size = DHCPS_REC_STORED_SIZE;
    static constexpr size_t slots[] = {16};
    static void store(const dhcps_rec& r, uint8_t* out) { dhcps_rec_store(r, out); }
    static void unstore(dhcps_rec& r, const uint8_t* in) { dhcps_rec_unstore(r, in); }
    static void set_pointers(dhcps_rec& r, void* p) { r.subnets = static_cast<dhcps_subnet_rec*>(p); }
    static bool pointers_are(const dhcps_rec& r, void* p) { return r.subnets == p; }
};

template <>
struct codec<dnss_domain_rec> {
    static constexpr size_t size = DNSS_DOMAIN_REC_STORED_SIZE;
    static constexpr size_t slots[] = {344};
    static void store(const dnss_domain_rec& r, uint8_t* out) { dnss_domain_rec_store(r, out); }
    static void unstore(dnss_domain_rec& r, const uint8_t* in) { dnss_domain_rec_unstore(r, in); }
    static void set_pointers(dnss_domain_rec& r, void* p) { r.hosts = static_cast<dnss_host_rec*>(p); }
    static bool pointers_are(const dnss_domain_rec& r, void* p) { return r.hosts == p; }
};

template <>
struct codec<dnss_rec> {
    static constexpr size_t size = DNSS_REC_STORED_SIZE;
    static constexpr size_t slots[] = {544, 552};
    static void store(const dnss_rec& r, uint8_t* out) { dnss_rec_store(r, out); }
    static void unstore(dnss_rec& r, const uint8_t* in) { dnss_rec_unstore(r, in); }
    static void set_pointers(dnss_rec& r, void* p)
    {
        r.networks = static_cast<dnss_net_rec*>(p);
        r.domains = static_cast<dnss_domain_rec*>(p);
    }
    static bool pointers_are(const dnss_rec& r, void* p) { return r.networks == p && r.domains == p; }
};

template <>
struct codec<vpns_rec> {
    static constexpr size_t size = VPNS_REC_STORED_SIZE;
    static constexpr size_t slots[] = {148};
    static void store(const vpns_rec& r, uint8_t* out) { vpns_rec_store(r, out); }
    static void unstore(vpns_rec& r, const uint8_t* in) { vpns_rec_unstore(r, in); }
    static void set_pointers(vpns_rec& r, void* p) { r.entries = static_cast<vpn_rec*>(p); }
    static bool pointers_are(const vpns_rec& r, void* p) { return r.entries == p; }
};

template <typename T>
class StoredForm : public ::testing::Test {};

using StoredRecords = ::testing::Types<dhcps_rec, dnss_domain_rec, dnss_rec, vpns_rec>;
TYPED_TEST_SUITE(StoredForm, StoredRecords);

// Every stored byte outside the pointer slots is read and written back in
// place, nothing past the stored size is written, the pointer slots come out
// 0 whatever the record points at, and reading keeps the loader's pointers.
TYPED_TEST(StoredForm, RoundTripsEveryByteAndZeroesPointerSlots)
{
    using C = codec<TypeParam>;
    constexpr size_t guard = 16;

    std::vector<uint8_t> in(C::size);
    for (size_t i = 0; i < in.size(); i++)
        in[i] = static_cast<uint8_t>(i * 37 + 11) | 1;   // never 0, so a missed byte shows
    for (size_t slot : C::slots)
        std::memset(&in[slot], 0, 4);

    int owned = 0;
    TypeParam r{};
    C::set_pointers(r, &owned);
    C::unstore(r, in.data());
    EXPECT_TRUE(C::pointers_are(r, &owned)) << "unstore must leave the pointers alone";

    std::vector<uint8_t> out(C::size + guard, 0xEE);
    C::store(r, out.data());
    for (size_t i = 0; i < C::size; i++)
        ASSERT_EQ(out[i], in[i]) << "stored byte " << i;
    for (size_t i = C::size; i < out.size(); i++)
        ASSERT_EQ(out[i], 0xEE) << "written past the stored size at " << i;
}

// The round trip cannot tell a field that both directions put at the same
// wrong place: pin the fields that follow the texts and arrays to their
// stored offsets.

TEST(StoredFormOffsets, DhcpsRec)
{
    dhcps_rec r{};
    r.flags = 1;
    r.services = 0x01020304;
    r.count = -2;
    uint8_t out[DHCPS_REC_STORED_SIZE];
    dhcps_rec_store(r, out);
    EXPECT_EQ(get_le32(out + 0), 1u);
    EXPECT_EQ(get_le32(out + 8), 0x01020304u);
    EXPECT_EQ(static_cast<int32_t>(get_le32(out + 12)), -2);
}

TEST(StoredFormOffsets, DnssDomainRec)
{
    dnss_domain_rec r{};
    r.minimum = 86400;
    r.options = 1;
    set_text(r.name, "example.test");
    r.address = 0x0A0B0C0D;
    set_text(r.mail_exchangers[2], "mx3");
    r.host_count = 7;
    uint8_t out[DNSS_DOMAIN_REC_STORED_SIZE];
    dnss_domain_rec_store(r, out);
    EXPECT_EQ(get_le32(out + 20), 86400u);
    EXPECT_EQ(get_le32(out + 32), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 36), "example.test");
    EXPECT_EQ(get_le32(out + 116), 0x0A0B0C0Du);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 280 + 2 * 20), "mx3");
    EXPECT_EQ(get_le32(out + 340), 7u);
}

TEST(StoredFormOffsets, DnssRec)
{
    dnss_rec r{};
    r.services = 1;
    set_text(r.primary_name, "ns1");
    set_text(r.secondary_names[3], "ns5");
    set_text(r.contact, "hostmaster");
    r.network_count = 3;
    r.domain_count = 4;
    uint8_t out[DNSS_REC_STORED_SIZE];
    dnss_rec_store(r, out);
    EXPECT_EQ(get_le32(out + 8), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 12), "ns1");
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 92 + 3 * 80), "ns5");
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 412), "hostmaster");
    EXPECT_EQ(get_le32(out + 540), 3u);
    EXPECT_EQ(get_le32(out + 548), 4u);
}

TEST(StoredFormOffsets, VpnsRec)
{
    vpns_rec r{};
    r.local_key_options = VPNS_LOCAL_KEY_HEX;
    set_text(r.local_key, "00ff");
    r.count = 5;
    uint8_t out[VPNS_REC_STORED_SIZE];
    vpns_rec_store(r, out);
    EXPECT_EQ(get_le16(out + 8), VPNS_LOCAL_KEY_HEX);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 10), "00ff");
    EXPECT_EQ(get_le32(out + 144), 5u);
}

// ---------------------------------------------------------------------------
// address_ref: one 40-byte field that is either a name or a literal.

TEST(AddressRef, LiteralWordsOverlayTheNameBytes)
{
    const uint8_t net[4] = {192, 168, 1, 0};     // network order, as stored
    const uint8_t mask[4] = {255, 255, 255, 0};
    uint32_t net_word, mask_word;
    std::memcpy(&net_word, net, 4);
    std::memcpy(&mask_word, mask, 4);

    address_ref ref{};
    ref.type = ADDRESS_REF_LITERAL;
    ref.set_kind(ADDRESS_KIND_NETWORK);
    ref.set_address(net_word);
    ref.set_address2(mask_word);

    uint8_t raw[sizeof(address_ref)];
    std::memcpy(raw, &ref, sizeof raw);
    EXPECT_EQ(get_le32(raw + 0), ADDRESS_REF_LITERAL);
    EXPECT_EQ(get_le32(raw + 4), ADDRESS_KIND_NETWORK);
    EXPECT_EQ(0, std::memcmp(raw + 8, net, 4)) << "address bytes must stay as stored";
    EXPECT_EQ(0, std::memcmp(raw + 12, mask, 4));
    for (size_t i = 16; i < sizeof raw; i++)
        ASSERT_EQ(raw[i], 0) << "literal tail byte " << i;

    // Read back from stored bytes.
    address_ref back;
    std::memcpy(&back, raw, sizeof raw);
    EXPECT_TRUE(back.is_literal());
    EXPECT_EQ(back.kind(), ADDRESS_KIND_NETWORK);
    EXPECT_EQ(back.address(), net_word);
    EXPECT_EQ(back.address2(), mask_word);
}

TEST(AddressRef, OldFormKeepsTheLiteralLayoutAndTwentyNameBytes)
{
    EXPECT_EQ(ADDRESS_REF_OLD_SIZE - offsetof(address_ref, object_name), 20u);

    // An old 24-byte literal {type, kind, address, address2, 8 zero bytes}
    // reads the same through the new accessors.
    uint8_t old_ref[ADDRESS_REF_OLD_SIZE] = {};
    put_le32(old_ref + 0, ADDRESS_REF_LITERAL);
    put_le32(old_ref + 4, ADDRESS_KIND_RANGE);
    put_le32(old_ref + 8, 0x01000000);
    put_le32(old_ref + 12, 0xFFFFFFFF);
    address_ref ref{};
    std::memcpy(&ref, old_ref, 16);
    EXPECT_EQ(ref.kind(), ADDRESS_KIND_RANGE);
    EXPECT_EQ(ref.address(), 0x01000000u);
    EXPECT_EQ(ref.address2(), 0xFFFFFFFFu);
}

}   // namespace
