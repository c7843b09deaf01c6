// The source packer's reference scanners: they read one source file and
// report every reference it makes to another file, as the text found and
// its byte offset in the file.
//
// Both load the file with byte-order-mark detection; the text offset is
// the length of the mark, and every position is an offset in the text
// plus it, so positions are file offsets. A file that cannot be read, or
// whose bytes at the text offset differ from the loaded text (a
// byte-swapped UTF-16 file), yields no references.
//
// Thread safety: plain stack objects, one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Unicode/String.h"

// One reference found: the text exactly as in the file, and its offset.
struct Url_position_pair {
  std::string url;
  int32_t position = 0;
};

class SourceAdderHelper {
 public:
  virtual ~SourceAdderHelper() = default;
  // Appends the references of the file to out and gives its code page;
  // false when the file could not be scanned.
  [[nodiscard]] virtual bool collect_references(const String& path,
                                                std::vector<Url_position_pair>& out,
                                                int32_t& code_page) = 0;

  // Bytes that precede the text in the file (a byte-order mark).
  int32_t text_offset = 0;

 protected:
  // Loads the file into text (its bytes without the mark, in file) and
  // sets text_offset; false when it cannot be read or fails the check.
  [[nodiscard]] bool load(const String& path, String& text, std::string& file);
};

// The url() and @import references of a style-sheet text, at offsets of
// the text plus base.
void f_scan_css_references(const std::string& text, int32_t base,
                           std::vector<Url_position_pair>& out);

// Style sheets: code page from a leading "@charset" rule, else 1252.
class CSSSourceAdderHelper : public SourceAdderHelper {
 public:
  [[nodiscard]] bool collect_references(const String& path, std::vector<Url_position_pair>& out,
                                        int32_t& code_page) override;
};

// HTML and XML documents: reference attributes, style attributes and
// elements, the cover named by an EmbeddedCover element; dictionary index
// markup sets index_markup.
class XMLSourceAdderHelper : public SourceAdderHelper {
 public:
  [[nodiscard]] bool collect_references(const String& path, std::vector<Url_position_pair>& out,
                                        int32_t& code_page) override;
  // Scans markup held in memory (the file's bytes after the mark).
  void scan_markup(const String& text, std::vector<Url_position_pair>& out);

  bool index_markup = false;
};
