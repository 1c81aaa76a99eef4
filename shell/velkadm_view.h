// velkadm_view.h -- the form view: the section tree on the left, the current
// section's panel in the rest. It switches sections (committing the panel
// first), hands the Edit and Current Section commands to the panel, gates
// the appliance commands on the connection and logs off when the appliance
// closes it.
#pragma once

#include <QRect>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

#include "uikit/view.h"

struct CPrintInfo;
class CPrintSurface;
class CSectionNode;
class CSummaryPrint;
class QPrinter;
class CSectionPanel;
class CSectionTree;
class CVelkadmDoc;
class QScrollArea;
class QSocketNotifier;
struct config_store;

// The view's template; its tree control is 1007.
constexpr int IDD_VELKADM_FORM = 101;
// The tree pane is never narrower than this.
constexpr int MIN_TREE_WIDTH = 200;
// The close event of a connection notice.
constexpr uint32_t FD_CLOSE_EVENT = 32;

class CVelkadmView : public CView {
    Q_OBJECT
public:
    explicit CVelkadmView(QWidget* parent = nullptr);
    ~CVelkadmView() override;

    CVelkadmDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint) override;

    // 0 when node's section is shown, -1 when the switch was refused.
    int ShowSection(int node_index);
    // Commits and validates the current panel, then refreshes the tree.
    bool CommitCurrentSection();
    // Closing the window: commits the current panel; when its fields fail
    // their checks, offers to drop its edits (the panel shows the
    // document's values again and is not committed while the close asks its
    // questions). False keeps the window.
    bool CommitOrDiscardForClose();
    // Set by a discard until the close is over.
    bool m_bEditsDiscarded = false;
    CSectionNode* GetNode(int node_index) const;
    void BuildSectionTree();

    // The Edit and Current Section commands.
    void OnEditInsert();
    void OnEditDelete();
    void OnEditEdit();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditPasteInsert();
    void OnSectionDefault();
    void OnSectionReload();
    void OnSectionSave();
    void OnSectionCommand(int id);

    // File > Save is refused for an appliance below 3.1 (its major and
    // minor each checked on its own).
    void OnUpdateFileSave(CCmdUI* ui);
    // Commands that need the appliance: only with a connection.
    void OnUpdateOnline(CCmdUI* ui);
    void OnUpdateConnectionIndicator(CCmdUI* ui);

    // Log Off, and the appliance closing the connection (socket, event).
    // While a worker uses the connection both wait until it is done.
    void OnLogOff();

    // The Administration menu, Reports > Email Configuration and the floppy
    // format commands.
    void OnSetDateTime();
    void OnHalt();
    void OnReboot();
    void OnInterfaces();
    void OnEmailConfiguration();
    void OnUpdateRuntime();
    void OnUpdateUpdateRuntime(CCmdUI* ui);
    void OnFormatFloppy(int drive);
    int OnConnectionClosed(uintptr_t socket, uint32_t event);
    // Closes the connection without a question, as when the appliance has
    // gone (also after an exchange was broken off mid-message).
    void ForcedLogOff();
    // Stops watching connection's socket when it is the one watched: called
    // before the connection is closed, since a watch left on a closed socket
    // is refused by the event loop (or watches whatever opens next under the
    // same number).
    void StopWatching(const config_store* connection);
    // The Administration menu's Ping and Trace Route.
    void OnPing();
    void OnTraceRoute();

    // File > Print, Print Direct and Print Preview print the configuration
    // summary through the framework's steps below.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    bool OnPreparePrinting(CPrintInfo* info);
    void OnBeginPrinting(CPrintSurface* surface, CPrintInfo* info);
    void OnPrepareDC(CPrintInfo* info);
    void OnPrint(CPrintSurface* surface, CPrintInfo* info);
    void OnEndPrinting(CPrintInfo* info);
    // The pages of the prepared print on a printer that is set up; false
    // when the printer refused.
    bool PrintPages(QPrinter* printer, CPrintInfo* info);
    std::unique_ptr<CSummaryPrint> m_pPrint;

    CSectionPanel* m_pCurrentPanel = nullptr;
    std::vector<std::unique_ptr<CSectionNode>> m_Nodes;
    CSectionTree* m_SectionTree;
    int m_nTreeWidth = MIN_TREE_WIDTH;
    QRect m_rcSectionPane;
    // The section pane scrolls a panel larger than it; the panel itself is
    // never made smaller than it asks to be.
    QScrollArea* m_pSectionPane;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunPrint(bool direct, bool preview);
    void RefreshTree();
    void RouteToPanel(void (CSectionPanel::*operation)());
    void RouteUpdateToPanel(void (CSectionPanel::*update)(CCmdUI*), CCmdUI* ui);
    void LayOut();
    void HoldPanel(CSectionPanel* panel);
    void FitPanel();

    // The connection watcher and what waits for a worker to finish.
    bool ConnectionBusy() const;
    void WatchConnection();
    void OnSocketActivated();
    static void ConnectionNotice(uintptr_t socket, uint32_t event, void* user);

    QTimer m_WatchTimer;
    QSocketNotifier* m_pNotifier = nullptr;
    int m_nWatchedSocket = -1;
    bool m_bLogOffPending = false;
    bool m_bForcedLogOffPending = false;
    int m_nClosedSocket = -1;
};

// The one view, from its initial update on; and the node shown.
extern CVelkadmView* g_pView;
extern int g_nCurrentNode;
