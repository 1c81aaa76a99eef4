// test_view_fixture.h -- the console started for the view, tree and panel
// tests: scripted messages, commands by id, tree clicks, a connection to a
// fake appliance or an in-memory one.
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "config/config_ops.h"
#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "shell/main_frame.h"
#include "shell/section_node.h"
#include "shell/section_panel.h"
#include "shell/section_tree.h"
#include "shell/splash_wnd.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "store/store.h"
#include "tests/support/fake_appliance.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/scripted_sink.h"
#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"

class ViewFixture {
public:
    ViewFixture()
    {
        started = session.Start();
        CSplashWnd::HideSplashScreen();
    }
    ~ViewFixture()
    {
        // A store the test owns must not be closed by the document.
        if (borrowed && doc())
            doc()->m_pConnection = nullptr;
        // Edits left in the panel are not to be saved.
        sink.Answer(IDNO);
    }
    ViewFixture(const ViewFixture&) = delete;
    ViewFixture& operator=(const ViewFixture&) = delete;

    CMainFrame* frame() const { return session.Frame(); }
    CVelkadmDoc* doc() const { return session.Document(); }
    CVelkadmView* view() const { return g_pView; }
    CSectionTree* tree() const { return g_pView->m_SectionTree; }
    CSectionPanel* panel() const { return g_pView->m_pCurrentPanel; }
    template <typename T>
    T* panel_as() const
    {
        return dynamic_cast<T*>(panel());
    }
    QTreeWidgetItem* item(int node) const { return g_pView->GetNode(node)->m_hItem; }
    int state(int node) const { return CSectionTree::ItemState(item(node)); }
    QString item_text(int node) const { return tree()->m_ItemTexts[node]; }

    // Runs a command as the menu does (refused when its update disables it).
    bool run(int id) { return frame()->GetCommands()->Execute(id); }
    bool enabled(int id)
    {
        QAction* action = frame()->GetCommands()->Action(id);
        frame()->GetCommands()->UpdateActions({action});
        return action->isEnabled();
    }

    // A click on the item's label, as the user gives it.
    void click(int node)
    {
        QTreeWidgetItem* target = item(node);
        tree()->scrollToItem(target);
        QRect rect = tree()->visualItemRect(target);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The control "idNNNN" of the current panel.
    template <typename T>
    T* control(int id) const
    {
        return panel() ? panel()->findChild<T*>(QStringLiteral("id%1").arg(id)) : nullptr;
    }

    // A store the test keeps (an in-memory one): the document uses it as
    // its connection but never closes it.
    void lend_connection(config_store* store)
    {
        doc()->m_pConnection = store;
        borrowed = store != nullptr;
    }

    // A real connection to a fake appliance, owned by the document.
    bool connect_appliance(const FakeAppliance::Options& options = FakeAppliance::test_options())
    {
        appliance = std::make_unique<FakeAppliance>(options);
        link_use_fake_settings(appliance->options(), 5000);
        config_store* store = store_create(appliance->name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
        doc()->m_pConnection = store;
        borrowed = false;
        return store != nullptr;
    }

    // Every section unmarked and the document unmodified, as after a load.
    void clear_modified()
    {
        config_image& image = doc()->m_Config;
        for (size_t i = 0; i < config_section_count; i++)
            if (uint32_t* flags = config_section_flags(&image, &config_sections[i]))
                *flags &= ~SECTION_MODIFIED;
        doc()->SetModifiedFlag(false);
    }

    std::unique_ptr<FakeAppliance> appliance;
    SettingsSandbox sandbox;
    CScriptedMessageSink sink;
    AppSession session;
    bool started = false;
    bool borrowed = false;
};
