// format_floppy.cpp -- formatting floppies and floppy images.
#include "shell/format_floppy.h"

#include <fcntl.h>
#include <linux/fd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "config/bytes.h"
#include "platform/sector_device.h"
#include "shell/format_floppy_dlg.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"

namespace {

// The device number class of the floppy drives.
constexpr unsigned FLOPPY_MAJOR = 2;

// The 1.44 MB disk's FAT12 layout.
constexpr uint32_t FAT_COPIES = 2;
// Nine sectors hold 4608 bytes, or 3072 entries of 12 bits. The disk needs 2849: one for each of
// the 2847 data sectors, at one sector per cluster, plus the two reserved entries.
constexpr uint32_t SECTORS_PER_FAT = 9;
constexpr uint32_t ROOT_ENTRIES = 224;
// A root entry takes 32 bytes, so 224 of them fill 7168 bytes, which is 14 sectors.
constexpr uint32_t ROOT_SECTORS = ROOT_ENTRIES * 32 / SECTOR_SIZE;
constexpr uint8_t MEDIA_144 = 0xF0;
// One boot sector, 18 FAT sectors and 14 root sectors make 33. Changing any part of the layout
// without the public constant stops the build here.
static_assert(1 + FAT_COPIES * SECTORS_PER_FAT + ROOT_SECTORS == FAT12_SYSTEM_SECTORS);

// Sectors written at a time, and the share of a full format's progress that
// the track format takes on a device.
constexpr uint32_t WRITE_STEP = FLOPPY_SECTORS_PER_TRACK;
constexpr int TRACK_SHARE = 50;

// A disk that is started from says so and waits for another one.
constexpr uint8_t BOOT_CODE[] = {0xCD, 0x18, 0xEB, 0xFE};   // int 18h; jmp $

// Counts a short write as a failure: 18 sectors succeed only if 9216 bytes are reported written.
bool full_write(int fd, uint32_t first, const uint8_t* data, uint32_t count)
{
    return sector_write(fd, first, data, count) == static_cast<ssize_t>(count * SECTOR_SIZE);
}

// The kernel's floppy format requests, one track at a time.
int format_tracks(int fd, const std::atomic<uint8_t>& cancel, const std::function<void(int)>& progress)
{
    // The kernel wants the track requests bracketed by a begin and an end request. If the begin
    // fails there is nothing to end, so the function leaves at once.
    if (::ioctl(fd, FDFMTBEG, nullptr) != 0)
        return FORMAT_UNABLE;
    int result = FORMAT_DONE;
    const uint32_t tracks = FLOPPY_CYLINDERS * FLOPPY_HEADS;
    for (uint32_t t = 0; t < tracks && result == FORMAT_DONE; ++t) {
        if (cancel.load()) {
            result = FORMAT_ABORTED;
            break;
        }
        format_descr track{};
        // Both heads of a cylinder are done before the next cylinder: t = 5 gives track 2, head 1,
        // and the 160 steps end at track 79, head 1.
        track.track = t / FLOPPY_HEADS;
        track.head = t % FLOPPY_HEADS;
        if (::ioctl(fd, FDFMTTRK, &track) != 0)
            result = FORMAT_UNABLE;
        // With 160 tracks, the 80th reports 25 and the last reports 50, where the sector writing
        // takes over.
        progress(static_cast<int>((t + 1) * TRACK_SHARE / tracks));
    }
    // The end request is sent after an abort or a failed track too. Its own failure counts only if
    // all went well before, so an earlier result is not overwritten.
    if (::ioctl(fd, FDFMTEND, nullptr) != 0 && result == FORMAT_DONE)
        result = FORMAT_UNABLE;
    return result;
}

}  // namespace

floppy_target FloppyTarget(const std::string& path)
{
    // stat follows symbolic links, so a link to a floppy device is classed as a device. An empty
    // path or one that cannot be examined gives none.
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return floppy_target::none;
    if (S_ISBLK(st.st_mode) && major(st.st_rdev) == FLOPPY_MAJOR)
        return floppy_target::device;
    if (S_ISREG(st.st_mode))
        return floppy_target::image;
    return floppy_target::none;
}

void Fat12SystemArea(uint32_t volume_id, uint8_t* sectors)
{
    // Zero marks a FAT entry as free and a root entry as unused, so clearing the area already
    // makes an empty disk. The code below fills in just the bytes that differ.
    std::memset(sectors, 0, FAT12_SYSTEM_SECTORS * SECTOR_SIZE);
    uint8_t* boot = sectors;
    boot[0] = 0xEB;   // jump over the parameters to the boot code
    // The jump counts from the byte after its two-byte instruction: 2 + 0x3C = 62, the offset
    // where BOOT_CODE is copied. The two have to move together.
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::memcpy(boot + 3, "VKADMIN ", 8);
    put_le16(boot + 11, SECTOR_SIZE);
    boot[13] = 1;                                   // sectors per cluster
    put_le16(boot + 14, 1);                         // reserved sectors
    boot[16] = FAT_COPIES;
    put_le16(boot + 17, ROOT_ENTRIES);
    // The 2880 sectors fit this 16-bit count, which is why the 32-bit count further on stays zero.
    put_le16(boot + 19, FLOPPY_TOTAL_SECTORS);
    boot[21] = MEDIA_144;
    put_le16(boot + 22, SECTORS_PER_FAT);
    put_le16(boot + 24, FLOPPY_SECTORS_PER_TRACK);
    put_le16(boot + 26, FLOPPY_HEADS);
    put_le32(boot + 28, 0);                         // hidden sectors
    put_le32(boot + 32, 0);                         // large sector count: unused
    boot[36] = 0;                                   // drive number (A:)
    boot[38] = 0x29;                                // the extended fields follow
    put_le32(boot + 39, volume_id);
    std::memcpy(boot + 43, "NO NAME    ", 11);
    std::memcpy(boot + 54, "FAT12   ", 8);
    std::memcpy(boot + 62, BOOT_CODE, sizeof BOOT_CODE);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    // Each FAT starts with the media byte and the end mark of cluster 1.
    for (uint32_t copy = 0; copy < FAT_COPIES; ++copy) {
        // The copies start at sector 1 and sector 10, directly after the boot sector and after
        // each other.
        uint8_t* fat = sectors + (1 + copy * SECTORS_PER_FAT) * SECTOR_SIZE;
        // Read as packed 12-bit entries, the bytes F0 FF FF are 0xFF0 and 0xFFF. The low byte of
        // the first repeats the boot sector's media byte.
        fat[0] = MEDIA_144;
        fat[1] = 0xFF;
        fat[2] = 0xFF;
    }
}

