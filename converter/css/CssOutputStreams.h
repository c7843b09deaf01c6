// Byte sinks the CSS engine writes rules through: into an open file, or
// appended to a String.
//
// Thread safety: one thread; the file or String belongs to the caller.
#pragma once

#include <cstdint>

#include "Foundation/SAXParser.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/String.h"

// Writes into an open RawFile (not owned).
class FileOutputStream : public IDataOutputStream {
 public:
  explicit FileOutputStream(RawFile& file) : file_(file) {}
  // True when the file is open.
  bool Initialize(uint32_t expected_size) override;
  uint32_t Write(const unsigned char* bytes, uint32_t length) override;
  // Rewinds the file to its start; true while it is still open.
  bool Close() override;
  // Closes the file.
  void Abort(int32_t code) override;

 private:
  RawFile& file_;
};

// Appends to a String (not owned), in the String's encoding.
class StringOutputStream : public IDataOutputStream {
 public:
  explicit StringOutputStream(String& text) : text_(text) {}
  // Reserves room for expected_size more bytes.
  bool Initialize(uint32_t expected_size) override;
  uint32_t Write(const unsigned char* bytes, uint32_t length) override;
  // Selects the whole String; true when its Error state is clear.
  bool Close() override;
  // Records code as the String's error, then closes.
  void Abort(int32_t code) override;

 private:
  String& text_;
};
