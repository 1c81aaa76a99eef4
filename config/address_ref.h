// address_ref.h -- address references (object name or literal) and the address object record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/bytes.h"

// Bits of address_ref.type.
constexpr uint32_t ADDRESS_REF_LITERAL = 0x1;   // set: a literal address; clear: an object name
constexpr uint32_t ADDRESS_REF_VISITED = 0x2;   // visit mark of the verification's object walks, never meaningful on disk

// Kinds of a literal reference (address_ref::kind()).
constexpr uint32_t ADDRESS_KIND_RANGE = 1;      // address() to address2()
constexpr uint32_t ADDRESS_KIND_NETWORK = 2;    // address() with netmask address2()
constexpr uint32_t ADDRESS_KIND_HOST = 4;       // address() alone, address2() 0

// Older records hold 24-byte references: object names of at most 20 bytes,
// the same literal layout.
constexpr size_t ADDRESS_REF_OLD_SIZE = 24;

// A reference to a set of addresses, 44 bytes. With bit 0 of type clear, the
// 40 bytes after type hold the NUL-terminated name of an address object.
// With it set, the same bytes hold a literal: the kind word at +4, the first
// address at +8 and the second (range end or netmask; 0 for a host) at +12,
// both IPv4 in network order, and 28 zero bytes. The literal words are read
// and written through the accessors below so that the name bytes stay the
// one member and nothing depends on which union member was written last.
struct address_ref {
    uint32_t type;            // ADDRESS_REF_*
    char object_name[40];

    bool is_literal() const { return (type & ADDRESS_REF_LITERAL) != 0; }

    uint32_t kind() const { return get_le32(object_name + 0); }
    uint32_t address() const { return get_le32(object_name + 4); }    // network order
    uint32_t address2() const { return get_le32(object_name + 8); }   // network order

    void set_kind(uint32_t v) { put_le32(object_name + 0, v); }
    void set_address(uint32_t v) { put_le32(object_name + 4, v); }
    void set_address2(uint32_t v) { put_le32(object_name + 8, v); }
};

static_assert(sizeof(address_ref) == 44);
static_assert(offsetof(address_ref, type) == 0);
static_assert(offsetof(address_ref, object_name) == 4);

// Capacity of an address object.
constexpr int OBJADDR_MAX_MEMBERS = 10;

// An address object, 644 bytes, one entry of the "objaddradd" record. name
// is unique among the objects (compared without case) and the list is kept
// sorted by it; the first member_count members are in use and may name
// other objects.
struct objaddr_rec {
    char name[40];
    char description[160];
    int32_t member_count;
    address_ref members[OBJADDR_MAX_MEMBERS];
};

static_assert(sizeof(objaddr_rec) == 644);
static_assert(offsetof(objaddr_rec, description) == 40);
static_assert(offsetof(objaddr_rec, member_count) == 200);
static_assert(offsetof(objaddr_rec, members) == 204);
