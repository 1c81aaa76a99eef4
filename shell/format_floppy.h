// format_floppy.h -- File > Format A: and B: Floppy.
#pragma once

class QWidget;

// Result codes of a format: 0 done, -1 unacceptable parameters, -2 aborted,
// -3 unable to format, -4 not a floppy drive.
constexpr int FORMAT_DONE = 0;
constexpr int FORMAT_BAD_PARAMS = -1;
constexpr int FORMAT_ABORTED = -2;
constexpr int FORMAT_UNABLE = -3;
constexpr int FORMAT_NOT_FLOPPY = -4;

// Formats the floppy in drive index (0 A:, 1 B:); kind and quick choose the
// format. The drive's device (the "Drive A"/"Drive B" setting) must be a
// floppy drive.
int FormatFloppyDrive(QWidget* window, int drive, int kind, int quick);
// Tells the user what a format that did not succeed answered.
void ReportFormatResult(int result);
