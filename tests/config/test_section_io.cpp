// The common section pattern: list headers, entry sizes, bounds, deletion
// of empty lists and section commands on appliances.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "config/bytes.h"
#include "config/section_io.h"
#include "config/warning.h"
#include "rmc/rmc_call.h"
#include "tests/support/fake_store.h"

namespace {

struct pair_rec {
    uint32_t a;
    uint32_t b;
};

// Older entries hold one 4-byte word, which becomes a. The fixed 99 in b shows that this
// conversion ran, as no stored bytes supply it.
void pair_from_word(void* entry, const uint8_t* old)
{
    static_cast<pair_rec*>(entry)->a = get_le32(old);
    static_cast<pair_rec*>(entry)->b = 99;
}

const entry_form pair_forms[] = {{4, pair_from_word}};
const list_desc pair_desc = {"pairs", "pairsadd", 77, sizeof(pair_rec), pair_forms, 1,
                             "Error allocating space for pairs. %m.", true};

std::vector<uint8_t> header16(uint32_t flags, int32_t count)
{
    std::vector<uint8_t> h(16, 0);
    put_le32(h.data(), flags);
    put_le32(h.data() + 8, static_cast<uint32_t>(count));
    put_le32(h.data() + 12, 0xdeadbeef);   // a stored pointer means nothing
    return h;
}

TEST(ListPattern, LoadsCurrentOldHeaderAndOldEntries)
{
    FakeStore fs;
    section_list<pair_rec> list{};
    fs.put("pairs", header16(SECTION_MODIFIED, 2));
    // 16 bytes for two entries make 8 each, the current size. The second entry therefore begins
    // with 3.
    fs.put("pairsadd", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
    ASSERT_EQ(list_load(fs.store(), list, pair_desc), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[1].a, 3u);
    EXPECT_EQ(list.flags & SECTION_MODIFIED, 0u);   // loading never leaves a section modified

    // The older 8-byte header and an older 4-byte entry form.
    fs.put("pairs", {3, 0, 0, 0, 0, 0, 0, 0});
    // 12 bytes for three entries make 4 each, which selects pair_from_word.
    fs.put("pairsadd", {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0});
    ASSERT_EQ(list_load(fs.store(), list, pair_desc), 1);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entries[2].a, 9u);
    EXPECT_EQ(list.entries[2].b, 99u);

    // Absent: an empty list and success.
    fs.records.clear();
    // The list still holds three entries here, so the checks show that loading an absent list
    // drops the earlier contents.
    ASSERT_EQ(list_load(fs.store(), list, pair_desc), 1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries, nullptr);
    section_list_release(list);
}

TEST(ListPattern, DamagedListsFailEmpty)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        std::vector<uint8_t> entries;
        bool has_entries;
        int error;
    };
    // Three entries need 24 bytes at the current size or 12 at the old one, and 16 is neither. A
    // missing entry record is damage only because the header announces entries; with no header the
    // list is just absent. The count 0x7fffffff times 8 exceeds 32 bits, so the size check has to
    // hold without wrapping.
    const std::vector<Case> cases = {
        {"more entries announced than stored", header16(0, 3), std::vector<uint8_t>(16, 1), true, EINVAL},
        {"entry record missing", header16(0, 2), {}, false, EINVAL},
        {"header of a strange length", std::vector<uint8_t>(12, 0), {}, false, EINVAL},
        {"a count no store could hold", header16(0, 0x7fffffff), std::vector<uint8_t>(16, 1), true, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore fs;
        fs.put("pairs", c.head);
        if (c.has_entries)
            fs.put("pairsadd", c.entries);
        section_list<pair_rec> list{};
        EXPECT_EQ(list_load(fs.store(), list, pair_desc), 0);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.entries, nullptr);
    }

    // A failing store keeps its own reason.
    FakeStore fs;
    fs.put("pairs", header16(0, 1));
    // The header read works and the entry read fails, so EIO has to come through instead of the
    // EINVAL given for a missing entry record.
    fs.fail("read", EIO, "pairsadd");
    section_list<pair_rec> list{};
    EXPECT_EQ(list_load(fs.store(), list, pair_desc), 0);
    EXPECT_EQ(errno, EIO);
}

