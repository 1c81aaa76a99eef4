// test_panel_fit.cpp -- every section panel at the window's smallest size and
// on a large desktop: never squashed below its size hint, every control (on
// every page of its tabs) reachable by scrolling the section pane.
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/shell/test_view_fixture.h"

namespace {

// A widget's rectangle in its window.
QRect window_rect(QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// What of a widget the window shows: its rectangle cut by each of its
// ancestors' (a panel, a scroll area's viewport, the window).
QRect shown_rect(QWidget* widget)
{
    QRect shown = window_rect(widget);
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        shown &= window_rect(parent);
    return shown;
}

// The scroll area between the view and the panel, if there is one.
QScrollArea* pane_of(QWidget* panel, QWidget* view)
{
    QScrollArea* pane = nullptr;
    for (QWidget* parent = panel->parentWidget(); parent && parent != view; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            pane = area;
    return pane;
}

}  // namespace

class TestPanelFit : public QObject {
    Q_OBJECT

private slots:
    void everyPanelFitsOrScrolls_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(CMainFrame::MIN_WIDTH, CMainFrame::MIN_HEIGHT);
        QTest::newRow("large desktop") << QSize(1280, 900);
    }
    void everyPanelFitsOrScrolls()
    {
        QFETCH(QSize, size);
        // Report pages go to a folder of this test's own.
        QTemporaryDir temp;
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        ViewFixture f;
        QVERIFY(f.started);
        f.frame()->showNormal();
        f.frame()->resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(f.frame()->size(), size);
        // Every panel's faults, not only the first one's.
        QStringList faults;
        int scrolled = 0;
        for (int node = 0; node < SECTION_NODE_COUNT; node++) {
            f.click(node);
            QCOMPARE(g_nCurrentNode, node);
            CSectionPanel* panel = f.panel();
            QVERIFY(panel);
            QCoreApplication::processEvents();
            QVERIFY(f.frame()->grab().save(
                ArtifactPath(QString("panel_%1_%2x%3.png").arg(node, 2, 10, QChar('0')).arg(size.width()).arg(size.height()))));
            const QString name = QString("%1 %2").arg(node).arg(f.item(node)->text(0));
            QScrollArea* pane = pane_of(panel, f.view());
            // Where the panel is shown, and how to bring a part of it there.
            auto room_now = [&] { return pane ? pane->viewport()->size() : f.view()->m_rcSectionPane.size(); };
            // Scrolls a part of a control (in its own coordinates) into view
            // and answers whether the window then shows that part.
            auto reach = [&](QWidget* control, const QRect& part) {
                if (pane) {
                    const QRect inside(control->mapTo(panel, part.topLeft()), part.size());
                    pane->ensureVisible(inside.center().x(), inside.center().y(), part.width() / 2 + 1,
                                        part.height() / 2 + 1);
                }
                return shown_rect(control).contains(
                    QRect(control->mapTo(control->window(), part.topLeft()), part.size()));
            };
            // Its hint, and the whole pane when it is smaller.
            auto needed = [&] { return panel->sizeHint().expandedTo(room_now()); };
            auto check = [&](const QString& page) {
                const QSize room = room_now();
                auto below = [&](const QString& what, const QSize& need) {
                    if (panel->width() < need.width() || panel->height() < need.height())
                        faults << QString("%1%2: %3x%4 below %5 %6x%7")
                                      .arg(name, page)
                                      .arg(panel->width())
                                      .arg(panel->height())
                                      .arg(what)
                                      .arg(need.width())
                                      .arg(need.height());
                };
                below("its hint", panel->sizeHint());
                below("the pane", room);
                for (QWidget* control : panel->findChildren<QWidget*>(QRegularExpression("^id\\d+$"))) {
                    if (!control->isVisibleTo(panel))
                        continue;
                    // The whole control, not only its text cursor as focusing
                    // it would; one larger than the pane corner by corner.
                    const QRect whole = control->rect();
                    const bool fits = control->width() < room.width() && control->height() < room.height();
                    const bool reached = fits ? reach(control, whole)
                                              : reach(control, QRect(whole.topLeft(), QSize(1, 1))) &&
                                                    reach(control, QRect(whole.bottomRight(), QSize(1, 1)));
                    if (!reached) {
                        const QRect at(control->mapTo(panel, QPoint(0, 0)), control->size());
                        faults << QString("%1%2: %3 (%4) at %5,%6 %7x%8 of the panel's %9x%10 not reached")
                                      .arg(name, page, control->objectName(), control->metaObject()->className())
                                      .arg(at.x())
                                      .arg(at.y())
                                      .arg(at.width())
                                      .arg(at.height())
                                      .arg(panel->width())
                                      .arg(panel->height());
                    }
                }
                if (pane) {
                    pane->horizontalScrollBar()->setValue(0);
                    pane->verticalScrollBar()->setValue(0);
                }
            };
            check(QString());
            if (panel->width() > room_now().width() || panel->height() > room_now().height())
                scrolled++;
            // Each page of the panel's tabs, as the user clicks it.
            for (QTabWidget* tabs : panel->findChildren<QTabWidget*>()) {
                for (int page = 1; page < tabs->count(); page++) {
                    QTabBar* bar = tabs->tabBar();
                    // Tabs beyond a narrow bar come by its scroll buttons.
                    if (!reach(bar, bar->rect()))
                        faults << QString("%1: the tabs of \"%2\" not reached").arg(name, tabs->tabText(0));
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
                    QCOMPARE(tabs->currentIndex(), page);
                    // A page made on its first showing asks the pane again;
                    // the checks say what is wrong if it never settles.
                    (void)QTest::qWaitFor([&] { return panel->size() == panel->size().expandedTo(needed()); }, 1000);
                    check(QString(" page \"%1\"").arg(tabs->tabText(page)));
                }
            }
        }
        // One line each: a failure's own message is cut short.
        for (const QString& fault : faults)
            qInfo().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 faults, listed above").arg(faults.size())));
        // At the smallest size some panels are larger than the pane; on the
        // large desktop none is.
        if (size.width() == CMainFrame::MIN_WIDTH)
            QVERIFY(scrolled > 0);
        else
            QCOMPARE(scrolled, 0);
        qunsetenv("TMPDIR");
    }
};

QTEST_MAIN(TestPanelFit)
#include "test_panel_fit.moc"
