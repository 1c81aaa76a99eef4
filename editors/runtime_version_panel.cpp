// runtime_version_panel.cpp -- the runtime version panel.
#include "editors/runtime_version_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "rmc/runtime.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/wait_cursor.h"

namespace {

// The line is built in a buffer of this size, as the appliance's texts are.
constexpr size_t VERSION_LINE_SIZE = 256;
// The trailing space counts: the array holds eight characters and a terminator, and VersionLine
// leaves out only the terminator when it reserves room for it.
constexpr char REMOTE_PREFIX[] = "Remote: ";

}  // namespace

CVersionPanel::CVersionPanel(QWidget* parent) : CSectionPanel(IDD_VERSION_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Runtime Version")));
    auto* line = new QLabel(this);
    line->setObjectName(ControlName(IDC_VERSION_TEXT));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    layout->addStretch(1);
}

// Needs m_pDocument set, which DoDataExchange checks first. With a connection it formats the
// version word already in the configuration; without one it searches the loaded runtime image, so
// the call can also change the document.
QString CVersionPanel::VersionLine()
{
    char text[VERSION_LINE_SIZE] = {};
    if (m_pDocument->m_pConnection) {
        // The word that came from the appliance with the configuration.
        CWaitCursor wait;
        // The limit leaves room for the prefix: 256 - 8 = 248 bytes, terminator included, so
        // prefix and version together stay within one 256-byte line.
        version_to_text(m_pDocument->m_Config.version, text, sizeof text - (sizeof REMOTE_PREFIX - 1));
        return QString::fromLatin1(REMOTE_PREFIX) + QString::fromLatin1(text);
    }
    version_word found = 0;
    const std::vector<uint8_t>& image = m_pDocument->m_pRuntimeImage;
    // When the search fails, the version word in the configuration keeps its earlier value.
    if (!runtime_find_version(image.data(), image.size(), &found))
        return QStringLiteral("Unknown Version.");
    // The word found in the image goes into the configuration, so other users of the document see
    // the same version as this line.
    m_pDocument->m_Config.version = found;
    version_to_text(found, text, sizeof text);
    return QString::fromLatin1(text);
}

void CVersionPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    // The line is rebuilt on each fill; without a document the last text stays.
    if (!pDX->m_bSaveAndValidate && m_pDocument)
        m_strVersion = VersionLine();
    DDX_Text(pDX, IDC_VERSION_TEXT, m_strVersion);
}

bool CVersionPanel::Reload()
{
    return true;
}

bool CVersionPanel::Save(CDataExchange*)
{
    return true;
}

void CVersionPanel::OnUpdateReload(CCmdUI* ui)
{
    ui->Enable(false);
}

void CVersionPanel::OnUpdateSave(CCmdUI* ui)
{
    ui->Enable(false);
}
