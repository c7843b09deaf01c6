// Lex iterators over plain and markup book text.
#include "tavo8sdk/LexIterators.h"

#include <array>
#include <atomic>

#include "Foundation/LexerTables.h"
#include "Foundation/TernaryTree.h"
#include "TavoFormat/CSSDescription.h"
#include "TavoFormat/EBookBase.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace ZQ8WordIterator {

namespace {

// Action codes of the markup and plain-text automatons.
enum ELexeme : uint32_t {
  kTagEnd = 1,
  kDeclaration = 2,
  kMarkup = 3,
  kMarkupWord = 6,
  kQuoted = 7,
  kEquals = 8,
  kValueRun = 10,
  kRawContent = 12,
  kCdataStart = 83,
  kCdata = 84,
  kEndTagStart = 4,
  kTagStart = 5,
  kClosed = 9,
  kName = 11,
  kSpace = 13,
  kTab = 14,
  kLineEnd = 15,
  kEntity = 16,
  kWord = 17,
  kWhite = 18,
  kDropped = 0xFFFF,
};

constexpr int32_t kStateSkipTag = 4;
// The markup automaton's state inside a tag, after its name.
constexpr int32_t kStateInTag = 6;
constexpr int32_t kStateText = 7;
constexpr uint32_t kResyncStep = 256;
// The farthest back Reset starts lexing to find where the word at p begins.
constexpr uint32_t kMaxResync = 65536;
constexpr int kBeginningBudget = 100;
constexpr uint32_t kZeroWidthNonJoiner = 0x200C;

bool skipped_element(uint32_t tag) {
  switch (tag) {
    case HT_SCRIPT:
    case HT_REFERENCE:
    case HT_METADATA:
    case HT_GUIDE:
    case HT_MAP:
    case HT_BUTTON:
    case HT_SELECT:
    case HT_TEXTAREA:
    case HT_LABEL:
    case HT_STYLE:
    case HT_DC_TITLE:
    case HT_VIDEO:
    case HT_AUDIO:
      return true;
    default:
      return false;
  }
}

bool breaking_tag(uint32_t tag) {
  // Asked for every tag: the answers for tag numbers of 16 bits are kept
  // once found (0: not yet; every thread stores the same value).
  static std::array<std::atomic<uint8_t>, 0x10000> known{};
  if (tag < known.size()) {
    const uint8_t stored = known[tag].load(std::memory_order_relaxed);
    if (stored) return stored == 2;
  }
  const CSSStaticActionsDescription* actions = nullptr;
  const bool breaks = tag != 0 && f_is_html_tag(tag) &&
                      f_get_basic_html_description(tag, actions) &&
                      (actions->break_kind != 0 || actions->block_kind != 0);
  if (tag < known.size()) known[tag].store(breaks ? 2 : 1, std::memory_order_relaxed);
  return breaks;
}

// The first character of UTF-8 text (0 when empty).
uint32_t first_char(const std::string& s) {
  if (s.empty()) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  if (b[0] < 0x80) return b[0];
  if ((b[0] & 0xE0) == 0xC0 && n >= 2) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3F);
  if ((b[0] & 0xF0) == 0xE0 && n >= 3)
    return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3F);
  if ((b[0] & 0xF8) == 0xF0 && n >= 4)
    return (b[0] & 0x07u) << 18 | (b[1] & 0x3Fu) << 12 | (b[2] & 0x3Fu) << 6 | (b[3] & 0x3F);
  return b[0];
}

