// record_commands.h -- Reload and Save of a section panel: read beside the
// section, send between the write frame, both off the GUI thread.
#pragma once

#include <cerrno>
#include <cstdint>

#include "config/config_ops.h"
#include "config/section_list.h"
#include "shell/connection_worker.h"
#include "shell/velkadm_doc.h"

// Runs one exchange of a section with the document's connection on a worker,
// behind the busy window with Cancel, so that an appliance that stops
// answering never freezes the window. Answers whether the exchange worked,
// with errno and the last-error text as it left them; a Cancel (ECANCELED)
// has closed the connection. Whatever the exchange reaches (the section, a
// scratch copy) is the worker's until it ends: the busy window keeps the user
// off it, and nothing else on the GUI thread touches it meanwhile.
template <typename Exchange>
bool SectionExchange(CVelkadmDoc* document, Exchange exchange)
{
    return CallOnConnection(document, [&exchange](config_store* connection) { return exchange(connection) ? 1 : 0; }) != 0;
}

// Marks the section, sends it with send (its save with the section commands)
// inside the write frame and unmarks it only when every step worked: a frame
// that fails to close, or a Cancel, leaves the section unsent as far as
// anyone knows.
template <typename Send>
bool SendSection(CVelkadmDoc* document, uint32_t* flags, Send send)
{
    if (!document || !flags)
        return false;
    document->SetSectionModified(true, flags);
    const bool saved = SectionExchange(document, [&send](config_store* connection) {
        return rmc_write_begin(connection) && send(connection) && rmc_write_end(connection);
    });
    const int error = errno;
    document->SetSectionModified(!saved, flags);
    errno = error;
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
    const bool read = SectionExchange(
        document, [&load, &scratch](config_store* connection) { return load(connection, &scratch) != 0; });
    if (!read)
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
    const bool read =
        SectionExchange(document, [load, &scratch](config_store* connection) { return load(connection, &scratch) != 0; });
    if (!read) {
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
