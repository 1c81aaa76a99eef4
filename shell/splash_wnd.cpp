// splash_wnd.cpp -- the start-up picture.
#include "shell/splash_wnd.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "uikit/frame_wnd.h"
#include "uikit/win_app.h"

CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
bool CSplashWnd::c_bShowSplashWnd = false;

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("id130"));
    setCursor(Qt::ArrowCursor);
}

CSplashWnd::~CSplashWnd()
{
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWnd::EnableSplashScreen(bool enable)
{
    c_bShowSplashWnd = enable;
}

bool CSplashWnd::Create()
{
    m_bitmap = QPixmap(QStringLiteral(":/icons/splash.png"));
    if (m_bitmap.isNull())
        return false;
    setFixedSize(m_bitmap.size());
    // Centred on the screen: the frame is not placed yet when it is made.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    m_timer.start(SHOW_MS, this);
    return true;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    auto* splash = new CSplashWnd(parent);
    if (!splash->Create()) {
        delete splash;
        return;
    }
    c_pSplashWnd = splash;
    splash->show();
    splash->repaint();
}

bool CSplashWnd::PreTranslateAppMessage(QObject*, QEvent* event)
{
    if (!c_pSplashWnd)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut fires: the key press that follows
        // hides the splash and is swallowed.
        event->accept();
        return true;
    case QEvent::KeyPress:
        HideSplashScreen();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick: {
        Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
            return false;
        HideSplashScreen();
        return true;
    }
    default:
        return false;
    }
}

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd* splash = c_pSplashWnd;
    if (!splash)
        return;
    c_pSplashWnd = nullptr;
    splash->m_timer.stop();
    // Closed, not only hidden: that lets go of its platform window, so the
    // keyboard goes back to the frame.
    splash->close();
    // Deleted later, not at once: this may run inside one of its own events.
    // A window of its own (a message box that took the splash for its parent
    // while it was the active window) must not go with it: the splash then
    // stays, hidden, until the frame takes it down.
    if (splash->HasWindowsOfItsOwn())
        splash->m_bitmap = QPixmap();
    else
        splash->deleteLater();
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd && app->m_pMainWnd->isVisible())
            app->m_pMainWnd->repaint();
}

bool CSplashWnd::HasWindowsOfItsOwn() const
{
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children)
        if (child->isWindow())
            return true;
    return false;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        HideSplashScreen();
    else
        QWidget::timerEvent(event);
}
