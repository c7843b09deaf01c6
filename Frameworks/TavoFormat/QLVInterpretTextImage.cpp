// The compiled text image: written by QLVInterpretText::dump, read back by
// the resumable QLVInterpretText::load_binary (tests/oracles/jsimage.py is an
// independent reader of the same layout).
//
// Fixed-size values are big-endian. A stop-bit number takes 1-5 bytes, the
// least significant 7-bit group first, the high bit set on the last byte
// only (QLVStream::write_stop_bit).
//
//   field  coding                      meaning
//   1      u32                         version, 1
//   2      stop-bit                    declaration count D
//   3      stop-bit                    function count F
//   4      stop-bit                    code word count C
//   5      stop-bit                    string count S
//   6      stop-bit                    code page of the strings (65001 UTF-8)
//   7      stop-bit                    total string bytes
//   8      D x 4 stop-bit              owner (0xFFFFFFFF or < F), kind (< 3),
//                                      name (< S), function (kind 2: < F)
//   9      F x 2 stop-bit              start, length (start + length <= C)
//   10     C x u32                     code words
//   11     S x (stop-bit n, n bytes)   strings in the code page of field 6
// Nothing follows the last string.
//
// Load states: 0 start, 1 version, 2 header numbers, 3 declarations,
// 5 functions, 8 code words, 9 string length, 10 string bytes, 11 complete.
#include <algorithm>
#include <cstring>

#include "Foundation/QLVStream.h"
#include "TavoFormat/QLVInterpretText.h"
#include "Unicode/String.h"

namespace {

enum ELoadState : uint32_t {
  LOAD_START = 0,
  LOAD_VERSION = 1,
  LOAD_HEADER = 2,
  LOAD_DECLARATIONS = 3,
  LOAD_FUNCTIONS = 5,
  LOAD_CODE = 8,
  LOAD_STRING_LENGTH = 9,
  LOAD_STRING_BYTES = 10,
  LOAD_COMPLETE = 11,
};

enum EHeader : uint32_t { H_DECLS, H_FUNCS, H_CODE, H_STRINGS, H_CODE_PAGE, H_TOTAL };

constexpr int32_t kOk = 0;
constexpr int32_t kNoMemory = 1;
constexpr int32_t kTooRecent = 17;
constexpr int32_t kCorrupt = 18;
constexpr int32_t kBadState = 27;
constexpr int32_t kNotEmpty = 28;

constexpr uint32_t kUtf8 = 65001;
constexpr uint32_t kMaxStopBitBytes = 5;

}  // namespace

// The loader's steps, with access to the text's tables.
class QLVInterpretTextLoader {
 public:
  QLVInterpretTextLoader(QLVInterpretText& text, SLoadState& state, uint32_t wanted)
      : text_(text), s_(state), wanted_(wanted) {}

  int32_t run(const unsigned char* bytes, uint32_t length);
  // The check of a complete image's code.
  static bool check_code(const QLVInterpretText& text);

 private:
  // Reads one stop-bit number; false when the chunk ran out first.
  bool stop_bit(const unsigned char*& p, const unsigned char* end, uint32_t& value, int32_t& error);
  int32_t after_header();
  int32_t presize();
  int32_t take_string();
  // Moves past the empty tables from state from on; arriving at the end,
  // checks the code (18 when it fails the check).
  int32_t advance_from(uint32_t from);

  QLVInterpretText& text_;
  SLoadState& s_;
  uint32_t wanted_;
};

bool QLVInterpretTextLoader::stop_bit(const unsigned char*& p, const unsigned char* end,
                                      uint32_t& value, int32_t& error) {
  while (p < end) {
    const uint32_t byte = *p++;
    ++s_.consumed;
    const uint32_t shift = 7 * s_.acc_bytes;
    const uint32_t group = byte & 0x7F;
    // The fifth byte holds the top 4 bits of a 32-bit number.
    if (s_.acc_bytes == kMaxStopBitBytes - 1 && group > 0x0F) {
      error = kCorrupt;
      return false;
    }
    s_.accumulator |= group << shift;
    ++s_.acc_bytes;
    if (byte & 0x80) {
      value = s_.accumulator;
      s_.accumulator = 0;
      s_.acc_bytes = 0;
      return true;
    }
    if (s_.acc_bytes == kMaxStopBitBytes) {
      error = kCorrupt;
      return false;
    }
  }
  return false;
}

