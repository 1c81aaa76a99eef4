// wait_cursor.cpp -- the busy cursor.
#include "uikit/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "uikit/ui_call.h"

// Pushes a wait cursor onto Qt's override stack and pops it once; m_bActive records the push, so a
// second Restore or an inactive object pops nothing.
CWaitCursor::CWaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && IsGuiThread()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_bActive = true;
    }
}

CWaitCursor::~CWaitCursor()
{
    Restore();
}

void CWaitCursor::Restore()
{
    if (m_bActive) {
        QGuiApplication::restoreOverrideCursor();
        m_bActive = false;
    }
}
