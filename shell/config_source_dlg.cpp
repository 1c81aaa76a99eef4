// config_source_dlg.cpp -- the source and destination dialog of whole transfers.
#include "shell/config_source_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rmc/rmc_connect.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/recent_file_list.h"
#include "uikit/win_app.h"

namespace {

// Lets the user pick a file, floppy or appliance and the parts to transfer, and turns the choice
// into m_strName, m_bConfig and m_bRuntime. SetMode fills the texts and resets the controls
// through OnInitDialog; it belongs before the dialog runs. From then on the control signals lead
// to UpdateOK, which copies the controls into the members and decides whether OK is available. The
// source on show, m_nShownSource, steers both that decision and accept, which builds the final
// name and, when reading, first tries to open the file.
struct mode_texts {
    const char* caption;
    const char* parts;
    const char* source;
};

// Indexed by m_nMode, so the rows must keep the order of MODE_OPEN, MODE_SAVE and MODE_MERGE.
constexpr mode_texts g_modes[] = {
    {"Open", "Information to Load:", "Source"},
    {"Save", "Information to Save:", "Destination"},
    {"Merge", "Information to Merge:", "Source"},
};

// Gives a widget its object name from the control number, 1051 becoming "id1051", and returns it
// with its own type so that creation and naming fit in one expression.
template <typename T>
T* named(T* widget, int id)
{
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    return widget;
}

// The system's reason for a failed open, as the message shows it.
QString open_failure_reason(int err)
{
    // Trailing space goes after the cut, because the cut itself may leave some and the message
    // adds its own line end.
    QString reason = QString::fromLocal8Bit(std::strerror(err)).left(CConfigSourceDlg::REASON_MAX);
    while (!reason.isEmpty() && reason.back().isSpace())
        reason.chop(1);
    return reason;
}

// 0 when the file opens for reading, else why not.
int try_open(const QString& name)
{
    QByteArray path = QFile::encodeName(name);
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st;
    // Opening a directory read-only succeeds on Linux, so it is turned into EISDIR here. A failed
    // fstat counts as no error, since the open itself worked.
    int err = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return err;
}

}  // namespace

// Pairs of text and patterns separated by "|", with a double "|" at the end; FileDialogFilters
// relies on that layout.
const char* const CConfigSourceDlg::FILE_FILTER =
    "DeraDod Files(*.flp;*.VKcfg;*.VKrtm)|*.flp;*.VKcfg;*.VKrtm"
    "|DeraDod Config Files(*.VKcfg)|*.VKcfg"
    "|DeraDod Runtime Files(*.VKrtm)|*.VKrtm"
    "|All files(*.*)|*.*||";

CConfigSourceDlg::CConfigSourceDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("id171"));

    m_wndSourceGroup = named(new QGroupBox(this), 1056);
    m_wndSources[SOURCE_FILE] = named(new QRadioButton(QStringLiteral("File"), m_wndSourceGroup), 1051);
    m_wndSources[SOURCE_FLOPPY] = named(new QRadioButton(QStringLiteral("DeraDod floppy"), m_wndSourceGroup), 1052);
    m_wndSources[SOURCE_NETWORK] = named(new QRadioButton(QStringLiteral("Network"), m_wndSourceGroup), 1053);
    m_wndLabel = named(new QLabel(m_wndSourceGroup), 1045);
    m_wndLabel->setTextFormat(Qt::PlainText);
    m_wndServer = named(new QComboBox(m_wndSourceGroup), 1054);
    m_wndServer->setEditable(true);
    // Typed text stays in the edit field and does not become a list entry on Enter.
    m_wndServer->setInsertPolicy(QComboBox::NoInsert);
    m_wndDrive = named(new QComboBox(m_wndSourceGroup), 1044);
    m_wndDrive->addItems({QStringLiteral("A:"), QStringLiteral("B:")});
    m_wndFileName = named(new QLineEdit(m_wndSourceGroup), 1057);
    m_wndBrowse = named(new QPushButton(QStringLiteral("Browse..."), m_wndSourceGroup), 1058);

    m_wndPartsGroup = named(new QGroupBox(this), 1046);
    m_wndConfig = named(new QCheckBox(QStringLiteral("Configuration"), m_wndPartsGroup), 1055);
    m_wndRuntime = named(new QCheckBox(QStringLiteral("Runtime"), m_wndPartsGroup), 1015);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_wndOK = named(buttons->button(QDialogButtonBox::Ok), 1);
    named(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CConfigSourceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CConfigSourceDlg::reject);

    // The three name fields stand in one place; one shows at a time.
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(m_wndLabel);
    name_row->addWidget(m_wndFileName, 1);
    name_row->addWidget(m_wndBrowse);
    name_row->addWidget(m_wndDrive, 1);
    name_row->addWidget(m_wndServer, 1);
    auto* radios = new QHBoxLayout;
    for (QRadioButton* radio : m_wndSources)
        radios->addWidget(radio);
    radios->addStretch(1);
    auto* source_layout = new QVBoxLayout(m_wndSourceGroup);
    source_layout->addLayout(radios);
    source_layout->addLayout(name_row);
    auto* parts_layout = new QVBoxLayout(m_wndPartsGroup);
    parts_layout->addWidget(m_wndConfig);
    parts_layout->addWidget(m_wndRuntime);
    auto* body = new QHBoxLayout;
    body->addWidget(m_wndSourceGroup, 1);
    body->addWidget(m_wndPartsGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    // clicked comes from the user and not from setChecked, so code that checks a radio button must
    // call ShowSource itself, as OnInitDialog does.
    for (int source = SOURCE_FILE; source <= SOURCE_NETWORK; source++)
        connect(m_wndSources[source], &QRadioButton::clicked, this, [this, source] { ShowSource(source); });
    connect(m_wndConfig, &QCheckBox::clicked, this, &CConfigSourceDlg::UpdateOK);
    connect(m_wndRuntime, &QCheckBox::clicked, this, &CConfigSourceDlg::UpdateOK);
    connect(m_wndFileName, &QLineEdit::textChanged, this, &CConfigSourceDlg::UpdateOK);
    connect(m_wndServer, &QComboBox::editTextChanged, this, [this](const QString& text) {
        m_strServer = text;
        UpdateOK();
    });
    connect(m_wndServer, qOverload<int>(&QComboBox::activated), this, &CConfigSourceDlg::OnServerSelected);
    connect(m_wndBrowse, &QPushButton::clicked, this, &CConfigSourceDlg::OnBrowse);

    // Comes last because it touches the controls created above, and the signals it sets off reach
    // UpdateOK, which reads them.
    OnInitDialog();
}

