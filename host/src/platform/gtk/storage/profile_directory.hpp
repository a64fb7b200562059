#pragma once

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace helmark::gtk {

// The per-user profile: cookies, site data and the kept localStorage under the
// user's data directory, the engine's caches under the user's cache directory.
std::filesystem::path profileDirectory(const std::string& identifier);
std::filesystem::path profileCacheDirectory(const std::string& identifier);

// Makes the profile's folders private to the user (0700) before the engine
// writes into them, and tightens a profile left by an earlier run: every
// folder in it to 0700, every file to 0600 (the cookie database, the kept
// localStorage and its lock, the engine's data). The session cookies and
// sign-in tokens in there are as good as the agent's sign-in.
void makeProfilePrivate(const std::string& identifier);

// Brings the folder and everything below it to the user alone: folders 0700,
// files 0600, each the user's own; links are not followed (what one reaches is not
// the profile's).
void makeTreePrivate(const std::filesystem::path& folder);

// Creates the file empty as 0600 where it is missing (SQLite takes an empty
// file as an empty database, and gives its journals the file's mode), or
// tightens it to 0600.
void makePrivateFile(const std::filesystem::path& file);

// Whether files can be written into the profile directory: a probe file gets
// one flushed block, so a full disk counts too. The failure says why.
Result<void> checkProfileWritable(const std::filesystem::path& directory);

}  // namespace helmark::gtk
