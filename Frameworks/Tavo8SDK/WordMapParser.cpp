// Words from a word-break map, their text from the book.
#include "tavo8sdk/WordMapParser.h"

#include <algorithm>

#include "Foundation/LexerTables.h"

namespace ZQ8WordIterator {

namespace {
constexpr uint32_t kMarkupWord = 6;
constexpr uint32_t kEntity = 16;
// How far before a position Reset first looks for the words around it.
constexpr uint32_t kWordStartSearch = 256;
// The farthest back it looks.
constexpr uint32_t kMaxWordStartSearch = 65536;
}  // namespace

WordMapLexIterator::WordMapLexIterator(EBookBase& book) {
  lexer_.init_lexer(_CHTMLLLexerinit);
  lexer_.attach(&book, 0);
}

void WordMapLexIterator::Reset(uint32_t p) {
  end_ = p;
  lexer_.lex_parts_pop(lexer_.lex_parts_count());
  lexer_.get_lexer().set_global_lex_state(_CHTMLLLexerinit.initial_state);
  lexer_.set_position(static_cast<int32_t>(std::min<uint32_t>(p, 0x7FFFFFFF)));
}

bool WordMapLexIterator::getNextWord(std::string& out, uint32_t p, int& kind) {
  out.clear();
  kind = KIND_NONE;
  if (p < GetPosition()) Reset(p);
  while (lexer_.has_more_char()) {
    const uint32_t at = GetPosition();
    if (at > p) return false;
    uint32_t code = 0;
    const int read = read_lexeme(lexer_, code);
    if (read != LEX_TEXT) return false;
    if (at < p) continue;
    // The lexeme's end from its bytes.
    end_ = at + lexer_.sizeof_lex_parts();
    if (code == kMarkupWord) {
      lexeme_text(lexer_, out);
      kind = KIND_WORD;
      return !out.empty();
    }
    if (code == kEntity) {
      const int32_t type = lexer_.unify_lex_interpret_entity(decoded_, false);
      if (type == HTMLEBookLexer::TEXT_NONE || type == HTMLEBookLexer::TEXT_ASK_AGAIN ||
          decoded_.get_length() == 0)
        continue;
      out.assign(reinterpret_cast<const char*>(decoded_.get_data()), decoded_.get_length());
      kind = KIND_ENTITY;
      return true;
    }
  }
  return false;
}

WordMapParser::WordMapParser(EBookBase& book, PalmDatabase& database, uint32_t headerRecord)
    : lex_(book), reader_(database, headerRecord) {}

bool WordMapParser::find_word_start(uint32_t p, uint32_t& start) {
  // The entry at p may continue a word that began before it (a word cut
  // by inline markup is several entries): the walk starts far enough back
  // to know where the words around p begin.
  const bool same = reader_.get_return_same_word_mode();
  reader_.set_return_same_word_mode(false);
  bool found = false;
  Tavo8SDK::WordBreakMapReader::Word e;
  for (uint64_t back = kWordStartSearch;; back *= 2) {
    const uint32_t q = p > back ? static_cast<uint32_t>(p - back) : 0;
    if (!reader_.go_to_map_position(q)) break;
    bool sure = q == 0;    // the walk knows where words begin
    bool starts = q == 0;  // the next entry begins a word
    bool tooLate = false;
    uint32_t first = 0;
    while (reader_.get_next_word_entry(e)) {
      if (starts) first = e.startPosition;
      const bool past = same ? e.endPosition >= p : e.startPosition >= p;
      if (past && !sure) {
        tooLate = true;
        break;
      }
      if (past && (same || starts)) {
        start = first;
        found = true;
        break;
      }
      starts = e.lastPiece;
      sure = sure || starts;
    }
    if (!tooLate || q == 0) break;
    if (back >= kMaxWordStartSearch) {
      // No word boundary that far back: the entry at p stands for its word.
      reader_.set_return_same_word_mode(same);
      found = reader_.go_to_map_position(p) && reader_.get_current_word_entry(e);
      start = e.startPosition;
      break;
    }
  }
  reader_.set_return_same_word_mode(same);
  return found;
}

bool WordMapParser::Reset(uint32_t p) {
  Tavo8SDK::WordBreakMapReader::Word entry;
  uint32_t start = 0;
  if (!find_word_start(p, start) || !reader_.go_to_map_position(start) ||
      !reader_.get_current_word_entry(entry)) {
    more_ = false;
    return false;
  }
  lex_.Reset(entry.startPosition);
  more_ = true;
  return true;
}

bool WordMapParser::GetNextWord(Word& word, uint32_t limit) {
  word.clear();
  if (limit < lex_.GetPosition() || !more_) return false;
  bool first = true;
  while (more_) {
    Tavo8SDK::WordBreakMapReader::Word entry;
    if (!reader_.get_next_word_entry(entry)) {
      more_ = false;
      return false;
    }
    if (first) {
      word.startPosition = entry.startPosition;
      word.hasLeadingSpace = entry.leadingSpace;
    }
    // A long run of text is stored as several entries, and an entity that
    // an entry cut was taken whole with the entry before: the part of the
    // entry read already is not read again.
    uint32_t begin = entry.startPosition;
    if (!first && begin <= word.endPosition) {
      if (entry.endPosition <= word.endPosition) {
        if (entry.lastPiece) break;
        continue;
      }
      begin = word.endPosition + 1;
    }
    first = false;
    word.positionOffsets.push_back(begin - word.startPosition);
    word.textOffsets.push_back(static_cast<uint32_t>(word.text.size()));
    uint32_t end = entry.endPosition;
    if (!get_text_from_lexer(begin, end, piece_)) return false;
    word.endPosition = end;
    word.text += piece_;
    if (entry.lastPiece) break;
  }
  return true;
}

bool WordMapParser::get_text_from_lexer(uint32_t start, uint32_t& end, std::string& out) {
  out.clear();
  if (end < start) return false;
  const uint32_t position = std::max(lex_.GetPosition(), lex_.GetLexemeEnd());
  // The piece lies inside the lexeme read last.
  if (position > end && cachedStart_ <= start && cachedEnd_ >= end && !cached_.empty()) {
    const uint64_t from = start - cachedStart_;
    if (from + (end - start + 1) <= cached_.size()) {
      out = cached_.substr(from, end - start + 1);
      return true;
    }
  }
  // The piece begins inside it and runs on behind it.
  if (start < position && cachedEnd_ + 1 == position && cachedStart_ <= start && !cached_.empty()) {
    const uint64_t from = start - cachedStart_;
    if (from <= cached_.size()) out = cached_.substr(from);
    start = position;
  }
  for (;;) {
    int kind = 0;
    if (!lex_.getNextWord(lexeme_, start, kind)) return false;
    const uint32_t d = lex_.GetLexemeEnd();
    if (kind == WordMapLexIterator::KIND_ENTITY && lexeme_.size() != d - start && end < d)
      end = d - 1;
    if (d == end + 1) {
      out += lexeme_;
      cached_.clear();
      cachedStart_ = d;
      return true;
    }
    if (d > end + 1 && kind == WordMapLexIterator::KIND_WORD) {
      // The lexeme runs beyond the piece: keep it for the next piece.
      cached_ = lexeme_;
      cachedStart_ = d - static_cast<uint32_t>(std::min<size_t>(lexeme_.size(), d));
      cachedEnd_ = d - 1;
      const uint64_t take = uint64_t{end} + 1 - cachedStart_;
      out += lexeme_.substr(0, static_cast<size_t>(std::min<uint64_t>(take, lexeme_.size())));
      return true;
    }
    out += lexeme_;
    cached_.clear();
    if (d > end + 1) {
      // An entity that runs past the piece is taken whole.
      end = d - 1;
      return true;
    }
    start = d;
  }
}

std::vector<WordPieces> collect_word_pieces(EBookBase& book) {
  HTMLLexIterator lex(book, true);
  std::vector<WordPieces> words;
  WordPieces current;
  std::string text;
  if (!lex.Reset(0)) return words;
  for (;;) {
    const uint32_t at = lex.GetPosition();
    const int c = lex.NextLex(text);
    const uint32_t after = lex.GetPosition();
    if (c == LEX_TEXT && !text.empty() && after > at) {
      if (!current.empty() && current.back().first + current.back().second == at)
        current.back().second += after - at;
      else
        current.emplace_back(at, after - at);
      continue;
    }
    if (c == LEX_NOTHING || c == LEX_TEXT) continue;
    if (!current.empty()) words.push_back(current);
    current.clear();
    if (c != LEX_BREAK) break;
  }
  return words;
}

}  // namespace ZQ8WordIterator
