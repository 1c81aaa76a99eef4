// verify.h -- the configuration verification: result slots, the message collector, the
// address lookups and the address-object walks that the section checks share.
#pragma once

#include <cstdint>

#include "config/config_image.h"

// Slot of each section (also the status index of its tree node). Slots 20
// and 23 belong to no section; RIP, IP protocols and the DNS server have no
// checks and stay empty.
constexpr int VERIFY_SLOT_DNS = 0;
constexpr int VERIFY_SLOT_NETINFO = 1;
constexpr int VERIFY_SLOT_PPP = 2;
constexpr int VERIFY_SLOT_CONTACT = 3;
constexpr int VERIFY_SLOT_LOG = 4;
constexpr int VERIFY_SLOT_ACCOUNTS = 5;
constexpr int VERIFY_SLOT_REMOTE_ADMIN = 6;
constexpr int VERIFY_SLOT_CONTENT_FILTERING = 7;
constexpr int VERIFY_SLOT_RIP = 8;
constexpr int VERIFY_SLOT_ROUTES = 9;
constexpr int VERIFY_SLOT_OUTBOUND_FILTERS = 10;
constexpr int VERIFY_SLOT_FILTER_PREFS = 11;
constexpr int VERIFY_SLOT_PROTOCOLS = 12;
constexpr int VERIFY_SLOT_REMOTE_ACCESS_FILTERS = 13;
constexpr int VERIFY_SLOT_TIME_GROUPS = 14;
constexpr int VERIFY_SLOT_PASS_HOSTS = 15;
constexpr int VERIFY_SLOT_PASS_FILTERS = 16;
constexpr int VERIFY_SLOT_ALIASES = 17;
constexpr int VERIFY_SLOT_TUNNELS = 18;
constexpr int VERIFY_SLOT_MAPS = 19;
constexpr int VERIFY_SLOT_EPROXY = 21;
constexpr int VERIFY_SLOT_OBJECTS = 22;
constexpr int VERIFY_SLOT_VPNS = 24;
constexpr int VERIFY_SLOT_DHCPS = 25;
constexpr int VERIFY_SLOT_DNSS = 26;
constexpr int VERIFY_SLOT_URL_ACCESS = 27;

// One formatted message is cut to this many characters.
constexpr int VERIFY_MESSAGE_MAX = 511;

// Releases the 28 slot texts, zeroes the slots and runs every check in the
// fixed order. Only the slots change: the configuration's bytes stay as they
// were (the object walks keep their visit marks aside).
void verify_config(config_image* image);

// Sets the slot's warning flag (error flag when is_error is non-zero) and
// appends the formatted message, cut at VERIFY_MESSAGE_MAX characters. When
// the text cannot grow the slot keeps its old text; the flag is set anyway.
void verify_add_message(verify_result* slot, int is_error, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Addresses below are IPv4 in network order, as stored.

// The index of the interface whose network holds the address (interfaces
// with an address of their own first, then the interface of the first NAT
// alias whose network holds it), or -1. prefix_out, when not null, gets the
// prefix length of the netmask that matched (0 for none).
int verify_find_interface(const config_image* image, uint32_t address, int* prefix_out);

// The type (IFACE_TYPE_*) of the interface through which the address is
// reached, by the static routes, the interfaces and the default route; 0
// when none.
uint32_t verify_locate_address(const config_image* image, uint32_t address);

// Checks one address reference, named in messages by label and number
// ("number.sub_number" when sub_number is not negative).
void verify_address_ref(verify_result* slot, const config_image* image, const char* label, int number,
                        int sub_number, const address_ref* ref);

// Checks one address with its netmask, named by label alone when number is
// 0, else by "label number,".
void verify_address_mask(verify_result* slot, const char* label, int number, uint32_t address,
                         uint32_t netmask, int check_broadcast, int check_network_address);

// 1 when the reference holds the address (an object reference through its
// object's members and their objects).
int address_ref_contains(const section_list<objaddr_rec>* objects, uint32_t address, const address_ref* ref);

// 1 when the object of that name (without case) holds the address through
// its members. start begins a fresh walk; marks live only for one call, so a
// call without start walks from clean marks too.
int objaddr_contains(const section_list<objaddr_rec>* objects, uint32_t address, const char* name, int start);

// 1 when the hierarchy under the object of that name reaches a member naming
// the object self_name (both without case).
int objaddr_walk(const section_list<objaddr_rec>* objects, const char* name, const char* self_name, int start);
