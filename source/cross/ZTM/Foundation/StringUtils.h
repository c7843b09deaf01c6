// Encoders: a text handed across an interface in the encoding the receiver
// wants, with its ownership stated.
//
// Utf8Encoder and UtfCharEncoder hold UTF-8 text (the native text is
// UTF-8), Utf16Encoder UTF-16 text. Built from text of the encoding they
// hold, they use it as it is: borrowed, or taken over under
// eTransferOwnership. Built from another encoding, they hold a new
// conversion (StringConversion.h), and under eTransferOwnership free the
// input right after converting it. The text stays valid while the encoder
// lives; it is null only when no memory was left for a conversion.
//
// detach() hands the text to the caller (who frees it with delete[]) only
// for an encoder built with eTransferOwnership; otherwise it answers null
// and changes nothing.
#pragma once

namespace ZTM {
namespace Foundation {

enum EOwnership {
  eTransferOwnership = 0,  // the encoder takes the text it is given and frees it
  eKeepOwnership = 1,      // the caller keeps it; the encoder only reads it
};

class Utf8Encoder {
 public:
  // Borrows the text; null gives a static empty text.
  explicit Utf8Encoder(const char* text);
  // Takes over the text under eTransferOwnership (null gives a new empty
  // text), borrows it under eKeepOwnership (null gives a static empty text).
  Utf8Encoder(char* text, EOwnership mode);
  ~Utf8Encoder();
  Utf8Encoder(const Utf8Encoder&) = delete;
  Utf8Encoder& operator=(const Utf8Encoder&) = delete;

  const char* getText() const { return text_; }
  char* detach();

 protected:
  Utf8Encoder();

  char* text_;
  EOwnership mode_;
  bool owned_;
};

class UtfCharEncoder : public Utf8Encoder {
 public:
  explicit UtfCharEncoder(const char* text) : Utf8Encoder(text) {}
  UtfCharEncoder(char* text, EOwnership mode) : Utf8Encoder(text, mode) {}
  // A new UTF-8 conversion of UTF-16 text.
  explicit UtfCharEncoder(const unsigned short* text);
  // The same; under eTransferOwnership the input is freed with delete[]
  // after the conversion.
  UtfCharEncoder(unsigned short* text, EOwnership mode);
  // A new UTF-8 conversion of UTF-32 text.
  explicit UtfCharEncoder(const unsigned int* text);
  UtfCharEncoder(unsigned int* text, EOwnership mode);
};

class Utf16Encoder {
 public:
  // A new UTF-16 conversion of UTF-8 text.
  explicit Utf16Encoder(const char* text);
  // The same; under eTransferOwnership the input is freed with delete[]
  // after the conversion.
  Utf16Encoder(char* text, EOwnership mode);
  ~Utf16Encoder();
  Utf16Encoder(const Utf16Encoder&) = delete;
  Utf16Encoder& operator=(const Utf16Encoder&) = delete;

  const unsigned short* getText() const { return text_; }
  unsigned short* detach();

 private:
  unsigned short* text_;
  EOwnership mode_;
  bool owned_;
};

}  // namespace Foundation
}  // namespace ZTM
