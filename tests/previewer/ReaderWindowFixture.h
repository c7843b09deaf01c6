// A reader window over the fixture document kind, and a URL opener that
// records its arguments.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "VLX/Reader/BrevelDocumentFactory.h"
#include "previewer/ReaderWindow2/ReaderWindow.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"

namespace previewer_test {

// Gives each test a fresh window whose books come from the fixture builder and whose opened URLs
// land in a log file. SetUp registers the builder before a test can open a book, and tests compare
// openerLog with the text they expect.
inline VLX::Reader::IBrevelDocumentBuilder* makeFixtureBuilder() {
  return new fixturekind::FixtureBuilder();
}

inline std::string dataFile(const char* name) {
  return std::string(TEST_DATA_DIR) + "/" + name;
}

class ReaderWindowTest : public ::testing::Test {
 protected:
  using Factory = VLX::Reader::BrevelDocumentFactory;
  void SetUp() override {
    Factory::setBuiltInBuilder(Factory::kBuilderPageImage, makeFixtureBuilder);
    window = std::make_unique<previewer::ReaderWindow>(nullptr, nullptr);
    // The opener writes its argument count and arguments, one a line.
    opener = scratch.file("opener.sh");
    log = scratch.file("opener.log");
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is run. Printing the count first shows whether a URL with spaces arrived as one argument.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << log << "'\n";
    ::chmod(opener.c_str(), 0755);
    window->setUrlOpener(opener.c_str());
  }
  void TearDown() override {
    // The window goes first, while its builder is still registered.
    window.reset();
    Factory::setBuiltInBuilder(Factory::kBuilderPageImage, nullptr);
  }
  bool openTaps() { return window->openBook(dataFile("previewer/taps.fix").c_str()); }
  std::string openerLog() const {
    // Before the opener has run there is no log, and the result is an empty string.
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::ScratchFolder scratch{"previewer"};
  std::string opener;
  std::string log;
  std::unique_ptr<previewer::ReaderWindow> window;
};

}  // namespace previewer_test
