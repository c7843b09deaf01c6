// The markup searcher: a search lexer over the book's text; the text of
// each lexeme goes through the string checker with its flow positions.
#include "Foundation/HtmlEntities.h"
#include "Foundation/LexerTables.h"
#include "Foundation/TernaryTree.h"
#include "TavoFormat/CSSDescription.h"
#include "TavoFormat/EBookSearcher.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr int32_t kStateText = 2;
constexpr uint32_t kUtf8 = 65001;

enum ESearchLexeme : uint32_t {
  kTagEnd = 1,
  kEndTagStart = 4,
  kTagStart = 5,
  kClosed = 9,
  kName = 11,
  kEntity = 16,
  kWord = 17,
  kSpace = 18,
};

bool is_name_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Bytes at the read point that the search lexer reads as a tag, comment,
// declaration or named entity that cannot give the first byte of a match
// (first[b]: b can start a match): their length, 0 when they may (or
// when they do not end in these bytes).
uint32_t skippable_markup(const unsigned char* b, uint32_t n, const bool (&first)[256]) {
  if (n < 2) return 0;
  if (b[0] == '<') {
    // A tag name, "/" and a name, "!" or "?": read up to the first ">"
    // (tags give at most a space, which first excludes here).
    const bool tag = is_name_start(b[1]) || b[1] == '!' || b[1] == '?' ||
                     (b[1] == '/' && n > 2 && is_name_start(b[2]));
    if (!tag) return 0;
    for (uint32_t i = 2; i < n; ++i)
      if (b[i] == '>') return i + 1;
    return 0;
  }
  if (b[0] != '&' || !is_name_start(b[1])) return 0;
  // A named entity: "&", a name, ";".
  uint32_t i = 1;
  while (i < n && ((b[i] >= '0' && b[i] <= '9') || is_name_start(b[i]) || b[i] == ':')) ++i;
  if (i >= n || b[i] != ';') return 0;
  EHTMLEntity entity = HTML_ENTITY_NONE;
  if (!f_find_html_entity(b + 1, i - 1, entity)) return 0;
  const uint32_t code = f_get_entity_unicode(entity);
  uint8_t utf8[QLVUnicode::kMaxUtf8Bytes];
  if (code == 0 || entity == HTML_ENTITY_SHY) return i + 1;  // nothing
  QLVUnicode::write_char_utf8(code, utf8);
  const uint8_t lead = code < 0x80 && QLVUnicode::get_hyphenation_class(code) == 4 ? ' ' : utf8[0];
  return first[lead] ? 0 : i + 1;
}
bool breaks_line(uint32_t tag) {
  const CSSStaticActionsDescription* actions = nullptr;
  return tag != 0 && f_get_basic_html_description(tag, actions) &&
         (actions->break_kind != 0 || actions->block_kind != 0);
}

}  // namespace

HTMLEBookSearcher::HTMLEBookSearcher() {
  lexer_.init_lexer(_CHTMLSearchLLexerinit);
}

HTMLEBookSearcher::~HTMLEBookSearcher() = default;

// After a ">" the search lexer is in its text state.
bool (*HTMLEBookSearcher::safe_byte() const)(uint8_t) {
  return [](uint8_t byte) { return byte == '>'; };
}

void HTMLEBookSearcher::attach(EBookBase* book) {
  EBookSearcher::attach(book);
  lexer_.attach(book, 0);
}

