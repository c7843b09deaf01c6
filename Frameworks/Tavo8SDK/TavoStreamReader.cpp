// TavoStreamReader: runs of the decoded text across text buffers.
#include "tavo8sdk/TavoStreamReader.h"

#include <algorithm>
#include <new>

#include "TavoFormat/EBookPDB.h"
#include "tavo8sdk/ErrorCodes.h"

namespace Tavo8SDK {

const char* const TavoStreamReader::loggerName = "Tavo8SDK::TavoStreamReader";
ILogger* TavoStreamReader::logger = nullptr;

TavoStreamReader::TavoStreamReader(EBookPDB* book) : book_(book) {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "TavoStreamReader", "Created tavo stream reader instance");
}

TavoStreamReader::~TavoStreamReader() = default;

// The book is not checked here; a null one makes initTavoStream fail instead.
int TavoStreamReader::getInstance(ManagedPtr<TavoStreamReader>& out, EBookPDB* book) {
  TavoStreamReader* made = new (std::nothrow) TavoStreamReader(book);
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to create instance of tavo stream reader");
    return SDK_NO_MEMORY;
  }
  out = made;
  return SDK_OK;
}

// Keeps a private copy of the buffer's text, turned from UTF-8 into the book's encoding when that
// differs. From then on offset_ counts bytes of the converted copy, not of buffer->data. On false
// buffer_ already names the new buffer, so callers reset it to null.
bool TavoStreamReader::takeBuffer(const EBookEnumerator::SBuffer* buffer) {
  buffer_ = buffer;
  offset_ = 0;
  if (!bufferText_.copy(buffer->data, buffer->length, String::ENC_UTF8)) return false;
  const int32_t encoding = book_->get_encoding();
  if (encoding > 0 && encoding != String::ENC_UTF8 &&
      !bufferText_.convert(static_cast<String::EEncoding>(encoding)))
    return false;
  bufferText_.select_all();
  return true;
}

// Can be called again to start over. Only flow 0 honours position; other flows start at their
// first byte. After a failure buffer_ is null, which makes consumeStreamTillLength refuse to read.
bool TavoStreamReader::initTavoStream(uint32_t position, uint32_t flow) {
  buffer_ = nullptr;
  enumerator_.reset();
  enumerator_ = f_make<EBookEnumerator>();
  if (!enumerator_ || !book_) return false;
  enumerator_->attach(book_, flow);
  flow_ = flow;
  flowLength_ = 0;
  if (flow == 0) {
    flowLength_ = static_cast<uint32_t>(std::max<int32_t>(book_->size(), 0));
  } else {
    BookRange range;
    if (book_->get_flow_range(flow, range) && range.end > range.start)
      flowLength_ = static_cast<uint64_t>(int64_t{range.end} - range.start);
  }
  const EBookEnumerator::SBuffer* buffer = nullptr;
  uint32_t offset = 0;
  // get_buffer takes a signed position, so larger values are clamped: 0xFFFFFFFF would otherwise
  // turn into -1.
  const int32_t at = flow == 0 ? static_cast<int32_t>(std::min<uint32_t>(position, 0x7FFFFFFF)) : 0;
  if (!enumerator_->get_buffer(at, buffer, offset)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "initTavoStream", "Unable to initialise the input buffer");
    return false;
  }
  if (!buffer || !takeBuffer(buffer)) {
    buffer_ = nullptr;
    TAVO8_LOG(logger, LEVEL_ERROR, "initTavoStream", "Unable to initialise the tavo stream");
    return false;
  }
  if (flow != 0) return true;
  const int leading = countLeadingBytes();
  // With at 5000, two leading bytes and a buffer at 4096, reading starts at offset 902. An offset
  // equal to the buffer's size is accepted, as the first read then moves on to the next buffer.
  const int64_t read_offset = int64_t{at} - leading - buffer->position;
  if (read_offset < 0 || read_offset > bufferText_.nb_bytes()) {
    buffer_ = nullptr;
    TAVO8_LOG(logger, LEVEL_ERROR, "initTavoStream", "Unable to initialise the tavo stream");
    return false;
  }
  offset_ = static_cast<uint32_t>(read_offset);
  return true;
}

