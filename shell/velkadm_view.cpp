// velkadm_view.cpp -- the form view and the routing of the section commands.
#include "shell/velkadm_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QStyle>

#include <algorithm>

#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "shell/main_frame.h"
#include "shell/message_helpers.h"
#include "shell/print_job.h"
#include "shell/product_version.h"
#include "shell/project_toolbar.h"
#include "shell/section_node.h"
#include "shell/section_panel.h"
#include "shell/section_tree.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/command_table.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"
#include "uikit/wait_cursor.h"

CVelkadmView* g_pView = nullptr;
int g_nCurrentNode = NODE_NETINFO;

namespace {

// How often the view looks at the connection: to follow the document's
// connection with its watcher and to carry out what waited for a worker.
constexpr int WATCH_INTERVAL_MS = 100;

// Section commands and the nodes they show; any other id of the ranges
// shows Basic Configuration.
struct section_command {
    int id;
    int node;
};
constexpr section_command g_section_commands[] = {
    {ID_SECTION_CONTACT, 1},        {ID_SECTION_DNS, 2},           {ID_SECTION_NETINFO, 3},
    {ID_SECTION_PPP, 4},            {ID_SECTION_DHCP_SERVER, 6},   {ID_SECTION_DNS_SERVER, 7},
    {ID_SECTION_EMAIL_PROXY, 8},    {ID_SECTION_REMOTE_LOGGING, 9}, {ID_SECTION_ACCOUNTS, 11},
    {ID_SECTION_CONTENT_PREFS, 12}, {ID_SECTION_CONTENT_ACL, 13},  {ID_SECTION_REMOTE_ADMIN, 14},
    {ID_SECTION_VPNS, 15},          {ID_SECTION_RIP, 17},          {ID_SECTION_STATIC_ROUTES, 18},
    {ID_SECTION_ADDRESSES, 20},     {ID_SECTION_OUTBOUND, 22},     {ID_SECTION_FILTER_PREFS, 23},
    {ID_SECTION_PROTOCOLS, 24},     {ID_SECTION_REMOTE_ACCESS, 25}, {ID_SECTION_TIME_GROUPS, 26},
    {ID_SECTION_PASS_FILTERS, 28},  {ID_SECTION_PASS_HOSTS, 29},   {ID_SECTION_ALIASES, 31},
    {ID_SECTION_TUNNELS, 32},       {ID_SECTION_MAPPINGS, 33},     {ID_SECTION_RUNTIME, 34},
    {ID_SECTION_VERSION, 35},       {ID_REPORT_VERIFICATION, 37},  {ID_REPORT_SUMMARY, 38},
    {ID_REPORT_HARDWARE, 39},       {ID_ACTIVITY_ARP, 41},         {ID_ACTIVITY_CONNECTIONS, 42},
    {ID_ACTIVITY_FILTERS, 43},      {ID_ACTIVITY_ROUTES, 44},      {ID_ACTIVITY_STATISTICS, 45},
};
constexpr int SECTION_COMMAND_FIRST = 21100;
constexpr int SECTION_COMMAND_LAST = 21131;

}  // namespace

