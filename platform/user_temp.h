// user_temp.h -- the user's own temporary folder, where files go that have
// no better place.
#pragma once

#include <string>

// "<temporary folder>/vkadmin-<user id>", made with owner-only access when
// missing; an existing one must be a real folder (no link) that belongs to
// the user and lets nobody else in. 1 with its path in dir, or 0 and errno.
int user_temp_dir(std::string& dir);
