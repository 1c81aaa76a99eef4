// test_appliance_store.cpp -- record operations, requests and section
// commands of the appliance store, and sections saved and loaded through it.
#include "tests/rmc/link_fixture.h"

#include <cstring>

#include "config/admin_sections.h"
#include "config/netinfo_rec.h"
#include "rmc/rmc_call.h"

namespace {

// Builds the 40-byte name field of the record commands: zero filled, with at most 39 bytes of the
// name, so that a NUL always remains. "alpha" gives 5 letters and 35 zeros.
std::vector<uint8_t> name_field(const std::string& name)
{
    std::vector<uint8_t> v(40, 0);
    std::memcpy(v.data(), name.data(), std::min<size_t>(name.size(), 39));
    return v;
}

// Appends a big-endian word, unlike the little-endian words of the ping and log requests. A name
// field with the word 5 becomes 44 bytes ending in 0, 0, 0, 5. The vector is taken by value, so
// the caller's copy stays as it was.
std::vector<uint8_t> with_word(std::vector<uint8_t> v, uint32_t w)
{
    v.resize(v.size() + 4);
    // size() already counts the four new bytes here, so the word lands right behind the old
    // contents.
    put_be32(v.data() + v.size() - 4, w);
    return v;
}

using ApplianceStore = LinkTest;

// Runs the record operations first, checking their answers, then compares the whole request log
// with a table. A request too many, one missing or one out of order shows up there.
TEST_F(ApplianceStore, RecordCommandsOnTheWire)
{
    open();
    // The handshake of open() is dropped, so the table below starts with the first emptiness
    // question.
    fake->clear_log();
    EXPECT_EQ(store_is_empty(store), 1);
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    ASSERT_EQ(store_write_record(store, "alpha", data.data(), data.size()), 1);
    EXPECT_EQ(store_is_empty(store), 0);
    uint8_t buffer[100] = {};
    EXPECT_EQ(store_read_record(store, "alpha", buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), data);
    const size_t before = fake->request_count();
    // The record is there, yet the answer is 0: the question is not passed to the appliance, as
    // the unchanged request count shows.
    EXPECT_EQ(store_record_exists(store, "alpha"), 0);   // no directory of the appliance
    EXPECT_EQ(fake->request_count(), before);
    EXPECT_EQ(store_delete_record(store, "alpha"), 1);
    // The second delete is sent as well and answers 0, because the record has gone.
    EXPECT_EQ(store_delete_record(store, "alpha"), 0);
    EXPECT_EQ(store_read_record(store, "alpha", buffer, sizeof buffer), 0u);
    // A read of 0 bytes does not say why; errno tells a missing record from a refused one.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(store_is_valid(store), 1);
    fake->set_valid(0);
    EXPECT_EQ(store_is_valid(store), 0);
    fake->put("x", data);
    EXPECT_EQ(store_format(store), 1);
    EXPECT_TRUE(fake->records().empty());

    const auto log = fake->requests();
    // The word after the name is the data size for a write (5) but the buffer size for a read
    // (100, not the record's 5). Between that read and the first delete there is no entry for
    // store_record_exists.
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> expected = {
        {5, {}},
        {2, with_word(name_field("alpha"), 5)},
        {5, {}},
        {1, with_word(name_field("alpha"), 100)},
        {3, name_field("alpha")},
        {3, name_field("alpha")},
        {1, with_word(name_field("alpha"), 100)},
        {4, {}},
        {4, {}},
        {7, {}},
    };
    // Must stop the test on a mismatch, since the loop uses the log's index on `expected`.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].command, expected[i].first) << i;
        EXPECT_EQ(log[i].body1, expected[i].second) << i;
        // Only the write, at index 1, has a second body; its data travels apart from the name and
        // size.
        EXPECT_EQ(log[i].body2, i == 1 ? data : std::vector<uint8_t>{}) << i;
    }
}

