// data_exchange.cpp -- the exchange object and UpdateData.
#include "uikit/data_exchange.h"

#include <QComboBox>
#include <QLineEdit>

// Carries one pass of values between a window's controls and its members. UpdateData creates the
// exchange object and hands it to DoDataExchange, where an override prepares each control in turn.
// Fail uses the control prepared last and leaves by an exception, which UpdateData turns into
// false. Members stored before the failure keep their new values.
CDataExchange::CDataExchange(QWidget* dlg_wnd, bool save_and_validate)
    : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dlg_wnd)
{
}

QWidget* CDataExchange::PrepareCtrl(int id)
{
    // findChild also searches nested children, so controls inside group boxes are found.
    QWidget* control = m_pDlgWnd ? m_pDlgWnd->findChild<QWidget*>(ControlName(id)) : nullptr;
    m_pLastControl = control;
    // Cleared for each control, so a failure on a button does not act on an earlier edit's flag;
    // PrepareEditCtrl sets it again afterwards.
    m_bEditLastControl = false;
    return control;
}

QWidget* CDataExchange::PrepareEditCtrl(int id)
{
    QWidget* control = PrepareCtrl(id);
    m_bEditLastControl = control != nullptr;
    return control;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_pLastControl) {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
        if (m_bEditLastControl) {
            // A combo box that is not editable has no line edit and only gets the focus.
            if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl))
                edit->selectAll();
            else if (auto* combo = qobject_cast<QComboBox*>(m_pLastControl); combo && combo->lineEdit())
                combo->lineEdit()->selectAll();
        }
    }
    // Thrown in both directions and even without a control; only the focusing depends on them.
    throw CUserException();
}

CDialogWnd::CDialogWnd(QWidget* parent) : QWidget(parent) {}

CDialogWnd::~CDialogWnd() = default;

bool CDialogWnd::UpdateData(bool save_and_validate)
{
    CDataExchange dx(this, save_and_validate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return false;
    }
    return true;
}

QWidget* CDialogWnd::GetDlgItem(int id) const
{
    return findChild<QWidget*>(ControlName(id));
}

void CDialogWnd::DoDataExchange(CDataExchange*) {}

QString ControlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}
