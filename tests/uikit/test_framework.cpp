// test_framework.cpp -- the framework stand-ins without a window: command
// line, recent-file list, string table.
#include <QAction>
#include <QDir>
#include <QtTest>

#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/command_line.h"
#include "uikit/profile.h"
#include "uikit/recent_file_list.h"
#include "uikit/res_strings.h"

// Checks how an argument list turns into a command, how paths are completed, how recent files are
// ordered, stored and shown, and how texts are looked up by number. The command line test is data
// driven: commandLine_data fills one row per argument list, and commandLine parses each into a
// fresh object, so nothing carries over between rows. The metatype declared here lets the command
// enum travel as a test column, from addColumn to QFETCH. The recent-file test sets up its
// settings sandbox first, writes one list to a profile and reads it back into a second.
Q_DECLARE_METATYPE(CCommandLineInfo::shell_command)

class TestFramework : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CCommandLineInfo::shell_command>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("splash");
        QTest::addColumn<bool>("embedded");
        using C = CCommandLineInfo;
        QTest::newRow("nothing") << QStringList() << C::FileNew << "" << true << false;
        QTest::newRow("a file") << QStringList{"x.flp"} << C::FileOpen << "x.flp" << true << false;
        // A leading slash marks both switches and absolute paths, so the parser must tell this one
        // from "/p" and return it whole as the file.
        QTest::newRow("an absolute path") << QStringList{"/home/u/x.flp"} << C::FileOpen << "/home/u/x.flp" << true
                                          << false;
        QTest::newRow("/Embedding") << QStringList{"/Embedding"} << C::FileNew << "" << false << true;
        QTest::newRow("-embedding") << QStringList{"-embedding"} << C::FileNew << "" << false << true;
        QTest::newRow("/Automation") << QStringList{"/Automation"} << C::FileNew << "" << false << false;
        QTest::newRow("print") << QStringList{"/p", "x.flp"} << C::FilePrint << "x.flp" << true << false;
        // The arguments after the switch are taken by position; the third, "drv", is passed but
        // not compared.
        QTest::newRow("print to") << QStringList{"-pt", "x.flp", "lp0", "drv", "port"} << C::FilePrintTo << "x.flp"
                                  << true << false;
        QTest::newRow("dde") << QStringList{"/dde"} << C::FileDDE << "" << true << false;
        // The unknown switch is skipped without ending the parse, so the argument after it still
        // becomes the file to open.
        QTest::newRow("unknown switch") << QStringList{"-zz", "y.VKcfg"} << C::FileOpen << "y.VKcfg" << true << false;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(CCommandLineInfo::shell_command, command);
        QFETCH(QString, file);
        QFETCH(bool, splash);
        QFETCH(bool, embedded);
        CCommandLineInfo info;
        info.Parse(args);
        QCOMPARE(info.m_nShellCommand, command);
        QCOMPARE(info.m_strFileName, file);
        QCOMPARE(info.m_bShowSplash, splash);
        QCOMPARE(info.m_bRunEmbedded, embedded);
        if (command == CCommandLineInfo::FilePrintTo) {
            QCOMPARE(info.m_strPrinterName, QString("lp0"));
            QCOMPARE(info.m_strPortName, QString("port"));
        }
    }

    void fullPathKeepsDrivesAndApplianceNames()
    {
        QCOMPARE(AfxFullPath("A:"), QString("A:"));
        QCOMPARE(AfxFullPath("deradod:/10.0.0.1:77"), QString("deradod:/10.0.0.1:77"));
        QCOMPARE(AfxFullPath("/tmp/../tmp/x.flp"), QString("/tmp/x.flp"));
        QCOMPARE(AfxFullPath("x.flp"), QDir::current().absoluteFilePath("x.flp"));
    }

    void recentFileListAddRemoveAndStore()
    {
        // Declared before the profile, so it is in place when the profile is built and is
        // destroyed after it.
        SettingsSandbox sandbox;
        CProfile profile("ZPL", "VKAdmin");
        CRecentFileList list("Recent File List", "File%d", 4);
        // Five names go into four slots: the newest sits at index 0 and "/a/1.flp" drops off the
        // end.
        for (const char* name : {"/a/1.flp", "/a/2.flp", "/a/3.flp", "/a/4.flp", "/a/5.flp"})
            list.Add(name);
        QCOMPARE(list[0], QString("/a/5.flp"));
        QCOMPARE(list[3], QString("/a/2.flp"));
        list.Add("/a/3.flp");   // moves up, nothing drops off
        QCOMPARE(QStringList({list[0], list[1], list[2], list[3]}),
                 QStringList({"/a/3.flp", "/a/5.flp", "/a/4.flp", "/a/2.flp"}));
        // Takes out "/a/5.flp"; the later entries close up by one, which leaves index 3 empty.
        list.Remove(1);
        QCOMPARE(list[1], QString("/a/4.flp"));
        QCOMPARE(list[3], QString());
        list.WriteList(profile);
        QCOMPARE(profile.GetProfileString("Recent File List", "File1"), QString("/a/3.flp"));
        // Stored entries count from 1, so index 0 is File1. The empty fourth slot has no entry,
        // hence the default comes back.
        QCOMPARE(profile.GetProfileString("Recent File List", "File4", "gone"), QString("gone"));
        CRecentFileList again("Recent File List", "File%d", 4);
        again.ReadList(profile);
        QCOMPARE(again[2], QString("/a/2.flp"));
    }

    void recentFileMenuTexts()
    {
        CRecentFileList list("Recent File List", "File%d", 3, 30);
        QAction a1, a2, a3;
        // With no files yet, the first action stays visible as a placeholder and the rest are
        // hidden.
        list.UpdateMenu({&a1, &a2, &a3});
        QCOMPARE(a1.text(), QString("Recent File"));
        QVERIFY(a1.isVisible() && !a2.isVisible());
        list.Add(QDir::current().absoluteFilePath("here.flp"));
        list.Add("/very/long/folder/names/that/go/on/config.VKcfg");
        list.Add("deradod:/10.1.2.3:77");
        list.UpdateMenu({&a1, &a2, &a3});
        QCOMPARE(a1.text(), QString("&1 deradod:/10.1.2.3:77"));
        // The shortened path has 28 characters, within the 30 given to the constructor; keeping
        // "/that" as well would make 33.
        QCOMPARE(a2.text(), QString("&2 /very/.../go/on/config.VKcfg"));
        QCOMPARE(a3.text(), QString("&3 here.flp"));
    }

    void stringTable()
    {
        QCOMPARE(LoadResString(134), QString("OFFLINE"));
        QCOMPARE(LoadResString(IDS_CONFIRM_MERGE),
                 QString("Warning! this operation will overwrite the current settings.\r\nDo you want to continue?"));
        QCOMPARE(LoadResString(1552), QString("  This item is currently unavailable."));
        QVERIFY(!HasResString(42));
        QCOMPARE(LoadResString(42), QString());
        QCOMPARE(AfxFormatString1(AFX_IDP_ASK_TO_SAVE, "Untitled"), QString("Save changes to Untitled?"));
    }
};

QTEST_MAIN(TestFramework)
#include "test_framework.moc"
