// The converter's own file-system functions: temporary names and folders,
// the process-wide temporary base folder, folder tests, listing, copying and
// removal, file removal, the real path of a file and the random seed. The
// framework's file functions (SystemUnix/FileSystem.h: file size, folder
// creation, file copy; SystemUnix/RawFile.h) serve the converter beside them.
//
// Paths: a String path reaches the system as UTF-8 bytes (the converter's
// system code page). Text labelled UTF-8, 20105 or -1 is used as it is,
// text in another code page is converted first; a path that cannot be
// converted or that holds a zero byte is refused (the call fails). Plain
// char paths are UTF-8 bytes used as they are.
//
// Temporary files and folders are created when their name is made
// (mkstemp, mkstemps, mkdtemp: mode 0600 for files, 0700 for folders) and
// are left in place for the caller, who uses them as created and removes
// them. A name is never handed out for something that does not exist yet.
//
// Symbolic links: removal, listing and copying never follow a link out of
// the tree they work on, and never walk a link to a folder, so that no link
// loop can make them run on. Listing takes a link as a file only when it
// leads to a regular file inside the listed tree; a link that leaves the
// tree, dangles or loops is left out. Removal deletes a link itself, never
// what it points to.
//
// Diagnostics: the few "ERROR:" lines named below are printed on standard
// output; nothing is reported through Error.
//
// Thread safety: every function may be called from any thread; the
// temporary base folder and the unique-name counter are guarded.
#pragma once

#include <cstdint>

#include "Foundation/Storage.h"
#include "Unicode/String.h"

// Size of the buffers that temporary names and folders are written into.
inline constexpr uint32_t kTemporaryPathBytes = 1024;
// The temporary base folder holds a path of at most 149 bytes.
inline constexpr uint32_t kTemporaryBaseBytes = 150;

// ---- Temporary names and folders -------------------------------------------

// Copies into buffer (kTemporaryPathBytes bytes) the value of the first of
// the environment variables "TMPDIR", "TMP", "TEMP" that is set and fits
// (at most 1023 bytes; a longer value would name another folder and is
// passed over), else "/tmp". A null buffer does nothing.
void f_get_temporary_directory(char* buffer);

// Replaces the trailing "XXXXXX" of name_template (a writable, zero-
// terminated text) by a unique name and creates that file (mode 0600),
// which stays for the caller and is recorded as a temporary. When it cannot be created, prints
// "ERROR:%d: unable to create temporary filename string %s\n" with errno
// and the template, and returns false.
[[nodiscard]] bool f_create_temporary_filename(char* name_template);

// Makes and creates (mode 0600) a unique file folder + "/wqt-" + six
// random characters + a tag of the local date and time (year, month, day,
// hour, minute, second, millisecond), the process id, the thread id and a
// process-wide counter, as upper-case hexadecimal numbers joined by "_".
// size is the room of buffer on entry. When the name and its terminating
// zero do not fit, size becomes the name's length + 9, nothing is created
// and the result is false; otherwise the name is copied into buffer and the
// result is true. False as well when the file cannot be created. The
// suffix is not used.
[[nodiscard]] bool f_make_temporary_name_in(const char* folder, char* buffer, uint32_t& size,
                                            const char* suffix);

// Copies into buffer (kTemporaryPathBytes bytes) the folder temporary
// files go to: the temporary base folder when one is set, else
// f_get_temporary_directory. A null buffer does nothing.
void f_get_temporary_folder(char* buffer);

// size 0: sets size to kTemporaryPathBytes and returns false. Otherwise
// f_make_temporary_name_in with f_get_temporary_folder.
[[nodiscard]] bool f_make_temporary_name(char* buffer, uint32_t& size, const char* suffix);

