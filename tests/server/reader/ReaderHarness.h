// The one reader of a GTK test program under its own Xvfb display: the
// program's main starts the display, GTK and the process timer, makes the
// reader (one per process, as in the server) in a 600 x 800 window and
// runs the tests on the main loop's thread. Helpers open a book and wait
// for its first fragment, and compare the view's DOM with the server's
// assembly through tests/oracles/html_same.py.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "server/reader/FolioLens.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"

namespace readertest {

constexpr int kScreenWidth = 600;
constexpr int kScreenHeight = 800;

// Set by the program's main.
extern FolioLens* reader;
extern GtkWidget* window;
extern std::string scratch;  // a private folder for files

inline std::string booksDir() {
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  return dir ? dir : "";
}

inline std::string writeFile(const std::string& name, const std::string& text) {
  const std::string path = scratch + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return path;
}

// Opens the book and loads its skeleton; true once the first fragment is
// in the DOM (within seconds).
inline bool openAndShow(const std::string& uri, long offset, double seconds = 20) {
  reader->closeBook();
  if (reader->openBook(uri.c_str(), nullptr, offset, false) != 0) return false;
  if (reader->gotoFragment() != 0) return false;
  gtk_widget_queue_draw(reader->getWebView());
  return testsupport::spinUntil([] { return !reader->getPendingFragment().get(); }, seconds);
}

// The view's DOM without the styling the reader adds after the first
// fragment: the link style and dynamic style sheet elements and the body's
// inline style.
inline std::string domHTML() {
  char* html = webkit_web_view_get_dom_html(reader->webKitWebView());
  std::string out = html ? html : "";
  g_free(html);
  static const std::regex added(
      R"(<style[^>]*>[^<]*a\[href\][^<]*</style>|<style[^>]*dynamicSheet[^>]*>[^<]*</style>)");
  static const std::regex bodyStyle(R"((<body[^>]*?) style="[^"]*")");
  out = std::regex_replace(out, added, "");
  return std::regex_replace(out, bodyStyle, "$1");
}

// html_same.py's verdict on the view's DOM against `bookdump srvassemble
// BOOK POSITION COUNT`: its first line, "same N" when they agree.
inline std::string compareWithAssembly(const std::string& book, long position, int count) {
  using testsupport::quoted;
  const std::string dom = writeFile("dom.html", domHTML());
  const std::string assembled = scratch + "/assembled.html";
  testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                           " srvassemble " + quoted(book) + " " + std::to_string(position) + " " +
                           std::to_string(count) + " > " + quoted(assembled));
  return testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                  quoted(std::string(ORACLES_DIR) + "/html_same.py") + " " +
                                  quoted(dom) + " " + quoted(assembled))
      .out;
}

// Starts the display, GTK and the reader, runs every test, tears down.
int runReaderTests(int argc, char** argv);

}  // namespace readertest
