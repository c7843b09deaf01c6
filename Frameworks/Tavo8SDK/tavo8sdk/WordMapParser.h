// WordMapParser: the words of a book that carries a word-break map. The map
// says where every word and piece of a word lies; the text of each piece is
// read from the book with a markup lexer, keeping the last lexeme so that
// consecutive pieces of one lexeme are not lexed twice.
//
// A map entry whose text cannot be found in the book (no word or entity
// lexeme starts at its position) ends the block; the word is lost. Reset
// lands on the first piece of a word: the first word that starts at or
// after the position, or in same-word mode the word that holds it.
//
// Ownership: the book and the database must outlive the parser.
// Thread safety: none.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tavo8sdk/WordBreakMapReader.h"
#include "tavo8sdk/ZQ8WordIterator.h"

namespace ZQ8WordIterator {

class WordMapLexIterator {
 public:
  enum EKind : int { KIND_NONE = 0, KIND_WORD = 2, KIND_ENTITY = 4 };

  explicit WordMapLexIterator(EBookBase& book);
  // The word or entity lexeme that starts exactly at p, as UTF-8 text.
  bool getNextWord(std::string& out, uint32_t p, int& kind);
  uint32_t GetPosition() { return lexer_position(lexer_); }
  // The position after the lexeme getNextWord returned.
  uint32_t GetLexemeEnd() const { return end_; }
  bool IsAtBeginning() { return GetPosition() == 0; }
  bool IsAtEnd() { return !lexer_.has_more_char(); }
  void Reset(uint32_t p);

 private:
  HTMLEBookLexer lexer_;
  StrDescriptor decoded_;
  uint32_t end_ = 0;
};

class WordMapParser : public IWordParser {
 public:
  WordMapParser(EBookBase& book, PalmDatabase& database, uint32_t headerRecord);
  bool LoadWordMapRecordStore() { return reader_.load_word_map_store(); }
  void SetReturnSameWordMode(bool same) { reader_.set_return_same_word_mode(same); }

  bool Reset(uint32_t position) override;
  bool GetNextWord(Word& word, uint32_t limit) override;
  uint32_t GetLexPosition() override { return lex_.GetPosition(); }
  bool IsAtEnd() override { return !more_ || lex_.IsAtEnd(); }
  bool IsAtBeginning() override { return lex_.IsAtBeginning(); }

 private:
  bool get_text_from_lexer(uint32_t start, uint32_t& end, std::string& out);
  // The start of the word's first entry that Reset (p) lands on; false
  // when the map holds none.
  bool find_word_start(uint32_t p, uint32_t& start);

  WordMapLexIterator lex_;
  Tavo8SDK::WordBreakMapReader reader_;
  bool more_ = false;
  std::string cached_;
  uint32_t cachedStart_ = 0;
  uint32_t cachedEnd_ = 0;
  std::string lexeme_;
  std::string piece_;
};

// A word as the pieces of its text that lie back to back in the book:
// (first position, number of positions).
using WordPieces = std::vector<std::pair<uint32_t, uint32_t>>;
// The markup words of the book as the version-8 lexing finds them, each as
// its pieces: what a word-break map of the book describes.
std::vector<WordPieces> collect_word_pieces(EBookBase& book);

}  // namespace ZQ8WordIterator
