// Helpers of the page tests: a reader with the layout hooks registered
// (the program's main registers them before the reader starts), a page
// request whose completion is recorded, and a reader of the element list
// text.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../reader/ReaderHarness.h"
#include "server/request/HttpRequestInfo.h"

namespace pagetest {

using readertest::reader;

// One record of an element list, texts decoded.
struct ListedElement {
  int start = 0, end = 0, x = 0, y = 0, width = 0, height = 0, type = 0;
  std::string text, link, source;
  int horizontal = 1;
  int line = 0;
};

struct ListedPage {
  bool ok = false;
  std::vector<ListedElement> elements;
  bool prePage = false, nextPage = false;
  std::string table;
};

inline std::string decoded(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      const char c = text[++i];
      out += c == 's' ? ' ' : c == 'p' ? '|' : '&';
    } else {
      out += text[i];
    }
  }
  return out;
}

inline std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) out.push_back(part);
  if (!text.empty() && text.back() == by) out.push_back("");
  return out;
}

// The page of an element list text; ok false when it does not follow the
// layout.
inline ListedPage parseList(const std::string& text) {
  ListedPage page;
  std::vector<std::string> lines = split(text, '\n');
  if (lines.empty() || lines[0] != "Version 1") return page;
  int line = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("PrePage ", 0) == 0) {
      page.prePage = l.find("PrePage True") == 0;
      page.nextPage = l.find("NextPage True") != std::string::npos;
      page.ok = true;
      continue;
    }
    if (l.rfind("Table ", 0) == 0) {
      page.table = l.substr(6);
      continue;
    }
    if (l.empty() || l.rfind("ExtElemPos ", 0) == 0) continue;
    for (const std::string& record : split(l, '|')) {
      if (record.empty()) continue;
      const std::vector<std::string> f = split(record, ' ');
      if (f.size() != 11) return ListedPage();
      ListedElement e;
      e.start = std::stoi(f[0]), e.end = std::stoi(f[1]);
      e.x = std::stoi(f[2]), e.y = std::stoi(f[3]);
      e.width = std::stoi(f[4]), e.height = std::stoi(f[5]);
      e.type = std::stoi(f[6]);
      e.text = decoded(f[7]), e.link = decoded(f[8]), e.source = decoded(f[9]);
      e.horizontal = std::stoi(f[10]);
      e.line = line;
      page.elements.push_back(e);
    }
    ++line;
  }
  return page;
}

// Clears the pending request's parts, as a new command does.
inline void newRequest(bool fourBit = true) {
  http_request_info& r = reader->pendingRequest();
  g_free(r.element);
  g_free(r.errorText);
  g_free(r.image);
  r.element = r.errorText = nullptr;
  r.image = nullptr;
  r.elementReady = r.errorSet = r.imageReady = 0;
  r.elementLength = r.errorLength = r.imageLength = 0;
  r.replied = 0;
  r.fourBitImage = fourBit ? 1 : 0;
}

// Waits for the element part (or an error) of the pending request.
inline bool waitElements(double seconds = 30) {
  http_request_info& r = reader->pendingRequest();
  return testsupport::spinUntil([&] { return r.elementReady || r.errorSet; }, seconds);
}

inline bool waitImage(double seconds = 30) {
  http_request_info& r = reader->pendingRequest();
  return testsupport::spinUntil([&] { return r.imageReady || r.errorSet; }, seconds);
}

// Opens a book at a view of width x height and waits for its first page.
inline bool openPage(const std::string& path, long offset, int width = readertest::kScreenWidth,
                     int height = readertest::kScreenHeight) {
  reader->closeBook();
  reader->setLayout(width, height, 20, 20);
  newRequest();
  if (reader->openBook(path.c_str(), nullptr, offset, false) != 0) return false;
  if (reader->gotoFragment() != 0) return false;
  gtk_widget_queue_draw(reader->getWebView());
  return waitElements();
}

inline ListedPage currentList() {
  return parseList(reader->getElementContent());
}

inline std::string book(const char* name) {
  return readertest::booksDir() + "/" + name + ".qxj3";
}

}  // namespace pagetest
