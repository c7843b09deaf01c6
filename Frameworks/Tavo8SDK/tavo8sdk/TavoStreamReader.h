// TavoStreamReader: reads runs of bytes from the decoded text of a
// container book, position by position across its text buffers. The
// container reader keeps one per book and starts it anew for every
// skeleton, fragment or flow it reads.
//
// Ownership: the book is not owned and must outlive the reader; the
// reader owns its enumerator, which caches the buffers of the current read
// until the next start or the reader's end.
//
// Thread safety: none; one read at a time.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"
#include "TavoFormat/EBookEnumerator.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/UTF8EncodedString.h"

class EBookPDB;

namespace Tavo8SDK {

class TavoStreamReader : public ManagedObject {
 public:
  static const char* const loggerName;
  static ILogger* logger;
  // The most room a read reserves in its text before the bytes come.
  static constexpr uint32_t kMaxReserve = 1u << 20;

  // A new reader over book, with no read started: 0, or 2 ("Failed to
  // create instance of tavo stream reader").
  static int getInstance(ManagedPtr<TavoStreamReader>& out, EBookPDB* book);
  ~TavoStreamReader() override;

  // Starts a read at position of flow (0 the main text; another flow is
  // read from its start). False when the text there cannot be had.
  bool initTavoStream(uint32_t position, uint32_t flow);
  // Appends length bytes from the read position to text: 0, 7 when the
  // next buffer cannot be had (or no read was started), 2 when the text
  // cannot grow. Room is reserved only for what the flow still holds.
  virtual int consumeStreamTillLength(UTF8EncodedString& text, uint32_t length);
  // Bytes before the read position's character in the current buffer
  // that belong to it (0 for the book's own texts); -1 when none do.
  int countLeadingBytes();

 private:
  explicit TavoStreamReader(EBookPDB* book);
  // Takes the enumerator's buffer as the buffer text.
  bool takeBuffer(const EBookEnumerator::SBuffer* buffer);
  bool appendBytes(UTF8EncodedString& text, const uint8_t* bytes, uint32_t n);

  EBookPDB* book_;
  FOwned<EBookEnumerator> enumerator_;
  const EBookEnumerator::SBuffer* buffer_ = nullptr;
  String bufferText_;
  uint32_t flow_ = 0;
  uint32_t offset_ = 0;
  // Positions of the flow being read (its end, from its own start).
  uint64_t flowLength_ = 0;
};

}  // namespace Tavo8SDK
