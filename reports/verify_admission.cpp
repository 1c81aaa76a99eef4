// verify_admission.cpp -- the index of the remote access rules' destinations that
// the inbound tunnel check searches.
#include "reports/verify_admission.h"

#include <algorithm>

#include "config/counts.h"
#include "config/section_list.h"

namespace {

// Builds a graph of object groups and accepting rules once, then answers which of those rules hold
// an address. The constructor numbers the groups and rules as nodes, files literal addresses under
// the node that contains them, and records in up_ who refers to each group. rules_holding() looks
// in answers_ first and calls search() on a miss, which seeds a stack with the literals that match
// and climbs up_ to the rules. The tables are filled before the first query and not changed by
// one; only the stamps, the stack and the cached answers are.
uint32_t prefix_mask_net(int prefix)
{
    return host_order(prefix == 0 ? 0 : ~0u << (32 - prefix));
}

}  // namespace

remote_access_index::remote_access_index(const config_image& image, const objaddr_walker& objects)
{
    // Objects of one name (without case) form one group: a reference names them all.
    const std::vector<int>& order = objects.order();
    const objaddr_rec* entries = image.objaddr.entries;
    std::vector<int> group_at(order.size());   // per position in order
    std::vector<int> group_of(order.size());   // per object
    for (size_t i = 0; i < order.size(); i++) {
        const objaddr_rec& object = entries[order[i]];
        // Looks only at the neighbour before, so grouping depends on order() placing equal names
        // side by side.
        const bool same = i > 0 && same_name_nocase(object.name, field_len(object.name), entries[order[i - 1]].name,
                                                    field_len(entries[order[i - 1]].name));
        group_at[i] = same ? group_at[i - 1] : group_count_++;
        group_of[static_cast<size_t>(order[i])] = group_at[i];
    }
    auto group_named = [&](const address_ref& ref) {
        const auto [first, last] = objects.named(ref.object_name, field_len(ref.object_name));
        // A reference to a missing name gives -1 and adds no edge. The positions from named() run
        // along the sorted order, so group_at is the right table here, not group_of.
        return first == last ? -1 : group_at[first];
    };

    const section_list<filter_rec>& rules = image.remote_access_filters;
    const int rule_count = section_list_size(rules);
    for (int r = 0; r < rule_count; r++)
        if (rules.entries[r].options & FILTER_OPT_ACCEPT)
            rule_of_node_.push_back(r);
    // Groups take the low node numbers and rules follow, so both counts must be final here. With 3
    // groups and 2 accepting rules, node 4 is rule_of_node_[1].
    const size_t nodes = static_cast<size_t>(group_count_) + rule_of_node_.size();
    up_.resize(nodes);
    seen_.assign(nodes, 0);

    for (size_t o = 0; o < order.size(); o++) {
        const objaddr_rec& object = entries[o];
        const int group = group_of[o];
        for (int k = 0, n = objaddr_member_count(&object); k < n; k++) {
            const address_ref& member = object.members[k];
            if (member.is_literal()) {
                add_literal(member, group);
            } else if (const int named = group_named(member); named >= 0) {
                up_[static_cast<size_t>(named)].push_back(group);
            }
        }
    }
    for (size_t k = 0; k < rule_of_node_.size(); k++) {
        const int node = group_count_ + static_cast<int>(k);
        const address_ref& destination = rules.entries[rule_of_node_[k]].destination.address;
        if (destination.is_literal()) {
            add_literal(destination, node);
        } else if (const int named = group_named(destination); named >= 0) {
            up_[static_cast<size_t>(named)].push_back(node);
        }
    }
}

void remote_access_index::add_literal(const address_ref& ref, int node)
{
    switch (ref.kind()) {
    case ADDRESS_KIND_HOST:
        hosts_[ref.address()].push_back(node);
        break;
    case ADDRESS_KIND_NETWORK: {
        const uint32_t mask = ref.address2();
        if (has_embedded_zeroes(host_order(mask))) {
            others_.push_back({ref, node});
            break;
        }
        const int prefix = verify_prefix_length(mask);
        if (std::find(prefixes_.begin(), prefixes_.end(), prefix) == prefixes_.end())
            prefixes_.push_back(prefix);
        networks_[prefix][ref.address() & mask].push_back(node);
        break;
    }
    case ADDRESS_KIND_RANGE:
        others_.push_back({ref, node});
        break;
    default:   // holds nothing
        break;
    }
}

const std::vector<int>& remote_access_index::rules_holding(uint32_t address)
{
    // Empty answers are cached too. The reference handed out stays valid as the map grows, because
    // rehashing an unordered_map does not move its elements.
    auto [it, added] = answers_.try_emplace(address);
    if (added)
        search(address, it->second);
    return it->second;
}

void remote_access_index::search(uint32_t address, std::vector<int>& rules)
{
    // Stamps spare clearing seen_ for each query. When the counter wraps to 0, old stamps could
    // match again, so they are wiped and counting restarts at 1.
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    stack_.clear();
    auto seed = [this](const std::vector<int>& holders) { stack_.insert(stack_.end(), holders.begin(), holders.end()); };
    if (auto it = hosts_.find(address); it != hosts_.end())
        seed(it->second);
    for (int prefix : prefixes_) {
        const auto& networks = networks_[prefix];
        if (auto it = networks.find(address & prefix_mask_net(prefix)); it != networks.end())
            seed(it->second);
    }
    for (const literal_entry& entry : others_)
        if (literal_contains(entry.ref, address))
            stack_.push_back(entry.node);

    // Climb from the literals that hold the address to every object and rule above them.
    while (!stack_.empty()) {
        const int node = stack_.back();
        stack_.pop_back();
        uint32_t& seen = seen_[static_cast<size_t>(node)];
        // Stops endless climbing when objects refer to each other, and keeps a rule reached by
        // several paths from being listed twice.
        if (seen == query_)
            continue;
        seen = query_;
        if (node >= group_count_) {
            rules.push_back(rule_of_node_[static_cast<size_t>(node - group_count_)]);
            continue;
        }
        const std::vector<int>& above = up_[static_cast<size_t>(node)];
        stack_.insert(stack_.end(), above.begin(), above.end());
    }
    // The stack yields rules in no useful order; sorting the indexes restores list order.
    std::sort(rules.begin(), rules.end());
}
