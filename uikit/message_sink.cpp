// message_sink.cpp -- the default message box and the sink switch.
#include "uikit/message_sink.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <atomic>

#include "uikit/frame_wnd.h"
#include "uikit/res_strings.h"
#include "uikit/ui_call.h"
#include "uikit/win_app.h"

namespace {

CDefaultMessageSink g_default_sink;
std::atomic<CMessageSink*> g_sink{&g_default_sink};

struct button_set {
    QMessageBox::StandardButton first;
    QMessageBox::StandardButton second;
    QMessageBox::StandardButton third;
};

button_set buttons_of(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::NoButton};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::NoButton};
    default:
        return {QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::NoButton};
    }
}

QMessageBox::Icon icon_of(unsigned style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int answer_of(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// The window a box belongs to: the open dialog, the active window, or else
// the console's own window, so that a box shown while the console is not
// the active application is still a dialog of it, never a window of its own
// (window managers give those minimise and maximise buttons and a place in
// the task bar).
QWidget* owner_window()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->isVisible())
        return app->m_pMainWnd;
    return nullptr;
}

// A title bar holds the title, the window's icon and its close button: the
// box is made wide enough for all of them, so that the title is never cut.
void fit_title(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont title_font = box.font();
    title_font.setBold(true);
    const QFontMetrics metrics(title_font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 5 * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

int CDefaultMessageSink::Show(const QString& text, const QString& caption, unsigned style)
{
    button_set set = buttons_of(style);
    QMessageBox box(icon_of(style), caption, text, set.first | set.second | set.third, owner_window());
    // A dialog's title bar: no minimise or maximise button; a close button
    // only where closing means an answer (OK or Cancel), as a Yes/No
    // question cannot be closed without one.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((style & MB_TYPEMASK) != MB_YESNO)
        flags |= Qt::WindowCloseButtonHint;
    box.setWindowFlags(flags);
    fit_title(box);
    // Texts may carry names from configurations and appliances.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton((style & MB_DEFMASK) == MB_DEFBUTTON2 && set.second != QMessageBox::NoButton
                             ? set.second
                             : set.first);
    return answer_of(box.exec());
}

CMessageSink* SetMessageSink(CMessageSink* sink)
{
    return g_sink.exchange(sink ? sink : &g_default_sink);
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned style)
{
    int answer = IDCANCEL;
    UiCall([&] { answer = g_sink.load()->Show(text, caption, style); });
    return answer;
}

int AfxMessageBox(const QString& text, unsigned style)
{
    return ShowMessageBox(text, LoadResString(AFX_IDS_APP_TITLE), style);
}

int AfxMessageBox(int string_id, unsigned style)
{
    return AfxMessageBox(LoadResString(string_id), style);
}

void MessageBeep()
{
    UiCall([] { QApplication::beep(); });
}
