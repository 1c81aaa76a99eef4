// record_section.h -- Default of a panel whose section is one fixed record,
// and the Reload of the sections whose modified bit a reload leaves alone.
#pragma once

#include "config/section_list.h"
#include "editors/record_commands.h"
#include "shell/section_panel.h"
#include "shell/velkadm_doc.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// ReloadSectionRecord, with the section's modified bit as it was before: what
// the appliance holds may still differ from the document's file.
template <typename T, typename Load>
bool ReloadSectionKeepingMark(CVelkadmDoc* document, T& section, Load load)
{
    const bool marked = (section.flags & SECTION_MODIFIED) != 0;
    if (!ReloadSectionRecord(document, section, load))
        return false;
    if (marked)
        document->SetSectionModified(true, &section.flags);
    return true;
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
