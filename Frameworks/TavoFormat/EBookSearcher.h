// In-book text search: a document hands one searcher out for its book
// (EBookDocument::get_searcher), HTMLEBookSearcher for markup books and
// TXTEBookSearcher for the others.
//
// search looks for a pattern forwards between two flow positions;
// full_search adds the direction: forwards over the whole book (kind 0) or
// on from a match (2), backwards from the end (3) or before a match (1).
// Backward search runs forward searches over windows of one text buffer
// from the end towards the start, keeping the last match that starts
// before the limit. A window's search begins at a safe point before its
// buffer (after a ">" in markup, after white space in plain text; at most
// kLookBehind bytes back), so that it never starts inside a tag or a word;
// for whole words it reads up to kLookBehind bytes past its end, so that
// the separator after a match is seen.
//
// Text matching is per character in UTF-8 text: ignoring case, each
// character is lowered with the mapping the pattern was lowered with, and
// a word separator is a whole character of hyphenation class 3 or 4. Text
// in another code page is read byte by byte.
//
// Progress: the optional EBookSearching interface is asked how to go on,
// every 200 lexemes in markup and once per buffer in plain text; answering
// false stops the search (the stopped flag is set).
//
// Ownership: the caller owns a searcher and deletes it through the base;
// a searcher does not own its book (which must outlive it) nor its
// progress interface.
// Thread safety: none; one searcher per thread.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookBase.h"
#include "TavoFormat/EBookEnumerator.h"
#include "TavoFormat/HTMLEBookLexer.h"
#include "TavoFormat/StringChecker.h"

// The progress interface of a search.
class EBookSearching {
 public:
  virtual ~EBookSearching();
  // distance: the current position minus the search's start. False stops
  // the search.
  virtual bool searching(uint32_t distance) = 0;
};

class EBookSearcher : public FAllocated {
 public:
  enum ESearchKind : int32_t {
    SEARCH_FIRST = 0,     // forwards over the whole book
    SEARCH_PREVIOUS = 1,  // backwards before position B
    SEARCH_NEXT = 2,      // forwards from position A to B
    SEARCH_LAST = 3,      // backwards from the end
  };
  static bool is_forward(int32_t kind) { return kind == SEARCH_FIRST || kind == SEARCH_NEXT; }
  static constexpr uint32_t kEnd = 0xFFFFFFFFu;
  // Farthest a backward window's search begins before its buffer.
  static constexpr uint32_t kLookBehind = 4096;

  EBookSearcher() = default;
  virtual ~EBookSearcher();
  EBookSearcher(const EBookSearcher&) = delete;
  EBookSearcher& operator=(const EBookSearcher&) = delete;

  // Binds the searcher to book (null unbinds it).
  virtual void attach(EBookBase* book);
  // The first match of pattern between from and to (flow positions): its
  // start and end. stopped is set when the search could not go on (no
  // memory, unreadable text, a stop asked by the progress interface).
  virtual bool search(const StrDescriptor& pattern, uint32_t from, uint32_t to, uint32_t& start,
                      uint32_t& end, bool whole_words, bool ignore_case, bool& stopped) = 0;
  // A search in the direction of kind. Forwards, a is where the search
  // starts (kind 2; 0 for kind 0) and receives the match end, b where it
  // stops. Backwards, b is the position to search before (kind 1; the end
  // of the book for kind 3) and receives the match start. After a match
  // kind 0 becomes 2 and kind 3 becomes 1.
  bool full_search(const StrDescriptor& pattern, uint32_t& a, uint32_t& b, uint32_t& start,
                   bool whole_words, bool ignore_case, int32_t& kind);

  void set_progress_interface(EBookSearching* progress) { progress_ = progress; }
  EBookBase* get_book() const { return book_; }
  // True when the last search was stopped by the progress interface.
  bool was_stopped_by_progress() const { return progress_stopped_; }

 protected:
  // Asks the progress interface; false (and the flag set) to stop.
  bool go_on(uint32_t distance);
  void begin_search() { progress_stopped_ = false; }
  // Hands the buffer of cache slot back to the book.
  void empty_buffer(int slot);
  // The buffer of slot 1 moves to slot 0 (the old one handed back).
  void move_buffer();
  // Where a backward window whose buffer starts at first begins its
  // search: just after the nearest byte before first that safe accepts.
  uint32_t window_start(uint32_t first, bool (*safe)(uint8_t));
  // The safe bytes of this searcher's text.
  virtual bool (*safe_byte() const)(uint8_t) = 0;

  EBookBase* book_ = nullptr;  // not owned
  EBookSearching* progress_ = nullptr;
  bool progress_stopped_ = false;
  EBookBase::SBuffer cache_[2];
  bool cached_[2] = {false, false};
};

// Searcher of markup books (content type 2): a lexer of its own skips tags
// and decodes entities; white-space runs and the ">" of tags whose
// built-in style breaks the line count as one space.
class HTMLEBookSearcher : public EBookSearcher {
 public:
  // Lexemes between two progress calls.
  static constexpr uint32_t kProgressEvery = 200;

  HTMLEBookSearcher();
  ~HTMLEBookSearcher() override;
  void attach(EBookBase* book) override;
  bool search(const StrDescriptor& pattern, uint32_t from, uint32_t to, uint32_t& start,
              uint32_t& end, bool whole_words, bool ignore_case, bool& stopped) override;

 protected:
  bool (*safe_byte() const)(uint8_t) override;

 private:
  HTMLEBookLexer lexer_;
  StringChecker checker_;
  StrDescriptor text_;
  uint32_t tag_ = 0;
};

// Searcher of plain-text books and of any book that is not markup.
class TXTEBookSearcher : public EBookSearcher {
 public:
  TXTEBookSearcher() = default;
  ~TXTEBookSearcher() override;
  void attach(EBookBase* book) override;
  bool search(const StrDescriptor& pattern, uint32_t from, uint32_t to, uint32_t& start,
              uint32_t& end, bool whole_words, bool ignore_case, bool& stopped) override;

 protected:
  bool (*safe_byte() const)(uint8_t) override;

 private:
  EBookEnumerator enumerator_;
  StringChecker checker_;
};

// The bytes of one text character lowered for a case-insensitive search
// (UTF-8 in and out): out receives 1 to 4 bytes; the result is their
// count.
uint32_t f_lower_search_character(uint32_t code, uint8_t* out);