// A tag name as the automaton's tag-name state reads it: [A-Za-z_] and
// then [A-Za-z0-9_:-]*.
bool tag_name_start(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

bool tag_name_char(unsigned char b) {
  return tag_name_start(b) || (b >= '0' && b <= '9') || b == '-' || b == ':';
}

constexpr bool tag_blank(unsigned char b) {
  return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}

constexpr bool tag_control(unsigned char b) {
  return (b < 0x20 && !tag_blank(b)) || b == 0x7F;
}

// The bytes that end a run of plain bytes in an attribute: in a quoted
// value either quote, "<" and ">"; elsewhere ">", "=", blanks and control
// characters; in both every byte beyond ASCII (a lead byte with its
// trailing bytes).
constexpr std::array<bool, 256> attribute_stops(bool quoted) {
  std::array<bool, 256> stops{};
  for (uint32_t c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    stops[c] = b >= 0x80 || (quoted ? b == '"' || b == '\'' || b == '<' || b == '>'
                                    : b == '>' || b == '=' || tag_blank(b) || tag_control(b));
  }
  return stops;
}

constexpr std::array<bool, 256> kQuotedStops = attribute_stops(true);
constexpr std::array<bool, 256> kUnquotedStops = attribute_stops(false);

// The bytes from data[0] on that the markup automaton, inside a tag after
// its name, reads as lexemes that give nothing for words and keep its
// state: blanks, "=", names, other runs (up to a control character, a
// blank, "=" or ">") and quoted values (up to the closing quote, or up to a
// "<" or ">" before it, where the automaton stops accepting nothing). A
// character beyond ASCII is its lead byte and as many bytes as the lead
// byte table says, whatever they are, as the automaton reads it. Stops
// before the lexeme that ends the tag (">" or "/>"), before a control
// character (which the lexer steps over by position) and before a lexeme
// that reaches count (it may run on in the next buffer).
uint32_t attribute_bytes(const unsigned char* data, uint32_t count, const MbcsLeadByte& lead) {
  uint32_t i = 0;
  while (i < count) {
    const unsigned char b = data[i];
    if (b == '>' || tag_control(b)) return i;
    uint32_t j = i + 1;
    if (b == '=') {
      i = j;
      continue;
    }
    if (tag_blank(b)) {
      while (j < count && tag_blank(data[j])) ++j;
      if (j == count) return i;
      i = j;
      continue;
    }
    if (b == '/' && (j == count || data[j] == '>')) return i;
    const bool quoted = b == '"' || b == '\'';
    if (!quoted) j = i;
    const std::array<bool, 256>& stops = quoted ? kQuotedStops : kUnquotedStops;
    for (;;) {
      while (j < count && !stops[data[j]]) ++j;
      if (j >= count) return i;
      const unsigned char c = data[j];
      if (c >= 0x80) {
        j += 1 + lead.trailing_count(c);
        continue;
      }
      if (!quoted || c == '<' || c == '>') break;
      ++j;
      if (c == b) break;  // the closing quote; the other one is a plain byte
    }
    i = j;
  }
  return i;
}

// The byte length of the character at data[0] (beyond ASCII) when the
// markup automaton reads it in text as the lexer hands it over: two or
// three bytes of UTF-8 by the lead byte table, whole before count;
// ideographic tells whether it is an ideograph or the zero-width
// non-joiner, which stand alone as words. 0 for any other character.
uint32_t text_character(const unsigned char* data, uint32_t count, const MbcsLeadByte& lead,
                        bool& ideographic) {
  const unsigned char b = data[0];
  ideographic = false;
  if (b >= 0xC2 && b <= 0xDF) return lead.trailing_count(b) == 1 && count >= 2 ? 2 : 0;
  if (b < 0xE0 || b > 0xEF || lead.trailing_count(b) != 2 || count < 3) return 0;
  // Decoded as the automaton decodes it, whatever the trailing bytes.
  const uint32_t code = (b & 0x0Fu) << 12 | (data[1] & 0x3Fu) << 6 | (data[2] & 0x3Fu);
  ideographic = QLVUnicode::is_ideographic(code) || code == kZeroWidthNonJoiner;
  return 3;
}

}  // namespace

uint32_t lexer_position(EBookLexer& lexer) {
  const int32_t p = lexer.get_position();
  return p < 0 ? 0 : static_cast<uint32_t>(p);
}

void lexeme_text(const EBookLexer& lexer, std::string& out) {
  out.clear();
  for (uint32_t i = 0; i < lexer.lex_parts_count(); ++i) {
    const StrDescriptor& part = lexer.lex_part(i);
    if (part.get_length())
      out.append(reinterpret_cast<const char*>(part.get_data()), part.get_length());
  }
}