// Makes a unique path "TAVO_TMP-" + six random characters in the temporary
// base folder when one is set, else in f_get_temporary_directory, and
// stores it in out (UTF-8). With make_folder the folder is created (mode
// 0700); failure prints "ERROR: %d Creating subdir: %s\n" with -1 and the
// template and returns false. Without it an empty file of that name is
// created (mode 0600); failure prints "ERROR:%d: unable to create temporary
// filename string %s\n" with errno and the template and returns false.
// Either way what was created stays for the caller.
[[nodiscard]] bool f_make_temporary_tavo_name(String& out, bool make_folder);

// Forgets the stored base, then stores path when it is shorter than
// kTemporaryBaseBytes and names a folder (f_is_directory) that is not read-
// only (f_is_read_only). True when the base was stored.
[[nodiscard]] bool f_set_temporary_base(const char* path);

// size 0: sets size to kTemporaryPathBytes and returns it, copying nothing.
// Otherwise, when a base is set and it fits with its terminating zero into
// size bytes, copies it into buffer and returns its length; when it does
// not fit, copies nothing, sets size to the bytes needed and returns 0.
// Returns 0 when no base is set.
uint32_t f_get_temporary_base(uint32_t& size, char* buffer);

// ---- Paths and files ---------------------------------------------------------

// An empty path: true, unchanged. Otherwise replaces path by its absolute
// form with every symbolic link, "." and ".." resolved (UTF-8) and returns
// true; false with path unchanged when it cannot be resolved. No length
// limit is imposed beyond the system's.
[[nodiscard]] bool f_resolve_real_path(String& path);

// True when the path exists and is a folder (a link to a folder counts).
bool f_path_is_directory(const String& path);
// The same test with one trailing "/" removed ("/" itself stays "/").
bool f_is_directory(const String& path);
// True when the path can be read but not written by this process.
bool f_is_read_only(const String& path);
// Removes a file, a symbolic link (not what it points to) or an empty
// folder; true on success.
[[nodiscard]] bool f_remove_file(const String& path);

// Removes the folder and everything below it. Entries are examined without
// following links; a link is removed as a link. The first entry that cannot
// be examined or removed stops the work (what was removed stays removed)
// and the result is false. A path that is itself a symbolic link is
// refused. True when the folder itself was removed.
[[nodiscard]] bool f_remove_directory(const String& folder);
// Removal of a temporary file or folder, or of an output the run gives up:
// when it fails the file stays behind and nothing else is lost, so the
// result is not wanted.
inline void f_discard_file(const String& path) {
  (void)f_remove_file(path);
}
inline void f_discard_directory(const String& folder) {
  (void)f_remove_directory(folder);
}

// Empties list, then lists the files below the pattern's folder, depth
// first, in the order the system gives them. The pattern is a folder path,
// "/" and a name pattern: the name pattern's text from its last "." on
// (dot included; empty when it has no ".") must occur in a file's name,
// byte for byte; an empty one takes every file. Each path is the folder
// part of the pattern followed by the names down to the file. Regular
// files are listed, and links to regular files inside the folder (see the
// top of this file). The list ends with one spare empty entry: n paths make
// n + 1 entries. A folder that cannot be opened lists nothing and gives
// true; an entry that cannot be examined stops the walk of its folder and,
// for the top folder, gives false (paths found so far stay listed).
[[nodiscard]] bool f_list_directory(const String& pattern, Storage_d<String>& list);
// f_list_directory with the pattern folder + "/" + "*": every file below.
[[nodiscard]] bool f_list_directory_entries(const String& folder, Storage_d<String>& list);

// Copies every file below source whose size (f_get_file_size) is above 0
// to the same relative path below target, creating target (when it is not
// a folder) and the folders on the way to each file (mode 0775). Files of
// size 0, files whose size cannot be read, folders that would stay empty
// and everything that listing leaves out are not copied; a link to a file
// inside the tree is copied as a file with that file's bytes. Nothing
// happens when source is not a folder (false). Existing folders on the way
// must be real folders, not links. The result is false when target cannot
// be made, the listing failed or a file could not be copied; the other
// files are copied all the same.
[[nodiscard]] bool f_copy_directory(const String& source, const String& target);

// Seeds the C library's random generator with the current time in seconds.
void f_seed_random();
