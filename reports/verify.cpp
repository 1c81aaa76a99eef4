// verify.cpp -- the verification engine: slots, message collector, address lookups,
// the object walks and the order in which the section checks run.
#include "reports/verify.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/counts.h"
#include "config/netinfo.h"
#include "config/section_list.h"
#include "reports/verify_checks.h"

// ---- messages ----

namespace {

// Bytes allocated for a slot text of that many bytes (terminator included):
// the next power of two, at least 256.
size_t slot_text_capacity(size_t bytes)
{
    // Rounding up to a power of two means 256 bytes stay at 256 and 257 become 512. The function
    // must keep giving the same answer for the same length, because verify_add_message calls it
    // again later to learn how large an existing buffer is.
    return std::bit_ceil(std::max<size_t>(bytes, 256));
}

}  // namespace

// Formats one message and appends it to the slot's text, which stays one terminated string holding
// the messages in call order. A message longer than VERIFY_MESSAGE_MAX is cut to fit.
void verify_add_message(verify_result* slot, int is_error, const char* format, ...)
{
    // The flag is set before anything can fail, so an error or warning still counts when its text
    // is dropped by one of the early returns below.
    slot->flags |= is_error ? VERIFY_ERROR : VERIFY_WARNING;

    char buffer[VERIFY_MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (formatted < 0)
        return;
    const size_t added = std::strlen(buffer);   // the cut text when it did not fit
    const size_t old_length = slot->text ? slot->length : 0;
    // The length field has 32 bits, so a message that would push the text past that limit is
    // dropped whole.
    if (old_length + added + 1 > UINT32_MAX)
        return;

    // The slot texts are released with free() by config_free. The buffer
    // grows by doubling, so a slot with many messages costs linear time; its
    // size follows from the length alone and needs no field of its own.
    char* text = slot->text;
    const size_t needed = old_length + added + 1;
    // The present capacity is worked out from the old length. With 250 characters stored and 10
    // added, 261 bytes are needed but capacity(251) is 256, so the buffer grows to 512. This holds
    // as long as each slot text is allocated by this same rule.
    if (!text || needed > slot_text_capacity(old_length + 1)) {
        text = static_cast<char*>(std::realloc(slot->text, slot_text_capacity(needed)));
        if (!text)
            return;   // the old text stays as it was
    }
    // Copying one byte more than the message moves the terminator along and overwrites the old
    // one.
    std::memcpy(text + old_length, buffer, added + 1);
    slot->text = text;
    slot->length = static_cast<uint32_t>(old_length + added);
}

// ---- small helpers shared by the checks ----

dotted::dotted(uint32_t address_net)
{
    // The shifts take the most significant byte first, which gives the usual reading order once
    // the value is in host order.
    const uint32_t h = host_order(address_net);
    const int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", h >> 24, (h >> 16) & 0xff,
                                (h >> 8) & 0xff, h & 0xff);
    // The fallback literal takes 16 bytes with its terminator and sizeof text bytes are copied
    // from it, so text must not become larger than that.
    if (n < 0 || static_cast<size_t>(n) >= sizeof text)
        std::memcpy(text, "???.???.???.???", sizeof text);
}

int verify_prefix_length(uint32_t netmask_net)
{
    const uint32_t m = host_order(netmask_net);
    // A mask of all ones is answered separately because __builtin_clz is undefined for 0.
    return m == 0xffffffffu ? 32 : __builtin_clz(~m);
}