CVelkadmView::CVelkadmView(QWidget* parent) : CView(parent), m_Nodes(MakeSectionNodes())
{
    setObjectName(QStringLiteral("id%1").arg(IDD_VELKADM_FORM));
    m_SectionTree = new CSectionTree(this);
    m_pSectionPane = new QScrollArea(this);
    m_pSectionPane->setFrameShape(QFrame::NoFrame);
    // Tab goes from the tree straight into the panel.
    m_pSectionPane->setFocusPolicy(Qt::NoFocus);

    // Edit and Current Section commands go to the current panel.
    struct panel_command {
        int id;
        void (CVelkadmView::*handler)();
        void (CSectionPanel::*update)(CCmdUI*);
    };
    const panel_command panel_commands[] = {
        {ID_EDIT_INSERT, &CVelkadmView::OnEditInsert, &CSectionPanel::OnUpdateInsert},
        {ID_EDIT_DELETE, &CVelkadmView::OnEditDelete, &CSectionPanel::OnUpdateDelete},
        {ID_EDIT_EDIT, &CVelkadmView::OnEditEdit, &CSectionPanel::OnUpdateEditRow},
        {ID_EDIT_COPY, &CVelkadmView::OnEditCopy, &CSectionPanel::OnUpdateCopy},
        {ID_EDIT_CUT, &CVelkadmView::OnEditCut, &CSectionPanel::OnUpdateCut},
        {ID_EDIT_PASTE, &CVelkadmView::OnEditPaste, &CSectionPanel::OnUpdatePaste},
        {ID_EDIT_PASTE_INSERT, &CVelkadmView::OnEditPasteInsert, &CSectionPanel::OnUpdatePasteInsert},
        {ID_SECTION_DEFAULT, &CVelkadmView::OnSectionDefault, &CSectionPanel::OnUpdateDefault},
        {ID_SECTION_RELOAD, &CVelkadmView::OnSectionReload, &CSectionPanel::OnUpdateReload},
        {ID_SECTION_SAVE, &CVelkadmView::OnSectionSave, &CSectionPanel::OnUpdateSave},
    };
    for (const panel_command& command : panel_commands) {
        MapCommand(command.id, [this, handler = command.handler] { (this->*handler)(); });
        MapUpdate(command.id, [this, update = command.update](CCmdUI* ui) { RouteUpdateToPanel(update, ui); });
    }

    MapCommandRange(SECTION_COMMAND_FIRST, SECTION_COMMAND_LAST, [this](int id) { OnSectionCommand(id); });
    MapCommandRange(ID_ACTIVITY_ARP, ID_ACTIVITY_STATISTICS, [this](int id) { OnSectionCommand(id); });
    MapUpdate(ID_SECTION_VERSION, OnUpdateAlwaysEnabled);
    auto online = [this](CCmdUI* ui) { OnUpdateOnline(ui); };
    MapUpdate(ID_REPORT_HARDWARE, online);
    MapUpdateRange(ID_ACTIVITY_ARP, ID_ACTIVITY_STATISTICS, online);
    MapUpdateRange(ID_ADMIN_HALT, ID_ADMIN_TRACE_ROUTE, online);
    MapUpdate(ID_EMAIL_CONFIGURATION, online);
    MapCommand(ID_LOGOFF, [this] { OnLogOff(); });
    MapCommand(ID_ADMIN_SET_DATE_TIME, [this] { OnSetDateTime(); });
    MapCommand(ID_ADMIN_HALT, [this] { OnHalt(); });
    MapCommand(ID_ADMIN_REBOOT, [this] { OnReboot(); });
    MapCommand(ID_ADMIN_INTERFACES, [this] { OnInterfaces(); });
    MapCommand(ID_ADMIN_PING, [this] { OnPing(); });
    MapCommand(ID_ADMIN_TRACE_ROUTE, [this] { OnTraceRoute(); });
    MapCommand(ID_EMAIL_CONFIGURATION, [this] { OnEmailConfiguration(); });
    MapCommand(ID_ADMIN_UPDATE_RUNTIME, [this] { OnUpdateRuntime(); });
    MapUpdate(ID_ADMIN_UPDATE_RUNTIME, [this](CCmdUI* ui) { OnUpdateUpdateRuntime(ui); });
    MapCommand(ID_FILE_FORMAT_A, [this] { OnFormatFloppy(0); });
    MapCommand(ID_FILE_FORMAT_B, [this] { OnFormatFloppy(1); });
    MapUpdate(ID_LOGOFF, online);
    MapUpdate(ID_FILE_SAVE, [this](CCmdUI* ui) { OnUpdateFileSave(ui); });
    MapUpdate(ID_INDICATOR_CONNECTION, [this](CCmdUI* ui) { OnUpdateConnectionIndicator(ui); });
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });

    connect(&m_WatchTimer, &QTimer::timeout, this, &CVelkadmView::WatchConnection);
    m_WatchTimer.start(WATCH_INTERVAL_MS);
}

