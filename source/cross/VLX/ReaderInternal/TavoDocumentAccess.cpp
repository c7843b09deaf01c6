#include "VLX/ReaderInternal/TavoDocumentAccess.h"

#include <memory>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"

namespace VLX {
namespace ReaderInternal {

namespace {

// The encoding a book without one in its header is read in.
constexpr int32_t kDefaultBookEncoding = 1252;

}  // namespace

int openTavoDocument(const char* path, PalmDatabase*& database, EBookPDB*& book) {
  database = nullptr;
  book = nullptr;
  if (!path || !*path) return kTavoOpenNotABook;
  EOpenError error = OPEN_OK;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(path, OPEN_READ_EXISTING, 0, 0, &error);
  if (!db) return kTavoOpenNotABook;
  PalmDatabase* view = db.get();
  auto opened = std::make_unique<EBookPDB>();
  // The book owns the database from here on, also when opening fails.
  const EOpenError result = opened->open(db.release(), true, kDefaultBookEncoding);
  if (result != OPEN_OK)
    return result == OPEN_NOT_A_DATABASE ? kTavoOpenNotABook : kTavoOpenCannotOpen;
  database = view;
  book = opened.release();
  return kTavoOpenOk;
}

void closeTavoDocument(EBookPDB*& book, PalmDatabase*& database) {
  if (book)
    delete book;
  else
    delete database;
  book = nullptr;
  database = nullptr;
}

}  // namespace ReaderInternal
}  // namespace VLX
