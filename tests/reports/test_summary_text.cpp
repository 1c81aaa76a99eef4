// test_summary_text.cpp -- filter rule, filter end and address texts, the word wrapper and the output layer.
#include <cstring>
#include <gtest/gtest.h>

#include "reports/filter_text.h"
#include "reports/summary.h"
#include "tests/reports/test_summary_util.h"
#include "tests/support/byte_fixture.h"

namespace {

std::string rule_text(const filter_rec& rule, const char* time_group = nullptr)
{
    // The starting text would show up in front of each expected rule if filter_to_text appended.
    // address_to_text works the other way and adds to what is there.
    std::string text = "left over";   // replaced, not appended to
    filter_to_text(&rule, &text, time_group);
    return text;
}

TEST(FilterText, DenyRuleWithPortRangeToAnObject)
{
    // A port list ends in a blank of its own, so two blanks stand before "to" and one is left at
    // the end of the rule.
    EXPECT_EQ(rule_text(deny_high_ports_rule()),
              "Deny   ANY TCP  log from 10.1.2.0/255.255.255.0 1024:65535  to \"WEB\" 80 ");
}

TEST(FilterText, EveryOptionInOrderAndHostEndsWithoutPorts)
{
    filter_rec rule{};
    set_text(rule.interface, "PROTECTED");
    rule.source.address = literal(ADDRESS_KIND_HOST, ip4(10, 0, 0, 1));
    rule.destination.address = literal(ADDRESS_KIND_HOST, ip4(10, 0, 0, 2));
    rule.protocol = FILTER_PROTO_ICMP;
    // Eleven bits for eleven words. The word order is fixed by the text builder, as combined bits
    // carry no order. log and nolog do not exclude each other, and ends without ports leave no
    // trailing blank.
    rule.options = 0x8000 | 0x2 | 0x800 | 0x8 | 0x4 | 0x10 | 0x10000 | 0x400 | 0x100 | 0x200 | 0x20;
    EXPECT_EQ(rule_text(rule), "DISABLED - Accept \"PROTECTED\" ICMP bcast log nolog alarm email genICMP pager snmp "
                               "stopIface from 10.0.0.1 to 10.0.0.2");
}

TEST(FilterText, ProtocolsFlagsAndTimes)
{
    filter_rec rule{};
    // The interface name is left empty in this rule, which reads as ANY without quotes.
    rule.source.address = literal(ADDRESS_KIND_RANGE, ip4(1, 2, 3, 4), ip4(1, 2, 3, 9));
    rule.destination.address = object("ANY_IP");
    rule.options = FILTER_OPT_TCP_FLAGS | FILTER_OPT_TIME_BASED;
    rule.tcp_flags = 18;
    for (int day = 1; day <= 5; day++) {
        // Days 1 to 5 fill slots 2 to 11. The loop below must ignore them, since a time group name
        // takes precedence over the rule's own schedule.
        rule.schedule[2 * day] = 48;
        rule.schedule[2 * day + 1] = 102;
    }
    // The protocol takes five characters, trailing blanks included, for names and numbers alike.
    // Zero is a number like the others, not a missing protocol.
    const std::pair<uint8_t, const char*> protocols[] = {
        {1, "ICMP "}, {6, "TCP  "}, {17, "UDP  "}, {255, "ALL  "}, {47, "47   "}, {0, "0    "}, {123, "123  "},
    };
    for (const auto& [number, word] : protocols) {
        rule.protocol = number;
        EXPECT_EQ(rule_text(rule, "WORKDAYS"), std::string("Deny   ANY ") + word +
                                                   "timeBased from 1.2.3.4-1.2.3.9 to \"ANY_IP\" flags 18 "
                                                   "timeGroup WORKDAYS");
    }
    // Without a time group name the rule's own week schedule is shown.
    rule.protocol = 6;
    // The protocol is set again because the loop left it at 123. Each day is written with a blank
    // on both sides, hence two blanks between days and one at the end.
    EXPECT_EQ(rule_text(rule), "Deny   ANY TCP  timeBased from 1.2.3.4-1.2.3.9 to \"ANY_IP\" flags 18 time"
                               " 0:00-0:00  8:00-17:00  8:00-17:00  8:00-17:00  8:00-17:00  8:00-17:00  0:00-0:00 ");
}

TEST(FilterText, PartsStayOnTheirLinesWhateverTheNames)
{
    filter_rec rule{};
    set_text(rule.interface, "in to out from");
    rule.source.address = object("a to b");
    rule.destination.address = object(" from c");
    rule.protocol = FILTER_PROTO_UDP;
    rule.options = FILTER_OPT_ACCEPT | FILTER_OPT_TIME_BASED;
    filter_text_parts parts;
    // Splitting returns the action, the source and the destination apart, so a caller can break
    // lines without searching for words that a name may contain.
    filter_text_split(&rule, " to x", &parts);
    EXPECT_EQ(parts.action, "Accept \"in to out from\" UDP  timeBased");
    EXPECT_EQ(parts.from, "from \"a to b\"");
    EXPECT_EQ(parts.to, "to \" from c\" timeGroup  to x");
    // Ties the two functions together: the one-line text is the three parts joined by single
    // blanks.
    EXPECT_EQ(rule_text(rule, " to x"), parts.action + " " + parts.from + " " + parts.to);
}

TEST(FilterText, FilterEnds)
{
    struct Case {
        address_ref address;
        uint8_t range;
        uint8_t count;
        const char* expected;
    };
    // With the range flag, the first two ports are joined by a colon and the rest are listed, as
    // in 21:22 23. A range flag with a single port has no second limit and prints that port alone.
    const Case cases[] = {
        {literal(ADDRESS_KIND_HOST, ip4(10, 1, 2, 3)), 0, 0, "10.1.2.3"},
        // The network text keeps the stored address; only the two columns compute the network.
        {literal(ADDRESS_KIND_NETWORK, ip4(10, 1, 2, 3), ip4(255, 255, 255, 0)), 0, 0, "10.1.2.3/255.255.255.0"},
        {literal(ADDRESS_KIND_RANGE, ip4(10, 0, 0, 1), ip4(10, 0, 0, 9)), 0, 3, "10.0.0.1-10.0.0.9 21 22 23 "},
        {literal(ADDRESS_KIND_HOST, ip4(10, 1, 2, 3)), 1, 3, "10.1.2.3 21:22 23 "},
        {object("WEB"), 1, 1, "\"WEB\" 21 "},
        {literal(7, ip4(10, 1, 2, 3)), 0, 1, " 21 "},   // an unknown kind has no address text
        // A damaged count lists no more than the twelve ports an end holds.
        {object("X"), 0, 200, "\"X\" 21 22 23 24 25 26 27 28 29 30 31 32 "},
    };
    for (const Case& c : cases) {
        filter_end end{};
        end.address = c.address;
        end.port_range = c.range;
        end.port_count = c.count;
        // All twelve slots are filled, from 21 up to 32, so the count alone decides what is
        // printed.
        for (int k = 0; k < FILTER_MAX_PORTS; k++)
            end.ports[k] = static_cast<uint16_t>(21 + k);
        std::string text = "was: ";
        address_to_text(&text, &end);
        EXPECT_EQ(text, std::string("was: ") + c.expected);
    }

    // An object name that fills its field is read within it.
    filter_end end{};
    // Fills the field to its last byte, leaving no terminator. The text must stop after 40
    // characters instead of running into the fields behind it.
    std::memset(end.address.object_name, 'N', sizeof end.address.object_name);
    std::string text;
    address_to_text(&text, &end);
    EXPECT_EQ(text, "\"" + std::string(40, 'N') + "\"");
}

TEST(FilterText, LiteralColumnsMappingsAndVpnNetworks)
{
    char text[64];
    const address_ref host = literal(ADDRESS_KIND_HOST, ip4(10, 1, 2, 3));
    const address_ref net = literal(ADDRESS_KIND_NETWORK, ip4(10, 1, 2, 3), ip4(255, 255, 255, 0));
    const address_ref range = literal(ADDRESS_KIND_RANGE, ip4(10, 0, 0, 1), ip4(10, 0, 0, 200));
    // The return value is the length without the terminator: two columns of 15 and the two blanks
    // between them.
    EXPECT_EQ(address_literal_text(&host, text, sizeof text), 32);
    EXPECT_EQ(std::string(text), "10.1.2.3" + std::string(24, ' '));   // the address, then 17 spaces past its column
    EXPECT_EQ(address_literal_text(&net, text, sizeof text), 32);
    EXPECT_STREQ(text, "10.1.2.0         10.1.2.255     ");
    EXPECT_EQ(address_literal_text(&range, text, sizeof text), 32);
    EXPECT_STREQ(text, "10.0.0.1         10.0.0.200     ");
    // Kind 0 is not a literal kind. The buffer still holds the range text, so the call has to
    // write an empty string as well as return 0.
    const address_ref odd = literal(0, ip4(10, 1, 2, 3));
    EXPECT_EQ(address_literal_text(&odd, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // Four characters and the terminator fill the five bytes. The result is the length after
    // cutting, unlike snprintf, which would report the full 32.
    EXPECT_EQ(address_literal_text(&net, text, 5), 4);   // cut to the caller's buffer
    EXPECT_STREQ(text, "10.1");

    map_rec map{object("SERVERS"), ip4(192, 0, 2, 12)};
    // 49 is the 32-character source column, two blanks and the 15-character target.
    EXPECT_EQ(summary_map_text(text, sizeof text, &map), 49);
    EXPECT_STREQ(text, "SERVERS                           192.0.2.12     ");
    map.from = net;
    summary_map_text(text, sizeof text, &map);
    EXPECT_STREQ(text, "10.1.2.0         10.1.2.255       192.0.2.12     ");

    EXPECT_EQ(vpn_network_text(&host, text, sizeof text), 15);
    EXPECT_STREQ(text, "       10.1.2.3");
    vpn_network_text(&net, text, sizeof text);
    EXPECT_STREQ(text, "10.1.2.0/255.255.255.0");
    vpn_network_text(&range, text, sizeof text);
    EXPECT_STREQ(text, "10.0.0.1-10.0.0.200");
}

TEST(SummaryText, WordWrapping)
{
    struct Case {
        int indent, width;
        const char* text;
        const char* expected;
    };
    // The first line carries no indent; continuation lines do. A word too long for any line is
    // kept whole on its own. Runs of blanks and tabs count as one gap, and a text without words
    // gives a bare newline.
    const Case cases[] = {
        {5, 10, "aaa bbb ccc ddddddddddddd e", "aaa bbb ccc\n     ddddddddddddd\n     e\n"},
        // A word still fits when it is one longer than the room (the room counts its space).
        {3, 8, "ab cdefghi", "ab cdefghi\n"},
        {3, 8, "ab cdefghij", "ab\n   cdefghij\n"},
        {3, 8, " \t  ", "\n"},
        {3, 8, "", "\n"},
        {3, 8, "tab\tseparated  words", "tab\n   separated\n   words\n"},
    };
    for (const Case& c : cases) {
        // The size of 100 is larger than these strings, so reading must also stop at the
        // terminator.
        EXPECT_EQ(capture([&](html_out* o) { summary_print_wrapped(o, c.indent, c.width, c.text, 100); }),
                  c.expected)
            << c.text;
    }
    // The text is read within its field, and escaped in a page.
    const char field[6] = {'a', '<', 'b', ' ', 'c', 'd'};
    // The size of 5 leaves out the last letter: the line ends in c, not cd. The second capture
    // asks for plain text, where the same characters are not escaped.
    EXPECT_EQ(capture([&](html_out* o) { summary_print_wrapped(o, 3, 8, field, 5); }), "a&lt;b c\n");
    EXPECT_EQ(capture([&](html_out* o) { summary_print_wrapped(o, 3, 8, field, 5); }, true), "a<b c\n");
}

TEST(SummaryText, OutputLayerEscapesOnlyConfigurationTexts)
{
    const char name[8] = {'<', 'b', '>', '&', 'x', 'y', 'z', 'w'};   // unterminated field
    auto print = [&](html_out* o) {
        // cfg marks a text as coming from the configuration, and such texts alone are escaped, so
        // the arrow in a->b passes through unchanged. The precision of 6 keeps the read inside the
        // unterminated array.
        html_print(o, "%-6.6s|%s|%5d|%-4u|%lu|%x|%02x|%%|%-*s|", cfg(name), "a->b", -42, 7u, 4294967295u, 255u, 10, 3,
                   "q");
        // Markup reaches the page unescaped and is dropped altogether from plain text.
        html_markup(o, "<B>");
        // A bare %s sets no precision, so the limit of 3 given to cfg ends the read here.
        html_print(o, "%s|%s\n", cfg(name, 3), ip_text(ip4(192, 168, 1, 254)));
    };
    // Columns are cut and padded on the stored text, then escaped, so a page shows them aligned.
    EXPECT_EQ(capture(print), "&lt;b&gt;&amp;xy|a->b|  -42|7   |4294967295|ff|0a|%|q  |<B>&lt;b&gt;|192.168.1.254\n");
    EXPECT_EQ(capture(print, true), "<b>&xy|a->b|  -42|7   |4294967295|ff|0a|%|q  |<b>|192.168.1.254\n");

    std::string escaped = "keep ";
    // The length is passed explicitly: nine characters. The result is added to the existing text,
    // and the double quote is left as it is.
    html_escape_append(&escaped, "a&b<c>d\"e", 9);
    EXPECT_EQ(escaped, "keep a&amp;b&lt;c&gt;d\"e");
}

}  // namespace
