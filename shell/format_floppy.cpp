// format_floppy.cpp -- formatting floppies.
#include "shell/format_floppy.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

#include "platform/sector_device.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// The device number class of the floppy drives.
constexpr unsigned FLOPPY_MAJOR = 2;

bool is_floppy_drive(int drive)
{
    const std::string path = sector_drive_path(static_cast<unsigned>(drive));
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && major(st.st_rdev) == FLOPPY_MAJOR;
}

}  // namespace

int FormatFloppyDrive(QWidget*, int drive, int kind, int quick)
{
    if (drive < 0 || drive > 1 || kind < 0 || quick < 0)
        return FORMAT_BAD_PARAMS;
    if (!is_floppy_drive(drive))
        return FORMAT_NOT_FLOPPY;
    // This system offers the console no service that formats a disk.
    return FORMAT_UNABLE;
}

void ReportFormatResult(int result)
{
    if (result == FORMAT_DONE)
        return;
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
