// scripted_sink.cpp -- the recording message sink.
#include "tests/uikit/support/scripted_sink.h"

#include <QStringList>

#include "uikit/ui_call.h"

// Swaps itself in as the current message sink and puts the one it replaced back on destruction, so
// nested sinks must go in reverse order of creation. Show records each message under the lock,
// then takes the oldest queued answer or falls back to a default; readers get copies, which stay
// valid after Clear.
CScriptedMessageSink::CScriptedMessageSink() : m_pPrevious(SetMessageSink(this)) {}

CScriptedMessageSink::~CScriptedMessageSink()
{
    SetMessageSink(m_pPrevious);
}

void CScriptedMessageSink::Answer(int answer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.push_back(answer);
}

int CScriptedMessageSink::Show(const QString& text, const QString& caption, unsigned style)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.append({text, caption, style, IsGuiThread()});
    if (!m_answers.empty()) {
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    // Reached only with the answer queue empty. The mask drops the icon bits, so MB_YESNO with an
    // exclamation icon still gives IDNO.
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

QList<shown_message> CScriptedMessageSink::Messages() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

QStringList CScriptedMessageSink::Texts() const
{
    QStringList texts;
    // Messages() takes m_lock itself. The mutex is not recursive, so holding it here as well would
    // deadlock.
    for (const shown_message& message : Messages())
        texts.append(message.text);
    return texts;
}

void CScriptedMessageSink::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.clear();
}
