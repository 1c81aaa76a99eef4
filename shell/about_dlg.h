// about_dlg.h -- Help > About.
#pragma once

#include <QDialog>

class QLabel;

// "About VKAdmin": the program's version and build.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* m_pBuild;        // 1076
    QLabel* m_pEncryption;   // 1232, hidden
    QLabel* m_pVersion;      // 1293
};
