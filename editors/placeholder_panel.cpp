// placeholder_panel.cpp -- the stand-in panel of items without an editor yet.
#include "editors/placeholder_panel.h"

#include <QLabel>
#include <QVBoxLayout>

// Shows the item's title above a greyed, centred note, and refuses to save, so that an item
// without an editor can still be opened as a section panel.
CPlaceholderPanel::CPlaceholderPanel(int template_id, const QString& title, QWidget* parent)
    : CSectionPanel(template_id, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(title));
    auto* note = new QLabel(QStringLiteral("The %1 panel is not part of this build yet.").arg(title), this);
    note->setObjectName(QStringLiteral("placeholder"));
    // Keeps a title that contains markup characters from being read as rich text.
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    note->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    note->setEnabled(false);
    // The stretch of 1 gives the note the height the title leaves.
    layout->addWidget(note, 1);
}

bool CPlaceholderPanel::Save(CDataExchange*)
{
    return false;
}

void CPlaceholderPanel::OnUpdateReload(CCmdUI* ui)
{
    ui->Enable(false);
}

void CPlaceholderPanel::OnUpdateSave(CCmdUI* ui)
{
    ui->Enable(false);
}
