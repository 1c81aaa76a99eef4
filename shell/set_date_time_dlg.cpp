// set_date_time_dlg.cpp -- the Set Date/Time dialog.
#include "shell/set_date_time_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <ctime>

#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"

namespace {

// Fills out with the UTC fields of a count of seconds since the epoch. False means the year does
// not fit a tm, and out is then not to be used.
bool break_down(int64_t time, std::tm* out)
{
    const std::time_t t = static_cast<std::time_t>(time);
    return gmtime_r(&t, out) != nullptr;
}

QString format(const std::tm& tm, const char* pattern)
{
    char text[80] = {};
    std::strftime(text, sizeof text, pattern, &tm);
    return QString::fromLatin1(text);
}

}  // namespace

CSetDateTimeDlg::CSetDateTimeDlg(int64_t time, QWidget* parent) : QDialog(parent), m_time(time)
{
    setObjectName(ControlName(IDD_SET_DATE_TIME));
    setWindowTitle(QStringLiteral("Set Date/Time"));
    std::tm tm{};
    // When the time cannot be broken down, the three strings stay empty and the dialog opens with
    // blank fields.
    if (break_down(time, &tm)) {
        m_strDate = format(tm, "%m/%d/%Y");
        m_strTime = format(tm, "%H:%M:%S");
        // Made once from the starting time; typing in the other two fields does not change it.
        m_strLong = format(tm, "%A  %b %d, %Y  %H:%M:%S");
    }
    m_pDate = new QLineEdit(m_strDate, this);
    m_pDate->setObjectName(ControlName(IDC_DATE_TEXT));
    m_pDate->setMaxLength(10);
    m_pTime = new QLineEdit(m_strTime, this);
    m_pTime->setObjectName(ControlName(IDC_TIME_TEXT));
    m_pTime->setMaxLength(8);
    m_pLong = new QLineEdit(m_strLong, this);
    m_pLong->setObjectName(ControlName(IDC_LONG_TEXT));
    m_pLong->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ControlName(IDCANCEL));
    // OK goes through this class's accept and so through ReadBack; Cancel goes straight to QDialog
    // and leaves m_time as it was.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetDateTimeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Date in mm/dd/yyyy format:"), m_pDate);
    form->addRow(QStringLiteral("Time in hh:mm:ss format:"), m_pTime);
    form->addRow(m_pLong);
    form->addRow(buttons);
}

// Checks the date before the time and stops at the first failure, so one OK gives at most one
// message. m_strDate and m_strTime take the typed text even then, but m_time changes only at the
// end.
bool CSetDateTimeDlg::ReadBack()
{
    m_strDate = m_pDate->text();
    m_strTime = m_pTime->text();
    // Answers false every time, so that a check can report and leave in one statement. The field
    // is null when no field is to blame.
    auto refuse = [](const char* message, QLineEdit* field) {
        AfxMessageBox(QString::fromLatin1(message), MB_OK);
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
        return false;
    };
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    const QByteArray date = m_strDate.toLatin1();
    const QByteArray time = m_strTime.toLatin1();
    // %d reads decimal and needs no leading zero: 3/8/2024 and 03/08/2024 give the same three
    // numbers.
    if (std::sscanf(date.constData(), "%d/%d/%d", &month, &day, &year) != 3)
        return refuse("Invalid date format.", m_pDate);
    if (month < 1 || month > 12)
        return refuse("Invalid month.", m_pDate);
    // The month's own length is not looked at here: 02/30/2023 passes and becomes March 2.
    if (day < 1 || day > 31)
        return refuse("Invalid day of month.", m_pDate);
    if (year < 1900)
        return refuse("Invalid year.", m_pDate);
    if (std::sscanf(time.constData(), "%d:%d:%d", &hour, &minute, &second) != 3)
        return refuse("Invalid time format.", m_pTime);
    if (hour < 0 || hour > 23)
        return refuse("Invalid hour.", m_pTime);
    if (minute < 0 || minute > 59)
        return refuse("Invalid minute.", m_pTime);
    if (second < 0 || second > 59)
        return refuse("Invalid second.", m_pTime);
    std::tm tm{};
    if (!break_down(m_time, &tm))
        return refuse("Unable to get current date?", nullptr);
    // tm counts months from 0 and years from 1900, so 07/04/2024 is stored as month 6, day 4, year
    // 124.
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_year = year - 1900;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = 0;
    // As UTC; a day past the month's end runs on into the next month.
    m_time = static_cast<int64_t>(timegm(&tm));
    return true;
}

// A refused field keeps the dialog open for another try.
void CSetDateTimeDlg::accept()
{
    if (ReadBack())
        QDialog::accept();
}
