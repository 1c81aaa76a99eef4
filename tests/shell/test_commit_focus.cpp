// test_commit_focus.cpp -- a panel's commit by a shortcut takes what its
// fields show while the focus is still in the field that was typed into:
// a form field, a grid cell being edited, the filter rule form.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <cstring>

#include "config/config_ops.h"
#include "editors/config_grid.h"
#include "editors/contact_panel.h"
#include "editors/dns_panel.h"
#include "editors/filter_panel.h"
#include "editors/ip_address.h"
#include "store/store.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int NODE_DNS = 2;
constexpr int NODE_STATIC_ROUTES = 18;
constexpr int NODE_OUTBOUND = 22;

// The scan stops at the first NUL or at size, so a field filled to its last byte without a
// terminator is not read past its end.
QString text_of(const char* field, size_t size)
{
    return QString::fromLatin1(field, static_cast<qsizetype>(strnlen(field, size)));
}

// What the configuration holds where the row's field writes.
QString stored(const config_image& image, int node)
{
    switch (node) {
    case NODE_CONTACT:
        return text_of(image.prefs.name, sizeof image.prefs.name);
    case NODE_DNS:
        return text_of(image.dns.domain, sizeof image.dns.domain);
    case NODE_STATIC_ROUTES:
        // An emptied list gives an empty string instead of an access to entries[0], so a lost
        // route shows up as a failed comparison and not as a crash.
        return image.routes.count > 0 ? CIPAddress(image.routes.entries[0].gateway).GetText() : QString();
    default: {
        if (image.outbound_filters.count < 1)
            return QString();
        const filter_end& end = image.outbound_filters.entries[0].destination;
        QString text;
        // The ports are turned back into text, so the typed value has to be spelled the way the
        // formatter writes it: "25, 110" with a blank after the comma.
        FormatPortSpec(end.port_count, end.ports, end.port_range, &text);
        return text;
    }
    }
}

}  // namespace

// One data-driven test runs the same path for four kinds of field. It prepares a document with a
// file name, one route and one filter rule, opens the row's panel, types into the field and
// presses Ctrl+S without moving the focus. The value is then looked up twice through stored(): in
// the live configuration, and in a second one loaded from the file.
class TestCommitFocus : public QObject {
    Q_OBJECT

private slots:
    void ctrlSTakesTheFocusedField_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("typed");
        QTest::newRow("contact name") << NODE_CONTACT << "Alice";
        QTest::newRow("DNS domain") << NODE_DNS << "example.net";
        QTest::newRow("route cell being edited") << NODE_STATIC_ROUTES << "10.0.0.254";
        QTest::newRow("filter ports") << NODE_OUTBOUND << "25, 110";
    }
    void ctrlSTakesTheFocusedField()
    {
        QFETCH(int, node);
        QFETCH(QString, typed);
        ViewFixture f;
        TempDir dir;
        const std::string file = dir.path("focus.VKcfg");
        // The file has to exist before the save, even if empty: File > Save asks for a destination
        // when the named file is gone.
        write_file(file, {});
        config_image& image = f.doc()->m_Config;
        // The old list is released before its pointer is overwritten. The array allocated next
        // belongs to the document's configuration; the test does not free it.
        section_list_release(image.routes);
        image.routes.entries = static_cast<route_rec*>(std::calloc(1, sizeof(route_rec)));
        image.routes.entries[0] = route_rec{CIPAddress(QStringLiteral("10.1.0.0")).GetValue(),
                                            CIPAddress(QStringLiteral("255.255.0.0")).GetValue(),
                                            CIPAddress(QStringLiteral("10.0.0.1")).GetValue()};
        image.routes.count = 1;
        section_list_release(image.outbound_filters);
        // A zeroed rule is enough: it gives the filter panel a row to select, and its ports are
        // typed in later.
        image.outbound_filters.entries = static_cast<filter_rec*>(std::calloc(1, sizeof(filter_rec)));
        image.outbound_filters.count = 1;
        f.doc()->SetPathName(QString::fromStdString(file), false);
        f.doc()->m_bExpertMode = 1;   // no port helper, no "Saved successfully."
        // The panel is opened only after the lists, the path and expert mode are set, so it starts
        // from the prepared document.
        f.click(node);
        f.frame()->show();
        f.frame()->activateWindow();
        // Keyboard focus needs an active window, and the key events below are sent to whatever
        // widget has the focus.
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));

        // Into the field as the user gets there, and typed.
        QWidget* field = nullptr;
        if (node == NODE_STATIC_ROUTES) {
            auto* grid = f.panel()->findChild<CConfigGrid*>();
            QVERIFY(grid);
            // visualRect answers in viewport coordinates, which is why the click goes to the
            // viewport and not to the grid itself.
            const QRect cell = grid->visualRect(grid->model()->index(0, 2));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTRY_VERIFY(grid->hasFocus());
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F2);
            // F2 opens an editor inside the cell. The focus moving from the grid to another widget
            // is the sign that the editor is ready for keys.
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != grid);
            field = QApplication::focusWidget();
        } else {
            const int id = node == NODE_CONTACT ? IDC_CONTACT_NAME
                         : node == NODE_DNS     ? IDC_DNS_DOMAIN
                                                : IDC_FILTER_DST_PORTS;
            if (node == NODE_OUTBOUND) {
                auto* panel = f.panel_as<CFilterBasePanel>();
                QVERIFY(panel);
                panel->m_pGrid->SetCurrentCell(1, 1);
                // The port field accepts input only once a rule is current, so the test waits for
                // it to be enabled before clicking.
                QTRY_VERIFY(f.control<QLineEdit>(id)->isEnabled());
            }
            field = f.control<QLineEdit>(id);
            QVERIFY(field);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
            QTRY_VERIFY(field->hasFocus());
        }
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_End);
        for (int i = 0; i < 20; i++)
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backspace);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), typed);

        // No Tab, Enter or click comes before this, so nothing but the shortcut itself can bring
        // the typed text into the configuration.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(stored(image, node), typed);
        QVERIFY(!f.doc()->IsModified());
        // And the file has it.
        config_store* store = store_create(file.c_str(), STORE_MODE_STREAM_PATH, nullptr, nullptr);
        QVERIFY(store);
        config_image saved{};
        config_init(&saved);
        // The result is kept and checked only after the store is closed and the image freed,
        // because a failing QVERIFY returns from the function at once.
        const bool loaded = config_load(store, &saved) != 0;
        store_close(store, 0);
        const QString in_file = stored(saved, node);
        config_free(&saved);
        QVERIFY(loaded);
        QCOMPARE(in_file, typed);
    }
};

QTEST_MAIN(TestCommitFocus)
#include "test_commit_focus.moc"
