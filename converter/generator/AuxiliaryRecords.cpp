// The build-information text and record, and the font outline test.
#include "converter/generator/AuxiliaryRecords.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Foundation/BookBytes.h"
#include "Foundation/ErrorSink.h"
#include "Foundation/PalmDatabase.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/ErrorHandler.h"

// Twice the length, padded to a multiple of 4, plus the header: a length of 5 gives 10 + 2 and a
// length of 4 gives 8 + 0. The sum is made in 64 bits so that doubling cannot wrap, and is capped
// at the largest 32-bit value.
uint32_t f_comment_record_size(uint32_t length) {
  const uint64_t twice = uint64_t{length} * 2;
  const uint64_t size = twice + twice % 4 + kCommentHeaderSize;
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

// Puts together the build texts, the elapsed seconds and the collected messages. out is replaced
// only at the end, so an earlier failure leaves it as it was.
bool f_build_comment_text(String& out, uint32_t message_filter) {
  auto* handler = dynamic_cast<ErrorHandler*>(f_get_error_handler());
  if (!handler) return false;
  const BuildInfo& info = f_get_build_info();
  std::string text;
  for (uint32_t i = 0; i < BuildInfo::kTextCount; ++i) {
    // An empty text still gets its line end, so each text keeps its line number.
    const String& part = info.get_text(i);
    if (part.nb_bytes() > 0)
      text.append(reinterpret_cast<const char*>(part.to_bytes()), part.nb_bytes());
    text += '\n';
  }
  double seconds = info.get_elapsed_seconds();
  // Converting a double outside the target's range is undefined in C++, hence the limits before
  // the cast.
  seconds = std::clamp(seconds, 0.0, 4294967295.0);
  text += std::to_string(static_cast<uint32_t>(seconds));
  text += '\n';
  String result;
  if (!result.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8)) return false;
  String messages;
  // A filter of 0 means no filtering and is passed on as all bits set.
  handler->get_collected_messages(messages, message_filter == 0 ? 0xFFFFFFFFu : message_filter);
  if (messages.nb_bytes() > 0) {
    if (messages.get_encoding() != String::ENC_UTF8 &&
        messages.get_encoding() != String::ENC_NONE && !messages.convert(String::ENC_UTF8))
      return false;
    if (!result.concat(messages.to_bytes(), messages.nb_bytes(), String::ENC_UTF8)) return false;
  }
  // Converted last, in one go, because all parts are joined in UTF-8.
  const int32_t code_page = static_cast<int32_t>(info.get_code_page());
  if (code_page > 0 && code_page != String::ENC_UTF8 && !result.convert(code_page)) return false;
  result.select_all();
  out.move_from(result);
  return out.get_error() == 0;
}

bool f_fill_comment_record(PalmRecord& record, const String& text, uint32_t record_size) {
  // Neither the asked size nor the record's real size may be exceeded; text that does not fit is
  // cut, and the length field holds what was stored.
  const uint32_t size = std::min(record_size, record.GetSize());
  if (size < kCommentHeaderSize) return false;
  const uint32_t length = std::min(text.nb_bytes(), size - kCommentHeaderSize);
  uint8_t* out = record.LockWrite(true);
  if (!out) return false;
  std::memcpy(out, "CMET", 4);
  BookBytes::put32(out + 4, kCommentHeaderSize);
  BookBytes::put32(out + 8, length);
  if (length > 0) std::memcpy(out + kCommentHeaderSize, text.to_bytes(), length);
  // Clears up to the record's real end, even when record_size is smaller.
  std::memset(out + kCommentHeaderSize + length, 0, record.GetSize() - kCommentHeaderSize - length);
  record.Unlock();
  return true;
}

namespace {

// Whether the 4-byte tag holds word (3 or 4 letters) exactly once, ASCII
// case ignored.
bool tag_holds(const uint8_t* tag, const char* word) {
  // word must be given in capitals, as only the tag is raised. Three letters are tried at offsets
  // 0 and 1, so both "CFF " and " cff" fit.
  const uint32_t n = static_cast<uint32_t>(std::strlen(word));
  uint32_t found = 0;
  for (uint32_t at = 0; at + n <= 4; ++at) {
    bool same = true;
    for (uint32_t j = 0; same && j < n; ++j) {
      uint8_t c = tag[at + j];
      if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
      same = c == static_cast<uint8_t>(word[j]);
    }
    if (same) ++found;
  }
  return found == 1;
}

}  // namespace

// Walks the table records, 16 bytes each from offset 12, and lets the first outline tag decide.
int32_t f_sniff_font_outlines(const uint8_t* bytes, uint32_t length) {
  constexpr int32_t kPostScript = 1;
  constexpr int32_t kTrueType = 0;
  constexpr int32_t kUnknown = 2;
  if (!bytes || length <= 6) return kUnknown;
  const BookBytes font(bytes, length);
  const uint32_t tables = font.u16(4);
  if (tables > 63 || tables == 0 || length <= 16) return kUnknown;
  for (uint64_t i = 0;; ++i) {
    // The loop goes on only while the next table record lies inside.
    const uint8_t* tag = font.at(12 + 16 * i, 4);
    if (!tag) return kUnknown;
    if (tag_holds(tag, "CFF")) return kPostScript;
    if (tag_holds(tag, "GLYF")) return kTrueType;
    // Stops after the last table or when the next tag is not well inside: after record 0 that tag
    // takes bytes 28 to 31, and going on needs more than 32 bytes.
    if (length <= 28 + 16 * i || i + 1 == tables || length <= 32 + 16 * i) return kUnknown;
  }
}