int32_t QLVInterpretTextLoader::after_header() {
  const uint32_t* h = s_.header;
  if (s_.image_length != SLoadState::kUnknownLength) {
    // Each declaration takes 4 bytes at least, each function 2, each code
    // word 4 and each string its length byte and its bytes.
    const uint64_t least = static_cast<uint64_t>(s_.consumed) + 4ull * h[H_DECLS] +
                           2ull * h[H_FUNCS] + 4ull * h[H_CODE] + h[H_STRINGS] + h[H_TOTAL];
    if (least > s_.image_length) return kCorrupt;
  }
  const int32_t sized = presize();
  if (sized != kOk) return sized;
  // The strings are packed into blocks of the stored total (an eighth of it
  // when they are converted), never larger than what the image can hold.
  uint32_t limit = h[H_CODE_PAGE] == wanted_ ? h[H_TOTAL] : h[H_TOTAL] / 8 + 1;
  limit = std::min(limit, s_.image_length != SLoadState::kUnknownLength
                              ? s_.image_length
                              : QLVInterpretText::kLoadPresizeCap);
  text_.packer_.set_limit(limit);
  return advance_from(LOAD_DECLARATIONS);
}

int32_t QLVInterpretTextLoader::presize() {
  auto cap = [](uint32_t n) { return std::min(n, QLVInterpretText::kLoadPresizeCap); };
  const uint32_t* h = s_.header;
  QLVInterpretText& t = text_;
  t.declarations_.setup(sizeof(SDeclaration), CombTable::optimal_shift(cap(h[H_DECLS])));
  t.functions_.setup(sizeof(SFunctionDesc), CombTable::optimal_shift(cap(h[H_FUNCS])));
  bool ok = t.declarations_.extends_to(cap(h[H_DECLS])) && t.functions_.extends_to(cap(h[H_FUNCS]));
  ok = ok && t.code_.allocate_optimal(cap(h[H_CODE]));
  ok = ok && t.strings_.allocate_optimal(cap(h[H_STRINGS]));
  return ok ? kOk : kNoMemory;
}

int32_t QLVInterpretTextLoader::advance_from(uint32_t from) {
  const uint32_t* h = s_.header;
  s_.item = 0;
  s_.field = 0;
  uint32_t state = from;
  if (state == LOAD_DECLARATIONS && h[H_DECLS] == 0) state = LOAD_FUNCTIONS;
  if (state == LOAD_FUNCTIONS && h[H_FUNCS] == 0) state = LOAD_CODE;
  if (state == LOAD_CODE && h[H_CODE] == 0) state = LOAD_STRING_LENGTH;
  if (state == LOAD_STRING_LENGTH && h[H_STRINGS] == 0) state = LOAD_COMPLETE;
  s_.state = state;
  if (state == LOAD_COMPLETE && !check_code(text_)) return kCorrupt;
  return kOk;
}

int32_t QLVInterpretTextLoader::take_string() {
  StrDescriptor utf8;
  const uint32_t code_page = s_.header[H_CODE_PAGE];
  bool pack = true;
  if (code_page == kUtf8) {
    utf8 = s_.text;
  } else if (!s_.text.is_empty()) {
    pack = false;
    String converted;
    if (!converted.copy(s_.text.get_data(), s_.text.get_length(),
                        static_cast<String::EEncoding>(code_page)) ||
        !utf8.copy(converted))
      return kCorrupt;
  }
  s_.text.empty();
  text_.store_string(utf8, true, pack);
  return text_.has_failed() ? kNoMemory : kOk;
}

