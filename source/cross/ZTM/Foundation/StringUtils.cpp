#include "ZTM/Foundation/StringUtils.h"

#include <new>

#include "ZTM/FoundationInternal/StringConversion.h"

namespace ZTM {
namespace Foundation {

namespace {

// What borrowing encoders hand out for a null text; never written.
char g_staticEmptyText[1] = {0};

}  // namespace

Utf8Encoder::Utf8Encoder() : text_(nullptr), mode_(eKeepOwnership), owned_(false) {}

Utf8Encoder::Utf8Encoder(const char* text)
    : text_(text ? const_cast<char*>(text) : g_staticEmptyText),
      mode_(eKeepOwnership),
      owned_(false) {}

Utf8Encoder::Utf8Encoder(char* text, EOwnership mode)
    : text_(text), mode_(mode), owned_(mode == eTransferOwnership) {
  if (text_) return;
  if (mode == eTransferOwnership) {
    text_ = new (std::nothrow) char[1];
    if (text_) text_[0] = 0;
  } else {
    text_ = g_staticEmptyText;
  }
}

Utf8Encoder::~Utf8Encoder() {
  if (owned_) delete[] text_;
}

char* Utf8Encoder::detach() {
  if (mode_ != eTransferOwnership) return nullptr;
  char* text = text_;
  text_ = nullptr;
  owned_ = false;
  mode_ = eKeepOwnership;
  return text;
}

UtfCharEncoder::UtfCharEncoder(const unsigned short* text) {
  text_ = FoundationInternal::utf16ToUtf8(text);
  owned_ = true;
}

UtfCharEncoder::UtfCharEncoder(unsigned short* text, EOwnership mode) {
  text_ = FoundationInternal::utf16ToUtf8(text);
  owned_ = true;
  mode_ = mode;
  if (mode == eTransferOwnership) delete[] text;
}

UtfCharEncoder::UtfCharEncoder(const unsigned int* text) {
  text_ = FoundationInternal::utf32ToUtf8(text);
  owned_ = true;
}

UtfCharEncoder::UtfCharEncoder(unsigned int* text, EOwnership mode) {
  text_ = FoundationInternal::utf32ToUtf8(text);
  owned_ = true;
  mode_ = mode;
  if (mode == eTransferOwnership) delete[] text;
}

Utf16Encoder::Utf16Encoder(const char* text)
    : text_(FoundationInternal::utf8ToUtf16(text)), mode_(eKeepOwnership), owned_(true) {}

Utf16Encoder::Utf16Encoder(char* text, EOwnership mode)
    : text_(FoundationInternal::utf8ToUtf16(text)), mode_(mode), owned_(true) {
  if (mode == eTransferOwnership) delete[] text;
}

Utf16Encoder::~Utf16Encoder() {
  if (owned_) delete[] text_;
}

unsigned short* Utf16Encoder::detach() {
  if (mode_ != eTransferOwnership) return nullptr;
  unsigned short* text = text_;
  text_ = nullptr;
  owned_ = false;
  mode_ = eKeepOwnership;
  return text;
}

}  // namespace Foundation
}  // namespace ZTM
