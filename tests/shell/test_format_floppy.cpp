// test_format_floppy.cpp -- File > Format A: Floppy on a floppy image: the
// file system written passes the FAT checker and is listed by mtools; Cancel,
// a failing write and a drive that is no floppy give their codes.
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <vector>

#include "platform/sector_device.h"
#include "shell/format_floppy.h"
#include "shell/format_floppy_dlg.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uikit/support/modal_script.h"

namespace {

constexpr qint64 DISK_BYTES = qint64(FLOPPY_TOTAL_SECTORS) * SECTOR_SIZE;

QString make_image(TempDir& dir, qint64 size, char fill)
{
    const QString path = QString::fromStdString(dir.path("disk.flp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QByteArray(size, fill));
    return path;
}

// Runs a checker on the image: its exit code, -1 when it is not installed.
int run_tool(const QString& tool, const QStringList& arguments, QString* output = nullptr)
{
    const QString program = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -2;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitCode();
}

// Chooses quick or full in the format dialog and starts it.
CScriptedModalRunner::step start_format(bool quick)
{
    return [quick](QDialog& d) {
        auto& dialog = static_cast<CFormatFloppyDlg&>(d);
        dialog.show();
        QRadioButton* choice = quick ? dialog.m_rbQuick : dialog.m_rbFull;
        // On the button's mark, where a click takes.
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
        QTest::mouseClick(dialog.m_btnStart, Qt::LeftButton);
        return WaitForDialogEnd(dialog);
    };
}

}  // namespace

class TestFormatFloppy : public QObject {
    Q_OBJECT

private slots:
    // Qt paints large windows on its thread pool; one pool thread keeps that
    // work in one place, which the thread checker follows.
    void initTestCase() { QThreadPool::globalInstance()->setMaxThreadCount(1); }
    void cleanup() { sector_set_fault(nullptr); }

    void formatsAnImageTheCheckersAccept_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<qint64>("size");
        QTest::newRow("quick, an empty file") << true << qint64(0);
        QTest::newRow("quick over old data") << true << DISK_BYTES;
        QTest::newRow("full over old data") << false << DISK_BYTES;
    }
    void formatsAnImageTheCheckersAccept()
    {
        QFETCH(bool, quick);
        QFETCH(qint64, size);
        ViewFixture f;
        TempDir dir;
        const QString image = make_image(dir, size, '\xA5');
        QVERIFY(!image.isEmpty());
        sector_set_drive_path(0, QFile::encodeName(image).constData());
        CScriptedModalRunner runner;
        runner.Expect("formatFloppyDialog", start_format(quick));
        QVERIFY(f.run(ID_FILE_FORMAT_A));
        sector_set_drive_path(0, nullptr);
        QVERIFY2(f.sink.Texts().isEmpty(), qPrintable(f.sink.Texts().join("|")));
        QCOMPARE(QFileInfo(image).size(), DISK_BYTES);
        QString report;
        const int fsck = run_tool("fsck.fat", {"-n", image}, &report);
        if (fsck == -1)
            QSKIP("fsck.fat (dosfstools) is not installed");
        QVERIFY2(fsck == 0, qPrintable(report));
        const int mdir = run_tool("mdir", {"-i", image, "::"}, &report);
        if (mdir != -1)
            QVERIFY2(mdir == 0, qPrintable(report));
        QFile file(image);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray disk = file.readAll();
        // A full format leaves no old byte in the free space.
        const QByteArray data = disk.mid(FAT12_SYSTEM_SECTORS * SECTOR_SIZE);
        QCOMPARE(data.count('\xA5') == 0, !quick || size == 0);
    }

    void cancelAndFailuresGiveTheirCodes()
    {
        ViewFixture f;
        TempDir dir;
        const QString image = make_image(dir, DISK_BYTES, 0);
        sector_set_drive_path(0, QFile::encodeName(image).constData());
        CScriptedModalRunner runner;
        // Cancel before Start.
        runner.Expect("formatFloppyDialog", [](QDialog& dialog) {
            dialog.show();
            QTest::mouseClick(dialog.findChild<QPushButton*>("id2"), Qt::LeftButton);
            return dialog.result();
        });
        QVERIFY(f.run(ID_FILE_FORMAT_A));
        // A write that fails.
        sector_fault fault;
        fault.bad_sector = 10;
        fault.bad_ops = SECTOR_FAULT_WRITE;
        sector_set_fault(&fault);
        runner.Expect("formatFloppyDialog", start_format(true));
        QVERIFY(f.run(ID_FILE_FORMAT_A));
        sector_set_fault(nullptr);
        // A folder is neither a floppy device nor an image.
        sector_set_drive_path(0, dir.path("").c_str());
        QVERIFY(f.run(ID_FILE_FORMAT_A));
        sector_set_drive_path(0, nullptr);
        QCOMPARE(f.sink.Texts(), QStringList({"Aborted. (return code -2)", "Unable to format. (return code -3)",
                                              "Not a floppy drive. (return code -4)"}));
        QCOMPARE(runner.Unscripted(), QStringList());
    }

    void cancelDuringAFullFormatStopsIt()
    {
        TempDir dir;
        const QString image = make_image(dir, DISK_BYTES, '\xA5');
        const QByteArray path = QFile::encodeName(image);
        sector_set_drive_path(0, path.constData());
        const int fd = sector_open_drive(0, 1);
        sector_set_drive_path(0, nullptr);
        QVERIFY(fd >= 0);
        std::atomic<uint8_t> cancel{0};
        int calls = 0;
        const int result = FormatFloppyWrite(fd, floppy_target::image, false, cancel, [&](int) {
            if (++calls == 3)
                cancel.store(1);
        });
        sector_close(fd);
        QCOMPARE(result, FORMAT_ABORTED);
        QCOMPARE(calls, 3);
    }
};

QTEST_MAIN(TestFormatFloppy)
#include "test_format_floppy.moc"
