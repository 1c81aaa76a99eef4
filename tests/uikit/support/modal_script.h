// modal_script.h -- scripted answers for the modal dialogs of a test, and
// waiting for something while events go on.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

class QDialog;

// Installed as the modal runner while it lives. Each dialog that runs
// modally goes to the next step scripted for its object name (the step
// fills it in, ends it or not, and answers the dialog's result); a dialog
// without a step is cancelled and noted.
class CScriptedModalRunner {
public:
    using step = std::function<int(QDialog& dialog)>;

    CScriptedModalRunner();
    ~CScriptedModalRunner();
    CScriptedModalRunner(const CScriptedModalRunner&) = delete;
    CScriptedModalRunner& operator=(const CScriptedModalRunner&) = delete;

    void Expect(const QString& name, step s);
    // The object names of the dialogs run so far, in order.
    QStringList Ran() const;
    // Those that found no step.
    QStringList Unscripted() const;
    // Steps still waiting for their dialog.
    int Pending() const;

private:
    int Run(QDialog& dialog);

    mutable std::mutex m_lock;
    std::deque<std::pair<QString, step>> m_steps;
    QStringList m_ran;
    QStringList m_unscripted;
};

// Processes events until done() holds or timeout_ms have passed; answers done().
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 10000);

// Processes events until a dialog that the runner was given has ended; its
// result (-1 on timeout).
int WaitForDialogEnd(QDialog& dialog, int timeout_ms = 10000);

// The dialog's child "idNNNN".
template <typename T>
T* DialogItem(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QStringLiteral("id%1").arg(id));
}

// Replaces the text of an enabled line edit as typing would (its edit
// notices fire).
void TypeText(QWidget& dialog, int id, const QString& text);
// Clicks the button "idNNNN" of the dialog when it is enabled.
void ClickItem(QWidget& dialog, int id);