TEST_F(ApplianceStore, NamesAreCutAndLongRecordsRefusedInStep)
{
    open();
    const std::string long_name(45, 'n');
    const uint8_t one = 1;
    ASSERT_EQ(store_write_record(store, long_name.c_str(), &one, 1), 1);
    // Of 45 characters the first 39 are kept, which leaves one byte of the 40-byte field for the
    // NUL.
    EXPECT_TRUE(fake->has(std::string(39, 'n')));

    // Longer than the buffer: received whole, refused, nothing copied.
    fake->put("big", std::vector<uint8_t>(100, 0xab));
    uint8_t buffer[50];
    // A fill that differs from the record's 0xab, so that any byte copied would show.
    std::memset(buffer, 0x11, sizeof buffer);
    EXPECT_EQ(store_read_record(store, "big", buffer, sizeof buffer), 0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(buffer[0], 0x11);
    // Reads the record written under the 45-character name by its cut name. It also shows that the
    // 100 refused bytes were taken off the connection, or this read would get them as its reply.
    EXPECT_EQ(store_read_record(store, std::string(39, 'n').c_str(), buffer, sizeof buffer), 1u);
}

TEST_F(ApplianceStore, RefusalsAndMissingResultWords)
{
    open();
    const uint8_t byte = 7;
    uint8_t buffer[8];

    // Replies are queued by command number: 1 reads, 2 writes, 4 asks for validity, 5 for
    // emptiness and 7 formats.
    fake->queue_reply(2, FakeAppliance::refusal(28, "No space left on the appliance"));
    EXPECT_EQ(store_write_record(store, "r", &byte, 1), 0);
    EXPECT_EQ(errno, 28);
    EXPECT_EQ(rmc_last_error_text(), "No space left on the appliance");

    fake->queue_reply(1, FakeAppliance::refusal(13, "Denied"));
    EXPECT_EQ(store_read_record(store, "r", buffer, sizeof buffer), 0u);
    // The returned 0 is the same as for a missing record, but errno holds the appliance's 13 and
    // not ENOENT.
    EXPECT_EQ(errno, 13);

    // Code 0 without a result word is a protocol error, not a success.
    fake->queue_reply(2, FakeAppliance::Reply{});
    EXPECT_EQ(store_write_record(store, "r", &byte, 1), 0);
    EXPECT_EQ(errno, EPROTO);
    fake->queue_reply(7, FakeAppliance::Reply{});
    EXPECT_EQ(store_format(store), 0);
    EXPECT_EQ(errno, EPROTO);

    // A result word of 0 refuses with a text.
    fake->queue_reply(2, FakeAppliance::result(0));
    EXPECT_EQ(store_write_record(store, "r", &byte, 1), 0);
    EXPECT_NE(rmc_last_error_text().find("refused"), std::string::npos);

    // Emptiness answers 1 when it cannot be asked; validity 0.
    fake->queue_reply(5, FakeAppliance::refusal(5));
    // A caller that looks only at the result sees a store with nothing to load, the same answer as
    // for one that is really empty.
    EXPECT_EQ(store_is_empty(store), 1);
    fake->queue_reply(4, FakeAppliance::Reply{});
    EXPECT_EQ(store_is_valid(store), 0);

    // Still in step after all of it.
    ASSERT_EQ(store_write_record(store, "r", &byte, 1), 1);
    // Each reply queued above was used by the one call it was meant for; one left over would
    // answer here instead.
    EXPECT_EQ(store_read_record(store, "r", buffer, sizeof buffer), 1u);
}

TEST_F(ApplianceStore, SectionCommandsAndRequests)
{
    open();
    fake->clear_log();
    // An empty list section goes as its header alone.
    uint8_t header[16] = {};
    // The data pointer is null and its size 0, so the second body is empty and the 16 header bytes
    // are the whole request.
    EXPECT_EQ(rmc_call(store, CMD_PROTO, sizeof header, header, 0, nullptr), 1u);
    // The write frame sends headers only.
    EXPECT_EQ(rmc_call(store, RMC_CMD_WRITE_BEGIN, 0, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(rmc_call(store, RMC_CMD_WRITE_END, 0, nullptr, 0, nullptr), 1u);
    auto log = fake->requests();
    // Three calls, three requests: rmc_call adds no write frame of its own around a section
    // command.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].command, CMD_PROTO);
    EXPECT_EQ(log[0].body1.size(), 16u);
    EXPECT_TRUE(log[0].body2.empty());
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE(log[i].body1.empty() && log[i].body2.empty());

    fake->queue_reply(CMD_LOG, FakeAppliance::refusal(13, "Section locked"));
    // rmc_call returns 0 for a refusal and for a reply without a result word alike. The two differ
    // in errno: 13 from the appliance here, EPROTO below.
    EXPECT_EQ(rmc_call(store, CMD_LOG, 4, header, 0, nullptr), 0u);
    EXPECT_EQ(errno, 13);
    EXPECT_EQ(rmc_last_error_text(), "Section locked");
    fake->queue_reply(CMD_LOG, FakeAppliance::Reply{});
    EXPECT_EQ(rmc_call(store, CMD_LOG, 4, header, 0, nullptr), 0u);
    EXPECT_EQ(errno, EPROTO);

    // A refused request still brought a reply: store_request says so.
    store_reply reply;
    fake->queue_reply(900, FakeAppliance::refusal(22, "Unknown"));
    // The result 1 means only that a reply came, so a caller must look at errno to learn that the
    // request was refused.
    EXPECT_EQ(store_request(store, 900, nullptr, 0, nullptr, 0, &reply), 1);
    EXPECT_EQ(errno, 22);
}

TEST_F(ApplianceStore, NicListVersionWordAndInterfaceTable)
{
    open();
    // The list has a fixed size whatever the number of cards; entries that are not filled stay
    // zero.
    std::vector<uint8_t> nics(RMC_NIC_LIST_SIZE, 0);
    const char* names[] = {"de0", "de1", "PPP"};
    for (int i = 0; i < 3; ++i) {
        nic_rec nic{};
        set_text(nic.name, names[i]);
        nic.media = NIC_MEDIA_AUTO;
        nic.mtu = 1500;
        // Entries lie one after another without gaps, so card i starts at i * sizeof nic.
        std::memcpy(nics.data() + i * sizeof nic, &nic, sizeof nic);
    }
    fake->set_nic_list(nics);
    std::vector<uint8_t> table(RMC_INTERFACE_TABLE_SIZE, 0);
    iface_rec iface{};
    set_text(iface.name, "EXTERNAL");
    iface.type = IFACE_TYPE_EXTERNAL;
    std::memcpy(table.data(), &iface, sizeof iface);
    fake->set_interfaces(table);
    fake->set_version(0x24020300);

    store_reply reply;
    ASSERT_EQ(store_request(store, RMC_CMD_NIC_LIST, nullptr, 0, nullptr, 0, &reply), 1);
    // Because store_request answers 1 even for a refusal, errno 0 is what marks this reply as a
    // good one.
    EXPECT_EQ(errno, 0);
    // The whole body is compared, so the unused entries must come back as zeros too.
    EXPECT_EQ(reply.body1, nics);
    ASSERT_EQ(store_request(store, RMC_CMD_GET_INTERFACES, nullptr, 0, nullptr, 0, &reply), 1);
    EXPECT_EQ(reply.body1, table);
    EXPECT_EQ(version_load(store), 0x24020300u);
    // version_load asks with a command of its own and does not read a record.
    EXPECT_EQ(fake->requests().back().command, RMC_CMD_GET_VERSION);
}

// Several sections saved through the appliance and loaded back, once as
// records and once as section commands that the appliance keeps as records.
TEST_F(ApplianceStore, SectionsRoundTripThroughTheAppliance)
{
    open();
    for (int use_section_commands = 0; use_section_commands < 2; ++use_section_commands) {
        SCOPED_TRACE(use_section_commands);
        // The connection stays open for both rounds, so the records of the first are wiped here;
        // otherwise the second could load them. The log is cleared afterwards, which keeps the
        // format out of the request count.
        store_format(store);
        fake->clear_log();

        apps_rec apps{};
        apps_default(&apps);
        // The port is 2000 in the first round and 2001 in the second, so a record left from the
        // first would fail the comparison.
        apps.rmc_port = 2000 + use_section_commands;
        log_rec log{};
        log_default(&log);
        log.server = 0x0100000a;
        password_rec password{};
        password_default(&password);
        set_text(password.accounts[0].password_hash, "$1$ab$rn6aQS/o7141mj179E/zA.");
        keyboard_rec keyboard{};
        keyboard.layout = 13;
        key_rec key{};
        key.key[0] = 0x42;
        key.key[6] = 0x24;
        section_list<proto_rec> protocols{};
        proto_default(&protocols);
        timegroup_rec groups[2] = {};
        set_text(groups[0].name, "Office");
        groups[0].schedule[2] = 48;
        set_text(groups[1].name, "Night");
        // The list gets a heap copy because it is released at the end of the round; `groups` stays
        // behind as the untouched original for the comparison.
        auto* entries = static_cast<timegroup_rec*>(std::malloc(sizeof groups));
        std::memcpy(entries, groups, sizeof groups);
        section_list<timegroup_rec> time{0, 0, 2, entries};

        ASSERT_EQ(apps_save(store, &apps, use_section_commands), 1);
        ASSERT_EQ(log_save(store, &log, use_section_commands), 1);
        ASSERT_EQ(password_save(store, &password, use_section_commands), 1);
        // Keyboard and key take no section flag, so they are saved the same way in both rounds.
        ASSERT_EQ(keyboard_save(store, &keyboard), 1);
        ASSERT_EQ(key_save(store, &key), 1);
        ASSERT_EQ(proto_save(store, &protocols, use_section_commands), 1);
        ASSERT_EQ(time_save(store, &time, use_section_commands), 1);
        // Section commands go one request per section; records one per record.
        const size_t expected_requests = use_section_commands ? 5 + 2 : 5 + 2 * 2;
        // Five sections cost one request either way. The two lists, protocols and time groups,
        // cost one each as section commands and two each as records: 7 requests in all against 9.
        EXPECT_EQ(fake->request_count(), expected_requests);

        // The targets start out zeroed and apart from the saved values, so what matches below has
        // come through the appliance.
        apps_rec apps2{};
        log_rec log2{};
        password_rec password2{};
        keyboard_rec keyboard2{};
        key_rec key2{};
        section_list<proto_rec> protocols2{};
        section_list<timegroup_rec> time2{};
        ASSERT_EQ(apps_load(store, &apps2), 1);
        ASSERT_EQ(log_load(store, &log2), 1);
        ASSERT_EQ(password_load(store, &password2), 1);
        ASSERT_EQ(keyboard_load(store, &keyboard2), 1);
        ASSERT_EQ(key_load(store, &key2), 1) << rmc_last_error_text();
        ASSERT_EQ(proto_load(store, &protocols2), 1);
        ASSERT_EQ(time_load(store, &time2), 1);

        EXPECT_EQ(std::memcmp(&apps, &apps2, sizeof apps), 0);
        EXPECT_EQ(std::memcmp(&log, &log2, sizeof log), 0);
        EXPECT_EQ(std::memcmp(&password, &password2, sizeof password), 0);
        EXPECT_EQ(keyboard2.layout, 13u);
        EXPECT_EQ(std::memcmp(key.key, key2.key, sizeof key.key), 0);
        // The counts must agree before the entries are compared, or memcmp could read past the end
        // of the shorter list.
        ASSERT_EQ(protocols2.count, protocols.count);
        EXPECT_EQ(std::memcmp(protocols.entries, protocols2.entries, sizeof(proto_rec) * protocols.count), 0);
        ASSERT_EQ(time2.count, 2);
        EXPECT_EQ(std::memcmp(time2.entries, groups, sizeof groups), 0);

        // Saved and loaded lists hold separate entries, so each of the four is released once per
        // round.
        section_list_release(protocols);
        section_list_release(protocols2);
        section_list_release(time);
        section_list_release(time2);
    }
}

}  // namespace