CVelkadmView::~CVelkadmView()
{
    if (g_pView == this) {
        rmc_set_notify(nullptr, nullptr);
        g_pView = nullptr;
    }
    // The nodes delete their panels while the view still stands.
    m_pCurrentPanel = nullptr;
    m_Nodes.clear();
}

CVelkadmDoc* CVelkadmView::GetDocument() const
{
    return static_cast<CVelkadmDoc*>(CView::GetDocument());
}

CSectionNode* CVelkadmView::GetNode(int node_index) const
{
    if (node_index < 0 || node_index >= static_cast<int>(m_Nodes.size()))
        return nullptr;
    return m_Nodes[static_cast<size_t>(node_index)].get();
}

void CVelkadmView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    g_pView = this;
    // Connection closes reach the view as notices.
    rmc_set_notify(&CVelkadmView::ConnectionNotice, this);
    CVelkadmApp* app = GetVelkadmApp();
    if (app) {
        app->RefreshAddressObjectNames();
        app->RefreshInterfaceNames();
    }
    BuildSectionTree();
    auto* frame = qobject_cast<CMainFrame*>(window());
    CVelkadmDoc* document = GetDocument();
    if (frame && frame->m_wndToolBar && document && app) {
        version_word version = document->m_Config.version;
        frame->m_wndToolBar->SetProductType(version == 0 ? app->m_nDefaultProduct
                                                         : CProductVersion(version).GetProductIndex());
    }
    m_SectionTree->SelectSection(NODE_NETINFO);
    ShowSection(NODE_NETINFO);
    WatchConnection();
}

void CVelkadmView::OnUpdate(CView*, int)
{
    if (m_pCurrentPanel) {
        m_pCurrentPanel->ClearFields();
        m_pCurrentPanel->UpdateData(false);
    }
    update();
}

void CVelkadmView::BuildSectionTree()
{
    for (const auto& node : m_Nodes)
        node->m_hItem = nullptr;
    m_SectionTree->DeleteAllItems();
    m_SectionTree->InitTree();
    // Wide enough for the longest title with its indent and images, measured
    // in the tree's own font: the desktop's fonts are wider than the small
    // font the width once assumed.
    int scroll_bar = m_SectionTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const auto& node : m_Nodes) {
        m_SectionTree->InsertSectionItem(node.get());
        QFontMetrics metrics(node->m_hItem->font(0));
        int width = metrics.horizontalAdvance(node->m_strTitle) + m_SectionTree->indentation() + scroll_bar + 45;
        m_nTreeWidth = std::max(m_nTreeWidth, width + 2);
    }
    LayOut();
}

int CVelkadmView::ShowSection(int node_index)
{
    CSectionNode* node = GetNode(node_index);
    CVelkadmDoc* document = GetDocument();
    // While a transfer owns the document nothing else is shown.
    if (!node || (document && document->m_bTransferActive))
        return -1;
    CWaitCursor wait;
    if (m_pCurrentPanel) {
        if (m_pCurrentPanel->IsBusy() || !CommitCurrentSection())
            return -1;
        if (m_pCurrentPanel != node->m_pPanel) {
            if (CSectionNode* shown = GetNode(g_nCurrentNode))
                shown->Show(false);
            m_pCurrentPanel = nullptr;
        }
    }
    setUpdatesEnabled(false);
    g_nCurrentNode = node_index;
    node->Show(true);
    m_pCurrentPanel = node->m_pPanel;
    HoldPanel(m_pCurrentPanel);
    if (m_pCurrentPanel)
        m_pCurrentPanel->UpdateData(false);
    setUpdatesEnabled(true);
    return 0;
}

bool CVelkadmView::CommitCurrentSection()
{
    bool result = true;
    // The panel's exchange reads what its fields show: a toolbar button or
    // a shortcut leaves the focus where it is, so no field is left first
    // (and focusing the widget that has the focus again changes nothing).
    if (m_pCurrentPanel)
        result = m_pCurrentPanel->UpdateData(true);
    RefreshTree();
    return result;
}

