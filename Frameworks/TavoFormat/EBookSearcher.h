// In-book text searchers: a document hands one out for its book
// (EBookPDBDocument::get_searcher), HTMLEBookSearcher for markup books and
// TXTEBookSearcher for the others.
//
// This is the searcher's binding only: a searcher is made, attached to its
// book and deleted by its caller. Searching the text arrives with the book
// text search; until then a searcher finds nothing.
//
// Ownership: the caller owns a searcher and deletes it through the base;
// a searcher does not own its book, which must outlive it.
// Thread safety: none; one searcher per thread.
#pragma once

class EBookBase;

class EBookSearcher {
 public:
  EBookSearcher() = default;
  virtual ~EBookSearcher();
  EBookSearcher(const EBookSearcher&) = delete;
  EBookSearcher& operator=(const EBookSearcher&) = delete;

  // Binds the searcher to book (null unbinds it).
  virtual void attach(EBookBase* book) { book_ = book; }
  EBookBase* get_book() const { return book_; }

 private:
  EBookBase* book_ = nullptr;  // not owned
};

// Searcher of markup books (content type 2).
class HTMLEBookSearcher : public EBookSearcher {
 public:
  HTMLEBookSearcher() = default;
  ~HTMLEBookSearcher() override;
};

// Searcher of plain-text books and of any book that is not markup.
class TXTEBookSearcher : public EBookSearcher {
 public:
  TXTEBookSearcher() = default;
  ~TXTEBookSearcher() override;
};
