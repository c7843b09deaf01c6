// Word building, blocks of words and the word iterator.
#include "tavo8sdk/ZQ8WordIterator.h"

#include <algorithm>

#include "TavoFormat/EBookPDB.h"
#include "Unicode/CodePages.h"

namespace ZQ8WordIterator {

namespace {
constexpr uint32_t kUtf8 = 65001;
constexpr uint32_t kNone = 0xFFFFFFFFu;
}  // namespace

WordParser::WordParser(EBookBase& book, bool version7, uint32_t codePage)
    : codePage_(codePage), version7_(version7) {
  const int32_t type = book.find_content_type();
  if (type == EBookPDB::CONTENT_MARKUP)
    lex_ = std::make_unique<HTMLLexIterator>(book, !version7, codePage);
  else if (type == EBookPDB::CONTENT_TEXT)
    lex_ = std::make_unique<TXTLexIterator>(book, codePage);
}

bool WordParser::Reset(uint32_t position) {
  lexeme_.clear();
  more_ = lex_ && lex_->Reset(position);
  return more_;
}

void WordParser::appendPiece(Word& word, uint32_t pos, const std::string& piece) {
  if (codePage_ == kUtf8) {
    word.text += piece;
    return;
  }
  uint32_t room = static_cast<uint32_t>(piece.size()) * 3 + 4;
  utf8_.resize(room);
  if (f_convert_to_utf8(piece.data(), static_cast<uint32_t>(piece.size()),
                        static_cast<int32_t>(codePage_), utf8_.data(), room) &&
      room <= utf8_.size())
    word.text.append(utf8_.data(), room);
  else
    word.text += piece;
  (void)pos;
}

bool WordParser::GetNextWord(Word& word, uint32_t limit) {
  word.clear();
  word.hasLeadingSpace = true;
  bool started = false;
  bool inRun = true;
  uint32_t expected = kNone;
  while (more_) {
    const uint32_t pos = lex_->GetPosition();
    if (!started && pos >= limit) return false;
    const int c = lex_->NextLex(lexeme_);
    if (c == LEX_NOTHING) {
      if (inRun && started) word.endPosition = pos - 1;
      inRun = false;
      continue;
    }
    if (c == LEX_TEXT) {
      if (lexeme_.empty()) continue;
      if (!started) {
        started = true;
        word.startPosition = word.endPosition = pos;
      }
      if (pos != expected) {
        word.positionOffsets.push_back(pos - word.startPosition);
        word.textOffsets.push_back(static_cast<uint32_t>(word.text.size()));
      }
      appendPiece(word, pos, lexeme_);
      expected = pos + static_cast<uint32_t>(lexeme_.size());
      word.endPosition = expected - 1;
      inRun = true;
      continue;
    }
    if (c == LEX_BREAK || c == LEX_END) {
      if (c == LEX_END) more_ = false;
      if (inRun && started) word.endPosition = pos - 1;
      inRun = false;
      if (version7_ && c == LEX_BREAK && !lexeme_.empty()) {
        // A one-character ideographic word: it ends the word in progress,
        // which the caller gets first; the character is read again next.
        if (started) {
          lex_->Reset(pos);
          more_ = true;
          return true;
        }
        word.startPosition = pos;
        word.endPosition = lex_->GetPosition() - 1;
        word.positionOffsets.push_back(0);
        word.textOffsets.push_back(0);
        appendPiece(word, pos, lexeme_);
        return true;
      }
      if (started) return true;
      continue;
    }
    more_ = false;
  }
  if (version7_) word.clear();
  return false;
}

// ---- blocks --------------------------------------------------------------

BlockOfWordsIterator::BlockOfWordsIterator(EBookBase& book) {
  const int32_t size = book.size();
  textLength_ = size > 0 ? static_cast<uint32_t>(size) : 0;
}

void BlockOfWordsIterator::Parse(uint32_t limit) {
  atBeginning_ = parser_->IsAtBeginning();
  for (;;) {
    if (count_ == words_.size()) words_.emplace_back();
    if (!parser_->GetNextWord(words_[count_], limit)) break;
    ++count_;
  }
  atEnd_ = parser_->IsAtEnd();
}

void BlockOfWordsIterator::GoTo(uint32_t position) {
  if (!parser_) return;
  blockStart_ = std::min(position, textLength_);
  count_ = 0;
  if (words_.size() < reserved_) words_.reserve(reserved_);
  parser_->Reset(blockStart_);
  atBeginning_ = parser_->IsAtBeginning();
  atEnd_ = parser_->IsAtEnd();
}

bool BlockOfWordsIterator::LoadNextBlock() {
  if (atEnd_ || !parser_) return false;
  count_ = 0;
  do {
    blockStart_ = parser_->GetLexPosition();
    blockEnd_ = blockStart_ + blockLength_;
    Parse(blockEnd_);
  } while (count_ == 0 && !atEnd_);
  return true;
}

bool BlockOfWordsIterator::LoadPreviousBlock() {
  if (atBeginning_) return false;
  count_ = 0;
  if (!parser_) return true;
  do {
    const uint32_t limit = blockStart_;
    uint32_t candidate = limit;
    for (;;) {
      candidate = candidate > blockLength_ ? candidate - blockLength_ : 0;
      const bool reset = parser_->Reset(candidate);
      if ((reset && parser_->GetLexPosition() < limit) || candidate == 0) break;
    }
    const uint32_t at = parser_->GetLexPosition();
    if (at >= limit) {
      // Nothing starts before the old block: this is the beginning.
      atBeginning_ = true;
      break;
    }
    blockStart_ = at;
    blockEnd_ = limit;
    Parse(limit);
  } while (count_ == 0 && !atBeginning_);
  return true;
}

// ---- the iterator ----------------------------------------------------------

WordIteratorPDB::WordIteratorPDB(EBookBase& book)
    : block_(std::make_unique<BlockOfWordsIterator>(book)) {}

void WordIteratorPDB::Next() {
  ++index_;
  if (static_cast<size_t>(std::max<int64_t>(index_, 0)) < block_->WordCount()) return;
  if (block_->LoadNextBlock())
    index_ = 0;
  else
    index_ = static_cast<int64_t>(block_->WordCount());
}

void WordIteratorPDB::Previous() {
  --index_;
  if (index_ >= 0) return;
  if (block_->LoadPreviousBlock())
    index_ = block_->WordCount() ? static_cast<int64_t>(block_->WordCount()) - 1 : 0;
  else
    index_ = -1;
}

void WordIteratorPDB::GoTo(uint32_t position) {
  index_ = 0;
  block_->GoTo(position);
  index_ = -1;
  Next();
}

}  // namespace ZQ8WordIterator

Version7WordIterator::Version7WordIterator(EBookPDB& book) : WordIteratorPDB(book) {
  const int32_t encoding = book.get_encoding();
  setWordParserInstance(
      new ZQ8WordIterator::WordParser(book, true, encoding == 1252 ? 1252u : 65001u));
  setBlockCacheValues(4096, 1024);
}