bool CVelkadmView::CommitOrDiscardForClose()
{
    m_bEditsDiscarded = false;
    if (CommitCurrentSection())
        return true;
    // The failed check has shown its message; as in any editor, the user
    // may still leave without these edits.
    if (AfxMessageBox(IDS_DISCARD_SECTION_EDITS, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (m_pCurrentPanel) {
        m_pCurrentPanel->ClearFields();
        m_pCurrentPanel->UpdateData(false);
        m_pCurrentPanel->update();
    }
    m_bEditsDiscarded = true;
    return true;
}

void CVelkadmView::RefreshTree()
{
    m_SectionTree->RefreshItemStatus(m_SectionTree->GetRootItem());
}

void CVelkadmView::RouteToPanel(void (CSectionPanel::*operation)())
{
    if (m_pCurrentPanel)
        (m_pCurrentPanel->*operation)();
}

void CVelkadmView::RouteUpdateToPanel(void (CSectionPanel::*update)(CCmdUI*), CCmdUI* ui)
{
    // A panel with no configuration to edit offers nothing.
    if (m_pCurrentPanel && !m_pCurrentPanel->IsReadOnly())
        (m_pCurrentPanel->*update)(ui);
    else
        ui->Enable(false);
}

void CVelkadmView::OnEditInsert()
{
    RouteToPanel(&CSectionPanel::Insert);
    RefreshTree();
}

void CVelkadmView::OnEditDelete()
{
    RouteToPanel(&CSectionPanel::Delete);
    if (m_pCurrentPanel)
        m_pCurrentPanel->update();
    RefreshTree();
}

void CVelkadmView::OnEditEdit()
{
    RouteToPanel(&CSectionPanel::EditRow);
}

void CVelkadmView::OnEditCopy()
{
    RouteToPanel(&CSectionPanel::Copy);
}

void CVelkadmView::OnEditCut()
{
    RouteToPanel(&CSectionPanel::Cut);
}

void CVelkadmView::OnEditPaste()
{
    RouteToPanel(&CSectionPanel::Paste);
}

void CVelkadmView::OnEditPasteInsert()
{
    RouteToPanel(&CSectionPanel::PasteInsert);
}

void CVelkadmView::OnSectionDefault()
{
    CWaitCursor wait;
    if (m_pCurrentPanel) {
        // A default that was declined changed nothing: the fields keep what
        // the user typed and has not committed yet.
        const QByteArray before = m_pCurrentPanel->GetSectionBytes();
        const uint32_t* flags = m_pCurrentPanel->GetSectionFlags();
        const uint32_t flags_before = flags ? *flags : 0;
        m_pCurrentPanel->Default();
        const bool unchanged = flags && !before.isEmpty() && m_pCurrentPanel->GetSectionBytes() == before &&
                               *flags == flags_before;
        if (!unchanged)
            m_pCurrentPanel->UpdateData(false);
        m_pCurrentPanel->update();
    }
    RefreshTree();
}

void CVelkadmView::OnSectionReload()
{
    CVelkadmDoc* document = GetDocument();
    if (m_pCurrentPanel && document &&
        (document->m_bExpertMode ||
         AfxMessageBox(IDS_CONFIRM_SECTION_RELOAD, MB_YESNO | MB_ICONQUESTION) == IDYES)) {
        bool reloaded = false;
        bool raised = false;
        {
            CWaitCursor wait;
            try {
                reloaded = m_pCurrentPanel->Reload();
            } catch (const CUserException&) {
                raised = true;
            }
        }
        if (!raised && !reloaded) {
            ShowErrorMessage(IDS_SECTION_RELOAD_FAILED);
        } else if (!raised) {
            m_pCurrentPanel->UpdateData(false);
            m_pCurrentPanel->update();
            AfxMessageBox(IDS_SECTION_RELOADED, MB_ICONINFORMATION);
        }
    }
    RefreshTree();
}

void CVelkadmView::OnSectionSave()
{
    CVelkadmDoc* document = GetDocument();
    if (m_pCurrentPanel && document &&
        (document->m_bExpertMode ||
         AfxMessageBox(IDS_CONFIRM_SECTION_SAVE, MB_YESNO | MB_ICONQUESTION) == IDYES)) {
        bool saved = false;
        bool raised = false;
        {
            CWaitCursor wait;
            CDataExchange dx(m_pCurrentPanel, true);
            try {
                saved = m_pCurrentPanel->Save(&dx);
                // What was sent, or marked unsent, is where later commits start.
                m_pCurrentPanel->TakeSectionSnapshot();
            } catch (const CUserException&) {
                // The failed check has shown its own message.
                raised = true;
            }
        }
        if (!raised && !saved)
            ShowErrorMessage(IDS_SECTION_SAVE_FAILED);
        else if (!raised)
            AfxMessageBox(IDS_SECTION_SAVED, MB_ICONINFORMATION);
    }
    RefreshTree();
}

void CVelkadmView::OnSectionCommand(int id)
{
    int node = NODE_BASIC;
    for (const section_command& command : g_section_commands)
        if (command.id == id)
            node = command.node;
    // As a click in the tree: the selection change shows it.
    m_SectionTree->SelectSection(node);
}

void CVelkadmView::OnUpdateFileSave(CCmdUI* ui)
{
    CVelkadmDoc* document = GetDocument();
    if (!document || !document->m_bRemote)
        return;
    CProductVersion version(document->m_Config.version);
    if (version.GetMajor() < 3 || version.GetMinor() < 1)
        ui->Enable(false);
}

void CVelkadmView::OnUpdateOnline(CCmdUI* ui)
{
    // With a connection the command is there exactly when it has a handler;
    // not while a worker is using the connection.
    CVelkadmDoc* document = GetDocument();
    if (!document || !document->m_pConnection || ConnectionBusy())
        ui->Enable(false);
}

void CVelkadmView::OnUpdateConnectionIndicator(CCmdUI* ui)
{
    CVelkadmDoc* document = GetDocument();
    bool online = document && document->m_pConnection;
    ui->Enable(true);
    ui->SetText(LoadResString(online ? IDS_ONLINE : IDS_OFFLINE));
}

void CVelkadmView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    LayOut();
}

void CVelkadmView::LayOut()
{
    m_rcSectionPane = QRect(m_nTreeWidth, 0, std::max(0, width() - m_nTreeWidth), height());
    m_SectionTree->setGeometry(0, 0, m_nTreeWidth, height());
    m_pSectionPane->setGeometry(m_rcSectionPane);
    FitPanel();
}

void CVelkadmView::FitPanel()
{
    CSectionPanel* panel = m_pCurrentPanel;
    if (!panel || m_pSectionPane->widget() != panel)
        return;
    // The panel fills the pane, or is as large as it must be and scrolls; a
    // scroll bar takes its room from the other direction.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize room = m_pSectionPane->size();
    QSize size = panel->FittedSize(room);
    QSize inner = room;
    for (int round = 0; round < 2; round++) {
        if (size.width() > inner.width() && inner.height() == room.height())
            inner.rheight() -= bar;
        if (size.height() > inner.height() && inner.width() == room.width())
            inner.rwidth() -= bar;
    }
    if (inner != room)
        size = panel->FittedSize(inner.expandedTo(QSize(0, 0)));
    panel->resize(size);
}

bool CVelkadmView::eventFilter(QObject* watched, QEvent* event)
{
    // A panel whose contents changed asks again for its size.
    if (watched == m_pCurrentPanel && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &CVelkadmView::FitPanel, Qt::QueuedConnection);
    return CView::eventFilter(watched, event);
}

void CVelkadmView::HoldPanel(CSectionPanel* panel)
{
    if (m_pSectionPane->widget() == panel)
        return;
    // The nodes own their panels: the pane lets go of the old one rather
    // than deleting it.
    if (QWidget* old = m_pSectionPane->takeWidget()) {
        old->hide();
        old->setParent(this);
    }
    if (!panel)
        return;
    // The pane scrolls what of the panel it cannot show.
    m_pSectionPane->setWidget(panel);
    panel->installEventFilter(this);
    FitPanel();
}

// ---- the connection ----

bool CVelkadmView::ConnectionBusy() const
{
    CVelkadmDoc* document = GetDocument();
    return document && (document->m_bTransferActive || document->m_nConnectionUsers > 0);
}

void CVelkadmView::OnLogOff()
{
    CVelkadmDoc* document = GetDocument();
    if (!document)
        return;
    if (ConnectionBusy()) {
        m_bLogOffPending = true;
        return;
    }
    document->LogOff();
    WatchConnection();
}

int CVelkadmView::OnConnectionClosed(uintptr_t socket, uint32_t event)
{
    // Only the close event counts; the link's own notices after a socket
    // error or an expired wait carry none.
    if ((event & 0xFFFF) != FD_CLOSE_EVENT)
        return 0;
    CVelkadmDoc* document = GetDocument();
    // A notice about a connection the document no longer holds changes nothing.
    if (!document || !document->m_pConnection ||
        socket != static_cast<uintptr_t>(store_socket(document->m_pConnection)))
        return 0;
    if (ConnectionBusy()) {
        m_bForcedLogOffPending = true;
        m_nClosedSocket = store_socket(document->m_pConnection);
        return 0;
    }
    ForcedLogOff();
    return 0;
}

void CVelkadmView::ForcedLogOff()
{
    CVelkadmDoc* document = GetDocument();
    if (!document)
        return;
    // No question: the appliance has gone.
    uint8_t expert = document->m_bExpertMode;
    document->m_bExpertMode = 1;
    document->LogOff();
    document->m_bExpertMode = expert;
    WatchConnection();
}

void CVelkadmView::WatchConnection()
{
    CVelkadmDoc* document = GetDocument();
    bool busy = ConnectionBusy();
    if (document && !busy && m_bForcedLogOffPending) {
        m_bForcedLogOffPending = false;
        if (document->m_pConnection && store_socket(document->m_pConnection) == m_nClosedSocket)
            ForcedLogOff();
    }
    if (document && !busy && m_bLogOffPending) {
        m_bLogOffPending = false;
        if (document->m_pConnection)
            document->LogOff();
    }
    config_store* connection = document && !busy ? document->m_pConnection : nullptr;
    // Switched off while a worker has the connection.
    int socket = connection ? store_socket(connection) : -1;
    if (socket != m_nWatchedSocket) {
        delete m_pNotifier;
        m_pNotifier = nullptr;
        m_nWatchedSocket = socket;
        if (socket >= 0) {
            m_pNotifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
            connect(m_pNotifier, &QSocketNotifier::activated, this, &CVelkadmView::OnSocketActivated);
        }
    } else if (m_pNotifier && !m_pNotifier->isEnabled()) {
        m_pNotifier->setEnabled(true);
    }
}

void CVelkadmView::StopWatching(const config_store* connection)
{
    if (!connection || store_socket(connection) != m_nWatchedSocket)
        return;
    delete m_pNotifier;
    m_pNotifier = nullptr;
    m_nWatchedSocket = -1;
}

void CVelkadmView::OnSocketActivated()
{
    // Off until the next look: data nobody asked for must not keep it firing.
    m_pNotifier->setEnabled(false);
    CVelkadmDoc* document = GetDocument();
    if (!document || ConnectionBusy() || !document->m_pConnection ||
        store_socket(document->m_pConnection) != m_nWatchedSocket)
        return;
    // A close found here is sent to the notice hook.
    rmc_peer_closed(document->m_pConnection);
}

void CVelkadmView::ConnectionNotice(uintptr_t socket, uint32_t event, void* user)
{
    // From any thread: handled on the view's, as a posted notice.
    if ((event & 0xFFFF) != FD_CLOSE_EVENT)
        return;
    auto* view = static_cast<CVelkadmView*>(user);
    QMetaObject::invokeMethod(
        view, [view, socket, event] { view->OnConnectionClosed(socket, event); }, Qt::QueuedConnection);
}
