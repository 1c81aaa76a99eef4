// test_profile.cpp -- the settings file: values, sections, owner-only.
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

#include "tests/uikit/support/settings_sandbox.h"
#include "uikit/profile.h"

namespace {

// Checks CProfile against a real settings file that a SettingsSandbox names. Each test sets up the
// sandbox before it opens a profile, and the first test confirms that the profile's FileName() is
// the sandbox's file. One test writes with one profile object and reads back with another; the
// second watches the permission bits through mode_of after each write.
mode_t mode_of(const QString& path)
{
    struct stat info {};
    // A failed stat gives 0, which equals neither 0600 nor 0700, so a missing file fails the
    // comparison instead of passing unseen.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type bits that st_mode also carries: a regular file's 0100600 becomes 0600.
    return info.st_mode & 07777;
}

}  // namespace

class TestProfile : public QObject {
    Q_OBJECT

private slots:
    void valuesRoundTrip()
    {
        SettingsSandbox sandbox;
        {
            // The inner scope destroys this profile before the next one opens, so the checks below
            // read what another object stored.
            CProfile profile("ZPL", "VKAdmin");
            QVERIFY(profile.WriteProfileString("Window size", "Rect", "0100 0050 0700 0550"));
            QVERIFY(profile.WriteProfileInt("Settings", "Default Product", 5));
            // The length is given because the data begins with a zero byte, where a plain C string
            // would end.
            QVERIFY(profile.WriteProfileBinary("VKAdmin", "BarState", QByteArray("\0\1\2", 3)));
            QVERIFY(profile.WriteProfileString("MRU IP", "IP0", ""));
        }
        CProfile profile("ZPL", "VKAdmin");
        QCOMPARE(profile.FileName(), sandbox.SettingsFile());
        QCOMPARE(profile.GetProfileString("Window size", "Rect"), QString("0100 0050 0700 0550"));
        QCOMPARE(profile.GetProfileInt("Settings", "Default Product", 2), 5);
        QCOMPARE(profile.GetProfileInt("Settings", "Missing", 2), 2);
        // The entry exists but holds four groups of digits, not one number, so the default 7 comes
        // back.
        QCOMPARE(profile.GetProfileInt("Window size", "Rect", 7), 7);
        QCOMPARE(profile.GetProfileBinary("VKAdmin", "BarState"), QByteArray("\0\1\2", 3));
        // An empty entry is there; a missing one gives the default.
        QCOMPARE(profile.GetProfileString("MRU IP", "IP0", "none"), QString(""));
        QCOMPARE(profile.GetProfileString("MRU IP", "IP1", "none"), QString("none"));
        QVERIFY(profile.DeleteProfileSection("MRU IP"));
        // The same call returned an empty string before the section was deleted; getting the
        // default now shows that the entry is gone, not just blank.
        QCOMPARE(profile.GetProfileString("MRU IP", "IP0", "none"), QString("none"));
        QVERIFY(profile.DeleteProfileEntry("Window size", "Rect"));
        QCOMPARE(profile.GetProfileString("Window size", "Rect", "none"), QString("none"));
    }

    void fileStaysOwnerOnly()
    {
        SettingsSandbox sandbox;
        CProfile profile("ZPL", "VKAdmin");
        QVERIFY(profile.WriteProfileString("KEY", "KEY0", "00112233"));
        QCOMPARE(mode_of(sandbox.SettingsFile()), mode_t(0600));
        QCOMPARE(mode_of(QFileInfo(sandbox.SettingsFile()).absolutePath()), mode_t(0700));
        // Every later write rewrites the file through a new one.
        for (int i = 0; i < 3; i++) {
            QVERIFY(profile.WriteProfileInt("Settings", "Default Product", i));
            QCOMPARE(mode_of(sandbox.SettingsFile()), mode_t(0600));
        }
        // A file left readable by others is put right at the next write.
        QVERIFY(::chmod(QFile::encodeName(sandbox.SettingsFile()).constData(), 0644) == 0);
        // The write goes to another section than the ones before, so any write has to restore the
        // mode, not just one to a known entry.
        QVERIFY(profile.WriteProfileString("HOST", "host0", "10.0.0.1"));
        QCOMPARE(mode_of(sandbox.SettingsFile()), mode_t(0600));
    }
};

QTEST_MAIN(TestProfile)
#include "test_profile.moc"
