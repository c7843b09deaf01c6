// The seam through which the build reads the text of a source file.
//
// The package build reads every content file through the options' file
// resolver (f_load_html_file); a source kind that has to be converted first
// (an XMDF text object) installs its own resolver, which converts on load.
// Without one, the build makes a DefaultFileResolver.
//
// Ownership: whoever made a resolver owns it; the options record and the
// loader only point to it.
// Thread safety: the one pre-processing thread of a package build calls it;
// an implementation need not be shared between threads.
#pragma once

#include <cstdint>

#include "Unicode/FilenameString.h"
#include "Unicode/String.h"

class FileResolver {
 public:
  virtual ~FileResolver() = default;

  // Slot 0. Reads the file at path into text; 0 on success, else the error
  // code the caller reports (text is then unspecified).
  [[nodiscard]] virtual int32_t load(const FilenameString& path, String& text) = 0;
  // Slot 1. Tells the resolver the folder its files are relative to; the
  // base resolver ignores it.
  virtual void set_base_dir(const String& directory) { (void)directory; }
};

// Reads files as they are.
class DefaultFileResolver : public FileResolver {
 public:
  // Loads the whole file into text, unchanged; 0, or the load error code
  // when the file cannot be read.
  [[nodiscard]] int32_t load(const FilenameString& path, String& text) override;
};
