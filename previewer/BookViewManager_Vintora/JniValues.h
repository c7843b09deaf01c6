// Java values as the previewer's native methods take and give them:
// strings and byte arrays pinned for the length of a call and released
// with it, native texts turned into Java strings, rectangles and records.
#pragma once

#include <jni.h>

#include <vector>

#include "previewer/ReaderWindow2/ReaderWindow.h"

namespace previewer {

// The modified UTF-8 of a Java string, released at the end of the scope;
// null for a null string or one the runtime cannot pin.
class JniUtfChars {
 public:
  JniUtfChars(JNIEnv* env, jstring text);
  ~JniUtfChars();
  JniUtfChars(const JniUtfChars&) = delete;
  JniUtfChars& operator=(const JniUtfChars&) = delete;
  const char* get() const { return chars_; }

 private:
  JNIEnv* env_;
  jstring text_;
  const char* chars_ = nullptr;
};

// The bytes of a Java byte array, released unchanged at the end of the
// scope; length() is the array's own length.
class JniBytes {
 public:
  JniBytes(JNIEnv* env, jbyteArray array);
  ~JniBytes();
  JniBytes(const JniBytes&) = delete;
  JniBytes& operator=(const JniBytes&) = delete;
  const jbyte* get() const { return bytes_; }
  jsize length() const { return length_; }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* bytes_ = nullptr;
  jsize length_ = 0;
};

// A Java string of a native copy (which this frees with delete[]); null
// for null.
jstring newJavaString(JNIEnv* env, char* copy);
// A new Rectangle (x, y, width, height), or null when its class or
// constructor cannot be found.
jobject newJavaRectangle(JNIEnv* env, int x, int y, int width, int height);
// A new ArrayList of ActiveArea objects for the records, or null for no
// records or a failed lookup.
jobject newJavaActiveAreaList(JNIEnv* env, const std::vector<PreviewActiveArea>& records);
// A new byte[] holding the bytes, or null for none.
jbyteArray newJavaBytes(JNIEnv* env, const unsigned char* bytes, long long length);

}  // namespace previewer
