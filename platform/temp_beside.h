// temp_beside.h -- temporary files beside the file they will replace.
#pragma once

#include <string>
#include <sys/types.h>

// Creates a new file named after target with a random suffix, in target's
// folder, and answers its read-write descriptor (or -1 with errno); its name
// goes into temp. It gets target's permission bits, or new_mode when target
// does not exist. Renaming it over target later replaces target whole.
int temp_create_beside(const std::string& target, std::string& temp, mode_t new_mode);
