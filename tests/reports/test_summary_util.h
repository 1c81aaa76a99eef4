// test_summary_util.h -- capturing report output and comparing it with hand-written goldens.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "reports/html_out.h"
#include "tests/support/byte_fixture.h"

// Goldens are written with a "$" at the end of every line so that trailing
// spaces can be seen; this gives the bytes they stand for.
inline std::string golden(const std::string& marked)
{
    std::string out;
    for (size_t i = 0; i < marked.size(); i++) {
        if (marked[i] == '$' && i + 1 < marked.size() && marked[i + 1] == '\n')
            continue;
        out.push_back(marked[i]);
    }
    return out;
}

// A golden file under the test data folder (tests/data), "$"-marked.
inline std::string golden_file(const std::string& name)
{
    const char* root = std::getenv("VK_TEST_DATA");
    const std::string path = std::string(root ? root : "tests/data") + "/summary/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::stringstream s;
    s << in.rdbuf();
    return golden(s.str());
}

// Runs a printer on an output of the given form and answers what it wrote.
template <typename Print>
std::string capture(Print print, bool plain = false)
{
    char* buffer = nullptr;
    size_t length = 0;
    FILE* f = open_memstream(&buffer, &length);
    if (!f)
        return "(open_memstream failed)";
    html_out out = plain ? html_out_plain(f) : html_out_page(f);
    print(&out);
    std::fclose(f);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

inline std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "   (no line break)");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line diff of two texts ("-" expected, "+" actual, every line ended by
// "$"), short enough to read in a test log.
inline std::string line_diff(const std::string& expected, const std::string& actual)
{
    const auto a = split_lines(expected), b = split_lines(actual);
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::string out;
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            i++, j++;
        } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
            out += "-" + std::to_string(i + 1) + ": " + a[i] + "$\n";
            i++;
        } else {
            out += "+" + std::to_string(j + 1) + ": " + b[j] + "$\n";
            j++;
        }
    }
    return out;
}

#define EXPECT_TEXT(expected, actual)                                                                   \
    do {                                                                                                \
        const std::string expected_text_ = (expected), actual_text_ = (actual);                         \
        EXPECT_TRUE(expected_text_ == actual_text_)                                                     \
            << "text differs (- expected, + written):\n" << line_diff(expected_text_, actual_text_);   \
    } while (0)

// ---- small records for the printers ----

inline address_ref object(const char* name)
{
    address_ref a{};
    set_text(a.object_name, name);
    return a;
}

inline address_ref literal(uint32_t kind, uint32_t first, uint32_t second = 0)
{
    address_ref a{};
    a.type = ADDRESS_REF_LITERAL;
    a.set_kind(kind);
    a.set_address(first);
    a.set_address2(second);
    return a;
}

inline void add_iface(netinfo_rec& n, const char* name, uint32_t type, uint32_t address, uint32_t netmask,
                      uint32_t options, const char* nic)
{
    iface_rec& i = n.interfaces[n.interface_count++];
    set_text(i.name, name);
    i.type = type;
    i.address = address;
    i.netmask = netmask;
    i.options = options;
    set_text(i.nic, nic);
}

// A list section over a vector the test owns.
template <typename T>
section_list<T> list_of(std::vector<T>& entries)
{
    section_list<T> list{};
    list.count = static_cast<int32_t>(entries.size());
    list.entries = entries.data();
    return list;
}

// Deny TCP from 10.1.2.0/255.255.255.0 ports 1024:65535 to the object WEB
// port 80, logged.
inline filter_rec deny_high_ports_rule()
{
    filter_rec rule{};
    rule.source.address = literal(ADDRESS_KIND_NETWORK, ip4(10, 1, 2, 0), ip4(255, 255, 255, 0));
    rule.source.port_range = 1;
    rule.source.port_count = 2;
    rule.source.ports[0] = 1024;
    rule.source.ports[1] = 65535;
    rule.destination.address = object("WEB");
    rule.destination.port_count = 1;
    rule.destination.ports[0] = 80;
    rule.protocol = FILTER_PROTO_TCP;
    rule.options = FILTER_OPT_LOG;
    return rule;
}
