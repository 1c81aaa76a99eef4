// verify_checks.h -- internal to the verification: the run context, the object
// walker with its side table of visit marks, text and address helpers, and the
// section checks that verify_config runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "config/bytes.h"
#include "config/config_image.h"
#include "config/netinfo.h"
#include "config/str_util.h"
#include "reports/verify.h"

// A fixed record field as a terminated text: records come from files and
// appliances, so a field may fill its bytes without a terminator.
template <size_t N>
struct field_text {
    char s[N + 1];
    explicit field_text(const char (&field)[N]) { copy_text(s, sizeof s, field, N); }
    const char* c_str() const { return s; }
    size_t size() const { return text_len(s, sizeof s); }
};

// An address in dotted-decimal form ("???.???.???.???" when no text can be made).
struct dotted {
    char text[16];
    explicit dotted(uint32_t address_net);
    const char* c_str() const { return text; }
};

inline uint32_t host_order(uint32_t net) { return __builtin_bswap32(net); }

// Number of leading one bits of a netmask in network order.
int verify_prefix_length(uint32_t netmask_net);

// A netmask (host order) with a one bit after a zero bit.
inline bool has_embedded_zeroes(uint32_t mask_host)
{
    const uint32_t inverse = ~mask_host;
    return (inverse & (inverse + 1)) != 0;
}

inline bool is_loopback(uint32_t address_net) { return (host_order(address_net) >> 24) == 127; }

// Equal texts of known lengths without regard to (ASCII) case.
bool same_name_nocase(const char* a, size_t na, const char* b, size_t nb);

template <size_t N>
bool field_is_blank(const char (&field)[N])
{
    return str_is_blank(field_text<N>(field).c_str()) != 0;
}

template <size_t N>
bool field_has_char(const char (&field)[N], char c)
{
    return std::memchr(field, c, text_len(field, N)) != nullptr;
}

template <size_t N>
bool field_starts_with_digit(const char (&field)[N])
{
    return field[0] >= '0' && field[0] <= '9';
}

// The object walks of one run over one object list. The list's names are
// indexed once; the visit marks of members live here, one word per member
// slot, so a walk never writes the configuration. A mark is set when it
// equals the current epoch, so a fresh walk costs one increment.
class objaddr_walker {
public:
    explicit objaddr_walker(const section_list<objaddr_rec>* objects);

    // Indexes into order() of the objects with that name, in list order.
    std::pair<size_t, size_t> named(const char* name, size_t length) const;
    const std::vector<int>& order() const { return order_; }
    bool exists(const char* name, size_t length) const
    {
        auto [first, last] = named(name, length);
        return first != last;
    }

    // A walk answers whether anything reachable under the name hits; the
    // marks only keep it from passing a member twice. So after a walk that
    // answered 0 everything it marked is known to hold no hit, and a further
    // walk for the same question (the same address, or the same self) may
    // keep the marks (start false) and give the answer a fresh one would,
    // without passing those members again. After an answer of 1 the next
    // walk must start afresh.
    int contains(uint32_t address, const char* name, size_t length, bool start);
    int walk(const char* name, size_t length, const char* self, size_t self_length, bool start);
    int ref_contains(uint32_t address, const address_ref& ref, bool start);

private:
    template <typename LiteralHit, typename ObjectHit>
    int run(const char* name, size_t length, bool start, LiteralHit literal_hit, ObjectHit object_hit);

    struct frame {
        size_t next;     // position in order_ of the object being scanned
        size_t end;
        int member;      // next member of that object
    };

    // The objects a member slot names, looked up once per run.
    std::pair<size_t, size_t> member_target(int object, int member);

    const objaddr_rec* entries_;
    int count_;
    std::vector<size_t> name_length_;   // per object
    std::vector<int> order_;        // object indexes by name without case, list order among equals
    std::vector<std::pair<uint32_t, uint32_t>> targets_;   // per member slot; first > last: not looked up yet
    std::vector<uint32_t> marks_;   // per member slot: the epoch of the walk that marked it
    uint32_t epoch_ = 1;
    std::vector<frame> stack_;
};

// A literal reference holds the address (objects are the walker's business).
bool literal_contains(const address_ref& ref, uint32_t address_net);

// verify_address_ref over the objects of a run.
void verify_ref(verify_result* slot, const objaddr_walker& objects, const char* label, int number,
                int sub_number, const address_ref& ref);

// One verification run.
struct verify_context {
    config_image* image;
    objaddr_walker objects;

    explicit verify_context(config_image* img) : image(img), objects(&img->objaddr) {}
    const config_image& config() const { return *image; }
    verify_result* slot(int index) { return &image->verify[index]; }
};

// What on the appliance owns an address: the first interface with that
// (non-zero) address, else the first NAT alias with it.
struct box_owner {
    const iface_rec* iface = nullptr;
    const alias_rec* alias = nullptr;
    bool found() const { return iface || alias; }
};
box_owner verify_box_owner(const config_image& image, uint32_t address_net);

// The interface named by a record field (the built-in "local" included), or null.
template <size_t N>
const iface_rec* interface_named(const config_image& image, const char (&name)[N])
{
    return netinfo_find_interface(&image.netinfo, field_text<N>(name).c_str());
}

// The interface an alias sits on is protected.
bool alias_on_protected(const config_image& image, const alias_rec& alias);

// Entries that a fixed record's own count and array really hold.
int vpn_entry_count(const vpns_rec& vpns);
int dhcps_subnet_count(const dhcps_rec& dhcps);

// The section checks, in the files of their groups.
void verify_dns(verify_context& ctx);
void verify_netinfo(verify_context& ctx);
void verify_ppp(verify_context& ctx);
void verify_contact(verify_context& ctx);
void verify_log(verify_context& ctx);
void verify_accounts(verify_context& ctx);
void verify_remote_admin(verify_context& ctx);
void verify_content_filtering(verify_context& ctx);
void verify_url_access(verify_context& ctx);
void verify_vpns(verify_context& ctx);
void verify_eproxy(verify_context& ctx);
void verify_dhcps(verify_context& ctx);

void verify_routes(verify_context& ctx);
void verify_objects(verify_context& ctx);
void verify_filter_prefs(verify_context& ctx);
void verify_filters(verify_context& ctx, const section_list<filter_rec>& filters, int slot);
void verify_time_groups(verify_context& ctx);
void verify_pass_hosts(verify_context& ctx);
void verify_tunnels(verify_context& ctx);
void verify_aliases(verify_context& ctx);
void verify_maps(verify_context& ctx);