// Probes the three positions after the buffer's start and returns how many translate to 0 before
// the first that doesn't: 0, 0, then nonzero gives 2. It returns -1 without a buffer or when all
// three give 0.
int TavoStreamReader::countLeadingBytes() {
  if (!buffer_) return -1;
  for (int k = 1; k <= 3; ++k)
    if (book_->translate_position_to_relbook(buffer_->record_start, buffer_->position + k, flow_) !=
        0)
      return k - 1;
  return -1;
}

bool TavoStreamReader::appendBytes(UTF8EncodedString& text, const uint8_t* bytes, uint32_t n) {
  if (n == 0) return true;
  if (bufferText_.get_encoding() == String::ENC_UTF8)
    return text.concat(bytes, n, String::ENC_UTF8);
  const UTF8EncodedString piece(bytes, n, bufferText_.get_encoding());
  return piece.is_ok() && text.concats(piece);
}

// Appends to text and keeps its place between calls. The length counts bytes in the book's
// encoding, so the UTF-8 result may be longer. On failure, text keeps what was already appended.
int TavoStreamReader::consumeStreamTillLength(UTF8EncodedString& text, uint32_t length) {
  if (length == 0) return SDK_OK;
  if (!buffer_) return SDK_RECORD_MISSING;
  // A length read from the book may pass what the flow holds, and so may
  // the flow's length itself: room is taken for the rest of the flow at
  // most, and for no more than kMaxReserve at once (the text grows as the
  // bytes come).
  const uint64_t read_at = uint64_t(std::max<int32_t>(buffer_->position, 0)) + offset_;
  // With 10000 bytes in the flow and 9000 read, a length of 5000 reserves 1000 at most.
  const uint64_t left = flowLength_ > read_at ? flowLength_ - read_at : 0;
  const uint64_t room = std::min<uint64_t>(std::min<uint64_t>(length, left), kMaxReserve);
  if (!text.allocate(static_cast<uint32_t>(std::min<uint64_t>(text.nb_bytes() + room, 0x7FFFFFFF))))
    return SDK_NO_MEMORY;
  uint32_t remaining = length;
  for (;;) {
    const uint32_t available =
        bufferText_.nb_bytes() > offset_ ? bufferText_.nb_bytes() - offset_ : 0;
    const uint32_t take = std::min(available, remaining);
    if (!appendBytes(text, bufferText_.to_bytes() + offset_, take)) return SDK_NO_MEMORY;
    offset_ += take;
    remaining -= take;
    if (remaining == 0) return SDK_OK;
    const int64_t next = int64_t{buffer_->position} + buffer_->positions;
    const EBookEnumerator::SBuffer* buffer = nullptr;
    uint32_t ignored = 0;
    // Tests for a step that can't go forward: no positions to advance by, a position past the
    // signed range, a failed fetch, or the same buffer again, which would loop forever. The range
    // test must come before the cast.
    if (buffer_->positions == 0 || next > 0x7FFFFFFF ||
        !enumerator_->get_buffer(static_cast<int32_t>(next), buffer, ignored) || !buffer ||
        buffer == buffer_) {
      TAVO8_LOG(logger, LEVEL_ERROR, "consumeStreamTillLength",
                "Failed to fetch the buffer for position " << static_cast<uint64_t>(next));
      // Later calls now fail at once until initTavoStream succeeds again.
      buffer_ = nullptr;
      return SDK_RECORD_MISSING;
    }
    // Only the buffer being read stays cached.
    enumerator_->check_free_buffers(buffer);
    if (!takeBuffer(buffer)) {
      buffer_ = nullptr;
      return SDK_NO_MEMORY;
    }
  }
}

}  // namespace Tavo8SDK
