/*
 * Splits a byte stream into page images. One offset, at, runs through the whole stream:
 * HeaderReader holds it by reference and advances it over blanks, comments and numbers, and
 * readPageFixture then steps it over the pixels. Comments read on the way are stored in the page
 * being built, so those ahead of an image's "P6" belong to that image.
 */
#include "PageFixture.h"

#include <cctype>
#include <sstream>

namespace bookview {

namespace {

// Reads the PPM header of one image; comments fill in the page's flags.
class HeaderReader {
 public:
  HeaderReader(const std::vector<unsigned char>& bytes, size_t& at) : bytes_(bytes), at_(at) {}

  // Skips blanks and comments first, so a comment may stand between two header numbers.
  bool number(long& value, FixturePageImage& page) {
    skip(page);
    if (at_ >= bytes_.size() || !std::isdigit(bytes_[at_])) return false;
    value = 0;
    while (at_ < bytes_.size() && std::isdigit(bytes_[at_])) {
      value = value * 10 + (bytes_[at_++] - '0');
      // Tested after each digit, so value cannot overflow however long the number is; it also
      // bounds the size product below.
      if (value > 1000000) return false;
    }
    return true;
  }

  void skip(FixturePageImage& page) {
    while (at_ < bytes_.size()) {
      if (bytes_[at_] == '#') {
        std::string line;
        while (at_ < bytes_.size() && bytes_[at_] != '\n') line += static_cast<char>(bytes_[at_++]);
        comment(line, page);
      } else if (std::isspace(bytes_[at_])) {
        ++at_;
      } else {
        return;
      }
    }
  }

 private:
  static void comment(const std::string& line, FixturePageImage& page) {
    // Drops the "#", so the first word is found with or without a blank after it.
    std::istringstream words(line.substr(1));
    std::string word;
    words >> word;
    if (word == "cover") page.cover = true;
    if (word == "properties")
      while (words >> word) page.properties.push_back(word);
  }

  const std::vector<unsigned char>& bytes_;
  size_t& at_;
};

}  // namespace

bool readPageFixture(const std::vector<unsigned char>& bytes, std::vector<FixturePageImage>& pages,
                     std::string& error) {
  size_t at = 0;
  while (true) {
    FixturePageImage page;
    HeaderReader header(bytes, at);
    header.skip(page);
    // The normal end: blanks or comments after the last image are consumed and their page is
    // dropped.
    if (at >= bytes.size()) break;
    if (bytes.size() - at < 2 || bytes[at] != 'P' || bytes[at + 1] != '6') {
      error = "not a binary PPM image at byte " + std::to_string(at);
      return false;
    }
    at += 2;
    long width = 0, height = 0, maxval = 0;
    if (!header.number(width, page) || !header.number(height, page) ||
        !header.number(maxval, page) || maxval != 255 || at >= bytes.size() ||
        !std::isspace(bytes[at])) {
      error = "bad PPM header in image " + std::to_string(pages.size() + 1);
      return false;
    }
    // Exactly one blank separates maxval from the pixels. Calling skip here would eat pixel bytes
    // that happen to equal a blank or "#".
    ++at;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // Compares with what is left before allocating: a 2 x 1 image needs 2 * 1 * 3 = 6 bytes.
    if (bytes.size() - at < size) {
      error = "image " + std::to_string(pages.size() + 1) + " is truncated";
      return false;
    }
    page.width = static_cast<int>(width);
    page.height = static_cast<int>(height);
    page.rgb.assign(bytes.begin() + static_cast<long>(at),
                    bytes.begin() + static_cast<long>(at + size));
    at += size;
    pages.push_back(std::move(page));
  }
  if (pages.empty()) error = "no image";
  return !pages.empty();
}

}  // namespace bookview
