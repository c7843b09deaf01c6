// The plain-text searcher: the book's text buffers byte by byte (character
// by character in UTF-8) through the string checker.
#include <algorithm>

#include "TavoFormat/EBookSearcher.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kUtf8 = 65001;

}  // namespace

TXTEBookSearcher::~TXTEBookSearcher() = default;

// After white space a word starts.
bool (*TXTEBookSearcher::safe_byte() const)(uint8_t) {
  return [](uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; };
}

void TXTEBookSearcher::attach(EBookBase* book) {
  EBookSearcher::attach(book);
  enumerator_.attach(book, 0);
}

bool TXTEBookSearcher::search(const StrDescriptor& pattern, uint32_t from, uint32_t to,
                              uint32_t& start, uint32_t& end, bool whole_words, bool ignore_case,
                              bool& stopped) {
  // Stays true on the early exits: no book, a pattern that cannot be built, a buffer that cannot
  // be had, or go_on ending the scan. A false result with stopped false means the whole range was
  // read without a match.
  stopped = true;
  if (!book_ || !checker_.build(pattern, ignore_case, true, !whole_words)) return false;
  const bool utf8 = enumerator_.get_lead_bytes().get_code_page() == kUtf8;
  const MbcsLeadByte& lead = enumerator_.get_lead_bytes();
  const int32_t size = book_->size();
  // A size of zero or less gives limit 0, so the loop is skipped and the range counts as read.
  const uint32_t limit = std::min<uint64_t>(to, size > 0 ? static_cast<uint32_t>(size) : 0);
  // A character cut by a buffer's end, carried to the next buffer.
  uint8_t carry[4];
  uint32_t carried = 0;
  uint32_t carry_position = 0;
  uint32_t position = from;
  // A whole-word match can still be pending when the input ends, as no later character arrives to
  // settle it; it is then reported from here.
  auto finish = [&](bool range_end) {
    if (range_end) stopped = false;
    if (whole_words && checker_.is_pending()) {
      start = checker_.pending_start();
      end = checker_.pending_end();
      return true;
    }
    return false;
  };
  while (position < limit) {
    if (!go_on(position - from)) return finish(false);
    const EBookEnumerator::SBuffer* buffer = nullptr;
    uint32_t offset = 0;
    // get_buffer takes a signed 32-bit position, so larger ones are turned away before the cast.
    if (position > 0x7FFFFFFFu ||
        !enumerator_.get_buffer(static_cast<int32_t>(position), buffer, offset))
      return false;
    const int64_t first = buffer->position;
    const int64_t next = first + buffer->positions;
    // Without this, a buffer ending at or before position would keep the loop from advancing.
    if (next <= position) return false;
    // Positions of bytes in buffers of one byte per position; otherwise
    // the bytes are spread over the buffer's positions.
    const bool direct = buffer->length == buffer->positions;
    const uint32_t stop_offset =
        direct
            ? static_cast<uint32_t>(std::min<int64_t>(buffer->length, offset + (limit - position)))
            : buffer->length;
    for (uint32_t at = offset; at < stop_offset;) {
      const uint32_t byte_position =
          direct ? static_cast<uint32_t>(first + at) : static_cast<uint32_t>(position);
      uint8_t character[4];
      uint32_t n = 0;
      uint32_t char_position = byte_position;
      if (carried > 0) {
        // Complete the character cut by the previous buffer.
        const uint32_t need = 1 + lead.trailing_count(carry[0]);
        std::copy(carry, carry + carried, character);
        n = carried;
        while (n < need && at < stop_offset) character[n++] = buffer->data[at++];
        // A match must start where the character's first byte lay. If the first byte of a
        // three-byte character ended the last buffer, carried is 1, need is 3, two bytes are taken
        // here, and char_position still points into that earlier buffer.
        char_position = carry_position;
        carried = 0;
      } else {
        const uint32_t need = utf8 ? 1 + lead.trailing_count(buffer->data[at]) : 1;
        // In the last buffer of the range nothing follows to complete a cut character, so its
        // bytes are taken as they are, and code falls back to the first byte if they do not decode
        // in full.
        if (at + need > buffer->length && next < limit) {
          // Cut by the buffer's end: carried over.
          carried = buffer->length - at;
          std::copy(buffer->data + at, buffer->data + buffer->length, carry);
          carry_position = byte_position;
          at = buffer->length;
          break;
        }
        while (n < need && at < stop_offset) character[n++] = buffer->data[at++];
      }
      uint32_t code = character[0];
      if (utf8 && n > 1 && QLVUnicode::read_char_utf8(character, n, code) != n) code = character[0];
      // The exclusive end of a match. Where positions and bytes do not correspond one to one, all
      // bytes read in this round share one position, so the end is simply one past it.
      const uint32_t after = direct ? static_cast<uint32_t>(first + at) : byte_position + 1;
      uint8_t lowered[QLVUnicode::kMaxUtf8Bytes];
      const uint8_t* feed = character;
      uint32_t feed_size = n;
      if (ignore_case) {
        feed_size = utf8 && n > 1 ? f_lower_search_character(code, lowered) : 1;
        if (feed_size == 1)
          lowered[0] = static_cast<uint8_t>(QLVUnicode::lower_case(character[0]) & 0xFF);
        feed = lowered;
        if (!utf8 || n == 1) feed_size = 1;
      }
      if (whole_words) {
        uint32_t s = 0, e = 0;
        if (checker_.feed_word(feed, feed_size, char_position, after,
                               StringChecker::is_separator(code), s, e)) {
          start = s;
          end = e;
          stopped = false;
          return true;
        }
      } else {
        // Lower-casing can change the number of bytes, so feed_size counts here, not n; all the
        // bytes carry the same char_position.
        for (uint32_t i = 0; i < feed_size; ++i) {
          uint32_t s = 0;
          if (checker_.feed_raw(feed[i], char_position, s)) {
            start = s;
            end = after;
            stopped = false;
            return true;
          }
        }
      }
    }
    position = direct ? static_cast<uint32_t>(first + stop_offset) : static_cast<uint32_t>(next);
    // buffer is not read after this call; a cut character survives it because its bytes were
    // copied to carry.
    enumerator_.check_free_buffers(nullptr);
  }
  return finish(true);
}
