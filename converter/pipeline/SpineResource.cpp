/*
 * Serialises a book's package data into one zero-padded text with a short header, and gives it out
 * as a string or a temporary file. The add calls only forward to the EmbeddedPackage; build then
 * fixes the size, header and text, so additions made later do not show until build runs again. The
 * paths that write records are removed by the destructor, so the object must outlive the use of
 * its files.
 */
#include "converter/pipeline/SpineResource.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "converter/pipeline/EmbeddedPackage.h"
#include "converter/pipeline/MediaText.h"
#include "converter/startup/Platform.h"

using namespace media_internal;

namespace {

// "key=value" in base 32, "&" before it unless the text is empty.
void add_property(std::string& text, const char* key, uint32_t value) {
  static const char* const kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::string digits;
  // The loop body runs at least once, so 0 gives the digit 0; 1000 is 31 * 32 + 8 and gives V8.
  do {
    digits.insert(digits.begin(), kDigits[value % 32]);
    value /= 32;
  } while (value != 0);
  if (!text.empty()) text += "&";
  text += std::string(key) + "=" + digits;
}

}  // namespace

SpineResource::SpineResource(int32_t type)
    : type_(type), package_(std::make_unique<EmbeddedPackage>()) {}

SpineResource::~SpineResource() {
  for (uint32_t i = 0; i < written_.get_count(); ++i) f_discard_file(written_[i]);
}

bool SpineResource::add_metadata(HeaderCollection* header, XmlParser& package) {
  return package_->load(header, package);
}

bool SpineResource::add_itemref(const String& id, int32_t skeleton) {
  return package_->set_skeleton_id(id, skeleton);
}

bool SpineResource::add_meta(const String& name, const String& content) {
  return package_->add_meta(name, content);
}

void SpineResource::make_header() {
  std::string text;
  add_property(text, "size", static_cast<uint32_t>(size_));
  add_property(text, "version", 1);
  add_property(text, "type", static_cast<uint32_t>(type_));
  header_ = from_utf8(text);
}

bool SpineResource::build() {
  String description;
  size_ = static_cast<int32_t>(package_->write(description));
  std::string bytes = utf8(description);
  // The header contains size_ and its own length counts towards the block, so it is made after the
  // size is known and before the padding is computed.
  make_header();
  const uint32_t used = header_.nb_bytes() + static_cast<uint32_t>(size_);
  // With a description of 1000 bytes and a one-digit type the header takes 24 bytes, so 3072 zeros
  // are added.
  if (used < kBlockSize) bytes.append(kBlockSize - used, '\0');
  text_.empty();
  text_.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_UTF8);
  text_.select_all();
  return true;
}

int32_t SpineResource::get_text(String& out) const {
  out = text_;
  out.select_all();
  return size_;
}

bool SpineResource::write(String& out) {
  char name[1024];
  uint32_t size = sizeof name;
  if (!f_make_temporary_name(name, size, nullptr)) return false;
  // The name was made as a new, empty file of our own: it is opened as it
  // is, without a truncation (which some file systems answer by writing the
  // file out at its close).
  const int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    ::unlink(name);
    return false;
  }
  out = String(name, String::ENC_UTF8);
  out.select_all();
  // Recorded before the first byte is written, so that a half-written file is removed too.
  written_.push(out);
  const unsigned char* bytes = text_.get_buffer();
  uint32_t left = text_.nb_bytes();
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, bytes, left);
    ok = n > 0;
    if (ok) {
      bytes += n;
      left -= static_cast<uint32_t>(n);
    }
  }
  // close stands first in the test so that the descriptor is released after a failed write as
  // well.
  return ::close(fd) == 0 && ok;
}
