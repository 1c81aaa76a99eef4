// message_sink.h -- every message box and question of the console goes here.
#pragma once

#include <QString>

// Message-box styles, combined with |: one button set, one icon, one default.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFMASK = 0xF00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows one message and returns the answer. Called on the GUI thread only.
class CMessageSink {
public:
    virtual ~CMessageSink() = default;
    virtual int Show(const QString& text, const QString& caption, unsigned style) = 0;
};

// The sink that shows a QMessageBox (plain text, never rich text).
class CDefaultMessageSink : public CMessageSink {
public:
    int Show(const QString& text, const QString& caption, unsigned style) override;
};

// Installs a sink (tests script their answers through one); null puts the
// default back. Returns the sink that was installed before.
CMessageSink* SetMessageSink(CMessageSink* sink);

// Shows a message through the installed sink, from any thread (a worker waits
// for the answer).
int ShowMessageBox(const QString& text, const QString& caption, unsigned style);

// A message box titled with the program's name.
int AfxMessageBox(const QString& text, unsigned style = MB_OK);
int AfxMessageBox(int string_id, unsigned style = MB_OK);

// The system's alert sound.
void MessageBeep();
