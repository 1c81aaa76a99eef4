// record_commands.h -- Reload and Save of a section panel: read beside the
// section, send between the write frame.
#pragma once

#include <cerrno>
#include <cstdint>

#include "config/config_ops.h"
#include "config/section_list.h"
#include "shell/velkadm_doc.h"

// Marks the section, sends it with send (its save with the section commands)
// inside the write frame and unmarks it only when every step worked: a frame
// that fails to close leaves the section unsent as far as anyone knows.
template <typename Send>
bool SendSection(CVelkadmDoc* document, uint32_t* flags, Send send)
{
    if (!document || !flags)
        return false;
    document->SetSectionModified(true, flags);
    config_store* connection = document->m_pConnection;
    const bool saved = connection && rmc_write_begin(connection) && send(connection) && rmc_write_end(connection);
    document->SetSectionModified(!saved, flags);
    return saved;
}

// Reads the record from the document's connection into a scratch copy and
// replaces the section only when the read worked, so that a failing link
// never wipes what the panel shows; then the section is unmarked.
template <typename T, typename Load>
bool ReloadSectionRecord(CVelkadmDoc* document, T& record, Load load)
{
    if (!document || !document->m_pConnection) {
        errno = ENOTCONN;
        return false;
    }
    T scratch = record;
    if (!load(document->m_pConnection, &scratch))
        return false;
    record = scratch;
    document->SetSectionModified(false, &record.flags);
    return true;
}

// The same for a list section: the scratch list is read whole, then takes
// the place of the section's entries.
template <typename T>
bool ReloadSectionList(CVelkadmDoc* document, section_list<T>& list, int (*load)(config_store*, section_list<T>*))
{
    if (!document || !document->m_pConnection) {
        errno = ENOTCONN;
        return false;
    }
    section_list<T> scratch{};
    scratch.flags = list.flags;
    if (!load(document->m_pConnection, &scratch)) {
        const int error = errno;
        section_list_release(scratch);
        errno = error;
        return false;
    }
    section_list_release(list);
    list = scratch;
    document->SetSectionModified(false, &list.flags);
    return true;
}

// SendSection for a record with its section's save routine.
template <typename T>
bool SendSectionRecord(CVelkadmDoc* document, T& record, int (*save)(config_store*, T*, int))
{
    return SendSection(document, &record.flags, [&](config_store* connection) { return save(connection, &record, 1) != 0; });
}
