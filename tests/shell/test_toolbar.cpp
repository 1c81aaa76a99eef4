// test_toolbar.cpp -- the product choice, the connection pane and which
// commands a document without a connection offers.
#include <QAction>
#include <QLabel>
#include <QtTest>

#include "shell/main_frame.h"
#include "shell/project_toolbar.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "store/store.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"

namespace {

// Counts the view's updates.
class CountingView : public CVelkadmView {
public:
    int updates = 0;
    void OnUpdate(CView* sender, int hint) override
    {
        // The base still gets every call, so counting changes nothing in how the view reacts.
        updates++;
        CVelkadmView::OnUpdate(sender, hint);
    }
};

}  // namespace

// Each test gets its own settings sandbox and running session, so a changed version word or expert
// mode can't reach the next test.
class TestToolbar : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> m_sandbox;
    // Declared after the sandbox, so that it is also destroyed before it if cleanup() never ran.
    std::unique_ptr<AppSession> m_session;

    CMainFrame* frame() const { return m_session->Frame(); }
    CProductTypeCombo* combo() const { return frame()->m_wndToolBar->m_wndProductType; }
    // The command's update runs right before the state is read, so the answer follows the document
    // as it is at this call.
    bool enabled(int id)
    {
        QAction* action = frame()->GetCommands()->Action(id);
        frame()->GetCommands()->UpdateActions({action});
        return action->isEnabled();
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<SettingsSandbox>();
        m_session = std::make_unique<AppSession>();
        QVERIFY(m_session->Start());
        CSplashWnd::HideSplashScreen();
    }
    void cleanup()
    {
        // Reverse order of init(): the application ends while its sandboxed settings are still
        // there.
        m_session.reset();
        m_sandbox.reset();
    }

    void choiceHoldsTheSixProducts()
    {
        QStringList names;
        for (int i = 0; i < combo()->count(); i++)
            names << combo()->itemText(i);
        QCOMPARE(names, QStringList({"VK-Bronze", "VK-Sample", "VK-Gold", "VK-S", "VK-Chip", "VK-M"}));
        QCOMPARE(combo()->objectName(), QString("id143"));
        QCOMPARE(combo()->width(), 100);
        QCOMPARE(combo()->toolTip(), QString("Select the Project type."));
    }

    void choosingAProductChangesOnlyTheProductField()
    {
        CVelkadmDoc* document = m_session->Document();
        document->m_Config.version = 0x13010100;   // VK-Gold 3.1.1
        CountingView view;
        document->AddView(&view);
        // Qt sends activated only for a user's choice, not for setCurrentIndex(), so the test
        // emits it by hand.
        emit combo()->activated(3);   // "VK-S", as the user picks it
        // Only the top four bits change, from 1 to 5; 0x3010100 stays. Entry 3 gives field 5, so
        // the field is not the list index.
        QCOMPARE(document->m_Config.version, 0x53010100u);
        QCOMPARE(view.updates, 1);
        // The view is a local, so the document has to forget it before the method ends.
        document->RemoveView(&view);
    }

    void configurationProductIsSelected()
    {
        CVelkadmDoc* document = m_session->Document();
        auto* view = static_cast<CVelkadmView*>(frame()->GetActiveView());
        document->m_Config.version = 0x63010100;   // VK-Chip
        view->OnInitialUpdate();
        // Field 6 selects the fifth entry, index 4.
        QCOMPARE(combo()->currentIndex(), 4);
        // Product field 8 has no entry: nothing is selected.
        document->m_Config.version = 0x83010100;
        view->OnInitialUpdate();
        QCOMPARE(combo()->currentIndex(), -1);
        // Showing an unknown product must not write a known one back into the configuration.
        QCOMPARE(document->m_Config.version, 0x83010100u);
    }

    void offlineDocumentOffersOnlyWhatWorks()
    {
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_MERGE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_NETKEY_NEW,
                       ID_APP_ABOUT, ID_APP_EXIT, ID_EDIT_EXPERT_MODE, ID_SECTION_ALIASES, ID_FILE_PRINT,
                       ID_FILE_PRINT_PREVIEW})
            QVERIFY2(enabled(id), qPrintable(QString::number(id)));
        for (int id : {ID_FILE_LOGOFF, ID_LOGOFF, ID_EDIT_COPY, ID_SECTION_SAVE, ID_ADMIN_HALT,
                       ID_ADMIN_PING, ID_NETKEY_CLEAR, ID_ACTIVITY_ARP, ID_REPORT_HARDWARE})
            QVERIFY2(!enabled(id), qPrintable(QString::number(id)));
        // The pane follows the document with a delay, so the text is awaited while events run.
        QTRY_COMPARE(frame()->m_wndConnectionPane->text(), QString("OFFLINE"));
    }

    void connectionTurnsThePaneOnlineAndEnablesLogOff()
    {
        CVelkadmDoc* document = m_session->Document();
        config_store connection{};   // only its presence is looked at here
        document->m_pConnection = &connection;
        QVERIFY(enabled(ID_FILE_LOGOFF));
        QTRY_COMPARE(frame()->m_wndConnectionPane->text(), QString("ONLINE"));
        // The document only borrowed the address of a local, so it is taken back before the local
        // and the session go.
        document->m_pConnection = nullptr;
        QTRY_COMPARE(frame()->m_wndConnectionPane->text(), QString("OFFLINE"));
    }

    void expertModeToggles()
    {
        QAction* expert = frame()->GetCommands()->Action(ID_EDIT_EXPERT_MODE);
        QVERIFY(!m_session->Document()->m_bExpertMode);
        expert->trigger();
        // The flag is in the document and the check mark in the action; both are compared after
        // each trigger, so that they can't drift apart.
        QVERIFY(m_session->Document()->m_bExpertMode);
        QVERIFY(expert->isChecked());
        expert->trigger();
        QVERIFY(!m_session->Document()->m_bExpertMode);
        QVERIFY(!expert->isChecked());
    }
};

QTEST_MAIN(TestToolbar)
#include "test_toolbar.moc"
