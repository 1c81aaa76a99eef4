// test_source_dlg.cpp -- the source and destination dialog: captions by
// mode, when OK is offered, the names it makes, and files it cannot open.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "shell/config_source_dlg.h"
#include "tests/support/temp_dir.h"
#include "tests/uikit/support/transfer_script.h"
#include "uikit/profile.h"
#include "uikit/recent_file_list.h"

namespace {

// Controls are looked up by their numeric id; the same number after "id" is the object name used
// with findChild() further down.
bool checked(QWidget& dialog, int id)
{
    return DialogItem<QAbstractButton>(dialog, id)->isChecked();
}

bool enabled(QWidget& dialog, int id)
{
    return DialogItem<QWidget>(dialog, id)->isEnabled();
}

// A click toggles the box, so it is sent only when the present state differs from the wanted one.
void set_box(QWidget& dialog, int id, bool on)
{
    if (checked(dialog, id) != on)
        ClickItem(dialog, id);
}

// Picks the source and fills its name field as the user would.
void choose(CConfigSourceDlg& dialog, int source, const QString& name)
{
    // The three source buttons have consecutive ids in the order of the SOURCE_ values: 1051 file,
    // 1052 floppy, 1053 network.
    ClickItem(dialog, 1051 + source);
    if (source == CConfigSourceDlg::SOURCE_FILE)
        TypeText(dialog, 1057, name);
    else if (source == CConfigSourceDlg::SOURCE_FLOPPY)
        dialog.findChild<QComboBox*>("id1044")->setCurrentIndex(name == "B:" ? 1 : 0);
    else
        dialog.findChild<QComboBox*>("id1054")->setEditText(name);
}

}  // namespace

class TestSourceDlg : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleFixture> m_fixture;

