// profile_file.h: how the private-profile functions reach their file: a read
// of the whole file that never blocks, and a locked read-modify-replace that
// keeps the file's mode, owner and symlink (profile_file.cpp).
//
// Not installed; nothing outside platform/win32 includes it. Both calls are
// safe from any thread.
#pragma once

#include <functional>
#include <string>

#pragma GCC visibility push(hidden)

// What a read found: the bytes, no file (a new one may be made), or a file
// that may not be used (unreadable, over 16 MiB, not a regular file).
enum class ProfileRead { Read, Missing, Refused };

ProfileRead w32_profile_read(const char* path, std::string& data);

// What an edit asks for: replace the file with the edited bytes, keep it as
// it is (the call succeeds), or fail (the error is set by the edit).
enum class ProfileEdit { Replace, Keep, Fail };

// Reads path under the settings file's locks, lets edit change the bytes and
// replaces the file with them. False, with the last error set, when the file
// may not be written, the locks cannot be had within a few seconds, or the
// replace fails; the file is then as it was.
bool w32_profile_update(const char* path, const std::function<ProfileEdit(ProfileRead, std::string&)>& edit);

#pragma GCC visibility pop
