// command_line.cpp -- parsing the standard switches.
#include "uikit/command_line.h"

namespace {

// Sorts the arguments into switches and parameters and turns them into a shell command, file and
// printer names and run modes. Parse passes each argument to the virtual ParseParam, which records
// it; ParseLast settles the result after the last one. Nothing is reset at the start, so a second
// Parse on the same object adds to the first.
const char* const g_switches[] = {"p", "pt", "dde", "embedding", "automation"};

bool is_known_switch(const QString& name)
{
    for (const char* known : g_switches)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

void CCommandLineInfo::Parse(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); i++) {
        const QString& arg = arguments[i];
        // Together with the test below: "-" alone is a parameter, "/P" is a switch, "/home/a.cfg"
        // is a path, and "-x" is a switch that ParseParamFlag ignores.
        bool last = i + 1 == arguments.size();
        // An absolute path begins with '/' too: only the switches' own names
        // count as switches in that form.
        bool flag = arg.size() > 1 && (arg.startsWith(QLatin1Char('-')) ||
                                       (arg.startsWith(QLatin1Char('/')) && is_known_switch(arg.mid(1))));
        ParseParam(flag ? arg.mid(1) : arg, flag, last);
    }
    // Without arguments the loop never reaches ParseLast, so it is called here.
    if (arguments.isEmpty())
        ParseLast(true);
}

void CCommandLineInfo::ParseParam(const QString& param, bool flag, bool last)
{
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    // ParseLast is private, so an override of ParseParam has to call this version for the result
    // to be settled.
    ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(const QString& flag)
{
    auto is = [&](const char* name) { return flag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // Whole names are compared, so "pt" is never taken for "p". Of several command switches the
    // last one wins.
    if (is("pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (is("p")) {
        m_nShellCommand = FilePrint;
    } else if (is("dde")) {
        m_nShellCommand = FileDDE;
    } else if (is("embedding")) {
        m_bRunEmbedded = true;
        m_bShowSplash = false;
    } else if (is("automation")) {
        m_bRunAutomated = true;
        m_bShowSplash = false;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const QString& param)
{
    // Places fill in order, and the printer places only once "pt" has been seen: "-pt a.cfg P D X"
    // gives file a.cfg, printer P, driver D and port X. Without "pt", everything after the file
    // name is dropped.
    if (m_strFileName.isEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.isEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.isEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.isEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(bool last)
{
    if (!last)
        return;
    // Only the untouched default becomes FileOpen; "-p a.cfg" stays FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}
