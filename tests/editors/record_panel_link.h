// record_panel_link.h -- what the tests of the record panels share about the
// link: a failing step of a section's Reload or Save in an in-memory store,
// the section's write frame as the fake appliance saw it, and records as the
// bytes that travel.
#pragma once

#include <QString>
#include <QtTest>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "config/config_ops.h"
#include "tests/support/fake_appliance.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

// The failing steps a table of cases names.
inline const char* const RELOAD_READ_FAILS = "reload";
inline const char* const SAVE_FRAME_REFUSED = "save begin";
inline const char* const SAVE_SECTION_REFUSED = "save section";

// The rows of a table of failing steps, in column "op".
inline void AddFailingStepRows()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("reload, read fails") << QString(RELOAD_READ_FAILS);
    QTest::newRow("save, write frame refused") << QString(SAVE_FRAME_REFUSED);
    QTest::newRow("save, section refused") << QString(SAVE_SECTION_REFUSED);
}

// The store fails the step: the read of the record, the write frame's
// begin, or the section's own command.
inline void FailSectionStep(FakeStore& store, const QString& step, const char* record, uint32_t command)
{
    if (step == QLatin1String(RELOAD_READ_FAILS))
        store.fail("read", EIO, record);
    else if (step == QLatin1String(SAVE_FRAME_REFUSED))
        store.set_reply(CMD_WRITE_BEGIN, FakeStore::failure(EIO));
    else
        store.set_reply(command, FakeStore::failure(EIO));
}

// The console's connection is the store, failing that step; no question
// comes before a Reload or Save.
inline void LendFailingStore(ViewFixture& f, FakeStore& store, const QString& step, const char* record,
                             uint32_t command)
{
    FailSectionStep(store, step, record, command);
    f.lend_connection(store.store());
    f.doc()->m_bExpertMode = 1;
}

// Runs the Reload or Save of the step; true when it ran and showed its
// failure, and nothing else.
inline bool RunFailingStep(ViewFixture& f, const QString& step)
{
    const bool reload = step == QLatin1String(RELOAD_READ_FAILS);
    if (!f.run(reload ? ID_SECTION_RELOAD : ID_SECTION_SAVE))
        return false;
    const QStringList texts = f.sink.Texts();
    return texts.size() == 1 && texts[0].startsWith(reload ? "Error reloading section." : "Error saving section.");
}

// The write frame's begin and end and the section's command, in the order
// the appliance got them.
inline std::vector<uint16_t> WriteFrameCommands(const FakeAppliance& appliance, uint32_t command)
{
    std::vector<uint16_t> commands;
    for (const FakeAppliance::Request& request : appliance.requests())
        if (request.command == CMD_WRITE_BEGIN || request.command == command || request.command == CMD_WRITE_END)
            commands.push_back(request.command);
    return commands;
}

template <typename T>
std::vector<uint8_t> RecordData(const T& record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

// The record the appliance holds; false when its length is not the record's.
template <typename T>
bool StoredRecord(const FakeAppliance& appliance, const char* name, T* record)
{
    const std::vector<uint8_t> data = appliance.get(name);
    if (data.size() != sizeof *record)
        return false;
    std::memcpy(record, data.data(), sizeof *record);
    return true;
}
