// temp_beside.h -- temporary files beside the file they will replace.
#pragma once

#include <string>
#include <sys/types.h>

// The mode of every file the console creates: the files hold keys and
// passwords in the clear.
constexpr mode_t OWNER_ONLY_FILE_MODE = 0600;

// A temporary file older than this that no process holds is taken for the
// leftover of a save that never finished (a crash or a kill).
constexpr int TEMP_STALE_SECONDS = 600;

// Creates a new file named target + "." and six random letters or digits,
// in target's folder, and answers its read-write descriptor (or -1 with
// errno); its name goes into temp. The file gets new_mode, narrowed to the
// permission bits of target when target is a regular file (never its set-id
// bits, never through a link). A target that its owner made read-only, or
// that the user may not write, is refused with EACCES, as writing it
// directly would be. The descriptor holds a lock on the file for as long as
// it is open, so that no later save takes it for a leftover; leftovers of
// earlier saves of the same target are removed first. Renaming the file
// over target (temp_commit_beside) later replaces target whole.
int temp_create_beside(const std::string& target, std::string& temp, mode_t new_mode);

// Puts a finished temporary file in target's place, then syncs the folder so
// that the new name survives a power loss. 1, or 0 with errno when the
// rename failed (the temporary file then stays for the caller to remove).
int temp_commit_beside(const std::string& temp, const std::string& target);

// Removes the leftovers of earlier saves of target: regular files named as
// temp_create_beside names them, that belong to the user, are older than
// TEMP_STALE_SECONDS and that no process holds. Answers how many went.
int temp_remove_stale(const std::string& target);

// Test hook: called with each folder synced after a rename (null: none).
void temp_set_sync_observer(void (*observer)(const char* folder));
