// project_toolbar.cpp -- toolbar and product choice.
#include "shell/project_toolbar.h"

#include <QApplication>

#include "shell/product_version.h"
#include "shell/res_string_list.h"
#include "shell/velkadm_doc.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/frame_wnd.h"
#include "uikit/res_strings.h"

// Ties the product choice on the toolbar to the product field of the current document's version
// word. A choice by the user arrives through the activated signal in OnSelChange, which edits the
// word and refreshes the views. SetProductType is the program's way in: it edits the word and then
// moves the selection. Create has to succeed before there is a combo to select in.
CProductTypeCombo::CProductTypeCombo(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("id%1").arg(IDC_PRODUCT_TYPE));
    // The user's choice only: selections made by the program notify nothing.
    connect(this, &QComboBox::activated, this, &CProductTypeCombo::OnSelChange);
}

void CProductTypeCombo::OnSelChange(int index)
{
    CVelkadmDoc* document = GetCurrentDocument();
    if (!document)
        return;
    CProductVersion version(document->m_Config.version);
    // Writing only on a real change keeps an unknown product field intact: it reads as
    // PRODUCT_VK_GOLD, and choosing that entry again leaves the word alone.
    if (index != version.GetProductIndex()) {
        version.SetProductIndex(index);
        document->m_Config.version = version.GetVersionWord();
    }
    document->UpdateAllViews(nullptr, 0);
}

CProjectToolBar::CProjectToolBar(QWidget* parent) : QToolBar(parent)
{
    // The framework's toolbar id; the saved bar state finds the bar by it.
    setObjectName(QStringLiteral("id59392"));
    setWindowTitle(QStringLiteral("Standard"));
    setIconSize(QSize(16, 16));
}

bool CProjectToolBar::Create(CFrameWnd* parent)
{
    if (!parent || !parent->GetCommands())
        return false;
    // The callback makes the combo when the command set asks for IDC_PRODUCT_TYPE. If that id is
    // never asked for, m_wndProductType stays null and Create fails below.
    parent->GetCommands()->FillToolBar(this, [this](int id) -> QWidget* {
        if (id != IDC_PRODUCT_TYPE)
            return nullptr;
        m_wndProductType = new CProductTypeCombo(this);
        return m_wndProductType;
    });
    if (!m_wndProductType)
        return false;
    m_wndProductType->setFixedWidth(PRODUCT_COMBO_WIDTH);
    const QString tip = QStringLiteral("Select the Project type.");
    m_wndProductType->setToolTip(tip);
    m_wndProductType->setStatusTip(tip);
    m_wndProductType->addItems(CResStringList(IDS_PRODUCT_NAMES));
    // Positions in the combo serve as product indexes, so the lines of IDS_PRODUCT_NAMES must keep
    // the order of the PRODUCT_VK constants.
    m_wndProductType->setCurrentIndex(PRODUCT_VK_GOLD);
    // The stand-in for the 12-pixel bold "MS Sans Serif" of string 136: the
    // desktop's own sans-serif face at that size.
    m_font = QApplication::font();
    m_font.setPixelSize(12);
    m_font.setBold(true);
    m_font.setStyleHint(QFont::SansSerif);
    m_wndProductType->setFont(m_font);
    setAllowedAreas(Qt::AllToolBarAreas);
    return true;
}

void CProjectToolBar::SetProductType(int index)
{
    if (CVelkadmDoc* document = GetCurrentDocument()) {
        // The word is changed without UpdateAllViews, unlike in OnSelChange.
        CProductVersion version(document->m_Config.version);
        version.SetProductIndex(index);
        document->m_Config.version = version.GetVersionWord();
    }
    // With six names the rows are 0 to 5, so PRODUCT_VK_L, index 6, is written to the word but
    // clears the selection.
    if (m_wndProductType)
        m_wndProductType->setCurrentIndex(index >= 0 && index < m_wndProductType->count() ? index : -1);
}
