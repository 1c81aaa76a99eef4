// test_window_fit.cpp -- moving the main window back inside the desktop.
#include <QtTest>

#include "shell/window_fit.h"

// Feeds FitRectToDesktop a table of desktop and window rectangles and compares the result with the
// expected one, all four edges at once. Q_DECLARE_METATYPE lets screen_rect travel through the
// QtTest data table, from the columns of fit_data to the QFETCH calls of fit.
Q_DECLARE_METATYPE(screen_rect)

class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    void fit_data()
    {
        const screen_rect desk{0, 0, 1024, 768};
        QTest::addColumn<screen_rect>("desktop");
        QTest::addColumn<screen_rect>("window");
        QTest::addColumn<screen_rect>("fitted");
        QTest::newRow("inside") << desk << screen_rect{10, 10, 500, 400} << screen_rect{10, 10, 500, 400};
        // A moved window keeps its size and stops one short of the far edge: a width of 300 ends
        // at 1024 - 1 = 1023, so left becomes 723.
        QTest::newRow("beyond the right edge")
            << desk << screen_rect{800, 100, 1100, 400} << screen_rect{723, 100, 1023, 400};
        QTest::newRow("beyond the bottom") << desk << screen_rect{10, 600, 500, 800} << screen_rect{10, 567, 500, 767};
        QTest::newRow("before the left edge") << desk << screen_rect{-50, 10, 450, 400} << screen_rect{1, 10, 501, 400};
        QTest::newRow("above the top") << desk << screen_rect{10, -20, 500, 400} << screen_rect{10, 1, 500, 421};
        // Too wide to fit, the window is cut to the full span 0 to 1024, without the gap of one.
        QTest::newRow("wider than the desktop") << desk << screen_rect{-10, 10, 1100, 400} << screen_rect{0, 10, 1024, 400};
        QTest::newRow("taller, beyond the bottom")
            << desk << screen_rect{10, 100, 500, 1000} << screen_rect{10, 0, 500, 768};
        QTest::newRow("both axes") << desk << screen_rect{900, -30, 1200, 300} << screen_rect{723, 1, 1023, 331};
        // The edges are the desktop's own: 2048 - 1 = 2047, and 2047 - 400 = 1647.
        QTest::newRow("on a desktop not at the origin")
            << screen_rect{1024, 0, 2048, 768} << screen_rect{1900, 10, 2300, 300} << screen_rect{1647, 10, 2047, 300};
    }

    void fit()
    {
        QFETCH(screen_rect, desktop);
        QFETCH(screen_rect, window);
        QFETCH(screen_rect, fitted);
        screen_rect got = FitRectToDesktop(window, desktop);
        QVERIFY2(got == fitted, qPrintable(QString("%1 %2 %3 %4").arg(got.left).arg(got.top).arg(got.right).arg(got.bottom)));
    }
};

QTEST_MAIN(TestWindowFit)
#include "test_window_fit.moc"
