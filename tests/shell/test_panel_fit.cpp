// test_panel_fit.cpp -- every section panel at the window's smallest size and
// on a large desktop: never squashed below its size hint, every control
// reachable by scrolling the section pane.
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/shell/test_view_fixture.h"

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
        QScrollArea* pane = f.view()->m_pSectionPane;
        QCOMPARE(pane->geometry(), f.view()->m_rcSectionPane);
        int scrolled = 0;
        for (int node = 0; node < SECTION_NODE_COUNT; node++) {
            f.click(node);
            QCOMPARE(g_nCurrentNode, node);
            CSectionPanel* panel = f.panel();
            QVERIFY(panel);
            QCOMPARE(pane->widget(), panel);
            QCoreApplication::processEvents();
            const QString name = f.item_text(node);
            const QSize hint = panel->sizeHint();
            QVERIFY2(panel->width() >= hint.width() && panel->height() >= hint.height(),
                     qPrintable(QString("%1: %2x%3 below %4x%5")
                                    .arg(name)
                                    .arg(panel->width())
                                    .arg(panel->height())
                                    .arg(hint.width())
                                    .arg(hint.height())));
            // The panel fills the pane when it is smaller.
            QVERIFY2(panel->width() >= pane->viewport()->width() && panel->height() >= pane->viewport()->height(),
                     qPrintable(QString("%1: %2x%3 in %4x%5")
                                    .arg(node)
                                    .arg(panel->width())
                                    .arg(panel->height())
                                    .arg(pane->viewport()->width())
                                    .arg(pane->viewport()->height())));
            QVERIFY(f.frame()->grab().save(
                ArtifactPath(QString("panel_%1_%2x%3.png").arg(node, 2, 10, QChar('0')).arg(size.width()).arg(size.height()))));
            if (panel->width() > pane->viewport()->width() || panel->height() > pane->viewport()->height())
                scrolled++;
            const QRect viewport = pane->viewport()->rect();
            for (QWidget* control : panel->findChildren<QWidget*>(QRegularExpression("^id\\d+$"))) {
                if (!control->isVisibleTo(panel))
                    continue;
                // The whole control, not only its text cursor as focusing
                // it would.
                const QRect inside(control->mapTo(panel, QPoint(0, 0)), control->size());
                // One larger than the pane shows its top-left corner at least.
                const bool fits = control->width() < viewport.width() && control->height() < viewport.height();
                if (fits)
                    pane->ensureVisible(inside.center().x(), inside.center().y(), control->width() / 2 + 1,
                                        control->height() / 2 + 1);
                else
                    pane->ensureVisible(inside.left(), inside.top(), 1, 1);
                const QRect shown(control->mapTo(pane->viewport(), QPoint(0, 0)), control->size());
                const bool reached = fits ? viewport.contains(shown) : viewport.contains(shown.topLeft());
                QVERIFY2(reached, qPrintable(QString("%1: %2 (%3) at %4,%5 %6x%7 not reached")
                                                       .arg(node)
                                                       .arg(control->objectName(), control->metaObject()->className())
                                                       .arg(shown.x())
                                                       .arg(shown.y())
                                                       .arg(shown.width())
                                                       .arg(shown.height())
                                                       + QString(" viewport %1x%2 panel %3x%4 bar %5/%6")
                                                             .arg(viewport.width())
                                                             .arg(viewport.height())
                                                             .arg(panel->width())
                                                             .arg(panel->height())
                                                             .arg(pane->verticalScrollBar()->value())
                                                             .arg(pane->verticalScrollBar()->maximum())));
            }
            pane->horizontalScrollBar()->setValue(0);
            pane->verticalScrollBar()->setValue(0);
        }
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
