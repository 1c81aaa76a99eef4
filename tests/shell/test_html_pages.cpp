// test_html_pages.cpp -- the report and help pages of the tree: where their
// files go, what a report page holds, the appliance's reports online and
// offline, and Reload and Save on a page.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "config/config_image.h"
#include "shell/html_page_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "uikit/page_view.h"

namespace {

constexpr int NODE_VERIFICATION = 37;
constexpr int NODE_SUMMARY = 38;
constexpr int NODE_ARP = 41;

QString read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

int mode_of(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Each test has a temporary folder of its own, where the pages without a
// folder beside the program go.
struct PageFixture : ViewFixture {
    PageFixture() { qputenv("TMPDIR", temp.path().toLocal8Bit()); }
    ~PageFixture() { qunsetenv("TMPDIR"); }
    CHtmlPagePanel* show(int node)
    {
        click(node);
        return panel_as<CHtmlPagePanel>();
    }
    QString shown() const
    {
        auto* page = panel() ? panel()->findChild<CWebBrowser2*>("id1188") : nullptr;
        return page ? page->toPlainText() : QString();
    }
    QTemporaryDir temp;
};

}  // namespace

class TestHtmlPages : public QObject {
    Q_OBJECT

private slots:
    void ownReportsAreWrittenBesideTheProgram_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("verification") << NODE_VERIFICATION << "vkrpt100.htm" << "Velk Box Configuration Verification";
        QTest::newRow("summary") << NODE_SUMMARY << "vkrpt101.htm" << "Velk Box Software Configuration Summary";
    }
    void ownReportsAreWrittenBesideTheProgram()
    {
        QFETCH(int, node);
        QFETCH(QString, file);
        QFETCH(QString, title);
        PageFixture f;
        CHtmlPagePanel* panel = f.show(node);
        QVERIFY(panel);
        const QString path = QCoreApplication::applicationDirPath() + "/reports/" + file;
        QCOMPARE(panel->GetPagePath(), path);
        const QString text = read_file(path);
        QVERIFY(text.startsWith("<HTML>\n<BODY BGCOLOR=#ffffff><PRE><CENTER><FONT SIZE=+3><NOBR><B>" + title +
                                "</B></NOBR></FONT>\n"));
        // The version line: the program's version, 21 blanks and the time,
        // the blanks kept on the page as shown.
        const QString time("\\w{3} \\w{3} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
        const QString release = QRegularExpression::escape(get_version_string());
        const QRegularExpression version(
            QString("\n<HR><NOBR>Velk Box Version: %1(&nbsp;){21}%2</NOBR><HR></CENTER>\n").arg(release, time));
        const QRegularExpression shown_version(QString("Velk Box Version: %1[ \\x{a0}]{21}%2").arg(release, time));
        QVERIFY2(shown_version.match(f.shown()).hasMatch(), qPrintable(f.shown().left(300)));
        QVERIFY2(version.match(text).hasMatch(), qPrintable(text.left(300)));
        QVERIFY(text.endsWith("</CENTER></NOBR></HTML>\n"));
        QVERIFY(f.shown().contains(title));
        // Pages are never saved.
        QVERIFY(!f.enabled(ID_SECTION_SAVE));
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void reportLinesStayWholeInASmallWindow()
    {
        // The report's columns line up only on whole lines: at the smallest
        // window they scroll sideways instead of wrapping.
        PageFixture f;
        f.frame()->resize(640, 480);
        f.show(NODE_VERIFICATION);
        auto* page = f.panel()->findChild<CWebBrowser2*>("id1188");
        QVERIFY(page);
        QApplication::processEvents();
        QVERIFY(page->toPlainText().contains("WARNING: Administrator's email address is missing."));
        for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(!block.layout() || block.layout()->lineCount() <= 1, qPrintable(block.text()));
        // The title, wider than the pane, can be scrolled to.
        QVERIFY(page->horizontalScrollBar()->maximum() > 0);
    }

    void summaryFollowsTheConfiguration()
    {
        PageFixture f;
        set_text(f.doc()->m_Config.prefs.company, "Example Networks");
        f.show(NODE_SUMMARY);
        QVERIFY(f.shown().contains("Example Networks"));
        // Shown again, the report is written anew (DNS has no panel that
        // would write a section back).
        f.click(2);
        set_text(f.doc()->m_Config.prefs.company, "Other Company");
        f.show(NODE_SUMMARY);
        QVERIFY(f.shown().contains("Other Company"));
    }

    void applianceReports()
    {
        PageFixture f;
        f.show(NODE_ARP);
        const QString path = QCoreApplication::applicationDirPath() + "/reports/vksrpt2.htm";
        QCOMPARE(read_file(path), QString("<html>Report not available when offline.</html>\n"));
        QVERIFY(f.shown().contains("Report not available when offline."));
        // Reload needs the connection.
        QVERIFY(!f.enabled(ID_SECTION_RELOAD));

        QVERIFY(f.connect_appliance());
        const std::string table = "<html><table><tr><td>10.0.0.1</td><td>00:11:22:33:44:55</td></tr></table></html>";
        f.appliance->set_report(2, table);
        f.doc()->m_bExpertMode = 1;
        QVERIFY(f.enabled(ID_SECTION_RELOAD));
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(read_file(path), QString::fromStdString(table));
        QVERIFY(f.shown().contains("00:11:22:33:44:55"));
        // A report the appliance refuses.
        f.click(NODE_CONTACT);
        f.show(NODE_VERIFICATION);
        QVERIFY(f.show(41 + 1));   // active connections: report 3, not set up
        QCOMPARE(read_file(QCoreApplication::applicationDirPath() + "/reports/vksrpt3.htm"),
                 QString("<html>Error getting report.</html>\n"));
    }

    void helpPagesWithoutTheirFolderComeFromTheTemporaryFolder()
    {
        PageFixture f;
        const QString help = QCoreApplication::applicationDirPath() + "/help";
        if (QDir(help).exists())
            QSKIP("a help folder stands beside the test program");
        const QString own = f.temp.path() + "/vkadmin-" + QString::number(getuid());
        QVERIFY(QDir().mkpath(own));
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile page(own + "/setup.htm");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><h2>Basic Configuration</h2><a href=\"http://example.com/\">away</a></body></html>");
        page.close();
        CHtmlPagePanel* panel = f.show(NODE_BASIC);
        QVERIFY(panel);
        QCOMPARE(panel->GetPagePath(), own + "/setup.htm");
        QVERIFY(f.shown().contains("Basic Configuration"));
        // A link off the machine goes nowhere.
        auto* browser = panel->findChild<CWebBrowser2*>("id1188");
        emit browser->anchorClicked(QUrl("http://example.com/"));
        QVERIFY(browser->source().isLocalFile());
        QVERIFY(f.sink.Texts().isEmpty());
    }

    // A private folder that is refused (here: open to everyone) never sends
    // pages to a shared one; the user's cache folder stands in.
    void pagesFallBackOnlyToAPrivateFolder()
    {
        PageFixture f;
        const QString help = QCoreApplication::applicationDirPath() + "/help";
        if (QDir(help).exists())
            QSKIP("a help folder stands beside the test program");
        const QString planted = f.temp.path() + "/vkadmin-" + QString::number(getuid());
        QVERIFY(QDir().mkpath(planted));
        QFile::setPermissions(planted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                           QFile::ExeOther | QFile::WriteOther);
        qputenv("XDG_CACHE_HOME", (f.temp.path() + "/cache").toLocal8Bit());
        qunsetenv("XDG_RUNTIME_DIR");
        CHtmlPagePanel* panel = f.show(NODE_BASIC);
        QVERIFY(panel);
        const QString path = panel->GetPagePath();
        qunsetenv("XDG_CACHE_HOME");
        QCOMPARE(path, f.temp.path() + "/cache/vkadmin/setup.htm");
        QCOMPARE(mode_of(f.temp.path() + "/cache/vkadmin"), 0700);
    }

    // A report that could not be written shows nothing, not the older or
    // planted page that stands in its file; one that was is owner-only.
    void aFailedWriteShowsNoOtherPage()
    {
        PageFixture f;
        QVERIFY(f.show(NODE_SUMMARY));
        const QString path = QCoreApplication::applicationDirPath() + "/reports/vkrpt101.htm";
        QCOMPARE(mode_of(path), 0600);
        f.click(2);
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write("<html><body>PLANTED PAGE</body></html>");
        page.close();
        // A file size limit makes the page's writing fail.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        f.sink.Clear();
        f.show(NODE_SUMMARY);
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(f.sink.Texts(), QStringList({QString("URL file ( %1 ) could not be opened.\nFile too large").arg(path)}));
        QVERIFY2(!f.shown().contains("PLANTED"), qPrintable(f.shown()));
    }

    void theProgramsHelpPagesAreBuiltBesideIt()
    {
        // The console looks for them in "help" beside its program.
        const QString program = QString::fromUtf8(VKADMIN_PATH);
        const QString help = QFileInfo(program).absolutePath() + "/help";
        for (const char* name : {"setup.htm", "services.htm", "auth.htm", "routing.htm", "objects.htm", "filter.htm",
                                 "passthru.htm", "nat.htm", "runtime.htm", "reports.htm", "sysactvy.htm"})
            QVERIFY2(QFile::exists(help + "/" + name), name);
    }

    void aReportThatCannotBeWrittenSaysSo()
    {
        PageFixture f;
        CHtmlPagePanel* panel = f.show(NODE_SUMMARY);
        QVERIFY(panel);
        f.sink.Clear();
        const QString missing = f.temp.path() + "/no/such/folder/vkrpt101.htm";
        panel->WriteReportPage(missing);
        QCOMPARE(f.sink.Texts().size(), 1);
        QCOMPARE(f.sink.Texts()[0], QString("URL file ( %1 ) could not be opened.\nNo such file or directory").arg(missing));
    }
};

QTEST_MAIN(TestHtmlPages)
#include "test_html_pages.moc"
