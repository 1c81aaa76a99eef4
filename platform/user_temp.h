// user_temp.h -- the user's own temporary folder, where files go that have
// no better place.
#pragma once

#include <string>

// A private folder of the user's: "<temporary folder>/vkadmin-<user id>";
// when that one is refused, "vkadmin" in the user's runtime folder, then in
// the user's cache folder. Each is made with owner-only access when missing,
// and taken only when it is a real folder (no link) that belongs to the user
// and lets nobody else in. 1 with its path in dir, or 0 and errno (never a
// shared folder instead).
int user_temp_dir(std::string& dir);

// The checks above on one folder, made when missing: 1, or 0 and errno.
int user_private_dir(const std::string& path);
