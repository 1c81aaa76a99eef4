// persistent_frame.cpp -- window placement in the settings.
#include "shell/persistent_frame.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "uikit/win_app.h"
#include "uikit/profile.h"

namespace {

const QString g_section = QStringLiteral("Window size");
const QString g_rect = QStringLiteral("Rect");
const QString g_icon = QStringLiteral("icon");
const QString g_max = QStringLiteral("max");
const QString g_bars = QStringLiteral("BarState");

// A number conversion at a character offset: blanks, a sign, digits.
int number_at(const QString& text, int offset)
{
    int i = offset;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        i++;
    bool negative = i < text.size() && text[i] == QLatin1Char('-');
    if (negative || (i < text.size() && text[i] == QLatin1Char('+')))
        i++;
    long value = 0;
    while (i < text.size() && text[i].isDigit() && value < 1000000)
        value = value * 10 + text[i++].digitValue();
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

const QRect CPersistentFrame::s_rectDefault(QPoint(10, 10), QSize(490, 390));

QString FormatPlacementRect(const QRect& rect)
{
    return QString::asprintf("%04d %04d %04d %04d", rect.left(), rect.top(), rect.left() + rect.width(),
                             rect.top() + rect.height());
}

QRect ParsePlacementRect(const QString& text, const QRect& default_rect)
{
    if (text.isEmpty())
        return default_rect;
    int left = number_at(text, 0), top = number_at(text, 5);
    int right = number_at(text, 10), bottom = number_at(text, 15);
    if (right <= left || bottom <= top)
        return default_rect;
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

QRect FirstStartFrameRect(const QRect& placement, const QMargins& frame, const QSize& min_client,
                          const QRect& available)
{
    QSize client = (placement.size().shrunkBy(frame)).expandedTo(min_client);
    QRect outer(placement.topLeft(), client.grownBy(frame));
    auto fit = [](int low, int extent, int desk_low, int desk_extent) {
        return std::max(desk_low, std::min(low, desk_low + desk_extent - extent));
    };
    outer.moveTo(fit(outer.left(), outer.width(), available.left(), available.width()),
                 fit(outer.top(), outer.height(), available.top(), available.height()));
    return outer;
}

CPersistentFrame::CPersistentFrame() = default;

void CPersistentFrame::ActivateFrame(int show_command)
{
    CWinApp* app = AfxGetApp();
    if (!m_bFirstTime || !app) {
        CFrameWnd::ActivateFrame(show_command);
        return;
    }
    m_bFirstTime = false;
    const QRect saved = ParsePlacementRect(app->GetProfileString(g_section, g_rect), QRect());
    const QRect rect = saved.isNull() ? s_rectDefault : saved;
    bool minimised = app->GetProfileInt(g_section, g_icon, 0) != 0;
    bool maximised = app->GetProfileInt(g_section, g_max, 0) != 0;
    if (app->GetProfile())
        restoreState(app->GetProfile()->GetProfileBinary(app->m_pszProfileName, g_bars));
    if (!saved.isNull()) {
        // The saved rectangle is the client area the frame last had.
        setGeometry(rect);
    } else {
        // The default is the frame's own rectangle: the title bar must not
        // sit above the desktop. Before the window is first shown the
        // window manager's borders may not be known yet (no margins); the
        // move below places the frame, whatever its borders turn out to be.
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        QRect available = screen ? screen->availableGeometry() : QRect(rect.topLeft(), rect.size());
        QMargins margins(frameGeometry().left() - geometry().left(), frameGeometry().top() - geometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
        QRect outer = FirstStartFrameRect(rect, margins, minimumSize(), available);
        resize(outer.size().shrunkBy(margins));
        // A window's position is that of its frame.
        move(outer.topLeft());
    }
    if (minimised) {
        // Minimised without activation; restored to maximised when it was.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowState(maximised ? (Qt::WindowMinimized | Qt::WindowMaximized) : Qt::WindowMinimized);
        setVisible(true);
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    } else {
        CFrameWnd::ActivateFrame(maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }
}

void CPersistentFrame::OnDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->GetProfile()) {
        Qt::WindowStates state = windowState();
        bool minimised = state.testFlag(Qt::WindowMinimized);
        bool maximised = state.testFlag(Qt::WindowMaximized);
        app->WriteProfileString(g_section, g_rect, FormatPlacementRect(normalGeometry()));
        app->WriteProfileInt(g_section, g_icon, minimised ? 1 : 0);
        app->WriteProfileInt(g_section, g_max, maximised ? 1 : 0);
        app->GetProfile()->WriteProfileBinary(app->m_pszProfileName, g_bars, saveState());
    }
    CFrameWnd::OnDestroy();
}