TEST(ListPattern, SavesHeaderAndEntriesOrDeletesEmptyEntries)
{
    FakeStore fs;
    pair_rec two[2] = {{1, 2}, {3, 4}};
    section_list<pair_rec> list{SECTION_MODIFIED, 0, 2, two};
    ASSERT_EQ(list_save(fs.store(), list, pair_desc, 1), 1);   // not an appliance: records
    // Stored as held at the save: the modified bit is cleared only after it.
    EXPECT_EQ(fs.get("pairs"), std::vector<uint8_t>({1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fs.get("pairsadd").size(), 16u);
    EXPECT_EQ(list.flags & SECTION_MODIFIED, 0u);

    section_list<pair_rec> empty{SECTION_MODIFIED, 0, 0, nullptr};
    // The entry record from the save above is still there, so this save has to delete it;
    // otherwise old entries would stay behind an empty header.
    ASSERT_EQ(list_save(fs.store(), empty, pair_desc, 0), 1);
    EXPECT_FALSE(fs.has("pairsadd"));
    // Succeeds even when there was no entry record to delete.
    empty.flags = SECTION_MODIFIED;
    ASSERT_EQ(list_save(fs.store(), empty, pair_desc, 0), 1);

    // A failed header write fails the save and keeps the bit.
    fs.fail("write", EIO, "pairs");
    list.flags = SECTION_MODIFIED;
    EXPECT_EQ(list_save(fs.store(), list, pair_desc, 0), 0);
    // A cleared bit would claim that the change is stored. With the bit kept, the section still
    // counts as modified for a later save.
    EXPECT_EQ(list.flags & SECTION_MODIFIED, SECTION_MODIFIED);
}

TEST(ListPattern, SectionCommandOnAnApplianceOnlyWhenAsked)
{
    // The argument true makes the fake store an appliance. Header and entries then go as two
    // bodies of one request, and no record is written.
    FakeStore fs(true);
    pair_rec one[1] = {{5, 6}};
    section_list<pair_rec> list{SECTION_MODIFIED, 0, 1, one};
    ASSERT_EQ(list_save(fs.store(), list, pair_desc, 1), 1);
    ASSERT_EQ(fs.requests.size(), 1u);
    EXPECT_EQ(fs.requests[0].command, 77u);
    EXPECT_EQ(fs.requests[0].body1.size(), 16u);
    EXPECT_EQ(fs.requests[0].body2.size(), 8u);
    EXPECT_TRUE(fs.records.empty());

    // A result word of 0 is a failed save.
    fs.set_reply(77, FakeStore::result(0));
    list.flags = SECTION_MODIFIED;
    // The request itself is answered here; it is the result word in the reply that makes the save
    // fail and keeps the modified bit.
    EXPECT_EQ(list_save(fs.store(), list, pair_desc, 1), 0);
    EXPECT_EQ(list.flags & SECTION_MODIFIED, SECTION_MODIFIED);

    // Without section commands an appliance gets plain records.
    ASSERT_EQ(list_save(fs.store(), list, pair_desc, 0), 1);
    EXPECT_TRUE(fs.has("pairs"));
    EXPECT_TRUE(fs.has("pairsadd"));
}

std::string g_warning;
// Receives the unexpanded format and the errno value saved for it. The text is built at once,
// since the va_list is valid only during the call.
void capture_warning(const char* format, va_list args, int saved_errno)
{
    g_warning = format_warning(format, args, saved_errno);
}

TEST(Warning, ExpandsErrnoAsItStoodAtTheCall)
{
    set_warning_hook(capture_warning);
    // Set right before the warning, because a library call in between could change errno.
    errno = ENOMEM;
    ShowWarning("Error allocating space for routes. %m.");
    EXPECT_EQ(g_warning, std::string("Error allocating space for routes. ") + std::strerror(ENOMEM) + ".");
    errno = 0;
    ShowWarning("%d%% of %s", 50, "it");
    EXPECT_EQ(g_warning, "50% of it");
    // The hook outlives this test, so it is reset to keep later warnings from writing into
    // g_warning.
    set_warning_hook(nullptr);
}

TEST(FixedPattern, OlderFormsAbsentAndDamaged)
{
    struct rec {
        uint32_t flags;
        uint32_t value;
        uint32_t more;
    };
    // Returning false rejects the stored length, and fixed_load then fails with EINVAL. The value
    // 42 marks a converted record and the 7 below an absent one, so the field more tells which
    // path ran.
    auto convert = [](void* r, const uint8_t* old, size_t n) {
        if (n != 4)
            return false;
        static_cast<rec*>(r)->value = get_le32(old);
        static_cast<rec*>(r)->more = 42;
        return true;
    };
    auto absent = [](void* r) { static_cast<rec*>(r)->more = 7; };

    FakeStore fs;
    rec r{};
    fs.put("r", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    ASSERT_EQ(fixed_load(fs.store(), "r", &r, sizeof r, sizeof r, convert, absent), 1);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.more, 3u);
    fs.put("r", {9, 0, 0, 0});
    ASSERT_EQ(fixed_load(fs.store(), "r", &r, sizeof r, sizeof r, convert, absent), 1);
    EXPECT_EQ(r.value, 9u);
    EXPECT_EQ(r.more, 42u);
    fs.records.clear();
    ASSERT_EQ(fixed_load(fs.store(), "r", &r, sizeof r, sizeof r, convert, absent), 1);
    EXPECT_EQ(r.more, 7u);
    // Six bytes are neither the full 12 nor the old 4. After the failure more is 0 and no longer
    // 7, so the record was cleared.
    fs.put("r", {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(fixed_load(fs.store(), "r", &r, sizeof r, sizeof r, convert, absent), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(r.more, 0u);
    fs.put("r", std::vector<uint8_t>(13, 0));   // longer than the record
    EXPECT_EQ(fixed_load(fs.store(), "r", &r, sizeof r, sizeof r, convert, absent), 0);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
