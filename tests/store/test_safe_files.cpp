// Files the stores write: owner-only modes, targets that must not be
// replaced, links and set-id bits, leftovers of interrupted saves, the folder
// sync after a rename, and a full disk under a floppy image.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sector_device.h"
#include "platform/temp_beside.h"
#include "platform/user_temp.h"
#include "store/disk.h"
#include "store/store.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t STREAM_SAVE = STORE_MODE_WRITE;
constexpr uint32_t IMAGE_SAVE = STORE_MODE_KEEP_IMAGE | STORE_MODE_ACCEPT_EMPTY | STORE_MODE_WRITE;

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Saves one record to name as a stream or an image; the result of the
// close, or -1 when the store would not open (errno says why).
int save(const std::string& name, uint32_t mode)
{
    config_store* s = store_create(name.c_str(), mode, nullptr, nullptr);
    if (!s)
        return -1;
    store_write_record(s, "rec", "data", 4);
    return store_close(s, 0);
}

// The process's umask as the system gives it to files made meanwhile.
class SafeFiles : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override { old_mask = umask(022); }
    void TearDown() override { umask(old_mask); }
    TempDir dir;
    mode_t old_mask = 0;
};

TEST_P(SafeFiles, SavedFilesAreOwnerOnly)
{
    // What a target had, and what the saved file has: never more than the
    // owner's read and write, never more than the target allowed.
    struct Case {
        const char* name;
        mode_t before;   // 0: no such file yet
        mode_t after;
    };
    for (const Case& c : {Case{"new", 0, 0600}, Case{"open to all", 0666, 0600}, Case{"group", 0640, 0600},
                          Case{"set-id", 06755, 0600}, Case{"owner only", 0600, 0600}}) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.path(std::string(c.name) + ".cfg");
        if (c.before) {
            write_file(file, {1, 2, 3});
            ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        }
        ASSERT_EQ(save(file, GetParam()), 1) << rmc_last_error_text();
        EXPECT_EQ(mode_of(file) & 07777, c.after);
        EXPECT_TRUE(S_ISREG(mode_of(file)));
    }
    // The umask was never touched.
    EXPECT_EQ(umask(022), 022);
}

TEST_P(SafeFiles, ReadOnlyTargetsAreRefused)
{
    const std::string file = dir.path("locked.cfg");
    write_file(file, {9, 9, 9});
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    errno = 0;
    EXPECT_EQ(save(file, GetParam()), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(rmc_last_error_text(), std::strerror(EACCES));
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(mode_of(file) & 07777, 0444u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"locked.cfg"});
}

TEST_P(SafeFiles, LinksAreReplacedNotFollowed)
{
    const std::string outside = dir.path("elsewhere");
    write_file(outside, {7});
    ASSERT_EQ(::chmod(outside.c_str(), 0666), 0);
    const std::string link = dir.path("linked.cfg");
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    ASSERT_EQ(save(link, GetParam()), 1) << rmc_last_error_text();
    EXPECT_TRUE(S_ISREG(mode_of(link)));
    EXPECT_EQ(mode_of(link) & 07777, 0600u);
    EXPECT_EQ(read_file(outside), std::vector<uint8_t>{7});
    EXPECT_EQ(mode_of(outside) & 07777, 0666u);
}

TEST_P(SafeFiles, LeftoversOfInterruptedSavesGo)
{
    const std::string file = dir.path("conf.cfg");
    auto make = [&](const std::string& name, bool old) {
        const std::string path = dir.path(name);
        write_file(path, std::vector<uint8_t>(100, 1));
        if (old) {
            const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - TEMP_STALE_SECONDS - 5, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
        return path;
    };
    make("conf.cfg.Ab3xY9", true);              // a crash's leftover: goes
    make("conf.cfg.r7Qk2m", false);             // may be another save's, just begun
    const std::string held = make("conf.cfg.Held01", true);
    int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);   // a running save holds it
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    make("conf.cfg.bak", true);                 // not a name of ours
    make("other.cfg.Ab3xY9", true);             // another target's
    make("conf.cfg.Ab3xY9.tmp", true);
    ASSERT_EQ(::symlink(dir.path("other.cfg.Ab3xY9").c_str(), dir.path("conf.cfg.Lnk123").c_str()), 0);

    ASSERT_EQ(save(file, GetParam()), 1) << rmc_last_error_text();
    ::close(fd);
    std::vector<std::string> left = dir.entries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"conf.cfg", "conf.cfg.Ab3xY9.tmp", "conf.cfg.Held01",
                                                       "conf.cfg.Lnk123", "conf.cfg.bak", "conf.cfg.r7Qk2m",
                                                       "other.cfg.Ab3xY9"}));
}

std::vector<std::string> g_synced;

TEST_P(SafeFiles, TheFolderIsSyncedAfterTheRename)
{
    g_synced.clear();
    temp_set_sync_observer([](const char* folder) { g_synced.emplace_back(folder); });
    const std::string file = dir.path("synced.cfg");
    EXPECT_EQ(save(file, GetParam()), 1);
    // A save that fails renames nothing and syncs nothing.
    config_store* s = store_create(file.c_str(), GetParam(), nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(store_close(s, STORE_CLOSE_ABORT), 0);
    temp_set_sync_observer(nullptr);
    EXPECT_EQ(g_synced, std::vector<std::string>{file.substr(0, file.rfind('/'))});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SafeFiles, ::testing::Values(STREAM_SAVE, IMAGE_SAVE),
                         [](const auto& info) { return info.param == STREAM_SAVE ? "stream" : "image"; });

TEST(SafeFolders, PrivateFolderFallsBackOnlyToPrivateOnes)
{
    TempDir dir;
    const std::string uid = std::to_string(geteuid());
    const std::string shared = dir.path("tmp");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    // Planted, and open to everyone: refused.
    ASSERT_EQ(::mkdir((shared + "/vkadmin-" + uid).c_str(), 0755), 0);
    ASSERT_EQ(::chmod((shared + "/vkadmin-" + uid).c_str(), 0755), 0);
    setenv("TMPDIR", shared.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_CACHE_HOME", dir.path("cache").c_str(), 1);
    std::string got;
    ASSERT_EQ(user_temp_dir(got), 1);
    EXPECT_EQ(got, dir.path("cache") + "/vkadmin");
    EXPECT_EQ(mode_of(got) & 07777, 0700u);

    // A cache folder that is not ours to keep private either: nothing.
    ASSERT_EQ(::chmod(got.c_str(), 0750), 0);
    errno = 0;
    EXPECT_EQ(user_temp_dir(got), 0);
    EXPECT_EQ(errno, EACCES);
    unsetenv("TMPDIR");
    unsetenv("XDG_CACHE_HOME");
}

// The floppy drive on a device that is full: the reason is the disk's.
TEST(FullDisk, FloppyImageWriteKeepsNoSpace)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    sector_set_drive_path(0, "/dev/full");
    config_store* s = store_create("A:", IMAGE_SAVE | STORE_MODE_CONFIG_AREA, nullptr, nullptr);
    ASSERT_NE(s, nullptr) << rmc_last_error_text();
    std::vector<uint8_t> image(DISK_IMAGE_BYTES, 0x5a);
    EXPECT_EQ(disk_write_image(s, 1, image.data(), nullptr, nullptr), 0);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(rmc_last_error_text(), std::strerror(ENOSPC));
    store_close(s, STORE_CLOSE_ABORT);
    sector_set_drive_path(0, nullptr);
}

}  // namespace