int read_lexeme(EBookLexer& lexer, uint32_t& code) {
  // Buffers that no part views any more go back to the book, all but the
  // current one. Between buffers (after a jump, or at a buffer's end) none
  // is current: the last ones stay, so that lexing again over the same text
  // does not decode its record again.
  if (const EBookEnumerator::SBuffer* current = lexer.get_current_buffer())
    lexer.get_enumerator().check_free_buffers(current);
  const int32_t before = lexer.get_position();
  uint32_t lexeme = 0;
  const int32_t result = lexer.get_one_lex(lexeme, EBookLexer::kNoLimit);
  if (result == EBookLexer::LEX_END) return LEX_END;
  if (result == EBookLexer::LEX_NONE) {
    // A character no lexeme takes: step over it when nothing was consumed.
    if (before >= 0 && lexer.get_position() == before) {
      if (!lexer.has_more_char()) return LEX_END;
      lexer.set_position(before + 1);
    }
    code = kDropped;
    return LEX_TEXT;
  }
  if (result != EBookLexer::LEX_OK) return LEX_ERROR;
  VexelLexer& automaton = lexer.get_lexer();
  const SLexerAction& action = automaton.action(static_cast<int32_t>(lexeme));
  if (action.switches_state()) automaton.set_global_lex_state(action.next_state);
  code = (action.kind() & SLexerAction::kKindSkip) ? static_cast<uint32_t>(kDropped) : action.code;
  return LEX_TEXT;
}

// ---- plain text ----------------------------------------------------------

TXTLexIterator::TXTLexIterator(EBookBase& book, uint32_t codePage) {
  lexer_.init_lexer(_CTXTLLexerinit);
  lexer_.attach(&book, 0).set_code_page(codePage);
}

bool TXTLexIterator::IsAtEnd() {
  return !lexer_.has_more_char();
}

uint32_t TXTLexIterator::GetPosition() {
  return lexer_position(lexer_);
}

bool TXTLexIterator::Reset(uint32_t position) {
  lexer_.lex_parts_pop(lexer_.lex_parts_count());
  lexer_.get_lexer().set_global_lex_state(_CTXTLLexerinit.initial_state);
  if (position == 0) {
    lexer_.set_position(0);
    return true;
  }
  lexer_.set_position(static_cast<int32_t>(std::min<uint32_t>(position - 1, 0x7FFFFFFE)));
  uint32_t code = 0;
  if (read_lexeme(lexer_, code) != LEX_TEXT) return false;
  return code == kSpace || code == kTab || code == kLineEnd || code == kWord;
}

int TXTLexIterator::NextLex(std::string& text) {
  text.clear();
  uint32_t code = 0;
  const int read = read_lexeme(lexer_, code);
  if (read != LEX_TEXT) return read;
  switch (code) {
    case kDropped:
      return LEX_NOTHING;
    case kWord:
      lexeme_text(lexer_, text);
      return LEX_TEXT;
    case kSpace:
    case kTab:
    case kLineEnd:
      return LEX_BREAK;
    default:
      return LEX_ERROR;
  }
}

// ---- markup --------------------------------------------------------------

HTMLLexIterator::HTMLLexIterator(EBookBase& book, bool version8, uint32_t codePage)
    : version8_(version8) {
  lexer_.init_lexer(_CHTMLLLexerinit);
  lexer_.attach(&book, 0).set_code_page(codePage);
  // The text's first buffer is taken before the parser looks for the body,
  // so that the parser shares it and the record is decoded once.
  (void)lexer_.has_more_char();
  InitBeginningPosition(book);
}

void HTMLLexIterator::InitBeginningPosition(EBookBase& book) {
  HTMLEBookParser parser(false, false);
  parser.attach(&book, 0);
  if (!parser.init(0, true)) return;
  int budget = kBeginningBudget;
  bool metadata = false;
  while (budget > 0) {
    const int32_t kind = parser.get_next_entity();
    if (kind <= 0 || kind > 6) return;
    if (kind == 3 || kind == 4) continue;
    if (kind == 2) {
      bool closing = false;
      bool empty = false;
      const uint32_t tag = parser.get_tag(closing, empty);
      if (tag == HT_BODY && !closing) {
        int32_t at = 0;
        if (parser.get_position(at) && at > 0) beginning_ = static_cast<uint32_t>(at);
        return;
      }
      if (tag == HT_BODY || tag == HT_REFERENCE || tag == HT_GUIDE) continue;
      if (tag == HT_METADATA) {
        metadata = !closing;
        continue;
      }
    }
    if (!metadata) --budget;
  }
}

