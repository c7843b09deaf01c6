// Running out of memory while a book is opened, from its file to the open
// document: every failed allocation ends in a reported open error and no
// document, never in a document with pieces missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Foundation/Memory.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/GenBase.h"
#include "TextBookSupport.h"
#include "support/ScratchFolder.h"

namespace {

// In a folder of its own: both framework builds of this test may run at
// once.
std::string write_book_file(const testsupport::ScratchFolder& folder) {
  const std::string path = folder.file("fault_open_book.pdb");
  GenBase gen;
  gen.set_in_memory(false);
  EXPECT_EQ(gen.generate_begin(path.c_str(), 8, String::ENC_UTF8), 0);
  std::string text;
  for (int i = 0; i < 400; ++i) text += "<p>line " + std::to_string(i) + " of the book</p>";
  gen.write_to_rec(reinterpret_cast<const unsigned char*>(text.data()),
                   static_cast<uint32_t>(text.size()));
  EXPECT_EQ(gen.generate_end(2, 0, 77, "Faults", 6), 0);
  return path;
}

// Opens the book file as a reader does; the open error, document on success.
EOpenError open_book(const std::string& path, EBookPDBDocument*& document) {
  document = nullptr;
  EOpenError error = OPEN_OK;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(path.c_str(), OPEN_READ_BOOK, 0, 0, &error);
  if (!db) return error;
  return EBookPDBDocument::open_document(db.release(), document, 65001);
}

}  // namespace

TEST(EBookPDBDocumentFaults, EveryFailedAllocationWhileOpeningEndsInAnOpenError) {
  const testsupport::ScratchFolder folder("pdb-open-faults");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = write_book_file(folder);
  EBookPDBDocument* whole = nullptr;
  ASSERT_EQ(open_book(path, whole), OPEN_OK);
  const std::string expected = textbook::read_flow(*whole->get_pdb_book(), 0, false);
  whole->release();
  ASSERT_FALSE(expected.empty());

  bool completed = false;
  for (long n = 0; n < 5000 && !completed; ++n) {
    const long before = f_injected_failures();
    EBookPDBDocument* document = nullptr;
    EOpenError error;
    {
      AllocationFailureScope fail(n);
      error = open_book(path, document);
    }
    completed = f_injected_failures() == before;
    if (error != OPEN_OK) {
      // A failed open gives no document and blames memory, not the book.
      EXPECT_EQ(error, OPEN_NO_MEMORY) << "failure " << n;
      EXPECT_EQ(document, nullptr) << "failure " << n;
      continue;
    }
    // Opened: the failed allocation was not one the book needs, and the
    // whole text reads back.
    ASSERT_NE(document, nullptr) << "failure " << n;
    EXPECT_EQ(textbook::read_flow(*document->get_pdb_book(), 0, false), expected)
        << "failure " << n;
    document->release();
  }
  EXPECT_TRUE(completed);
}
