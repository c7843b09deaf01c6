#include "ZTM/Foundation/UString.h"

#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <string>

#include "ZTM/FoundationInternal/Endianness.h"
#include "ZTM/FoundationInternal/StringUtilsInternal.h"

namespace ZTM {
namespace Foundation {

using FoundationInternal::copyContent;
using FoundationInternal::isEqual;

namespace {

// The one-byte empty text every string starts from; a string that cannot
// get memory even for that points here and never frees it.
char g_emptyText[1] = {0};

char* newEmptyText() {
  char* text = new (std::nothrow) char[1];
  if (!text) return g_emptyText;
  text[0] = 0;
  return text;
}

void freeText(char* text) {
  if (text != g_emptyText) delete[] text;
}

}  // namespace

UString::UString() : data_(newEmptyText()) {}

UString::UString(const char* text) : data_(newEmptyText()) {
  copyFrom(text);
}

UString::UString(const char* bytes, unsigned long length) : data_(newEmptyText()) {
  copyFrom(bytes, length);
}

UString::UString(const UString& other) : data_(newEmptyText()) {
  assign(other.data_, std::strlen(other.data_));
}

UString::~UString() {
  freeText(data_);
}

UString& UString::operator=(const UString& other) {
  if (other.data_ != data_) assign(other.data_, std::strlen(other.data_));
  return *this;
}

int UString::getLength() const {
  return static_cast<int>(std::strlen(data_));
}

char* UString::detach() {
  char* fresh = new (std::nothrow) char[1];
  if (!fresh) return nullptr;
  fresh[0] = 0;
  char* text = data_;
  data_ = fresh;
  if (text == g_emptyText) return FoundationInternal::strDuplicate("");
  return text;
}

void UString::copyFrom(const char* text) {
  if (text == data_) return;
  assign(text, text ? std::strlen(text) : 0);
}

void UString::copyFrom(const char* bytes, unsigned long length) {
  assign(bytes, bytes ? length : 0);
}

void UString::assign(const char* bytes, unsigned long length) {
  char* text = new (std::nothrow) char[length + 1];
  if (!text) return;
  copyContent(text, bytes, length);
  freeText(data_);
  data_ = text;
}

void UString::concat(const UString& other) {
  const size_t extra = std::strlen(other.data_);
  if (extra == 0) return;
  const size_t own = std::strlen(data_);
  char* text = new (std::nothrow) char[own + extra + 1];
  if (!text) return;
  std::memcpy(text, data_, own);
  // other may be this string: its bytes are read before data_ is freed.
  copyContent(text + own, other.data_, extra);
  freeText(data_);
  data_ = text;
}

bool UString::startsWith(const char* prefix) const {
  if (!prefix) return false;
  const size_t n = std::strlen(prefix);
  return n == 0 || isEqual(data_, prefix, static_cast<int>(n), true);
}

bool UString::startsWith(const UString& prefix) const {
  return startsWith(prefix.data_);
}

bool UString::operator==(const char* text) const {
  return isEqual(data_, text, -1, true);
}

bool UString::operator==(const UString& other) const {
  return other.data_ == data_ || isEqual(data_, other.data_, -1, true);
}

bool UString::serialize(std::ostream& out) const {
  const size_t n = std::strlen(data_);
  unsigned char length[4];
  FoundationInternal::Endianness::storeLUnaligned32(length, static_cast<unsigned int>(n));
  out.write(reinterpret_cast<const char*>(length), 4);
  if (!out) return false;
  if (n > 0) out.write(data_, static_cast<std::streamsize>(n));
  return out.good();
}

bool UString::deserialize(std::istream& in, int maxLength) {
  unsigned char length[4];
  in.read(reinterpret_cast<char*>(length), 4);
  if (!in) return false;
  // Both lengths are taken as signed 32-bit values.
  const int stored = static_cast<int>(FoundationInternal::Endianness::getLUnaligned32(length));
  const int n = stored < maxLength ? stored : maxLength;
  if (n <= 0) return in.good();
  // The bytes are gathered in pieces, so that a hostile length costs no
  // more memory than the stream really holds.
  std::string bytes;
  constexpr size_t kPiece = 64 * 1024;
  char piece[kPiece];
  for (size_t left = static_cast<size_t>(n); left > 0;) {
    const size_t want = left < kPiece ? left : kPiece;
    in.read(piece, static_cast<std::streamsize>(want));
    if (!in) return false;
    bytes.append(piece, want);
    left -= want;
  }
  assign(bytes.data(), bytes.size());
  return in.good();
}

}  // namespace Foundation
}  // namespace ZTM
