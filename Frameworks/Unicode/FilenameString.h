// A String that holds a path, with "/" as the only separator.
//
// The selecting operations leave the part they found selected, so that the
// caller can copy, compare or replace exactly that part. Unless an
// operation says otherwise it first resets the reading state (selection
// empty at 0, cursor before the first character, error and warning codes
// cleared). Paths in single-byte, UTF-16 and multi-byte encodings behave
// alike.
//
// Components: "." is the current folder and ".." the folder above, only
// when they are a whole component ("..x" and ".x" are names). A relative
// path keeps the ".." steps that nothing before them can absorb
// ("../../b" stays as it is); an absolute path never goes above its root
// ("/.." is "/").
//
// Failure: nothing is reported of its own; a conversion or allocation that
// fails inside a String operation records its code in the String
// (absolutize and relativize turn it into their result).
//
// Thread safety: none; used by one thread at a time, like String.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class FilenameString : public String {
 public:
  using String::String;
  FilenameString() = default;
  FilenameString(const String& other) : String(other) {}
  FilenameString& operator=(const String& other) {
    copy(other);
    return *this;
  }

  static constexpr uint32_t kSeparator = '/';
  static constexpr uint32_t kSuffixMark = '.';
  static constexpr uint32_t kDriveMark = ':';

  // Reads at most max_chars characters (-1: no limit) from the cursor (from
  // the first character when the cursor is -1) and finds the last one equal
  // to sep1 or sep2. Found: the selection becomes [0, boundary), boundary
  // being its position, or the position after it with skip_separator. Not
  // found: the boundary is the old selection end and the selection stays.
  // With take_after the selection becomes [boundary, end of text) instead.
  // The cursor and character length are kept; the warning code is cleared.
  // Does not reset first.
  void select_stuff(uint32_t sep1, uint32_t sep2, bool take_after, bool skip_separator,
                    int32_t max_chars = -1);

  // The folder part: from the start to the last "/" (included on request);
  // empty without any "/".
  void select_path(bool include_separator);
  // The last component (or the whole path with whole_path); without
  // keep_suffix it ends before the last "." of the last component.
  void select_filename(bool whole_path, bool keep_suffix);
  // The part of the last component after its last "." (from the "." with
  // include_dot); empty at the end of the text when there is no ".".
  void select_suffix(bool include_dot);
  // The first component with its "/": up to just after the first "/" that
  // follows the first character ("/usr/lib" gives "/usr/"); the whole text
  // when there is none.
  void select_root_path();
  // A drive root ("c:/", or "c:" at the end of the text) or a network root
  // ("//server/share"), starting at the current selection start; empty when
  // there is none. Does not reset first.
  void select_win_root_path();
  // The whole text less one final "/".
  void select_all_but_trailing_separator();
  // Removes one final "/"; the whole text is selected.
  void crop_trailing_separator();
  // Replaces the text after the last "." of the last component by the
  // selected text of new_suffix (converted to this encoding); a path whose
  // last component has no "." is unchanged. The whole text is selected.
  void replace_suffix(const String& new_suffix);
  // Removes empty and "." components and resolves ".." against the
  // component before it. The whole text is selected.
  void canonize_path();
  // Joins the selected text of relative to this base folder (to the folder
  // of this file with base_is_file), resolving its leading "../" and "./"
  // steps. The result keeps this encoding; relative's text is converted
  // when its encoding differs. The whole text is selected. Returns 0.
  int compose(const String& relative, bool base_is_file);

  // Writes into out a safe file name made from the whole source: letters
  // and digits as their base letters, "-", "." and "_", blanks as "_"
  // (kept with keep_spaces, dropped at the start); everything else is
  // dropped. When anything had to change, "_" and the CRC-32 of the source
  // (UTF-16) in 8 upper-case hexadecimal digits follow. Returns whether
  // anything changed.
  static bool make_filename(const String& source, String& out, bool keep_spaces);
  // Rewrites the absolute path relative to the base folder (the folder of
  // base with base_is_file) as "../" steps and the rest of the path. A
  // relative path is left alone (true); a path that does not share its
  // first component with the base is left alone (false). Otherwise true
  // when an error code was set. compare_flag: compare case-sensitively.
  static bool relativize(String& path, const String& base, bool base_is_file, bool compare_flag);
  // Rewrites a relative path as base composed with it, canonized. An
  // absolute path or one that begins with "http:" is left alone (false); an
  // empty one becomes a copy of base. True when an error code was set.
  static bool absolutize(String& path, const String& base, bool base_is_file);
};
