// modal_script.cpp -- scripted modal dialogs.
#include "tests/uikit/support/modal_script.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "uikit/modal.h"

// Answers modal dialogs from a script, so that tests run without a user. While it lives, the
// object is the installed modal runner: Run looks up the step registered through Expect under the
// dialog's object name and lets it drive the dialog. A dialog without a step is noted and
// rejected. The free functions are for use inside steps, to type, click and wait.
CScriptedModalRunner::CScriptedModalRunner()
{
    SetModalRunner([this](QDialog& dialog) { return Run(dialog); });
}

CScriptedModalRunner::~CScriptedModalRunner()
{
    SetModalRunner(nullptr);
}

void CScriptedModalRunner::Expect(const QString& name, step s)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_steps.emplace_back(name, std::move(s));
}

QStringList CScriptedModalRunner::Ran() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ran;
}

QStringList CScriptedModalRunner::Unscripted() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_unscripted;
}

int CScriptedModalRunner::Pending() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_steps.size());
}

int CScriptedModalRunner::Run(QDialog& dialog)
{
    step s;
    {
        // The lock covers only the lookup. A step may open another dialog, which comes back into
        // Run, and this mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> guard(m_lock);
        m_ran << dialog.objectName();
        for (auto it = m_steps.begin(); it != m_steps.end(); ++it)
            if (it->first == dialog.objectName()) {
                s = std::move(it->second);
                // Each step serves one dialog; two steps under the same name are used in the order
                // they were added.
                m_steps.erase(it);
                break;
            }
        if (!s)
            m_unscripted << dialog.objectName();
    }
    // Connected before the step runs, so that WaitForDialogEnd can see an end that has already
    // happened.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog] { dialog.setProperty("ended", true); });
    if (!s) {
        dialog.reject();
        return QDialog::Rejected;
    }
    return s(dialog);
}

// The condition is tested before the deadline, so even a timeout of 0 checks it once.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // As QTRY_VERIFY waits: events go on meanwhile.
        QTest::qWait(5);
    }
    return true;
}

// Relies on the property set in Run, so it suits only dialogs that came through there. A timeout
// gives -1, apart from Rejected (0) and Accepted (1).
int WaitForDialogEnd(QDialog& dialog, int timeout_ms)
{
    if (!WaitUntil([&] { return dialog.property("ended").toBool(); }, timeout_ms))
        return -1;
    return dialog.result();
}

void TypeText(QWidget& dialog, int id, const QString& text)
{
    // Only what a user could reach: an enabled field.
    QLineEdit* edit = DialogItem<QLineEdit>(dialog, id);
    if (!edit || !edit->isEnabled() || edit->isReadOnly())
        return;
    edit->setText(text);
    // setText does not emit textEdited, so it is sent by hand for code that reacts to typing only.
    emit edit->textEdited(text);
}

void ClickItem(QWidget& dialog, int id)
{
    QAbstractButton* button = DialogItem<QAbstractButton>(dialog, id);
    if (button && button->isEnabled())
        button->click();
}