namespace {

unsigned char fold(char c)
{
    // Going through unsigned char makes bytes above 127 sort after ASCII. Folding covers A to Z
    // alone and does not depend on the locale.
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Three-way comparison in which a name sorts before a longer one that starts with it. The
// objaddr_walker constructor sorts with this order and named() searches by it, so both must keep
// using the same function.
int compare_nocase(const char* a, size_t na, const char* b, size_t nb)
{
    const size_t n = std::min(na, nb);
    for (size_t i = 0; i < n; i++) {
        const unsigned char ca = fold(a[i]), cb = fold(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace

bool same_name_nocase(const char* a, size_t na, const char* b, size_t nb)
{
    return compare_nocase(a, na, b, nb) == 0;
}

// Finds which interface or alias holds an address. Interfaces are tried first and a match there
// ends the search, so at most one of the two pointers is filled in here.
box_owner verify_box_owner(const config_image& image, uint32_t address_net)
{
    box_owner owner;
    const int count = netinfo_interface_count(&image.netinfo);
    for (int i = 0; i < count; i++) {
        const iface_rec& iface = image.netinfo.interfaces[i];
        // An interface with address 0 is passed over, so looking up 0 does not hit an interface
        // without an address.
        if (iface.address != 0 && iface.address == address_net) {
            owner.iface = &iface;
            return owner;
        }
    }
    for (int i = 0, n = section_list_size(image.aliases); i < n; i++) {
        if (image.aliases.entries[i].address == address_net) {
            owner.alias = &image.aliases.entries[i];
            break;
        }
    }
    return owner;
}

// An alias naming an interface that cannot be found counts as not protected.
bool alias_on_protected(const config_image& image, const alias_rec& alias)
{
    const iface_rec* iface = interface_named(image, alias.interface);
    return iface && iface->type == IFACE_TYPE_PROTECTED;
}

// A negative count or a null array reads as empty, so callers can use the result directly as a
// loop bound.
int vpn_entry_count(const vpns_rec& vpns)
{
    return vpns.count > 0 && vpns.entries ? vpns.count : 0;
}

int dhcps_subnet_count(const dhcps_rec& dhcps)
{
    return dhcps.count > 0 && dhcps.subnets ? dhcps.count : 0;
}

// ---- interface lookups ----

int verify_find_interface(const config_image* image, uint32_t address, int* prefix_out)
{
    // Addresses and masks stay in network order here, since masking and testing for equality work
    // the same in either byte order. The first matching interface in table order wins, not the one
    // with the longest mask; aliases are consulted when no interface matches.
    const netinfo_rec& netinfo = image->netinfo;
    int found = -1;
    int prefix = 0;
    const int count = netinfo_interface_count(&netinfo);
    for (int i = 0; i < count && found < 0; i++) {
        const iface_rec& iface = netinfo.interfaces[i];
        // The network is 0 when the address or the mask is 0. Without the skip below, a zero mask
        // would match every address.
        const uint32_t network = iface.address & iface.netmask;
        if (network == 0 || (iface.options & (IFACE_OPT_PPP | IFACE_OPT_DHCP)))
            continue;
        field_text nic(iface.nic);
        if (same_name_nocase(nic.c_str(), nic.size(), "PPP", 3))
            continue;
        if ((address & iface.netmask) == network) {
            found = i;
            prefix = verify_prefix_length(iface.netmask);
        }
    }
    if (found < 0) {
        for (int i = 0, n = section_list_size(image->aliases); i < n; i++) {
            const alias_rec& alias = image->aliases.entries[i];
            if ((address & alias.netmask) != (alias.address & alias.netmask))
                continue;
            // Only an interface of the table has an index; the built-in
            // "local" has none.
            const iface_rec* iface = interface_named(*image, alias.interface);
            // The lookup yields a pointer, so the index is recovered by comparing it with the
            // address of each table element. If none is equal, found stays -1.
            for (int j = 0; j < count; j++) {
                if (&netinfo.interfaces[j] == iface) {
                    found = j;
                    prefix = verify_prefix_length(alias.netmask);
                }
            }
            // The first alias whose network matches ends the search, even when its interface has
            // no index; later aliases are not tried.
            break;
        }
    }
    // Callers that need just the index pass null. When nothing was found the prefix is reported as
    // 0.
    if (prefix_out)
        *prefix_out = found < 0 ? 0 : prefix;
    return found;
}

// Returns the type of the interface an address lies behind: the most specific route gives a
// candidate, a directly attached network with a longer prefix replaces it, and the default route
// is the last resort. The result is 0 for address 0 or when none of these leads to an interface.
uint32_t verify_locate_address(const config_image* image, uint32_t address)
{
    if (address == 0)
        return 0;
    int candidate = -1;
    int best_prefix = -1;   // of the route chosen, -1 for none
    for (int i = 0, n = section_list_size(image->routes); i < n; i++) {
        const route_rec& route = image->routes.entries[i];
        if ((address & route.netmask) != (route.address & route.netmask))
            continue;
        const int prefix = verify_prefix_length(route.netmask);
        // Starting from -1 lets a route with mask 0 (prefix 0) qualify. The strict comparison
        // keeps the first of several routes with equal prefixes. A more specific route replaces
        // the candidate even if its gateway is on no known interface, which sets the candidate
        // back to -1.
        if (prefix > best_prefix) {
            best_prefix = prefix;
            candidate = verify_find_interface(image, route.gateway, nullptr);
        }
    }
    int own_prefix = 0;
    const int own = verify_find_interface(image, address, &own_prefix);
    // An attached /24 beats a /16 route to the same address, while equal prefixes keep the route's
    // answer.
    if (own >= 0 && own_prefix > best_prefix)
        candidate = own;

    if (candidate >= 0)
        return image->netinfo.interfaces[candidate].type;
    // This point is also reached when the chosen route's gateway could not be placed on an
    // interface.
    const uint32_t default_route = image->netinfo.default_route;
    if (default_route != 0) {
        const int via = verify_find_interface(image, default_route, nullptr);
        if (via >= 0)
            return image->netinfo.interfaces[via].type;
    }
    return 0;
}

// ---- address references and netmasks ----

void verify_address_ref(verify_result* slot, const config_image* image, const char* label, int number,
                        int sub_number, const address_ref* ref)
{
    // Building a walker sorts the whole object table. Code that checks many references should
    // build one and call verify_ref with it.
    objaddr_walker objects(&image->objaddr);
    verify_ref(slot, objects, label, number, sub_number, *ref);
}

void verify_ref(verify_result* slot, const objaddr_walker& objects, const char* label, int number,
                int sub_number, const address_ref& reference)
{
    // The id printed is "3" for a negative sub_number and "3.2" for entry 3 with sub_number 2.
    const address_ref* ref = &reference;
    char id[32];
    if (sub_number < 0)
        std::snprintf(id, sizeof id, "%d", number);
    else
        std::snprintf(id, sizeof id, "%d.%d", number, sub_number);

    // For an object reference just the existence of the name is checked; the address tests below
    // apply to literals.
    if (!ref->is_literal()) {
        field_text name(ref->object_name);
        if (!objects.exists(name.c_str(), name.size()))
            verify_add_message(slot, 0, "  WARNING: %s (%s) references missing object \"%s\".\n", label, id,
                               name.c_str());
        return;
    }
    switch (ref->kind()) {
    case ADDRESS_KIND_RANGE: {
        // Host order is needed because the ends are compared by size; on a little-endian machine
        // the raw values would compare the last octet first.
        const uint32_t begin = host_order(ref->address()), end = host_order(ref->address2());
        if (begin != 0 && end < begin)
            verify_add_message(slot, 0, "  WARNING: %s (%s), ending address is less than beginning address?\n",
                               label, id);
        if (begin == 0 && end == 0)
            verify_add_message(slot, 0, "  WARNING: %s (%s), address range matches nothing?\n", label, id);
        break;
    }
    case ADDRESS_KIND_NETWORK: {
        const uint32_t address = ref->address(), mask = ref->address2();
        if ((address != 0 || mask != 0) && (address & mask) == 0)
            verify_add_message(slot, 0, "  WARNING: %s (%s), address/mask matches nothing?\n", label, id);
        if (has_embedded_zeroes(host_order(mask)))
            verify_add_message(slot, 0, "  WARNING: %s (%s) mask has embedded zeroes.\n", label, id);
        if (address & ~mask)
            verify_add_message(slot, 0, "  WARNING: %s (%s) address has more bits than mask?\n", label, id);
        break;
    }
    default:   // a host, or a kind that matches nothing to check
        break;
    }
}

void verify_address_mask(verify_result* slot, const char* label, int number, uint32_t address,
                         uint32_t netmask, int check_broadcast, int check_network_address)
{
    char name_buffer[VERIFY_MESSAGE_MAX + 1];
    const char* name = label;
    // Number 0 means the label stands alone; otherwise messages name the entry, as in "label 2,".
    if (number != 0) {
        std::snprintf(name_buffer, sizeof name_buffer, "%s %d,", label, number);
        name = name_buffer;
    }
    const uint32_t a = host_order(address), m = host_order(netmask);

    // Stays 0 for a loopback address and for one outside classes A to C, which also turns off the
    // broadcast test further down.
    uint32_t class_mask = 0;
    if ((a >> 24) == 127) {
        verify_add_message(slot, 0, "  WARNING: %s address is on lookback network.\n", name);
    } else {
        char class_letter = 0;
        if ((a & 0x80000000u) == 0) {
            class_mask = 0xff000000u, class_letter = 'A';
        } else if ((a & 0xc0000000u) == 0x80000000u) {
            class_mask = 0xffff0000u, class_letter = 'B';
        } else if ((a & 0xe0000000u) == 0xc0000000u) {
            class_mask = 0xffffff00u, class_letter = 'C';
        }
        if (class_letter == 0)
            verify_add_message(slot, 1, "    ERROR: %s address %s is not a valid network address.\n", name,
                               dotted(address).c_str());
        else if ((m & class_mask) < class_mask)
            verify_add_message(slot, 0, "  WARNING: %s address should have a class %c netmask.\n", name,
                               class_letter);
    }
    // No host bits set means the address names the network itself. A mask of all ones is left out
    // because every address would satisfy the test.
    if (check_network_address && m != 0 && m != 0xffffffffu && (a & m) == a)
        verify_add_message(slot, 0, "  WARNING: %s IP address is network address.\n", name);
    // The broadcast address is the one of the netmask given (a wider network
    // than the class has hosts ending in 255); a mask with fewer than two
    // host bits has none.
    if (check_broadcast && class_mask != 0 && __builtin_popcount(~m) >= 2 && (a & ~m) == ~m)
        verify_add_message(slot, 1, "    ERROR: %s address (%s) is the broadcast address.\n", name,
                           dotted(address).c_str());
    if (has_embedded_zeroes(m))
        verify_add_message(slot, 0, "  WARNING: %s netmask has embedded zeroes.\n", name);
}

// ---- object walks ----

bool literal_contains(const address_ref& ref, uint32_t address_net)
{
    // A kind not listed contains nothing.
    switch (ref.kind()) {
    case ADDRESS_KIND_HOST:
        return address_net == ref.address();
    case ADDRESS_KIND_NETWORK:
        // Masking both sides lets a reference with stray host bits still match its network, and a
        // mask of 0 matches every address.
        return (address_net & ref.address2()) == (ref.address() & ref.address2());
    case ADDRESS_KIND_RANGE: {
        const uint32_t a = host_order(address_net);
        // Both ends are included. A range whose end lies below its beginning contains nothing.
        return host_order(ref.address()) <= a && a <= host_order(ref.address2());
    }
    default:
        return false;
    }
}

// The walker keeps a pointer to the caller's entries instead of copying them, so the table must
// outlive it and stay unchanged while it is in use.
objaddr_walker::objaddr_walker(const section_list<objaddr_rec>* objects)
    : entries_(objects->entries), count_(section_list_size(*objects))
{
    const size_t count = static_cast<size_t>(count_);
    name_length_.resize(count);
    order_.resize(count);
    for (size_t i = 0; i < count; i++) {
        name_length_[i] = field_len(entries_[i].name);
        order_[i] = static_cast<int>(i);
    }
    // Indexes are sorted, not records. The stable sort keeps objects of equal name in table order,
    // which is the order run() scans them in.
    std::stable_sort(order_.begin(), order_.end(), [this](int x, int y) {
        return compare_nocase(entries_[x].name, name_length_[static_cast<size_t>(x)], entries_[y].name,
                              name_length_[static_cast<size_t>(y)]) < 0;
    });
    // Both arrays hold one element per member slot, found at object * OBJADDR_MAX_MEMBERS +
    // member.
    marks_.assign(count * OBJADDR_MAX_MEMBERS, 0);
    // A first above its second cannot come from a real lookup, so {1, 0} marks a target not looked
    // up yet. An empty range such as {3, 3} is a valid cached answer for a missing name.
    targets_.assign(count * OBJADDR_MAX_MEMBERS, {1, 0});
}

// Returns a half-open range of positions in order_, not of table indexes. The range is empty when
// no object has the name.
std::pair<size_t, size_t> objaddr_walker::named(const char* name, size_t length) const
{
    auto compare = [this, name, length](int index) {
        return compare_nocase(entries_[index].name, name_length_[static_cast<size_t>(index)], name, length);
    };
    // The 0 is a dummy: the name sought is captured by the lambda, and both searches ignore the
    // value argument.
    auto first = std::lower_bound(order_.begin(), order_.end(), 0,
                                  [&](int index, int) { return compare(index) < 0; });
    // upper_bound passes the value first and the element second, hence the swapped parameters and
    // the reversed sign test.
    auto last = std::upper_bound(first, order_.end(), 0, [&](int, int index) { return compare(index) > 0; });
    return {static_cast<size_t>(first - order_.begin()), static_cast<size_t>(last - order_.begin())};
}

std::pair<size_t, size_t> objaddr_walker::member_target(int object, int member)
{
    // Filled on first use, so repeated walks search for each member's name once. The member must
    // be an object reference; run() has dealt with literals before calling.
    auto& target = targets_[static_cast<size_t>(object) * OBJADDR_MAX_MEMBERS + static_cast<size_t>(member)];
    if (target.first > target.second) {
        const address_ref& ref = entries_[object].members[member];
        const auto [first, last] = named(ref.object_name, field_len(ref.object_name));
        target = {static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
    }
    return target;
}

// Walks the hierarchy under the objects of that name, depth first, the way a
// recursive walk over marked members would: a literal member (contains) or an
// object member (walk) that hits answers 1; an object member already marked
// ends the scan of the level it was met on; any other object member is marked
// and its own objects are scanned before the level goes on. Every descent
// marks a member first, so the walk ends after at most one descent per member
// slot, and the explicit stack keeps a deep hierarchy off the call stack.
template <typename LiteralHit, typename ObjectHit>
int objaddr_walker::run(const char* name, size_t length, bool start, LiteralHit literal_hit,
                        ObjectHit object_hit)
{
    // Raising the epoch invalidates all earlier marks without touching them. With start false the
    // marks of earlier walks still count. When the counter wraps to 0 the array is cleared, or old
    // marks could equal a reused epoch.
    if (start && ++epoch_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        epoch_ = 1;
    }
    stack_.clear();
    const auto [first, last] = named(name, length);
    stack_.push_back({first, last, 0});
    while (!stack_.empty()) {
        frame& level = stack_.back();
        // An unknown name gives an empty range and ends here at once. After a pop, the level below
        // resumes at its next member.
        if (level.next == level.end) {
            stack_.pop_back();
            continue;
        }
        const int index = order_[level.next];
        const objaddr_rec& object = entries_[index];
        if (level.member >= objaddr_member_count(&object)) {
            level.next++;
            level.member = 0;
            continue;
        }
        // The position moves on before any descent, because push_back may relocate the stack and
        // leave level dangling.
        const int k = level.member++;
        const address_ref& member = object.members[k];
        if (member.is_literal()) {
            if (literal_hit(member))
                return 1;
            continue;
        }
        const size_t member_length = field_len(member.object_name);
        // Tested before the mark, so a hit is found even through a member that was visited
        // earlier.
        if (object_hit(member.object_name, member_length))
            return 1;
        uint32_t& mark = marks_[static_cast<size_t>(index) * OBJADDR_MAX_MEMBERS + static_cast<size_t>(k)];
        // This is what ends cycles. If A contains B and B contains A, the walk goes A, B, A, meets
        // the marked member B and drops that level; the two levels below then run out and the
        // result is 0.
        if (mark == epoch_) {
            stack_.pop_back();
            continue;
        }
        mark = epoch_;
        const auto [target_first, target_last] = member_target(index, k);
        stack_.push_back({target_first, target_last, 0});   // level is not used after this
    }
    return 0;
}

int objaddr_walker::contains(uint32_t address, const char* name, size_t length, bool start)
{
    // Object members do not hit by themselves; the descent reaches the literals inside them.
    return run(
        name, length, start, [address](const address_ref& m) { return literal_contains(m, address); },
        [](const char*, size_t) { return false; });
}

int objaddr_walker::walk(const char* name, size_t length, const char* self, size_t self_length, bool start)
{
    // The starting name itself is not compared with self, just the object members met below it.
    // Walking from an object with its own name as self therefore answers 1 when it contains
    // itself, directly or through others.
    return run(
        name, length, start, [](const address_ref&) { return false; },
        [self, self_length](const char* n, size_t len) { return same_name_nocase(n, len, self, self_length); });
}

int objaddr_walker::ref_contains(uint32_t address, const address_ref& ref, bool start)
{
    // A literal is answered without a walk, so start has no effect and the marks stay untouched.
    if (ref.is_literal())
        return literal_contains(ref, address) ? 1 : 0;
    return contains(address, ref.object_name, field_len(ref.object_name), start);
}

int address_ref_contains(const section_list<objaddr_rec>* objects, uint32_t address, const address_ref* ref)
{
    // Each call builds and sorts a new walker, which suits single questions; repeated ones are
    // cheaper on a shared walker.
    objaddr_walker walker(objects);
    return walker.ref_contains(address, *ref, true);
}

int objaddr_contains(const section_list<objaddr_rec>* objects, uint32_t address, const char* name, int start)
{
    objaddr_walker walker(objects);
    return walker.contains(address, name, std::strlen(name), start != 0);
}

int objaddr_walk(const section_list<objaddr_rec>* objects, const char* name, const char* self_name, int start)
{
    objaddr_walker walker(objects);
    return walker.walk(name, std::strlen(name), self_name, std::strlen(self_name), start != 0);
}

// ---- the run ----

void verify_config(config_image* image)
{
    // Releases the messages of a previous run so the image can be verified again. Resetting the
    // slot right after free() also clears the stale pointer that verify_add_message would
    // otherwise append to.
    for (verify_result& slot : image->verify) {
        std::free(slot.text);
        slot = verify_result{};
    }
    verify_context ctx(image);
    verify_dns(ctx);
    verify_netinfo(ctx);
    // When PPP is not in use the check is skipped, and its results stay in the cleared state set
    // above.
    if (ppp_in_use(&image->netinfo))
        verify_ppp(ctx);
    verify_contact(ctx);
    verify_log(ctx);
    verify_accounts(ctx);
    verify_remote_admin(ctx);
    verify_content_filtering(ctx);
    verify_url_access(ctx);
    verify_vpns(ctx);
    verify_routes(ctx);
    verify_objects(ctx);
    verify_filter_prefs(ctx);
    // The same routine serves three filter lists; the slot argument keeps the messages of each
    // list apart.
    verify_filters(ctx, image->outbound_filters, VERIFY_SLOT_OUTBOUND_FILTERS);
    verify_filters(ctx, image->remote_access_filters, VERIFY_SLOT_REMOTE_ACCESS_FILTERS);
    verify_time_groups(ctx);
    verify_pass_hosts(ctx);
    verify_filters(ctx, image->passthrough_filters, VERIFY_SLOT_PASS_FILTERS);
    verify_tunnels(ctx);
    verify_aliases(ctx);
    verify_maps(ctx);
    verify_eproxy(ctx);
    verify_dhcps(ctx);
}
