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

#include "reports/html_out.h"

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