private slots:
    void init()
    {
        m_fixture = std::make_unique<ConsoleFixture>();
        // When init() fails, Qt Test skips the test function, so no test runs on a console that
        // did not start.
        QVERIFY(m_fixture->started);
    }
    // Dropping the fixture after each test gives the next one a fresh session and an empty message
    // sink.
    void cleanup() { m_fixture.reset(); }

    void captionsFollowTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("source");
        QTest::newRow("open") << 0 << "Open" << "Information to Load:" << "Source";
        QTest::newRow("save") << 1 << "Save" << "Information to Save:" << "Destination";
        QTest::newRow("merge") << 2 << "Merge" << "Information to Merge:" << "Source";
    }
    void captionsFollowTheMode()
    {
        QFETCH(int, mode);
        CConfigSourceDlg dialog;
        dialog.SetMode(mode, true, true);
        // QTEST compares with the named column of the current data row, so the three captions need
        // no QFETCH.
        QTEST(dialog.windowTitle(), "caption");
        QTEST(dialog.findChild<QGroupBox*>("id1046")->title(), "parts");
        QTEST(dialog.findChild<QGroupBox*>("id1056")->title(), "source");
        // It starts on a file, both parts ticked, OK off.
        QVERIFY(checked(dialog, 1051));
        QVERIFY(checked(dialog, 1055));
        QVERIFY(checked(dialog, 1015));
        // Id 1 is the OK button. Both parts are ticked here, so what holds it back is the empty
        // file name.
        QVERIFY(!enabled(dialog, 1));
        QCOMPARE(dialog.findChild<QLabel*>("id1045")->text(), QString("File:"));
        // isHidden() is used because the dialog has not been shown: isVisible() would be false for
        // all three name fields, whichever one had been chosen.
        QVERIFY(!dialog.findChild<QWidget*>("id1057")->isHidden());
        QVERIFY(dialog.findChild<QWidget*>("id1054")->isHidden());
        QVERIFY(dialog.findChild<QWidget*>("id1044")->isHidden());
    }

    void okIsOfferedOnlyForSomethingToDo_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("config");
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<bool>("ok");
        // The rows cover the two conditions separately: a name has to be given, and at least one
        // part that the source can carry has to be ticked.
        QTest::newRow("file without a name") << 0 << "" << true << true << false;
        QTest::newRow("file, configuration") << 0 << "a.flp" << true << false << true;
        QTest::newRow("file, runtime") << 0 << "a.flp" << false << true << true;
        QTest::newRow("file, no part") << 0 << "a.flp" << false << false << false;
        QTest::newRow("floppy, runtime") << 1 << "B:" << false << true << true;
        QTest::newRow("floppy, no part") << 1 << "A:" << false << false << false;
        QTest::newRow("server, configuration") << 2 << "10.1.1.1" << true << false << true;
        QTest::newRow("server without a name") << 2 << "" << true << false << false;
        // An appliance carries the configuration alone.
        QTest::newRow("server, runtime only") << 2 << "10.1.1.1" << false << true << false;
    }
    void okIsOfferedOnlyForSomethingToDo()
    {
        QFETCH(int, source);
        QFETCH(QString, name);
        QFETCH(bool, config);
        QFETCH(bool, runtime);
        CConfigSourceDlg dialog;
        dialog.SetMode(CConfigSourceDlg::MODE_OPEN, true, true);
        // The source is chosen before the boxes are set, because choosing it also decides whether
        // the runtime box can be used.
        choose(dialog, source, name);
        set_box(dialog, 1055, config);
        set_box(dialog, 1015, runtime);
        QTEST(enabled(dialog, 1), "ok");
        // The runtime box depends on the source alone, not on whether OK is offered: it stays
        // usable for a file without a name and is off for the network.
        QCOMPARE(enabled(dialog, 1015), source != CConfigSourceDlg::SOURCE_NETWORK);
    }

    void runtimeBoxStaysOffWithoutARuntimeImage()
    {
        CConfigSourceDlg dialog;
        // The last argument says that there is no runtime image to save, so the box starts
        // unticked and disabled.
        dialog.SetMode(CConfigSourceDlg::MODE_SAVE, true, false);
        QVERIFY(!checked(dialog, 1015));
        QVERIFY(!enabled(dialog, 1015));
        // Coming back from the network source does not turn it on.
        choose(dialog, 2, "10.1.1.1");
        // Going back to a file normally makes the runtime box usable again; here the missing image
        // must still win over the change of source.
        choose(dialog, 0, "x.flp");
        QVERIFY(!enabled(dialog, 1015));
    }

    void namesAreMadeAsTheDocumentSortsThem_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("config");
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<QString>("name");
        // The ticked parts choose the extension: both give .flp, the configuration alone .VKcfg,
        // the runtime image alone .VKrtm. These rows use save mode, where the file need not exist
        // yet; the merge test below shows a missing source being refused.
        QTest::newRow("save both") << 1 << 0 << "/tmp/cfg" << true << true << "/tmp/cfg.flp";
        QTest::newRow("save configuration") << 1 << 0 << "/tmp/cfg" << true << false << "/tmp/cfg.VKcfg";
        QTest::newRow("save runtime") << 1 << 0 << "/tmp/cfg" << false << true << "/tmp/cfg.VKrtm";
        QTest::newRow("a dot in a folder") << 1 << 0 << "/tmp/v1.2/cfg" << true << true << "/tmp/v1.2/cfg";
        // A drive is passed on as its root folder, so "A:" becomes A: with one backslash (doubled
        // here for the C++ literal).
        QTest::newRow("floppy A") << 0 << 1 << "A:" << true << true << "A:\\";
        QTest::newRow("floppy B") << 1 << 1 << "B:" << true << true << "B:\\";
        // A bare address gets the deradod:/ prefix in front and port 77 behind. A port that was
        // typed is kept, as in the next row.
        QTest::newRow("address") << 0 << 2 << "10.1.1.1" << true << false << "deradod:/10.1.1.1:77";
        QTest::newRow("address and port") << 0 << 2 << "10.1.1.1:99" << true << false << "deradod:/10.1.1.1:99";
        // A name that already has the prefix is taken as it stands, and no port is added to it.
        QTest::newRow("prefix given") << 0 << 2 << "deradod:/box" << true << false << "deradod:/box";
        // The prefix test minds case.
        QTest::newRow("prefix in capitals") << 0 << 2 << "DERADOD:/box:77" << true << false
                                            << "deradod:/DERADOD:/box:77";
    }
    void namesAreMadeAsTheDocumentSortsThem()
    {
        QFETCH(int, mode);
        QFETCH(int, source);
        QFETCH(QString, typed);
        QFETCH(bool, config);
        QFETCH(bool, runtime);
        CConfigSourceDlg dialog;
        dialog.SetMode(mode, true, true);
        choose(dialog, source, typed);
        set_box(dialog, 1055, config);
        set_box(dialog, 1015, runtime);
        // The name and the two part flags are read after OK has been clicked, as the results of an
        // accepted dialog.
        ClickItem(dialog, 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTEST(dialog.m_strName, "name");
        // The configuration flag follows its box for all three sources, unlike the runtime flag
        // below.
        QCOMPARE(dialog.m_bConfig, config);
        // An appliance never gets the runtime image.
        QCOMPARE(dialog.m_bRuntime, runtime && source != CConfigSourceDlg::SOURCE_NETWORK);
    }

    // Goes through a missing file, a folder and a readable file on the same dialog, so it also
    // shows that a refused name can be corrected and OK pressed again.
    void openOfAFileThatCannotBeReadStays()
    {
        CConfigSourceDlg dialog;
        dialog.SetMode(CConfigSourceDlg::MODE_MERGE, true, true);
        TempDir dir;
        choose(dialog, 0, QString::fromStdString(dir.path("missing.flp")));
        ClickItem(dialog, 1);
        // A dialog's result is 0 until it is accepted, so this shows that OK did not go through.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(m_fixture->sink.Texts(), QStringList({"Unable to open file.\r\nNo such file or directory\r\n"}));

        // Without this the second comparison would also see the message about the missing file.
        m_fixture->sink.Clear();
        // An empty name gives the folder itself, a path that exists but cannot be opened as a
        // file.
        choose(dialog, 0, QString::fromStdString(dir.path("")));
        ClickItem(dialog, 1);
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(m_fixture->sink.Texts(), QStringList({"Unable to open file.\r\nIs a directory\r\n"}));

        // Three arbitrary bytes are enough to be accepted: the dialog asks whether the file opens,
        // not whether it holds a valid image.
        write_file(dir.path("there.flp"), {1, 2, 3});
        choose(dialog, 0, QString::fromStdString(dir.path("there.flp")));
        ClickItem(dialog, 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void serverListHoldsTheRecentAppliances()
    {
        CRecentFileList& recent = *m_fixture->session->app.m_pRecentFileList;
        // The newest entry comes first, so the four adds leave the list as .3, .1, a.flp, .2. The
        // combo box keeps that order but drops the file and the name with the prefix in capitals,
        // which leaves .1 and .2.
        recent.AddEntry("deradod:/10.0.0.2:77", Qt::CaseInsensitive);
        recent.Add("/cfg/a.flp");
        recent.AddEntry("deradod:/10.0.0.1:77", Qt::CaseInsensitive);
        recent.AddEntry("DERADOD:/10.0.0.3:77", Qt::CaseInsensitive);
        CConfigSourceDlg dialog;
        dialog.SetMode(CConfigSourceDlg::MODE_OPEN, true, true);
        auto* servers = dialog.findChild<QComboBox*>("id1054");
        QStringList items;
        for (int i = 0; i < servers->count(); i++)
            items << servers->itemText(i);
        QCOMPARE(items, QStringList({"deradod:/10.0.0.1:77", "deradod:/10.0.0.2:77"}));
        // Choosing one makes the name, OK and all.
        ClickItem(dialog, 1053);
        // Sending the signal does not move the combo box's own current index, so the dialog has to
        // take the entry from the argument: row 1 is 10.0.0.2.
        emit servers->activated(1);
        QVERIFY(enabled(dialog, 1));
        ClickItem(dialog, 1);
        QCOMPARE(dialog.m_strName, QString("deradod:/10.0.0.2:77"));
    }

    void browseOffersTheFileKinds()
    {
        // The first brackets are part of the text the user reads; the last ones, with patterns
        // separated by spaces, are those Qt filters by.
        QCOMPARE(CConfigSourceDlg::FileDialogFilters(CConfigSourceDlg::FILE_FILTER),
                 QStringList({"DeraDod Files(*.flp;*.VKcfg;*.VKrtm) (*.flp *.VKcfg *.VKrtm)",
                              "DeraDod Config Files(*.VKcfg) (*.VKcfg)", "DeraDod Runtime Files(*.VKrtm) (*.VKrtm)",
                              "All files(*.*) (*.*)"}));
        TempDir dir;
        // A new file: the dialog's own question about replacing one is Qt's.
        const QString chosen = QString::fromStdString(dir.path("picked.flp"));
        // Both results start out as failures and are filled in by the callback, so the checks
        // after the click also prove that the file dialog was really run.
        bool confirm_overwrite = false;
        QStringList kinds;
        // The callback has to be in place before the browse button is clicked, because that click
        // runs the file dialog to its end before it returns.
        m_fixture->runner.Expect("QFileDialog", [&](QDialog& shown) {
            auto& files = static_cast<QFileDialog&>(shown);
            // The kinds as the user reads them: each text once, not followed
            // by its patterns again.
            if (auto* combo = files.findChild<QComboBox*>("fileTypeCombo"))
                for (int i = 0; i < combo->count(); i++)
                    kinds << combo->itemText(i);
            // Both conditions are needed: Qt asks about replacing a file only in save mode, and
            // only if the option that turns the question off is not set.
            confirm_overwrite = !files.testOption(QFileDialog::DontConfirmOverwrite) &&
                                files.acceptMode() == QFileDialog::AcceptSave;
            files.selectFile(chosen);
            shown.accept();
            return files.result();
        });
        CConfigSourceDlg dialog;
        dialog.SetMode(CConfigSourceDlg::MODE_SAVE, true, true);
        ClickItem(dialog, 1058);
        QVERIFY(confirm_overwrite);
        QCOMPARE(kinds, QStringList({"DeraDod Files(*.flp;*.VKcfg;*.VKrtm)", "DeraDod Config Files(*.VKcfg)",
                                     "DeraDod Runtime Files(*.VKrtm)", "All files(*.*)"}));
        // The picked path lands in the name field and has the same effect as typing it, so OK
        // becomes available.
        QCOMPARE(dialog.findChild<QLineEdit*>("id1057")->text(), chosen);
        QVERIFY(enabled(dialog, 1));
    }
};

QTEST_MAIN(TestSourceDlg)
#include "test_source_dlg.moc"