bool HTMLLexIterator::IsAtEnd() {
  return !lexer_.has_more_char();
}

uint32_t HTMLLexIterator::GetPosition() {
  return lexer_position(lexer_);
}

void HTMLLexIterator::ResetLexer(uint32_t position) {
  lexer_.set_position(static_cast<int32_t>(std::min<uint32_t>(position, 0x7FFFFFFF)));
  lexer_.get_lexer().set_global_lex_state(_CHTMLLLexerinit.initial_state);
}

bool HTMLLexIterator::Reset(uint32_t p) {
  skipped_ = 0;
  skipDepth_ = 0;
  tag_ = 0;
  closing_ = false;
  expectName_ = false;
  lexer_.lex_parts_pop(lexer_.lex_parts_count());
  uint32_t target = beginning_;
  // Lexing starts a step before p, so that a word that runs on through
  // inline markup up to p is known as one and its later pieces are not
  // taken for words. A word start found before any break could still be
  // such a piece (a long tag inside the word): lexing then starts twice as
  // far back, up to kMaxResync.
  for (uint32_t back = kResyncStep; p > beginning_; back *= 2) {
    uint32_t at = p - beginning_ > back ? p - back : beginning_;
    // Where the last recovery that found no boundary began: from there to
    // the end of the text there is none, so the next one, a step back,
    // reads only up to there (else a long run without markup would be
    // read again at every step).
    int32_t noBoundaryFrom = -1;
    for (;;) {
      ResetLexer(at);
      // At the beginning the lexer is in step with the markup. Elsewhere a
      // boundary must be found before the end of the text; recovering in
      // text without markup runs to the end and steps back further.
      if (at == beginning_ || (lexer_.recover_html(noBoundaryFrom) && lexer_.has_more_char()))
        break;
      noBoundaryFrom = static_cast<int32_t>(std::min<uint32_t>(at, 0x7FFFFFFF));
      at = at - beginning_ > kResyncStep ? at - kResyncStep : beginning_;
    }
    lexer_.get_lexer().set_global_lex_state(_CHTMLLLexerinit.initial_state);
    bool afterBreak = false;
    const int64_t found = FindFirstWordAfter(p, &afterBreak);
    if (found < 0) return false;
    target = static_cast<uint32_t>(found);
    skipped_ = 0;
    skipDepth_ = 0;
    tag_ = 0;
    closing_ = false;
    expectName_ = false;
    if (afterBreak || at == beginning_ || back >= kMaxResync) break;
  }
  lexer_.lex_parts_pop(lexer_.lex_parts_count());
  ResetLexer(target);
  return true;
}

int64_t HTMLLexIterator::FindFirstWordAfter(uint32_t p, bool* afterBreak) {
  std::string text;
  bool previousWasWord = false;
  if (afterBreak) *afterBreak = false;
  for (;;) {
    const uint32_t at = GetPosition();
    const int c = NextLex(text);
    bool start = false;
    if (c == LEX_NOTHING) continue;
    if (c == LEX_BREAK) {
      previousWasWord = false;
      if (afterBreak) *afterBreak = true;
      start = !version8_ && !text.empty();
    } else if (c == LEX_TEXT) {
      start = !previousWasWord;
      previousWasWord = true;
    } else {
      return -1;
    }
    if (start && at >= p) return at;
  }
}

