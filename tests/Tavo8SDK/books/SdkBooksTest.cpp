// The corpus books of the sdk_books fixture, as the content SDK reads them
// (bookdump sdkopen, sdkexth, sdkmeta) and as the independent reader
// tests/oracles/v8book.py reads them from the layouts; Python-edited copies
// of one book for the opening's edge cases; and the opening and the book
// record when the Nth allocation fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "SdkBooks.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;
using namespace Tavo8SDK;
using sdkbooks::bookdump;
using sdkbooks::books;
using sdkbooks::books_dir;
using sdkbooks::oracle;
using sdkbooks::words;

TEST(SdkBooks, EveryBookReadsAsTheOracleReadsIt) {
  ASSERT_FALSE(books_dir().empty()) << "SDK_BOOKS_DIR is not set (the sdk_books fixture)";
  for (const char* suffix : {".tavo", ".qxj3"}) {
    const std::vector<std::string> found = books(suffix);
    ASSERT_FALSE(found.empty()) << "no " << suffix << " book in " << books_dir();
    for (const std::string& book : found) {
      SCOPED_TRACE(book);
      const std::string opened = bookdump("sdkopen " + quoted(book));
      EXPECT_EQ(opened, oracle("open " + quoted(book)));
      EXPECT_NE(opened.find(std::string("part\t") + (suffix[1] == 't' ? "combined" : "plain")),
                std::string::npos);
      EXPECT_NE(opened.find("result\t0\n"), std::string::npos) << opened;

      const std::string types = words(oracle("types " + quoted(book)));
      ASSERT_FALSE(types.empty());
      EXPECT_EQ(bookdump("sdkexth " + quoted(book) + types),
                oracle("exth " + quoted(book) + types));

      const std::string names = words(oracle("names " + quoted(book)));
      ASSERT_FALSE(names.empty()) << "the book has no metadata document";
      const std::string meta = bookdump("sdkmeta " + quoted(book) + names);
      EXPECT_EQ(meta, oracle("meta " + quoted(book) + names));
      // The converter writes a spine entry per document: skeleton 0 has one.
      EXPECT_NE(meta.find("meta\t0:idref\t0\t"), std::string::npos) << meta;
    }
  }
}

struct EditCase {
  const char* what;
  const char* suffix;   // the book kind edited
  const char* edits;    // edit_book.py operations
  const char* command;  // bookdump subcommand and arguments after FILE
  const char* line;     // a line the output holds
  const char* log;      // a text the error log holds ("" none)
};

const EditCase kEditCases[] = {
    {"version 6 without 0x800", ".tavo", "clear32:0:128:0x800", "sdkopen", "result\t24",
     "Tavo file with version 6 is not supported by Tavo8SDK, Function: getInstance"},
    {"EXTH 121 absent", ".tavo", "retype:0:121:9121", "sdkopen", "result\t20",
     "Failed to get Tavo8StartingRecord extra header in MasterTavo"},
    {"EXTH 121 past the file", ".tavo", "exth32:0:121:500", "sdkopen", "result\t7",
     "Failed fetching TAVO8 part of MasterTavo starting at record 500"},
    // The low 16 bits name the real part: nothing may be fetched by them.
    {"EXTH 121 above 65535", ".tavo", "exth32:0:121:0x1000E", "sdkopen", "result\t7",
     "starting at record 65550"},
    {"header length 248", ".tavo", "shrinkheader:0:248", "sdkopen",
     "header\t8547\t65001\t6\t7\t4294967295\t4294967295", ""},
    {"header length 249 reads the word map", ".tavo", "shrinkheader:0:249", "sdkopen",
     // The field at 264 now holds the last byte before the block and "EXT".
     "header\t8547\t65001\t6\t7\t4282734676\t4294967295", ""},
    {"header length 248 with containers", ".tavo", "shrinkheader:0:248 or32:0:128:0x4000",
     "sdkopen", "result\t85", "Failed to get HDContainerStartingRecord from the header"},
    {"containers listed without EXTH 536", ".tavo", "or32:0:128:0x4000 set32:0:272:20", "sdkopen",
     "result\t20", "Failed to get HDContainerStartingRecord extra header in MasterTavo"},
    {"guard altered", ".tavo", "byte:last:0:0", "sdkopen", "result\t77",
     "The truncation gaurd record content mismatch"},
    {"guard missing", ".qxj3", "drop:last", "sdkopen", "result\t77", "Tavo File Corrupted."},
    {"guard altered, flag clear", ".qxj3", "byte:last:0:0 clear32:0:128:0x10", "sdkopen",
     "result\t0", ""},
    {"plain header record too short", ".qxj3", "cut:0:263", "sdkopen", "result\t7",
     "Failed fetching the Header record"},
    {"version-8 part too short", ".tavo", "cut:v8:263", "sdkopen", "result\t7",
     "Failed fetching TAVO8 part of MasterTavo starting at record 14"},
    {"title outside record 0", ".qxj3", "set32:0:84:0xFFFFFF00", "sdkopen", "detail\ttitle\t\n",
     ""},
    {"no EXTH block", ".qxj3", "clear32:0:128:0x40", "sdkopen", "result\t20",
     "Failed to fetch the extra header data block"},
    {"no EXTH block, readers", ".tavo", "clear32:v8:128:0x40", "sdkexth 100", "bytes\t20", ""},
    {"metadata URI without type", ".tavo", "replace:md:type=:tipe=", "sdkmeta meta",
     "meta\tmeta\t71", "Not able to fetch type property from metadata resource URI"},
    {"metadata URI without version", ".qxj3", "replace:md:version=:versiom=", "sdkmeta meta",
     "meta\tmeta\t70", "Not able to fetch version property from metadata resource URI"},
    {"metadata resource not found", ".qxj3", "retype:0:129:9129", "sdkmeta meta 0:idref",
     "meta\t0:idref\t27", "Failed to get Extra header HXDATA_MetadataResourceURI from tavo"},
};

