// message_sink.cpp -- the default message box and the sink switch.
#include "uikit/message_sink.h"

#include <QApplication>
#include <QMessageBox>

#include <atomic>

#include "uikit/res_strings.h"
#include "uikit/ui_call.h"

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

}  // namespace

int CDefaultMessageSink::Show(const QString& text, const QString& caption, unsigned style)
{
    button_set set = buttons_of(style);
    QMessageBox box(icon_of(style), caption, text, set.first | set.second | set.third,
                    QApplication::activeWindow());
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