int32_t QLVInterpretTextLoader::run(const unsigned char* bytes, uint32_t length) {
  const unsigned char* p = bytes;
  const unsigned char* const end = bytes + length;
  const uint32_t* h = s_.header;
  int32_t error = kOk;
  for (;;) {
    switch (s_.state) {
      case LOAD_START:
        if (text_.has_failed() || !text_.is_empty()) return kNotEmpty;
        s_.consumed = s_.accumulator = s_.acc_bytes = 0;
        s_.state = LOAD_VERSION;
        break;
      case LOAD_VERSION:
        while (p < end && s_.acc_bytes < 4) {
          s_.accumulator = (s_.accumulator << 8) | *p++;
          ++s_.acc_bytes;
          ++s_.consumed;
        }
        if (s_.acc_bytes < 4) return kOk;
        if (s_.accumulator != QLVInterpretText::kImageVersion) return kTooRecent;
        s_.accumulator = s_.acc_bytes = 0;
        s_.item = 0;
        s_.state = LOAD_HEADER;
        break;
      case LOAD_HEADER:
        if (!stop_bit(p, end, s_.header[s_.item], error)) return error;
        if (++s_.item == 6) {
          error = after_header();
          if (error != kOk) return error;
        }
        break;
      case LOAD_DECLARATIONS: {
        if (!stop_bit(p, end, s_.fields[s_.field], error)) return error;
        if (++s_.field < 4) break;
        const SDeclaration d{s_.fields[0], s_.fields[1], s_.fields[2], s_.fields[3]};
        if ((d.owner != QLVInterpretText::kNone && d.owner >= h[H_FUNCS]) ||
            d.kind > DECL_FUNCTION || d.name >= h[H_STRINGS] ||
            (d.kind == DECL_FUNCTION && d.function >= h[H_FUNCS]))
          return kCorrupt;
        if (text_.declarations_.push(&d) == CombTable::kNoIndex) return kNoMemory;
        s_.field = 0;
        if (++s_.item == h[H_DECLS]) error = advance_from(LOAD_FUNCTIONS);
        if (error != kOk) return error;
        break;
      }
      case LOAD_FUNCTIONS: {
        if (!stop_bit(p, end, s_.fields[s_.field], error)) return error;
        if (++s_.field < 2) break;
        const uint64_t stop = static_cast<uint64_t>(s_.fields[0]) + s_.fields[1];
        // A body may end at the end of the code; an empty body may sit there.
        if (stop > h[H_CODE]) return kCorrupt;
        const SFunctionDesc f{s_.fields[0], static_cast<uint32_t>(stop)};
        if (text_.functions_.push(&f) == CombTable::kNoIndex) return kNoMemory;
        s_.field = 0;
        if (++s_.item == h[H_FUNCS]) error = advance_from(LOAD_CODE);
        if (error != kOk) return error;
        break;
      }
      case LOAD_CODE:
        // Whole words straight from the chunk; a word cut by the chunk's end
        // is assembled byte by byte.
        while (p < end && s_.item < h[H_CODE]) {
          if (s_.acc_bytes == 0 && end - p >= 4) {
            const uint32_t word =
                (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
            p += 4;
            s_.consumed += 4;
            if (text_.code_.push(word) == CombTable::kNoIndex) return kNoMemory;
            ++s_.item;
            continue;
          }
          s_.accumulator = (s_.accumulator << 8) | *p++;
          ++s_.consumed;
          if (++s_.acc_bytes == 4) {
            if (text_.code_.push(s_.accumulator) == CombTable::kNoIndex) return kNoMemory;
            s_.accumulator = s_.acc_bytes = 0;
            ++s_.item;
          }
        }
        if (s_.item < h[H_CODE]) return kOk;
        error = advance_from(LOAD_STRING_LENGTH);
        if (error != kOk) return error;
        break;
      case LOAD_STRING_LENGTH:
        if (!stop_bit(p, end, s_.string_length, error)) return error;
        if (s_.image_length != SLoadState::kUnknownLength &&
            s_.string_length > s_.image_length - std::min(s_.image_length, s_.consumed))
          return kCorrupt;
        s_.text.empty();
        s_.state = LOAD_STRING_BYTES;
        break;
      case LOAD_STRING_BYTES: {
        const uint32_t want = s_.string_length - s_.text.get_length();
        const uint32_t take = static_cast<uint32_t>(std::min<ptrdiff_t>(want, end - p));
        if (take && !s_.text.concat(p, take)) return kNoMemory;
        p += take;
        s_.consumed += take;
        if (s_.text.get_length() < s_.string_length) return kOk;
        error = take_string();
        if (error != kOk) return error;
        if (++s_.item == h[H_STRINGS]) {
          error = advance_from(LOAD_COMPLETE);
          if (error != kOk) return error;
        } else {
          s_.state = LOAD_STRING_LENGTH;
        }
        break;
      }
      case LOAD_COMPLETE:
        return p < end ? kCorrupt : kOk;
      default:
        return kBadState;
    }
  }
}

namespace {

// Operand counts each opcode allows: the only count, or 1-2 for operators.
bool operands_allowed(uint32_t opcode, uint32_t operands) {
  switch (opcode) {
    case INSTR_RESOLVE:
      return operands == 0;
    case INSTR_OPERATOR:
      return operands == 1 || operands == 2;
    case INSTR_PUSH_DOUBLE_LIT:
      return operands == 2;
    case INSTR_RETURN:
    case INSTR_POP:
    case INSTR_PUSH_BOOLEAN_LIT:
    case INSTR_PUSH_INT_LIT:
    case INSTR_PUSH_STRING_LIT:
    case INSTR_PUSH_IDENT_LIT:
    case INSTR_PUSH_JSRW_LIT:
    case INSTR_JUMP:
    case INSTR_JUMP_IF_FALSE:
    case INSTR_JUMP_IF_TRUE:
    case INSTR_LINE:
      return operands == 1;
    default:
      return false;
  }
}

}  // namespace

bool QLVInterpretTextLoader::check_code(const QLVInterpretText& text) {
  const uint32_t count = text.code_count();
  // Instruction starts, one bit per code word (the end counts as a start).
  CombStorage<uint8_t> starts;
  if (!starts.extends_to(count + 1)) return false;
  for (uint32_t i = 0; i <= count; ++i) starts[i] = 0;
  starts[count] = 1;
  for (uint32_t at = 0; at < count;) {
    const uint32_t head = text.code_word(at);
    const uint32_t opcode = SQLVInstrOpCode::opcode_of(head);
    const uint32_t operands = SQLVInstrOpCode::operands_of(head);
    if (!operands_allowed(opcode, operands) || operands >= count - at) return false;
    if (opcode == INSTR_OPERATOR && operands == 2) {
      const uint32_t op = text.code_word(at + 1);
      if (op != 28 && op != 71) return false;
    }
    if ((opcode == INSTR_PUSH_STRING_LIT || opcode == INSTR_PUSH_IDENT_LIT) &&
        text.code_word(at + 1) >= text.string_count())
      return false;
    starts[at] = 1;
    at += 1 + operands;
  }
  const uint32_t functions = text.function_count();
  for (uint32_t f = 0; f < functions; ++f) {
    const SFunctionDesc range = text.function(f);
    if (!starts[range.start] || !starts[range.end]) return false;
  }
  for (uint32_t at = 0; at < count;) {
    const uint32_t head = text.code_word(at);
    const uint32_t opcode = SQLVInstrOpCode::opcode_of(head);
    if (opcode >= INSTR_JUMP && opcode <= INSTR_JUMP_IF_TRUE) {
      // The innermost range holding the jump bounds its target.
      uint32_t low = 0;
      uint32_t high = count;
      for (uint32_t f = 0; f < functions; ++f) {
        const SFunctionDesc range = text.function(f);
        if (range.start <= at && at < range.end && range.start >= low && range.end <= high) {
          low = range.start;
          high = range.end;
        }
      }
      const uint32_t target = text.code_word(at + 1);
      if (target < low || target > high || !starts[target]) return false;
    }
    at += 1 + SQLVInstrOpCode::operands_of(head);
  }
  return true;
}

int32_t QLVInterpretText::load_binary(const unsigned char* bytes, uint32_t length,
                                      uint32_t wanted_code_page, SLoadState& state) {
  if (state.state != LOAD_START && failed_) return kNotEmpty;
  QLVInterpretTextLoader loader(*this, state, wanted_code_page);
  const int32_t result = loader.run(bytes, length);
  if (result != kOk) failed_ = 1;
  return result;
}

bool QLVInterpretText::dump(QLVStream& out, uint32_t code_page) const {
  if (failed_) return false;
  const uint32_t strings = strings_.get_count();
  uint32_t total = 0;
  for (uint32_t i = 0; i < strings; ++i) total += strings_[i].get_length();
  const uint32_t version = kImageVersion;
  bool ok = out.writeb(&version, 1);
  const uint32_t header[6] = {declarations_.get_count(),
                              functions_.get_count(),
                              code_.get_count(),
                              strings,
                              code_page,
                              total};
  for (uint32_t value : header) ok = ok && out.write_stop_bit(value);
  for (uint32_t i = 0; ok && i < declarations_.get_count(); ++i) {
    const SDeclaration d = declaration(i);
    ok = out.write_stop_bit(d.owner) && out.write_stop_bit(d.kind) && out.write_stop_bit(d.name) &&
         out.write_stop_bit(d.function);
  }
  for (uint32_t i = 0; ok && i < functions_.get_count(); ++i) {
    const SFunctionDesc f = function(i);
    ok = out.write_stop_bit(f.start) && out.write_stop_bit(f.end - f.start);
  }
  for (uint32_t i = 0; ok && i < code_.get_count(); ++i) {
    const uint32_t word = code_[i];
    ok = out.writeb(&word, 1);
  }
  for (uint32_t i = 0; ok && i < strings; ++i) {
    const StrDescriptor& s = strings_[i];
    ok = out.write_stop_bit(s.get_length()) &&
         (s.is_empty() || out.write(s.get_data(), s.get_length()));
  }
  return ok && out.is_ok();
}
