// set_date_time_dlg.h -- the appliance clock as a date and a time to edit.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QLineEdit;

constexpr int IDD_SET_DATE_TIME = 213;
constexpr int IDC_DATE_TEXT = 1011;
constexpr int IDC_TIME_TEXT = 1012;
constexpr int IDC_LONG_TEXT = 1013;

// Every time here is UTC, the appliance's clock.
class CSetDateTimeDlg : public QDialog {
    Q_OBJECT
public:
    CSetDateTimeDlg(int64_t time, QWidget* parent);

    // The checks of the fields; on success m_time holds the time typed. A
    // failure shows its message and focuses its field.
    bool ReadBack();
    void accept() override;

    QString m_strDate;
    QString m_strTime;
    QString m_strLong;
    int64_t m_time;

private:
    QLineEdit* m_pDate;
    QLineEdit* m_pTime;
    QLineEdit* m_pLong;
};
