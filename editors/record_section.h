// record_section.h -- Default, Reload and Save of a panel whose section is one fixed
// record: the read beside the section and the write framed for the
// appliance.
#pragma once

#include <cerrno>

#include "config/config_ops.h"
#include "config/section_list.h"
#include "shell/section_panel.h"
#include "shell/velkadm_doc.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Reads the record from the document's connection into a scratch copy and
// takes it only when the read worked, so a failing link never wipes what the
// panel shows. The section's modified bit is left as it was: the caller
// decides what a reload means for it.
template <typename T>
bool ReloadSectionRecord(CVelkadmDoc* document, T& section, int (*load)(config_store*, T*))
{
    if (!document || !document->m_pConnection) {
        errno = ENOTCONN;
        return false;
    }
    T scratch = section;
    if (!load(document->m_pConnection, &scratch))
        return false;
    const uint32_t modified = section.flags & SECTION_MODIFIED;
    section = scratch;
    section.flags = (section.flags & ~SECTION_MODIFIED) | modified;
    return true;
}

// Marks the record modified and sends it with its section command between
// the begin and end of a section write; true when all three worked. The
// record save clears the bit itself; the caller settles the bit afterwards.
template <typename T>
bool SendSectionRecord(CVelkadmDoc* document, T& section, int (*save)(config_store*, T*, int))
{
    if (!document)
        return false;
    document->SetSectionModified(true, &section.flags);
    config_store* connection = document->m_pConnection;
    if (!connection) {
        errno = ENOTCONN;
        return false;
    }
    return rmc_write_begin(connection) && save(connection, &section, 1) && rmc_write_end(connection);
}

// Asks whether to default the section; Yes resets the record with its
// default routine, marks it and refills the panel.
template <typename T>
void DefaultSectionRecord(CSectionPanel* panel, T& section, void (*reset)(T*))
{
    if (!panel->m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    reset(&section);
    panel->m_pDocument->SetSectionModified(true, &section.flags);
    panel->UpdateData(false);
    panel->update();
}