bool HTMLEBookSearcher::search(const StrDescriptor& pattern, uint32_t from, uint32_t to,
                               uint32_t& start, uint32_t& end, bool whole_words, bool ignore_case,
                               bool& stopped) {
  stopped = true;
  if (!book_ || !checker_.build(pattern, ignore_case, true, !whole_words)) return false;
  const bool utf8 = lexer_.get_enumerator().get_lead_bytes().get_code_page() == kUtf8;
  VexelLexer& automaton = lexer_.get_lexer();
  automaton.set_global_lex_state(kStateText);
  lexer_.set_position(from > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(from));
  tag_ = 0;
  static const StrDescriptor kSpaceText(" ", 1);
  // Substring search skips, in the text state and with nothing under
  // comparison, the bytes that can neither start a match nor change the
  // lexer's state: all but "<", "&" and the bytes a match's first
  // character can start with (ignoring case: both ASCII cases and every
  // byte above 127, which may lower to it).
  bool stop[256] = {};
  bool starts[256] = {};  // bytes a match's first character may begin with
  const bool skipping = !whole_words;
  if (skipping) {
    const uint8_t first = checker_.get_pattern().get_data()[0];
    starts[first] = true;
    if (first == ' ') starts['\t'] = starts['\n'] = starts['\r'] = starts['>'] = true;
    if (ignore_case) {
      if (first >= 'a' && first <= 'z') starts[first - 32] = true;
      for (int b = 0x80; b < 0x100; ++b) starts[b] = true;
    }
    for (int b = 0; b < 0x100; ++b) stop[b] = starts[b];
    stop['<'] = stop['&'] = true;
  }
  for (uint32_t count = 0;; ++count) {
    if (skipping && checker_.is_idle() && automaton.current_global_state == kStateText) {
      // Over text, tags and entities that cannot start a match, a buffer
      // at a time.
      const unsigned char* unread = nullptr;
      uint32_t left = 0;
      while (lexer_.unread_bytes(unread, left) && left > 0) {
        uint32_t at = 0;
        for (;;) {
          // Four bytes a step while none stops.
          while (at + 4 <= left && !(stop[unread[at]] | stop[unread[at + 1]] |
                                     stop[unread[at + 2]] | stop[unread[at + 3]]))
            at += 4;
          while (at < left && !stop[unread[at]]) ++at;
          if (at >= left || starts[unread[at]]) break;
          const uint32_t markup =
              starts[' '] ? 0 : skippable_markup(unread + at, left - at, starts);
          if (markup == 0) break;
          at += markup;
        }
        lexer_.skip_bytes(at);
        if (at < left) break;
        // The whole buffer was passed: the cache gives it back.
        lexer_.get_enumerator().check_free_buffers(nullptr);
      }
      if (!lexer_.has_more_char()) break;
    }
    const int32_t noted = lexer_.get_position();
    if (noted < 0 || static_cast<uint32_t>(noted) >= to) break;
    if (count % kProgressEvery == 0) {
      lexer_.get_enumerator().check_free_buffers(lexer_.get_current_buffer());
      if (!go_on(static_cast<uint32_t>(noted) - from)) return false;
    }
    uint32_t lexeme = 0;
    const int32_t read = lexer_.get_one_lex(lexeme, EBookLexer::kNoLimit);
    if (read == EBookLexer::LEX_END) break;
    if (read != EBookLexer::LEX_OK) return false;
    const SLexerAction& action = automaton.action(static_cast<int32_t>(lexeme));
    if (action.switches_state()) automaton.set_global_lex_state(action.next_state);
    if (action.kind() & SLexerAction::kKindSkip) continue;
    const StrDescriptor* text = nullptr;
    switch (action.code) {
      case kName:
        tag_ = lexer_.identify_lex(f_HTMLTagPropsRootNode());
        break;
      case kTagStart:
      case kEndTagStart:
        tag_ = 0;
        break;
      case kTagEnd:
        if (breaks_line(tag_)) text = &kSpaceText;
        break;
      case kClosed:
        break;
      case kSpace:
        text = &kSpaceText;
        break;
      case kEntity: {
        const int32_t type = lexer_.unify_lex_interpret_entity(text_, false);
        if (type == HTMLEBookLexer::TEXT_NONE) break;
        if (text_.get_length() == 1 && QLVUnicode::get_hyphenation_class(text_.get_data()[0]) == 4)
          text = &kSpaceText;
        else
          text = &text_;
        break;
      }
      case kWord:
        if (lexer_.lex_parts_count() == 1) {
          text = &lexer_.lex_part(0);  // read in place
          break;
        }
        if (!lexer_.unify_lex_to(text_, false, false, false)) return false;
        text = &text_;
        break;
      default:
        break;
    }
    if (!text || text->is_empty()) continue;
    // The position after the lexeme, asked of the lexer only when needed.
    int64_t lexeme_end_cache = -1;
    auto lexeme_end = [&]() {
      if (lexeme_end_cache < 0) {
        const int32_t after = lexer_.get_position();
        lexeme_end_cache = after < 0 ? noted : after;
      }
      return static_cast<uint32_t>(lexeme_end_cache);
    };
    const unsigned char* bytes = text->get_data();
    const uint32_t n = text->get_length();
    for (uint32_t at = 0; at < n;) {
      // One character: its bytes (lowered), its class.
      uint32_t code = bytes[at];
      uint32_t size = 1;
      if (utf8 && code > 0x7F) {
        const uint32_t read_size = text->read_wwchar(at, code);
        size = read_size ? read_size : 1;
        if (!read_size) code = bytes[at];
      }
      uint8_t lowered[QLVUnicode::kMaxUtf8Bytes];
      const uint8_t* feed = bytes + at;
      uint32_t feed_size = size;
      if (ignore_case && utf8 && size > 1) {
        feed_size = f_lower_search_character(code, lowered);
        feed = lowered;
      } else if (ignore_case) {
        lowered[0] = static_cast<uint8_t>(QLVUnicode::lower_case(bytes[at]) & 0xFF);
        feed = lowered;
        feed_size = 1;
      }
      const uint32_t position = static_cast<uint32_t>(noted) + at;
      if (whole_words) {
        const bool separator = StringChecker::is_separator(code);
        uint32_t s = 0, e = 0;
        if (checker_.feed_word(feed, feed_size, position, lexeme_end(), separator, s, e)) {
          start = s;
          end = lexeme_end();
          stopped = false;
          return true;
        }
      } else {
        for (uint32_t i = 0; i < feed_size; ++i) {
          uint32_t s = 0;
          // Bytes already lowered are fed as they are.
          if (checker_.feed_raw(feed[i], position, s)) {
            start = s;
            end = lexeme_end();
            stopped = false;
            return true;
          }
        }
      }
      at += size;
    }
  }
  stopped = false;
  return false;
}
