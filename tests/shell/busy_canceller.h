// busy_canceller.h -- clicks Cancel in the busy window of an exchange once it
// has shown for a while, and counts the ticks the GUI thread served meanwhile.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

struct BusyCanceller {
    explicit BusyCanceller(int after_ms)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, after_ms] {
            ++ticks;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() != "busyDialog" || !top->isVisible())
                    continue;
                if (!seen.isValid())
                    seen.start();
                if (seen.elapsed() >= after_ms && !clicked) {
                    clicked = true;
                    QTest::mouseClick(top->findChild<QPushButton*>("id2"), Qt::LeftButton);
                }
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QElapsedTimer seen;
    int ticks = 0;
    bool clicked = false;
};
