// Lex iterators: a book's text as a stream of lexeme classes for word
// building.
//
// Classes: 0 nothing for words (markup, ignored entities, skipped element
// content), 1 a break between words (with text in the version-7 flavour: a
// one-character word of its own), 2 a piece of word text, 3 the end of the
// text, -1 a lexing error.
//
// The markup iterator follows tags: the content of SCRIPT, STYLE and the
// other skipped elements gives nothing, block tags break words, inline
// tags do not. Its version-8 flavour keeps ideographic characters inside
// words and turns space entities into plain breaks; the version-7 flavour
// makes every ideographic character a word.
//
// The book's text is read in codePage (65001 UTF-8 or a single-byte page).
// Ownership: the book must outlive the iterator. Thread safety: none.
#pragma once

#include <cstdint>
#include <string>

#include "TavoFormat/HTMLEBookLexer.h"

class EBookBase;

namespace ZQ8WordIterator {

enum ELexClass : int {
  LEX_ERROR = -1,
  LEX_NOTHING = 0,
  LEX_BREAK = 1,
  LEX_TEXT = 2,
  LEX_END = 3,
};

class ILexIterator {
 public:
  virtual bool IsAtEnd() = 0;
  virtual bool IsAtBeginning() = 0;
  virtual bool Reset(uint32_t position) = 0;
  // The class of the next lexeme; its text (in the book's encoding) in text.
  virtual int NextLex(std::string& text) = 0;
  // Text position of the next lexeme.
  virtual uint32_t GetPosition() = 0;
  virtual ~ILexIterator() = default;
};

class TXTLexIterator : public ILexIterator {
 public:
  TXTLexIterator(EBookBase& book, uint32_t codePage);
  bool IsAtEnd() override;
  bool IsAtBeginning() override { return GetPosition() == 0; }
  bool Reset(uint32_t position) override;
  int NextLex(std::string& text) override;
  uint32_t GetPosition() override;

 private:
  EBookLexer lexer_;
};

class HTMLLexIterator : public ILexIterator {
 public:
  HTMLLexIterator(EBookBase& book, bool version8, uint32_t codePage = 65001);
  bool IsAtEnd() override;
  bool IsAtBeginning() override { return GetPosition() <= beginning_; }
  bool Reset(uint32_t position) override;
  int NextLex(std::string& text) override;
  uint32_t GetPosition() override;
  uint32_t GetBeginningPosition() const { return beginning_; }

 private:
  void InitBeginningPosition(EBookBase& book);
  // The first word start at or after position; afterBreak (when given)
  // tells whether a break came before it.
  int64_t FindFirstWordAfter(uint32_t position, bool* afterBreak = nullptr);
  int Classify(uint32_t code, std::string& text);
  // Passes over the rest of a tag's attributes in the current buffer.
  void SkipAttributes();
  // Reads a whole tag at the read point in one step when it lies in the
  // current buffer; its class in result. False: nothing was read.
  bool LexWholeTag(int& result);
  // The class of a tag's ">", which may start or end a skipped element.
  int EndTag();
  // Reads a run of blanks or a plain word at the read point in one step
  // when it ends in the current buffer. False: nothing was read.
  bool LexTextRun(int& result, std::string& text);
  // The class of a word lexeme's text.
  int WordClass(const std::string& text) const;
  void ResetLexer(uint32_t position);

  HTMLEBookLexer lexer_;
  StrDescriptor decoded_;
  bool version8_;
  uint32_t beginning_ = 0;
  uint32_t tag_ = 0;
  bool closing_ = false;
  bool expectName_ = false;
  uint32_t skipped_ = 0;
  int skipDepth_ = 0;
};

// The lexer's position, 0 when it cannot tell.
uint32_t lexer_position(EBookLexer& lexer);
// Reads one lexeme; LEX_END at the end of the text, LEX_ERROR on a lexing
// failure, else LEX_TEXT with code set to the lexeme's action code (or
// 0xFFFF for lexemes the table drops). A character that no lexeme accepts
// is stepped over and read as a dropped lexeme.
int read_lexeme(EBookLexer& lexer, uint32_t& code);
// The lexeme's parts joined.
void lexeme_text(const EBookLexer& lexer, std::string& out);

}  // namespace ZQ8WordIterator