void CConfigSourceDlg::SetMode(int mode, bool config_allowed, bool runtime_allowed)
{
    // m_nMode indexes g_modes, so a value outside 0 to 2 becomes MODE_OPEN.
    m_nMode = mode >= MODE_OPEN && mode <= MODE_MERGE ? mode : MODE_OPEN;
    m_bConfigAllowed = config_allowed;
    m_bRuntimeAllowed = runtime_allowed;
    // Starts the dialog afresh: a name, server or part chosen earlier is lost.
    OnInitDialog();
}

void CConfigSourceDlg::OnInitDialog()
{
    m_wndOK->setEnabled(false);
    const mode_texts& texts = g_modes[m_nMode];
    setWindowTitle(QString::fromLatin1(texts.caption));
    m_wndPartsGroup->setTitle(QString::fromLatin1(texts.parts));
    m_wndSourceGroup->setTitle(QString::fromLatin1(texts.source));

    // The appliances among the recent files, in their order.
    m_wndServer->clear();
    if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList) {
        const CRecentFileList& recent = *app->m_pRecentFileList;
        // The first empty entry ends the recent list, even when GetSize is larger.
        for (int i = 0; i < recent.GetSize() && !recent[i].isEmpty(); i++)
            if (recent[i].contains(QLatin1String("deradod:")))
                m_wndServer->addItem(recent[i]);
    }

    m_bConfig = true;
    // Runtime starts ticked only where the caller allows it; Configuration starts ticked in each
    // mode.
    m_bRuntime = m_bRuntimeAllowed;
    m_wndConfig->setChecked(m_bConfig);
    m_wndRuntime->setChecked(m_bRuntime);
    m_wndRuntime->setEnabled(m_bRuntimeAllowed);

    m_nSource = SOURCE_FILE;
    m_nDrive = 0;
    m_strServer.clear();
    m_strName.clear();
    m_wndSources[SOURCE_FILE]->setChecked(true);
    m_wndDrive->setCurrentIndex(m_nDrive);
    // Filling an empty combo box selects its first entry, so the edit field is emptied to start
    // without a server.
    m_wndServer->setEditText(QString());
    m_wndFileName->clear();
    // Sets the visible fields and m_nShownSource, and has UpdateOK settle the state of OK for the
    // reset values.
    ShowSource(SOURCE_FILE);
}

void CConfigSourceDlg::ShowSource(int source)
{
    // Indexed by the source, in the order file, floppy, network; source must lie within 0 to 2.
    static const char* const labels[] = {"File:", "Floppy:", "Server:"};
    m_wndFileName->setVisible(source == SOURCE_FILE);
    m_wndBrowse->setVisible(source == SOURCE_FILE);
    m_wndDrive->setVisible(source == SOURCE_FLOPPY);
    m_wndServer->setVisible(source == SOURCE_NETWORK);
    m_strLabel = QString::fromLatin1(labels[source]);
    m_wndLabel->setText(m_strLabel);
    // Must be set before UpdateOK, which judges the controls by the source on show.
    m_nShownSource = source;
    UpdateOK();
}

