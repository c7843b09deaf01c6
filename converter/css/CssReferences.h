// How the CSS engine turns a reference that a style sheet names (url(),
// @import, @font-face src) into a path, and which paths it may use: only
// those inside the book's folder, "http:" addresses (left to the media
// collection, which fetches nothing), and the temporary files it made
// itself from data: URIs. A reference that leaves the folder is refused by
// the caller with warning 14211.
//
// Internal to converter/css. Thread safety: one engine, one thread.
#pragma once

#include <string>
#include <vector>

#include "Unicode/String.h"

class CssReferences {
 public:
  // The reference (quotes already removed) as a path: in UTF-8, CSS
  // escapes resolved, percent escapes decoded (f_href_to_path: "+" stays a
  // plus sign, no escape can spell "/" or "." of another path), then made
  // absolute against base, the file that names it (an "http:" address and
  // an absolute path stay as they are). False when the reference is empty
  // or cannot be decoded.
  [[nodiscard]] static bool resolve(const String& reference, const String& base, String& out);

  void set_book_folder(const String& folder);
  const String& book_folder() const { return folder_; }
  // A temporary file made from a data: URI (its path may be named).
  void add_data_file(const String& path);
  // True when path lies inside the book folder, is an "http:" address, or
  // is one of the data files.
  bool allowed(const String& path) const;

 private:
  String folder_;
  std::vector<std::string> data_files_;
};
