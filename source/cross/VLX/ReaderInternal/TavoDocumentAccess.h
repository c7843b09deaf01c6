// Opening and closing a version-7 book file: its record database, then the
// book over it.
#pragma once

class EBookPDB;
class PalmDatabase;

namespace VLX {
namespace ReaderInternal {

// Results of openTavoDocument.
enum ETavoOpenResult : int {
  kTavoOpenOk = 0,
  kTavoOpenNotABook = 2,    // no path, an unreadable file, or record 0 is no book header
  kTavoOpenCannotOpen = 4,  // a book container that cannot be opened as a book
};

// On success the book owns the database; `database` is a view of it, and
// the caller closes both with closeTavoDocument. On failure both are null.
int openTavoDocument(const char* path, PalmDatabase*& database, EBookPDB*& book);
// Deletes the book (which releases its database) or, without a book, the
// database; sets both to null.
void closeTavoDocument(EBookPDB*& book, PalmDatabase*& database);

}  // namespace ReaderInternal
}  // namespace VLX
