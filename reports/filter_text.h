// filter_text.h -- one-line texts of filter rules, filter ends, literal addresses, static mappings and VPN networks.
#pragma once

#include <cstddef>
#include <string>

#include "config/address_ref.h"
#include "config/filter_rec.h"
#include "config/routing_rec.h"

// The texts are plain (nothing escaped); a report that shows one in a page
// writes it as a configuration text. Record texts are read within their
// fields and port counts through the clamping accessor.

// The three lines a rule's text falls into: the action with interface,
// protocol and options ("Deny   ANY TCP  log"); "from " and the source's
// text; "to " and the destination's text with the TCP flags and the time
// settings. Built from the rule's fields, so no name can move a piece to
// another line.
struct filter_text_parts {
    std::string action;
    std::string from;
    std::string to;
};

// time_group null: a time-based rule shows its own schedule; otherwise it
// shows " timeGroup " and the name.
void filter_text_split(const filter_rec* rule, const char* time_group, filter_text_parts* parts);

// The rule's one-line text, replacing *text: the three parts joined by spaces.
void filter_to_text(const filter_rec* rule, std::string* text, const char* time_group);

// Appends the text of a filter end: the quoted object name or the literal,
// then its ports.
void address_to_text(std::string* text, const filter_end* end);

// The two-column text of a literal (at most 32 characters) into a buffer of
// size bytes, cut to fit; answers the characters stored. An unknown kind
// gives an empty text.
int address_literal_text(const address_ref* literal, char* text, size_t size);

// A static mapping: the inside addresses (literal or "%-32s" object name)
// and "  %-15s" with the outside address.
int summary_map_text(char* text, size_t size, const map_rec* map);

// A literal VPN network: "%15s" host, "network/mask" or "%5s-%5s" range.
int vpn_network_text(const address_ref* literal, char* text, size_t size);
