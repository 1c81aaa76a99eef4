// filter_text.cpp -- texts of filter rules, filter ends and literal addresses.
#include "reports/filter_text.h"

#include <cstdio>
#include <cstring>

#include "config/counts.h"
#include "reports/html_out.h"
#include "reports/summary_internal.h"

namespace {

// Copies a finished text into a caller's buffer, cut to fit.
int put_text(char* out, size_t size, const std::string& text)
{
    // With a zero size, size - 1 below would wrap to the largest size_t and the copy would run
    // past the buffer, so a missing or empty buffer gets nothing, not even a NUL.
    if (!out || size == 0)
        return 0;
    // One byte is kept for the NUL: a 40-byte buffer takes at most 39 characters. The answer is
    // the number stored, not the full length that snprintf would report.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

// snprintf onto the end of a std::string; the pieces here are short.
template <typename... A>
void append_format(std::string* text, const char* format, A... args)
{
    char piece[96];
    // snprintf answers the length the whole text would have had, even when it was cut. Appending
    // that many bytes would read past piece, hence the limit of 95 characters; a negative answer
    // appends nothing.
    const int n = std::snprintf(piece, sizeof piece, format, args...);
    if (n > 0)
        text->append(piece, static_cast<size_t>(n) < sizeof piece ? static_cast<size_t>(n) : sizeof piece - 1);
}

// A name may fill its field with no NUL at the end, so the length is bounded by the field size
// before the string is built.
std::string field_text(const char* field, size_t size)
{
    return std::string(field, text_len(field, size));
}

// The options in the order the text lists them.
const bit_word filter_option_words[] = {
    {FILTER_OPT_BROADCAST, "bcast "},
    {FILTER_OPT_LOG, "log "},
    {FILTER_OPT_NO_LOG, "nolog "},
    {FILTER_OPT_ALARM, "alarm "},
    {FILTER_OPT_EMAIL, "email "},
    {FILTER_OPT_ICMP_REPLY, "genICMP "},
    {FILTER_OPT_PAGE, "pager "},
    {FILTER_OPT_SNMP_TRAP, "snmp "},
    {FILTER_OPT_STOP_INTERFACE, "stopIface "},
    {FILTER_OPT_TIME_BASED, "timeBased "},
};

// Each word is five characters wide with its padding. Null makes filter_text_split print the
// number with "%-4u ", which is five wide too: protocol 47 becomes "47" and three spaces.
const char* protocol_word(uint8_t protocol)
{
    switch (protocol) {
    case FILTER_PROTO_ICMP: return "ICMP ";
    case FILTER_PROTO_TCP: return "TCP  ";
    case FILTER_PROTO_UDP: return "UDP  ";
    case FILTER_PROTO_ALL: return "ALL  ";
    default: return nullptr;
    }
}

}  // namespace

void address_to_text(std::string* text, const filter_end* end)
{
    const address_ref& a = end->address;
    if (!a.is_literal()) {
        text->push_back('"');
        text->append(field_text(a.object_name, sizeof a.object_name));
        text->push_back('"');
    } else {
        switch (a.kind()) {
        case ADDRESS_KIND_NETWORK:
            text->append(ip_text(a.address()).text).append("/").append(ip_text(a.address2()).text);
            break;
        case ADDRESS_KIND_HOST:
            text->append(ip_text(a.address()).text);
            break;
        case ADDRESS_KIND_RANGE:
            text->append(ip_text(a.address()).text).append("-").append(ip_text(a.address2()).text);
            break;
        default:
            break;
        }
    }
    const int ports = filter_port_count(end);
    for (int k = 0; k < ports; k++) {
        // Only the second port can take the colon. Without port_range each port follows a space,
        // as in " 80 443 ".
        const char* separator = (k == 1 && end->port_range) ? ":" : " ";
        append_format(text, "%s%d", separator, static_cast<int>(end->ports[k]));
    }
    // The closing space appears only after ports, so flags that follow a port stand two spaces
    // away: " 80  flags 2".
    if (ports)
        text->push_back(' ');
}

void filter_text_split(const filter_rec* rule, const char* time_group, filter_text_parts* parts)
{
    // Every piece of the action ends in a space; the line drops the last one.
    std::string& action = parts->action;
    // Appending starts from an empty action, so a caller may reuse the same parts for the next
    // rule; from and to are replaced by assign.
    action.clear();
    if (rule->options & FILTER_OPT_DISABLED)
        action.append("DISABLED - ");
    // Both words fill seven characters, so the interface starts in the same column for accepting
    // and denying rules.
    action.append((rule->options & FILTER_OPT_ACCEPT) ? "Accept " : "Deny   ");
    if (rule->interface[0])
        action.append("\"").append(field_text(rule->interface, sizeof rule->interface)).append("\" ");
    else
        action.append("ANY ");
    if (const char* word = protocol_word(rule->protocol))
        action.append(word);
    else
        append_format(&action, "%-4u ", static_cast<unsigned>(rule->protocol));
    // The table order decides the text order, whatever the bit values are: a rule with the log and
    // alarm options reads "log alarm ".
    for (const bit_word& w : filter_option_words)
        if (rule->options & w.bit)
            action.append(w.text);
    // The string cannot be empty here, since "Accept " or "Deny   " is always appended. Exactly
    // one space goes: without options, "TCP  " keeps one of its two.
    action.pop_back();

    parts->from.assign("from ");
    address_to_text(&parts->from, &rule->source);

    std::string& to = parts->to;
    to.assign("to ");
    address_to_text(&to, &rule->destination);
    if (rule->options & FILTER_OPT_TCP_FLAGS)
        append_format(&to, " flags %d", static_cast<int>(rule->tcp_flags));
    if (rule->options & FILTER_OPT_TIME_BASED) {
        if (time_group) {
            to.append(" timeGroup ").append(time_group);
        } else {
            to.append(" time");
            for (size_t d = 0; d < FILTER_SCHEDULE_SIZE; d += 2) {
                // Schedule entries come in start and stop pairs counted in steps of ten minutes,
                // six to the hour. A start of 51 gives 51 / 6 = 8 and 51 % 6 * 10 = 30, so 8:30; a
                // stop of 102 gives 17:00.
                const unsigned start = rule->schedule[d], stop = rule->schedule[d + 1];
                append_format(&to, " %u:%02u-%u:%02u ", start / 6, start % 6 * 10, stop / 6, stop % 6 * 10);
            }
        }
    }
}

void filter_to_text(const filter_rec* rule, std::string* text, const char* time_group)
{
    filter_text_parts parts;
    filter_text_split(rule, time_group, &parts);
    text->assign(parts.action).append(" ").append(parts.from).append(" ").append(parts.to);
}

int address_literal_text(const address_ref* literal, char* text, size_t size)
{
    std::string out;
    const uint32_t first = literal->address(), second = literal->address2();
    switch (literal->kind()) {
    case ADDRESS_KIND_HOST:
        // The empty second column is padded as well, so a host also fills 15 + 2 + 15 = 32
        // characters and whatever a caller appends stays aligned.
        append_format(&out, "%-15s  %15s", ip_text(first).text, "");
        break;
    case ADDRESS_KIND_NETWORK:
        append_format(&out, "%-15s  ", ip_text(first & second).text);
        append_format(&out, "%-15s", ip_text((first & second) | ~second).text);
        break;
    case ADDRESS_KIND_RANGE:
        append_format(&out, "%-15s  ", ip_text(first).text);
        append_format(&out, "%-15s", ip_text(second).text);
        break;
    default:
        break;
    }
    return put_text(text, size, out);
}

int summary_map_text(char* text, size_t size, const map_rec* map)
{
    std::string out;
    if (map->from.is_literal()) {
        // Room for the 32 characters of a two-column literal and its NUL.
        char literal[40];
        address_literal_text(&map->from, literal, sizeof literal);
        out.append(literal);
    } else {
        // Padding the name to 32 characters puts the outside address in the same column as after a
        // host, network or range literal.
        append_format(&out, "%-32s", field_text(map->from.object_name, sizeof map->from.object_name).c_str());
    }
    append_format(&out, "  %-15s", ip_text(map->to).text);
    return put_text(text, size, out);
}

int vpn_network_text(const address_ref* literal, char* text, size_t size)
{
    std::string out;
    const uint32_t first = literal->address(), second = literal->address2();
    switch (literal->kind()) {
    case ADDRESS_KIND_HOST:
        append_format(&out, "%15s", ip_text(first).text);
        break;
    case ADDRESS_KIND_NETWORK:
        append_format(&out, "%s/", ip_text(first & second).text);
        append_format(&out, "%s", ip_text(second).text);
        break;
    case ADDRESS_KIND_RANGE:
        append_format(&out, "%5s-", ip_text(first).text);
        append_format(&out, "%5s", ip_text(second).text);
        break;
    default:
        break;
    }
    return put_text(text, size, out);
}
