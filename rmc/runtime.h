// runtime.h -- runtime images (the version they carry and its text) and
// runtime update files (".rtm"): their check and their upload to an appliance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/admin_rec.h"
#include "store/store.h"

// Version marks in a runtime image, each followed by the version word
// (big-endian), searched at the first RUNTIME_MARK_WINDOW offsets; an image
// with only the boot mark (searched at the first RUNTIME_BOOT_WINDOW
// offsets) is version RUNTIME_BOOT_VERSION.
constexpr const char* RUNTIME_MARK_LONG = "DeradodVersion";
constexpr const char* RUNTIME_MARK_SHORT = "VKvers";
constexpr const char* RUNTIME_MARK_BOOT = " VELK BOOT ";
constexpr size_t RUNTIME_MARK_WINDOW = 10240;
constexpr size_t RUNTIME_BOOT_WINDOW = 2048;
constexpr version_word RUNTIME_BOOT_VERSION = 0x12000200;

// A runtime update file: a 20-byte header starting "VKrt-v1" (any letter
// case; the rest travels unchanged), then a POSIX ustar archive.
constexpr const char* RUNTIME_FILE_MAGIC = "VKrt-v1";
constexpr size_t RUNTIME_FILE_HEADER_SIZE = 20;
constexpr size_t RUNTIME_TAR_BLOCK_SIZE = 512;
constexpr size_t RUNTIME_TAR_MAGIC_OFFSET = 257;
// Far above a real update (about 1.4 MB): a larger file is refused before
// any of it is read.
constexpr uint64_t RUNTIME_FILE_MAX = 16u << 20;

// Finds the version word in the first `size` bytes of a runtime image (a
// whole image is DISK_RUNTIME_BYTES); a mark counts only with its word
// inside the buffer. 0 when there is none.
int runtime_find_version(const void* image, size_t size, version_word* version);

// "Velk Box Gold 3.1.1", " pre-release a" after it for a pre-release, or
// "Unknown product"; cut to `size` bytes with the NUL.
void version_to_text(version_word version, char* text, size_t size);

// 1 when the file at `path` is a runtime update file: the header, then the
// first block of a ustar archive (a GNU tar header is not one).
int runtime_file_check(const char* path);

// Checks the file and sends it whole to the appliance (command 235): 1 when
// the appliance took it. A file that fails the check is never sent (EINVAL).
int runtime_upload(config_store* store, const char* path);
