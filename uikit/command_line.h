// command_line.h -- the program's standard command-line switches.
#pragma once

#include <QString>
#include <QStringList>

// A file to open; /p file (print); /pt file printer driver port (print to);
// /dde; /Embedding; /Automation. Switches begin with '-' or '/' and are
// compared without regard to case; a parameter beginning with '/' that is not
// one of the switches is a path. Unknown switches are ignored.
class CCommandLineInfo {
public:
    enum shell_command { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE };

    virtual ~CCommandLineInfo() = default;

    void Parse(const QStringList& arguments);
    virtual void ParseParam(const QString& param, bool flag, bool last);

    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    shell_command m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;

private:
    void ParseParamFlag(const QString& flag);
    void ParseParamNotFlag(const QString& param);
    void ParseLast(bool last);
};