int HTMLLexIterator::Classify(uint32_t code, std::string& text) {
  switch (code) {
    case kDropped:
      return LEX_NOTHING;
    case kMarkupWord:
      lexeme_text(lexer_, text);
      return WordClass(text);
    case kEntity: {
      // The decoded text is appended to its own emptied block, kept from the
      // entity before, so that entities allocate only when one is longer than
      // any before. A block shared with the text (a view of a buffer) is let
      // go instead, so that the buffer can go back to the book.
      if (decoded_.is_sole_owner())
        decoded_.reuse();
      else
        decoded_.empty();
      const int32_t type = lexer_.unify_lex_interpret_entity(decoded_, true);
      if (decoded_.get_length())
        text.assign(reinterpret_cast<const char*>(decoded_.get_data()), decoded_.get_length());
      if (type == HTMLEBookLexer::TEXT_NONE || type == HTMLEBookLexer::TEXT_ASK_AGAIN) {
        text.clear();
        return LEX_NOTHING;
      }
      if (version8_) {
        if (text.empty()) return LEX_NOTHING;
        if (QLVUnicode::get_hyphenation_class(first_char(text)) == 4) {
          text.clear();
          return LEX_BREAK;
        }
        return LEX_TEXT;
      }
      if (type == HTMLEBookLexer::TEXT_APART) return LEX_BREAK;
      if (text.empty()) return LEX_NOTHING;
      if (text.size() == 1 && QLVUnicode::is_ideographic(first_char(text))) return LEX_BREAK;
      return LEX_TEXT;
    }
    case kWhite:
      return LEX_BREAK;
    case kTagStart:
    case kEndTagStart:
      tag_ = 0;
      closing_ = code == kEndTagStart;
      expectName_ = true;
      return LEX_NOTHING;
    case kName:
      // The tag's name; later names are its attributes'.
      if (expectName_) tag_ = lexer_.identify_lex(f_HTMLTagPropsRootNode());
      expectName_ = false;
      return LEX_NOTHING;
    case kDeclaration:
    case kMarkup:
      // A declaration or other markup: read up to its ">" as nothing.
      tag_ = 0;
      expectName_ = false;
      lexer_.get_lexer().set_global_lex_state(kStateSkipTag);
      return LEX_NOTHING;
    case kQuoted:
    case kEquals:
    case kValueRun:
    case kRawContent:
    case kCdataStart:
    case kCdata:
      return LEX_NOTHING;
    case kTagEnd:
      return EndTag();
    case kClosed:
      expectName_ = false;
      return breaking_tag(tag_) ? LEX_BREAK : LEX_NOTHING;
    default:
      return LEX_ERROR;
  }
}

int HTMLLexIterator::EndTag() {
  expectName_ = false;
  if (skipped_element(tag_)) {
    if (tag_ == skipped_) {
      if (!closing_)
        ++skipDepth_;
      else if (skipDepth_ > 0)
        --skipDepth_;
      else
        skipped_ = 0;
    } else if (skipped_ == 0 && !closing_) {
      skipped_ = tag_;
      skipDepth_ = 0;
    }
  }
  return breaking_tag(tag_) ? LEX_BREAK : LEX_NOTHING;
}

bool HTMLLexIterator::LexWholeTag(int& result) {
  // In text, "<" or "</" with a name, the attributes and ">" or "/>", all in
  // the current buffer, read as the automaton reads them lexeme by lexeme.
  // Whatever else (declarations, a blank before the name, a control
  // character, a tag cut by the buffer's end) is left to the automaton.
  const unsigned char* data = nullptr;
  uint32_t count = 0;
  if (!lexer_.unread_bytes(data, count) || count < 3 || data[0] != '<') return false;
  const bool closing = data[1] == '/';
  const uint32_t name = closing ? 2 : 1;
  if (!tag_name_start(data[name])) return false;
  uint32_t end = name + 1;
  while (end < count && tag_name_char(data[end])) ++end;
  if (end >= count) return false;
  const uint32_t stop =
      end + attribute_bytes(data + end, count - end, lexer_.get_enumerator().get_lead_bytes());
  uint32_t after = 0;
  bool closed = false;
  if (stop < count && data[stop] == '>') {
    after = stop + 1;
  } else if (stop + 1 < count && data[stop] == '/' && data[stop + 1] == '>') {
    after = stop + 2;
    closed = true;
  } else {
    return false;
  }
  const STernaryNode* node = f_HTMLTagPropsRootNode();
  uint16_t id = 0;
  tag_ = f_follow_up_ternary_tree(data + name, end - name, node, id) ? 0 : id;
  closing_ = closing;
  lexer_.skip_bytes(after);
  expectName_ = false;
  result = closed ? (breaking_tag(tag_) ? LEX_BREAK : LEX_NOTHING) : EndTag();
  return true;
}

