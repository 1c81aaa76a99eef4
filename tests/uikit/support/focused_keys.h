// focused_keys.h -- keys as a user types them: each one goes to the widget
// that holds the keyboard focus when it is pressed (the window must be active).
#pragma once

#include <QtTest>

inline void TypeKeys(const QString& text)
{
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
}

inline void PressKey(Qt::Key key)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
}
