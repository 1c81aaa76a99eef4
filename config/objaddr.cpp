// objaddr.cpp -- address references and the address object list.
#include "config/objaddr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "config/bytes.h"
#include "config/netinfo.h"
#include "config/section_io.h"

// Reads stored address objects into objaddr_rec entries, supplies a default list and writes lists
// back. Load and save both work through objaddr_desc, which names the records, the command and the
// older entry form. Entries of that form pass through objaddr_convert, which rebuilds each member
// with address_ref_copy. Loading ends with a sort by name; saving hands the list over in its
// present order.
void address_ref_copy(address_ref* dst, const uint8_t* src, size_t src_size)
{
    std::memset(dst, 0, sizeof *dst);
    if (src_size < 4)
        return;
    dst->type = get_le32(src);
    if (dst->is_literal()) {
        if (src_size >= 16) {
            dst->set_kind(get_le32(src + 4));
            dst->set_address(get_le32(src + 8));
            dst->set_address2(get_le32(src + 12));
        }
    } else {
        // A 24-byte source leaves 20 bytes for the name after the type word, so the read stops at
        // the end of its field.
        const size_t field = std::min(src_size - 4, sizeof dst->object_name);
        copy_text(dst->object_name, sizeof dst->object_name, reinterpret_cast<const char*>(src + 4), field);
    }
}

namespace {

// An object of the older form: {name[20], description[80], member count,
// ten 24-byte references}.
constexpr size_t OBJADDR_OLD_SIZE = 344;

// The default list keeps room for this many objects.
constexpr size_t OBJADDR_DEFAULT_ROOM = 10;

void objaddr_convert(void* entry, const uint8_t* old)
{
    auto* object = static_cast<objaddr_rec*>(entry);
    copy_text(object->name, sizeof object->name, reinterpret_cast<const char*>(old), 20);
    copy_text(object->description, sizeof object->description, reinterpret_cast<const char*>(old + 20), 80);
    object->member_count = static_cast<int32_t>(get_le32(old + 100));
    // Member i starts at 104 + 24 * i, so the tenth ends at 344, the size of the old entry.
    for (int i = 0; i < OBJADDR_MAX_MEMBERS; i++)
        address_ref_copy(&object->members[i], old + 104 + ADDRESS_REF_OLD_SIZE * static_cast<size_t>(i),
                         ADDRESS_REF_OLD_SIZE);
}

const entry_form objaddr_forms[] = {{OBJADDR_OLD_SIZE, objaddr_convert}};

const list_desc objaddr_desc = {
    "objaddr", "objaddradd", CMD_OBJADDR, sizeof(objaddr_rec), objaddr_forms, 1,
    "Error allocating space for object addresses. %m.", false,
};

void objaddr_fill_default(section_list<objaddr_rec>& list)
{
    section_list_release(list);
    auto* objects = static_cast<objaddr_rec*>(
        section_alloc(OBJADDR_DEFAULT_ROOM, sizeof(objaddr_rec), objaddr_desc.alloc_warning));
    if (!objects)
        return;
    objaddr_rec& any = objects[0];
    set_text(any.name, "ANY_IP");
    set_text(any.description, "DEFAULT: Matches all IP addresses.");
    any.member_count = 1;
    any.members[0].type = ADDRESS_REF_LITERAL;
    any.members[0].set_kind(ADDRESS_KIND_RANGE);
    any.members[0].set_address(0);
    // The range 0 to 0xffffffff spans every IPv4 address, and both ends read the same in either
    // byte order.
    any.members[0].set_address2(0xffffffff);
    list.entries = objects;
    list.count = 1;
}

}  // namespace

void objaddr_default(section_list<objaddr_rec>* objects)
{
    objects->flags = 0;
    objects->reserved = 0;
    objaddr_fill_default(*objects);
    // Set here because objaddr_fill_default, which objaddr_load also uses, leaves the flags alone.
    objects->flags |= SECTION_MODIFIED;
}

int objaddr_load(config_store* store, section_list<objaddr_rec>* objects)
{
    if (!list_load(store, *objects, objaddr_desc, objaddr_fill_default))
        return 0;
    // An empty list skips qsort, which must not be given a null array.
    if (const int32_t count = section_list_size(*objects))
        std::qsort(objects->entries, static_cast<size_t>(count), sizeof(objaddr_rec), name_compare);
    return 1;
}

int objaddr_save(config_store* store, section_list<objaddr_rec>* objects, int use_section_commands)
{
    return list_save(store, *objects, objaddr_desc, use_section_commands);
}