void CConfigSourceDlg::ReadControls()
{
    m_bConfig = m_wndConfig->isChecked();
    m_bRuntime = m_wndRuntime->isChecked();
    m_nDrive = m_wndDrive->currentIndex();
    // The radio buttons share one parent and exclude each other, so at most one sets m_nSource;
    // with none checked the old value stays.
    for (int source = SOURCE_FILE; source <= SOURCE_NETWORK; source++)
        if (m_wndSources[source]->isChecked())
            m_nSource = source;
    m_strServer = m_wndServer->currentText();
}

void CConfigSourceDlg::UpdateOK()
{
    ReadControls();
    // A box for a part the document lacks stays off, and an appliance
    // carries the configuration alone.
    m_wndRuntime->setEnabled(m_bRuntimeAllowed && m_nShownSource != SOURCE_NETWORK);
    bool enable;
    // A file needs a name and at least one part, a network source a server and Configuration, a
    // floppy just one part. With only Runtime ticked, OK is thus off for the network but on for a
    // floppy. The Runtime tick survives a visit to the network source, as only the box's enabled
    // state changes.
    if (m_nShownSource == SOURCE_FILE && m_wndFileName->text().isEmpty())
        enable = false;
    else if (m_nShownSource == SOURCE_NETWORK)
        enable = !m_strServer.isEmpty() && m_bConfig;
    else
        enable = m_bConfig || (m_bRuntime && m_bRuntimeAllowed);
    m_wndOK->setEnabled(enable);
}

void CConfigSourceDlg::OnServerSelected(int index)
{
    m_strServer = m_wndServer->itemText(index);
    m_wndServer->setEditText(m_strServer);
    UpdateOK();
}

// Turns "Logs|*.a;*.b||" into the single entry "Logs (*.a *.b)".
QStringList CConfigSourceDlg::FileDialogFilters(const QString& filter)
{
    // "text|patterns|text|patterns||": Qt wants "text (pattern pattern)".
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps over whole pairs, so a last text without patterns is dropped. The closing "||" splits
    // into empty parts, and the first empty text ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

void CConfigSourceDlg::SetFileFilter(QFileDialog& dialog, const QString& filter)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(FileDialogFilters(filter));
}

void CConfigSourceDlg::OnBrowse()
{
    QFileDialog dialog(this);
    SetFileFilter(dialog, QString::fromLatin1(FILE_FILTER));
    // A name typed without an extension in the file dialog comes back with ".flp", whichever parts
    // are ticked; accept picks by parts for names typed straight into the field.
    dialog.setDefaultSuffix(QStringLiteral("flp"));
    if (m_nMode == MODE_SAVE) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (DoModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Setting the text fires textChanged, so OK is updated without a further call. A cancelled
    // dialog leaves the old name in place.
    m_wndFileName->setText(dialog.selectedFiles().first());
}

// "box" becomes "box:77" with RMC_PREFIX_SHORT in front, while "box:90" keeps its own ending and
// gets just the prefix. The colon test comes before the prefix is added, so that it sees only what
// was typed.
QString CConfigSourceDlg::ApplianceName(const QString& server)
{
    QString name = server;
    if (!name.contains(QLatin1Char(':')))
        name += QStringLiteral(":77");
    // The prefix must stand exactly so, in lower case.
    const QString prefix = QString::fromLatin1(RMC_PREFIX_SHORT);
    if (!name.startsWith(prefix, Qt::CaseSensitive))
        name = prefix + name;
    return name;
}

void CConfigSourceDlg::accept()
{
    ReadControls();
    switch (m_nShownSource) {
    case SOURCE_FILE: {
        m_strName = m_wndFileName->text();
        if (m_nMode == MODE_SAVE) {
            if (!m_strName.contains(QLatin1Char('.')))
                m_strName += m_bConfig && m_bRuntime ? QStringLiteral(".flp")
                             : m_bConfig             ? QStringLiteral(".VKcfg")
                                                     : QStringLiteral(".VKrtm");
        } else {
            // Opening and merging need a readable file, so it is tried while the dialog is still
            // up; a failure returns to the name field for another choice.
            if (int err = try_open(m_strName)) {
                AfxMessageBox(QStringLiteral("Unable to open file.\r\n%1\r\n").arg(open_failure_reason(err)), MB_OK);
                m_wndFileName->setFocus();
                return;
            }
        }
        break;
    }
    case SOURCE_FLOPPY:
        // Index 1 means B:, and any other value, including -1 for no selection, gives A:.
        m_strName = m_nDrive == 1 ? QStringLiteral("B:\\") : QStringLiteral("A:\\");
        break;
    default:
        m_strName = ApplianceName(m_strServer);
        // The permission is cleared along with the choice and stays cleared until SetMode is
        // called again.
        m_bRuntimeAllowed = false;
        m_bRuntime = false;
        break;
    }
    // For a file or floppy, the result never asks for a runtime part that the caller ruled out.
    if (!m_bRuntimeAllowed)
        m_bRuntime = false;
    QDialog::accept();
}
