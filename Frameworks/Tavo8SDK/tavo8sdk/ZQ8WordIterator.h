// Word iteration over a book's text stream: words with their first and
// last text positions, their UTF-8 text and the table that maps offsets in
// the text back to positions (a word broken by inline markup has several
// pieces).
//
// A WordIteratorPDB keeps one block of words and parses the next or the
// previous block when a step leaves it. The words come from an IWordParser:
// the lexing WordParser (markup or plain text by the book's content type)
// or the WordMapParser of a book with a word-break map (WordMapParser.h).
// The version-7 iterator is the same machinery with the version-7 lexing
// rules and blocks of 4096 positions (Version7WordIterator below).
//
// Ownership: the book must outlive the iterator; the iterator owns its
// parser. Words handed out by GetItem are valid until the next block loads.
// Thread safety: none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavo8sdk/LexIterators.h"

class EBookBase;
class EBookPDB;

namespace ZQ8WordIterator {

class WordIteratorPDB;

// One word of a block.
struct Word {
  std::string text;  // the pieces in UTF-8
  uint32_t startPosition = 0;
  uint32_t endPosition = 0;
  std::vector<uint32_t> positionOffsets;
  std::vector<uint32_t> textOffsets;
  bool hasLeadingSpace = false;

  void clear() {
    text.clear();
    positionOffsets.clear();
    textOffsets.clear();
    hasLeadingSpace = false;
  }
};

class IWordParser {
 public:
  virtual ~IWordParser() = default;
  virtual bool Reset(uint32_t position) = 0;
  // Fills word with the next word that starts before limit (a word that
  // starts before it is completed past it); false when there is none.
  virtual bool GetNextWord(Word& word, uint32_t limit) = 0;
  virtual uint32_t GetLexPosition() = 0;
  virtual bool IsAtEnd() = 0;
  virtual bool IsAtBeginning() = 0;
};

// Words by lexing. version7: the version-7 rules (ideographic characters
// are words of their own, a word cut by a lexing error is dropped).
class WordParser : public IWordParser {
 public:
  WordParser(EBookBase& book, bool version7 = false, uint32_t codePage = 65001);
  bool Reset(uint32_t position) override;
  bool GetNextWord(Word& word, uint32_t limit) override;
  uint32_t GetLexPosition() override { return lex_ ? lex_->GetPosition() : 0; }
  bool IsAtEnd() override { return !more_ || !lex_ || lex_->IsAtEnd(); }
  bool IsAtBeginning() override { return !lex_ || lex_->IsAtBeginning(); }

 private:
  void appendPiece(Word& word, uint32_t position, const std::string& piece);

  std::unique_ptr<ILexIterator> lex_;
  std::string lexeme_;
  std::string utf8_;
  uint32_t codePage_ = 65001;
  bool version7_;
  bool more_ = false;
};

class BlockOfWordsIterator {
 public:
  explicit BlockOfWordsIterator(EBookBase& book);
  void setParser(IWordParser* parser) { parser_.reset(parser); }
  void setBlockCacheValues(uint32_t length, uint32_t reserved) {
    blockLength_ = length ? length : 1;
    reserved_ = reserved;
  }
  void GoTo(uint32_t position);
  bool LoadNextBlock();
  bool LoadPreviousBlock();
  size_t WordCount() const { return count_; }
  Word& WordAt(size_t i) { return words_[i]; }

 private:
  void Parse(uint32_t limit);

  std::unique_ptr<IWordParser> parser_;
  uint32_t textLength_ = 0;
  bool atEnd_ = true;
  bool atBeginning_ = true;
  uint32_t blockStart_ = 0;
  uint32_t blockEnd_ = 0;
  std::vector<Word> words_;  // slots reused; the first count_ are the block
  size_t count_ = 0;
  uint32_t blockLength_ = 4096;
  uint32_t reserved_ = 1024;
};

class WordIteratorPDB {
 public:
  explicit WordIteratorPDB(EBookBase& book);
  void setWordParserInstance(IWordParser* parser) { block_->setParser(parser); }
  void setBlockCacheValues(uint32_t length, uint32_t reserved) {
    block_->setBlockCacheValues(length, reserved);
  }
  bool IsValid() const { return index_ >= 0 && static_cast<size_t>(index_) < block_->WordCount(); }
  Word& GetItem() { return block_->WordAt(static_cast<size_t>(index_)); }
  void Next();
  void Previous();
  void GoTo(uint32_t position);

 private:
  std::unique_ptr<BlockOfWordsIterator> block_;
  int64_t index_ = -1;
};

}  // namespace ZQ8WordIterator

// The version-7 iterator: the lexing parser with the version-7 rules and
// blocks of 4096 positions with room for 1024 words.
class Version7WordIterator : public ZQ8WordIterator::WordIteratorPDB {
 public:
  explicit Version7WordIterator(EBookPDB& book);
};
