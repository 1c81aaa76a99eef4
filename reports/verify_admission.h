// verify_admission.h -- internal to the verification: which remote access rules
// hold an address in their destination, answered from one index per run.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "config/config_image.h"
#include "reports/verify_checks.h"

// The destinations of the accepting remote access rules, flattened once: every
// literal member of an object and every literal destination is filed under
// its address (hosts and netmasks by hash, ranges and masks with embedded
// zeroes in a short list), and every object names the objects and rules that
// refer to it. An address then finds the literals that hold it and climbs to
// the rules above them, so a query costs what it finds rather than the size
// of the rule list times the object hierarchy.
class remote_access_index {
public:
    remote_access_index(const config_image& image, const objaddr_walker& objects);

    // Indexes into the remote access list of the accepting rules whose
    // destination holds the address (network order), in list order.
    const std::vector<int>& rules_holding(uint32_t address);

private:
    void add_literal(const address_ref& ref, int node);
    void search(uint32_t address, std::vector<int>& rules);

    struct literal_entry {
        address_ref ref;
        int node;
    };

    int group_count_ = 0;                    // nodes below are object groups, above are rules
    std::vector<int> rule_of_node_;          // per rule node: its index in the list
    std::vector<std::vector<int>> up_;       // per node: the nodes that refer to it
    std::unordered_map<uint32_t, std::vector<int>> hosts_;
    std::unordered_map<uint32_t, std::vector<int>> networks_[33];   // by prefix length, keyed by network
    std::vector<int> prefixes_;              // prefix lengths in use
    std::vector<literal_entry> others_;      // ranges, masks with embedded zeroes
    std::vector<uint32_t> seen_;             // per node: the query that reached it
    uint32_t query_ = 0;
    std::vector<int> stack_;
    std::unordered_map<uint32_t, std::vector<int>> answers_;
};
