// persistent_frame.cpp -- window placement in the settings.
#include "shell/persistent_frame.h"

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

CPersistentFrame::CPersistentFrame() = default;

void CPersistentFrame::ActivateFrame(int show_command)
{
    CWinApp* app = AfxGetApp();
    if (!m_bFirstTime || !app) {
        CFrameWnd::ActivateFrame(show_command);
        return;
    }
    m_bFirstTime = false;
    QRect rect = ParsePlacementRect(app->GetProfileString(g_section, g_rect), s_rectDefault);
    bool minimised = app->GetProfileInt(g_section, g_icon, 0) != 0;
    bool maximised = app->GetProfileInt(g_section, g_max, 0) != 0;
    if (app->GetProfile())
        restoreState(app->GetProfile()->GetProfileBinary(app->m_pszProfileName, g_bars));
    setGeometry(rect);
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
