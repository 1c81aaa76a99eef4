// data_exchange.h -- moving values between a window's controls and its
// members, with validation on the way back: CDataExchange, UpdateData and
// the window that exchanges (CDialogWnd).
#pragma once

#include <QString>
#include <QWidget>

// Thrown by CDataExchange::Fail after a check has shown its own message;
// UpdateData (or the command that ran the exchange) catches it. It never
// leaves the handler that started the exchange.
class CUserException {};

// One exchange over a window's controls. Controls are found by their object
// name "idNNNN".
class CDataExchange {
public:
    // save: controls to members, with validation; otherwise members to controls.
    CDataExchange(QWidget* dlg_wnd, bool save_and_validate);

    // The control of that id, remembered as the one a failure focuses; null
    // when the window has none.
    QWidget* PrepareCtrl(int id);
    // The same for an edit control: a failure also selects its text.
    QWidget* PrepareEditCtrl(int id);

    // Focuses the last prepared control (selecting an edit's text) and throws
    // CUserException.
    [[noreturn]] void Fail();

    bool m_bSaveAndValidate;
    QWidget* m_pDlgWnd;
    QWidget* m_pLastControl = nullptr;
    bool m_bEditLastControl = false;
};

// A widget whose controls exchange their values with members: what a dialog
// window of the framework gave its panels and pages.
class CDialogWnd : public QWidget {
    Q_OBJECT
public:
    explicit CDialogWnd(QWidget* parent = nullptr);
    ~CDialogWnd() override;

    // Runs DoDataExchange in one direction. False when a check failed in the
    // save direction (its message was shown and its control focused).
    virtual bool UpdateData(bool save_and_validate = true);

    // The child control "idNNNN", or null.
    QWidget* GetDlgItem(int id) const;

    virtual void DoDataExchange(CDataExchange* pDX);
};

// The object name of control id: "idNNNN".
QString ControlName(int id);
// The widget, named after its control id.
template <typename T>
T* NamedControl(T* widget, int id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}