int FormatFloppyWrite(int fd, floppy_target target, bool quick, const std::atomic<uint8_t>& cancel,
                      const std::function<void(int percent)>& progress)
{
    // Where the sector writing starts on the progress scale: 50 after a track format, 0 for an
    // image file, which has no tracks to format.
    int base = 0;
    if (!quick && target == floppy_target::device) {
        int tracks = format_tracks(fd, cancel, progress);
        if (tracks != FORMAT_DONE)
            return tracks;
        base = TRACK_SHARE;
    }
    if (cancel.load())
        return FORMAT_ABORTED;
    std::vector<uint8_t> system(FAT12_SYSTEM_SECTORS * SECTOR_SIZE);
    const uint32_t volume_id = static_cast<uint32_t>(std::time(nullptr)) ^ (static_cast<uint32_t>(::getpid()) << 16);
    Fat12SystemArea(volume_id, system.data());
    if (!full_write(fd, 0, system.data(), FAT12_SYSTEM_SECTORS))
        return FORMAT_UNABLE;
    if (quick) {
        // An image file holds the whole disk, however short it was.
        struct stat st;
        const off_t size = static_cast<off_t>(FLOPPY_TOTAL_SECTORS) * SECTOR_SIZE;
        // Only a short image is extended, up to 1474560 bytes; a longer one keeps its length.
        // Quick formatting leaves the old contents of the data sectors in place.
        if (target == floppy_target::image && ::fstat(fd, &st) == 0 && st.st_size < size && ::ftruncate(fd, size) != 0)
            return FORMAT_UNABLE;
    } else {
        const std::vector<uint8_t> empty(WRITE_STEP * SECTOR_SIZE, 0);
        for (uint32_t first = FAT12_SYSTEM_SECTORS; first < FLOPPY_TOTAL_SECTORS; first += WRITE_STEP) {
            // A cancel at this point leaves the new, empty system area on the disk, since it was
            // written before the loop.
            if (cancel.load())
                return FORMAT_ABORTED;
            // The 2847 sectors after the system area are not a multiple of 18, so the last of the
            // 159 steps writes 3 sectors.
            const uint32_t count = std::min(WRITE_STEP, FLOPPY_TOTAL_SECTORS - first);
            if (!full_write(fd, first, empty.data(), count))
                return FORMAT_UNABLE;
            // For an image, the first step ends at sector 51 and reports 51 * 100 / 2880 = 1. On a
            // device the same step adds 0 to the base of 50.
            progress(base + static_cast<int>(static_cast<uint64_t>(first + count) * (100 - base) / FLOPPY_TOTAL_SECTORS));
        }
    }
    // Write errors can surface only when buffered data is flushed, so success is not reported
    // before fsync has returned.
    if (::fsync(fd) != 0 || !sector_reset(fd))
        return FORMAT_UNABLE;
    progress(100);
    return FORMAT_DONE;
}

int FormatFloppyDrive(QWidget* window, int drive, int kind, int quick)
{
    if (drive < 0 || drive > 1 || kind < 0 || quick < 0)
        return FORMAT_BAD_PARAMS;
    const floppy_target target = FloppyTarget(sector_drive_path(static_cast<unsigned>(drive)));
    if (target == floppy_target::none)
        return FORMAT_NOT_FLOPPY;
    CFormatFloppyDlg dialog(static_cast<unsigned>(drive), target, quick != 0, window);
    DoModal(dialog);
    // The dialog lives on this stack frame, so its result can still be read after the modal loop
    // has ended.
    return dialog.m_nResult;
}

void ReportFormatResult(int result)
{
    if (result == FORMAT_DONE)
        return;
    // Stands for a code that the switch does not know; the number itself is still shown in the
    // message.
    int text = IDS_FORMAT_UNKNOWN;
    switch (result) {
    case FORMAT_BAD_PARAMS:
        text = IDS_FORMAT_BAD_PARAMS;
        break;
    case FORMAT_ABORTED:
        text = IDS_FORMAT_ABORTED;
        break;
    case FORMAT_UNABLE:
        text = IDS_FORMAT_FAILED;
        break;
    case FORMAT_NOT_FLOPPY:
        text = IDS_NOT_FLOPPY;
        break;
    default:
        break;
    }
    const QString message = LoadResString(IDS_FORMAT_RETURN_CODE).replace(QLatin1String("%s"), LoadResString(text))
                                .replace(QLatin1String("%d"), QString::number(result));
    ShowMessageBox(message, QStringLiteral("Error"), MB_ICONINFORMATION);
}
