// record_commands.h -- Reload and Save of a panel whose section is one
// record: read beside the section, send between the write frame.
#pragma once

#include <cerrno>

#include "config/config_ops.h"
#include "shell/velkadm_doc.h"

// Reads the record from the document's connection into a scratch copy and
// replaces the section only when the read worked, so that a failing link
// never wipes what the panel shows; then the section is unmarked.
template <typename T>
bool ReloadSectionRecord(CVelkadmDoc* document, T& record, int (*load)(config_store*, T*))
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

// Marks the record, sends it with its section command inside the write
// frame and unmarks it only when every step worked.
template <typename T>
bool SendSectionRecord(CVelkadmDoc* document, T& record, int (*save)(config_store*, T*, int))
{
    if (!document)
        return false;
    document->SetSectionModified(true, &record.flags);
    config_store* connection = document->m_pConnection;
    const bool saved = connection && rmc_write_begin(connection) && save(connection, &record, 1) &&
                       rmc_write_end(connection);
    document->SetSectionModified(!saved, &record.flags);
    return saved;
}
