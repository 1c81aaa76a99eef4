// config_source_dlg.h -- where a whole configuration comes from or goes to
// (a file, a floppy, an appliance), and which parts travel.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Dialog 171: the source (File 1051, DeraDod floppy 1052, Network 1053),
// one name field for it (file name 1057 with Browse 1058, drive list 1044,
// server 1054) and the parts (Configuration 1055, Runtime 1015). The result
// is a name in the form the document sorts by: a file path, "A:\" or "B:\",
// or an appliance name beginning "deradod:/".
class CConfigSourceDlg : public QDialog {
    Q_OBJECT
public:
    enum mode { MODE_OPEN = 0, MODE_SAVE = 1, MODE_MERGE = 2 };
    enum source { SOURCE_FILE = 0, SOURCE_FLOPPY = 1, SOURCE_NETWORK = 2 };

    // "Unable to open file.\r\n%s\r\n", the system's reason cut to this.
    static constexpr int REASON_MAX = 255;

    explicit CConfigSourceDlg(QWidget* parent = nullptr);

    // Before the dialog runs: captions and starting values of the mode.
    void SetMode(int mode, bool config_allowed, bool runtime_allowed);

    // The Browse file filter, as the framework wrote it ("text|patterns|...").
    static const char* const FILE_FILTER;
    // That filter as Qt's file dialogs take it.
    static QStringList FileDialogFilters(const QString& filter);
    // Sets the console's own (not the desktop's) file dialog up with such a
    // filter, each kind labelled with its text alone: the texts already
    // name their patterns.
    static void SetFileFilter(QFileDialog& dialog, const QString& filter);
    // An appliance name from what was typed as the server.
    static QString ApplianceName(const QString& server);

    QString m_strName;
    bool m_bConfig = false;
    bool m_bRuntime = false;
    int m_nDrive = -1;
    int m_nSource = SOURCE_FILE;
    int m_nMode = MODE_OPEN;

public slots:
    void accept() override;

private:
    void OnInitDialog();
    void ShowSource(int source);
    void UpdateOK();
    void OnServerSelected(int index);
    void OnBrowse();
    void ReadControls();

    QLineEdit* m_wndFileName;    // 1057
    QPushButton* m_wndBrowse;    // 1058
    QPushButton* m_wndOK;        // 1
    QComboBox* m_wndServer;      // 1054
    QComboBox* m_wndDrive;       // 1044
    QCheckBox* m_wndRuntime;     // 1015
    QCheckBox* m_wndConfig;      // 1055
    QGroupBox* m_wndSourceGroup; // 1056
    QGroupBox* m_wndPartsGroup;  // 1046
    QLabel* m_wndLabel;          // 1045
    QRadioButton* m_wndSources[3];   // 1051, 1052, 1053
    QString m_strLabel;
    QString m_strServer;
    int m_nShownSource = SOURCE_FILE;
    bool m_bConfigAllowed = true;
    bool m_bRuntimeAllowed = true;
};
