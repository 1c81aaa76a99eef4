// scripted_sink.h -- a message sink for tests: records every message and
// gives the scripted answers.
#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <mutex>

#include "uikit/message_sink.h"

struct shown_message {
    QString text;
    QString caption;
    unsigned style;
    bool on_gui_thread;
};

// Installed while it lives. Unscripted questions are answered with the
// last button of their set (No, Cancel), plain boxes with OK.
class CScriptedMessageSink : public CMessageSink {
public:
    CScriptedMessageSink();
    ~CScriptedMessageSink() override;

    void Answer(int answer);
    int Show(const QString& text, const QString& caption, unsigned style) override;

    QList<shown_message> Messages() const;
    QStringList Texts() const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::deque<int> m_answers;
    QList<shown_message> m_messages;
    CMessageSink* m_pPrevious;
};