TEST(SdkBooks, EditedCopiesOpenAsTheOracleSays) {
  testsupport::ScratchFolder scratch("sdk-edit");
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.what);
    const std::string source = books_dir() + "/hefty-water" + c.suffix;
    const std::string copy = scratch.path() + "/edited" + c.suffix;
    ASSERT_TRUE(sdkbooks::edit_book(source, copy, c.edits)) << c.edits;
    const std::string command(c.command);
    const size_t blank = command.find(' ');
    const std::string sub = command.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : command.substr(blank);
    const std::string log_path = scratch.path() + "/log.txt";
    const std::string out =
        run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " " + sub +
                    " -log 2 " + quoted(copy) + rest + " 2>" + quoted(log_path))
            .out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    const std::string oracle_command = sub == "sdkopen"   ? "open"
                                       : sub == "sdkexth" ? "exth"
                                                          : "meta";
    EXPECT_EQ(out, oracle(oracle_command + " " + quoted(copy) + rest));
    if (*c.log) {
      const std::string log = run_command("cat " + quoted(log_path)).out;
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
  }
}

// Fails the Nth allocation, N = 0, 1, 2, ..., while a book is opened and its
// record made, until a run meets no injected failure: each run answers 0,
// 2 or a lower layer's code, and leaks nothing (the sanitizer build checks).
void open_under_failures(const std::string& path) {
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    const long before = f_injected_failures();
    int opened = -1;
    int described = -1;
    FilenameString name(path.c_str(), String::ENC_UTF8);
    {
      AllocationFailureScope fail(n);
      ManagedPtr<TavoFile> book;
      opened = TavoFile::getInstance(book, name);
      if (opened == SDK_OK) {
        ManagedPtr<BookMetadata> metadata;
        described = BookMetadata::getInstance(metadata, ManagedPtr<IBookStorage>(book));
      }
    }
    if (f_injected_failures() == before) {
      EXPECT_EQ(opened, SDK_OK);
      EXPECT_EQ(described, SDK_OK);
      EXPECT_GT(n, 2);
      return;
    }
    EXPECT_TRUE(opened == SDK_OK || opened == SDK_NO_MEMORY) << opened;
    if (opened == SDK_OK) {
      EXPECT_TRUE(described == SDK_OK || described == SDK_NO_MEMORY) << described;
    }
    ASSERT_LT(n, 10000);
  }
}

TEST(SdkBooksMemory, OpeningAndBookRecordFailCleanlyAtEveryAllocation) {
  open_under_failures(books_dir() + "/hefty-water.tavo");
  open_under_failures(books_dir() + "/hefty-water.qxj3");
}

}  // namespace
