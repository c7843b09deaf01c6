// Texts between the rendering framework (UString, UTF-8) and the reader
// framework (String with its encodings, StrDescriptor byte strings).
//
// Every function gives a new, independent value; a null text gives the
// empty one. Memory exhaustion gives an empty (or shorter) value, as the
// reader framework's own copies do.
#pragma once

#include "Foundation/StrDescriptor.h"
#include "Unicode/String.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace ReaderInternal {

// The UTF-8 text as a String labelled UTF-8 (65001).
String toString(const char* text);
// The text's bytes as a byte string.
StrDescriptor toStrDescriptor(const char* text);
// The String as UTF-8 (a copy is converted when it is in another encoding).
ZTM::Foundation::UString toUString(const String& text);
// The bytes of the byte string.
ZTM::Foundation::UString toUString(const StrDescriptor& text);

}  // namespace ReaderInternal
}  // namespace VLX
