// format_floppy.h -- File > Format A: and B: Floppy: a fresh FAT12 file
// system of the 1.44 MB geometry on the drive's device or image file.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// Result codes of a format: 0 done, -1 unacceptable parameters, -2 aborted,
// -3 unable to format, -4 not a floppy drive.
constexpr int FORMAT_DONE = 0;
constexpr int FORMAT_BAD_PARAMS = -1;
constexpr int FORMAT_ABORTED = -2;
constexpr int FORMAT_UNABLE = -3;
constexpr int FORMAT_NOT_FLOPPY = -4;

// The 1.44 MB geometry: 80 cylinders, 2 heads, 18 sectors of 512 bytes.
constexpr uint32_t FLOPPY_CYLINDERS = 80;
constexpr uint32_t FLOPPY_HEADS = 2;
constexpr uint32_t FLOPPY_SECTORS_PER_TRACK = 18;
constexpr uint32_t FLOPPY_TOTAL_SECTORS = FLOPPY_CYLINDERS * FLOPPY_HEADS * FLOPPY_SECTORS_PER_TRACK;

// What a drive's setting names: a floppy device, an image file, or neither.
enum class floppy_target { none, device, image };
floppy_target FloppyTarget(const std::string& path);

// The first sectors of a fresh FAT12 file system (boot sector, both FATs,
// the empty root folder); every later sector is free space.
constexpr uint32_t FAT12_SYSTEM_SECTORS = 33;
void Fat12SystemArea(uint32_t volume_id, uint8_t* sectors /* FAT12_SYSTEM_SECTORS * 512 */);

// Writes the file system on an open descriptor; a full format writes every
// sector (after formatting the tracks when the target is a floppy device).
// `progress` hears percentages; `cancel` is looked at between steps.
// Answers FORMAT_DONE, FORMAT_ABORTED or FORMAT_UNABLE.
int FormatFloppyWrite(int fd, floppy_target target, bool quick, const std::atomic<uint8_t>& cancel,
                      const std::function<void(int percent)>& progress);

// Formats the floppy in drive index (0 A:, 1 B:) through the format dialog;
// quick preselects the quick format. kind is accepted for its range only.
int FormatFloppyDrive(QWidget* window, int drive, int kind, int quick);
// Tells the user what a format that did not succeed answered.
void ReportFormatResult(int result);