int HTMLLexIterator::WordClass(const std::string& text) const {
  if (!version8_ && !text.empty() && text.size() <= 4 &&
      QLVUnicode::is_ideographic(first_char(text)))
    return LEX_BREAK;
  return LEX_TEXT;
}

bool HTMLLexIterator::LexTextRun(int& result, std::string& text) {
  // In text, a run of blanks, an ideograph or a word of ASCII and of UTF-8
  // characters of two or three bytes that ends in the current buffer, as
  // the automaton reads it. An entity, a longer character or a run that
  // reaches the buffer's end is left to the automaton.
  const unsigned char* data = nullptr;
  uint32_t count = 0;
  if (!lexer_.unread_bytes(data, count) || count == 0) return false;
  uint32_t n = 0;
  if (tag_blank(data[0])) {
    while (n < count && tag_blank(data[n])) ++n;
    if (n == count) return false;
    lexer_.skip_bytes(n);
    result = LEX_BREAK;
    return true;
  }
  const MbcsLeadByte& lead = lexer_.get_enumerator().get_lead_bytes();
  // The word ends at a blank, "&", "<" or an ideograph; one that reaches
  // the buffer's end may go on in the next one.
  bool ended = false;
  while (n < count && !ended) {
    const unsigned char b = data[n];
    if (b < 0x80) {
      ended = b == '&' || b == '<' || tag_blank(b);
      if (!ended) ++n;
      continue;
    }
    bool ideographic = false;
    const uint32_t size = text_character(data + n, count - n, lead, ideographic);
    if (size == 0) return false;
    ended = ideographic;
    // An ideograph is a word of its own.
    if (!ideographic || n == 0) n += size;
  }
  if (!ended || n == 0) return false;
  // Appended to the emptied text: a plain copy into the kept capacity, with
  // none of assign's checks for bytes inside the string itself.
  text.clear();
  text.append(reinterpret_cast<const char*>(data), n);
  lexer_.skip_bytes(n);
  result = WordClass(text);
  return true;
}

int HTMLLexIterator::NextLex(std::string& text) {
  text.clear();
  int c = LEX_NOTHING;
  if (lexer_.get_current_buffer() && lexer_.get_lexer().current_global_state == kStateText) {
    const unsigned char b = lexer_.read_current_char();
    // Entities and characters beyond two bytes go to the automaton at once.
    const bool plain = b != '&' && (b < 0x80 || (b >= 0xC2 && b <= 0xEF));
    if (b == '<' ? LexWholeTag(c) : plain && LexTextRun(c, text)) {
      if (skipped_ != 0) {
        text.clear();
        c = LEX_NOTHING;
      }
      return c;
    }
    text.clear();
  }
  uint32_t code = 0;
  const int read = read_lexeme(lexer_, code);
  if (read != LEX_TEXT) return read;
  c = Classify(code, text);
  if (skipped_ != 0 && c != LEX_END && c != LEX_ERROR) {
    text.clear();
    c = LEX_NOTHING;
  }
  if (c == LEX_NOTHING && lexer_.get_lexer().current_global_state == kStateInTag) SkipAttributes();
  return c;
}

void HTMLLexIterator::SkipAttributes() {
  // Inside a tag every lexeme up to the one that ends it gives nothing: the
  // ones that lie whole in the current buffer are passed over here, with
  // the bytes the automaton would read, instead of one lexeme at a time.
  if (!lexer_.get_current_buffer()) return;
  const unsigned char* data = nullptr;
  uint32_t count = 0;
  if (!lexer_.unread_bytes(data, count)) return;
  const uint32_t n = attribute_bytes(data, count, lexer_.get_enumerator().get_lead_bytes());
  if (n) lexer_.skip_bytes(n);
}

}  // namespace ZQ8WordIterator
