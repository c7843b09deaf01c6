// The version-8 fragment loader (bookview v8load) holding each whole
// skeleton of the corpus books against an independent reassembly of the
// same books (tests/oracles/v8_loader_assembly.py over v8book.py and
// v8_reassemble.py): the loader's text copy byte for byte, and the viewer's
// engine document that the loader filled through the viewer's own DOM
// updater against the engine's parse of the reassembled text.
#include <gtest/gtest.h>

#include <string>

#include "SdkBooks.h"
#include "support/ScratchFolder.h"

namespace {

using testsupport::quoted;

TEST(LoaderAssembly, WholeSkeletonsEqualTheIndependentReassembly) {
  const std::vector<std::string> books = sdkbooks::books(".qxj3");
  ASSERT_FALSE(books.empty()) << "no books in " << sdkbooks::books_dir();
  const std::string bookview = std::string(TOOLS_BIN_DIR) + "/bookview/bookview";
  testsupport::ScratchFolder dir("v8load-dom");
  for (const std::string& book : books) {
    const testsupport::CommandRun run = testsupport::run_command(
        quoted(PYTHON3_EXECUTABLE) + " " +
        quoted(std::string(ORACLES_DIR) + "/v8_loader_assembly.py") + " " + quoted(bookview) + " " +
        quoted(book) + " -dom " + quoted(dir.path()));
    EXPECT_EQ(run.status, 0) << book << "\n" << run.out;
    EXPECT_EQ(run.out.compare(0, 3, "ok "), 0) << book << "\n" << run.out;
  }
}

}  // namespace
