// File-system questions and services of the framework: a file's size,
// creating a folder, copying a file, and whether a path is absolute.
//
// Paths: the selected text of the String names the file. It reaches the
// system as UTF-8 bytes: text labelled UTF-8, 20105 (raw 8-bit bytes, as a
// file read without a byte-order mark is labelled) or -1 is used exactly as
// it is; text in any other encoding is converted to UTF-8 first. A path
// that cannot be converted, or whose bytes contain a zero byte (the system
// would read a shorter, different name), is refused: the call fails.
//
// Failure: each function returns false and sets nothing in the Strings.
// Thread safety: the functions keep no state; they may be called from any
// thread with Strings that no other thread is using.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

// True when the path exists; size receives the low 32 bits of its length
// (0 when it does not exist). Folders are not refused. In the converter
// variant the current folder must be readable, folders and empty files
// answer false, and the length is measured by opening the file.
bool f_get_file_size(const String& path, uint32_t& size);
// True, with its size, when path names a regular file that is not empty
// (links followed), told from the file's status alone: nothing is opened,
// so it serves to look at a name before it is known to be inside the book.
bool f_is_nonempty_regular_file(const String& path, uint32_t& size);

// Creates one folder (permissions 0755, 0775 in the converter variant,
// both less the process umask). Parents are not created. True on success.
[[nodiscard]] bool f_create_directory(const String& path);

// Copies the regular file that source names (following a symbolic link
// there) to target: its bytes, permission bits (read, write, execute and
// sticky; set-user-id and set-group-id are not carried over), access and
// modification times, and extended attributes where both file systems
// have them (attributes that the target's file system or the process may
// not set are skipped, and so are file capabilities). The copy is written to a new file beside the
// target and renamed over it only when complete: on failure nothing named
// target is created or changed, and no partial file is left. A symbolic
// link at target is replaced, never followed. True on success.
[[nodiscard]] bool f_copy_file(const String& source, const String& target);

// True when the path is not empty and its first character is "/".
bool f_is_absolute_file_name(const String& path);

// Looks for the file or folder that path names when no entry of that
// exact name exists: each step of the path that is missing is matched
// against the entries of its folder in composed form (NFC), so a name
// written decomposed finds the file stored composed and the reverse. True
// with found set to the path as the file system spells it (UTF-8) when the
// path exists, as it is or so; false, found untouched, otherwise.
bool f_find_file_in_any_form(const String& path, String& found);
