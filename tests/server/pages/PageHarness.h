// Helpers of the page tests: a reader with the layout hooks registered
// (the program's main registers them before the reader starts), a page
// request whose completion is recorded, and a reader of the element list
// text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../reader/ReaderHarness.h"
#include "server/request/HttpRequestInfo.h"
#include "tavo8sdk/BookManager.h"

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
  // As the HTTP interface does: the reply goes out once the element list
  // (or an error) and the image are there; later listings change it no
  // more.
  r.onComplete = [](http_request_info* request) {
    if (request->errorSet || (request->elementReady && request->imageReady)) request->replied = 1;
  };
  // A reply schedules background growth, which a turn runs when it has
  // not run yet.
  reader->setBGLoadComplete(false);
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

namespace pagetest {

// Position of the first fragment of every skeleton, in book order.
inline std::vector<long> skeletonStarts(const std::string& path) {
  std::vector<long> out;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> provider;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment;
  if (Tavo8SDK::BookManagerFactory::getBookManager(manager, path.c_str()) != 0 ||
      manager->getContentProvider(provider) != 0 || provider->getFragment(fragment, 0) != 0)
    return out;
  long skeleton = -1;
  for (int guard = 0; fragment.get() && guard < 100000; ++guard) {
    if (static_cast<long>(fragment->getSkeletonId()) != skeleton) {
      skeleton = fragment->getSkeletonId();
      out.push_back(fragment->getPosition());
    }
    Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> next;
    if (!fragment->hasNextFragment() || fragment->getNextFragment(next) != 0) break;
    fragment = next;
  }
  return out;
}

// The words of the book's skeletons, reassembled by bookdump, as
// tests/oracles/html_words.py reads them (hidden elements left out), joined
// without white space. Ruby
// parentheses (rp) are not shown where ruby is laid out, so they go first.
inline std::string bookWords(const std::string& path) {
  using testsupport::quoted;
  std::string out;
  for (long start : skeletonStarts(path)) {
    const std::string html = readertest::scratch + "/skeleton.html";
    testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                             " srvassemble " + quoted(path) + " " + std::to_string(start) +
                             " 0 > " + quoted(html));
    std::ifstream in(html);
    std::stringstream markup;
    markup << in.rdbuf();
    in.close();
    static const std::regex rp("<rp[^>]*>[^<]*</rp>");
    std::ofstream(html) << std::regex_replace(markup.str(), rp, "");
    const std::string words =
        testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                 quoted(std::string(ORACLES_DIR) + "/html_words.py") + " --shown " +
                                 quoted(html))
            .out;
    for (char c : words) {
      if (c != '\n') out += c;
    }
  }
  return out;
}

// The characters of a page's words, joined without white space.
inline std::string pageWords(const ListedPage& page) {
  std::string out;
  for (const ListedElement& e : page.elements) {
    if (e.type != 0 && e.type != 5) continue;
    for (char c : e.text) {
      if (c != ' ' && c != '\n' && c != '\t') out += c;
    }
  }
  return out;
}

struct TurnedPage {
  ListedPage list;
  int skeleton = -1;
  int first = 0, last = 0;  // byte range of the page's elements
  int lastStart = 0;        // start of the element that ends the range
};

// The page after `before` begins after it, or with the second piece of the
// word that ends it: the pieces of a word split over two lines share their
// bytes.
inline bool beginsAfter(const TurnedPage& after, const TurnedPage& before) {
  return after.first > before.last || after.first == before.lastStart;
}

// The page of the reply to the pending request.
inline TurnedPage turnedPage() {
  TurnedPage t;
  const http_request_info& r = reader->pendingRequest();
  t.list = parseList(r.element ? std::string(r.element, r.elementLength) : std::string());
  t.skeleton = fragLoader_getFragListSkeletonId(reader->getFragDOMList());
  t.first = 1 << 30;
  for (const ListedElement& e : t.list.elements) {
    if (e.type == 7) continue;
    t.first = std::min(t.first, e.start);
    if (e.end >= t.last) t.lastStart = e.start;
    t.last = std::max(t.last, e.end);
  }
  return t;
}

// Turns from the current page in one direction until the list reports no
// page that way; the pages seen, the current one first.
inline std::vector<TurnedPage> turnAll(int delta, int limit = 3000) {
  std::vector<TurnedPage> pages{turnedPage()};
  while ((delta > 0 ? pages.back().list.nextPage : pages.back().list.prePage) &&
         static_cast<int>(pages.size()) < limit) {
    newRequest();
    EXPECT_EQ(reader->turnPage(delta), 0);
    if (!waitElements() || !waitImage() || reader->pendingRequest().errorSet) {
      ADD_FAILURE() << "no page after turn " << pages.size();
      break;
    }
    pages.push_back(turnedPage());
  }
  return pages;
}

// The pages' words equal the book's, each once and in order.
inline void expectWords(const std::string& words, const std::string& expected,
                        const std::string& label) {
  size_t at = 0;
  while (at < words.size() && at < expected.size() && words[at] == expected[at]) ++at;
  EXPECT_TRUE(at == words.size() && at == expected.size())
      << label << ": the pages' words differ from the book's at character " << at << " of "
      << words.size() << "/" << expected.size() << ": [" << words.substr(at > 20 ? at - 20 : 0, 60)
      << "] vs [" << expected.substr(at > 20 ? at - 20 : 0, 60) << "]";
}

// What checkTurningThrough compares beyond the page order, the
// availability flags and the skeleton crossings.
struct TurnChecks {
  bool words = true;               // the pages name every word of the book once
  bool backMatchesForward = true;  // backward pages are the forward ones
  // Each page begins after the previous one ends; else each page only
  // begins and ends further on than the previous one.
  bool disjoint = true;
};

// Turns through the whole book forward and back and checks the element
// lists against the book's words, the page order, the availability flags
// and the skeleton crossings.
inline void checkTurningThrough(const std::string& path, int horizontalFlag,
                                TurnChecks checks = TurnChecks()) {
  const std::string label = path.substr(path.rfind('/') + 1);
  ASSERT_TRUE(openPage(path, 0)) << label;
  ASSERT_TRUE(waitImage()) << label;
  const std::vector<TurnedPage> forward = turnAll(1);
  ASSERT_FALSE(forward.empty()) << label;
  std::string words;
  std::vector<int> skeletons;
  for (size_t i = 0; i < forward.size(); ++i) {
    const TurnedPage& p = forward[i];
    ASSERT_TRUE(p.list.ok) << label << " page " << i;
    EXPECT_EQ(p.list.prePage, i > 0) << label << " page " << i;
    EXPECT_EQ(p.list.nextPage, i + 1 < forward.size()) << label << " page " << i;
    if (i > 0 && checks.disjoint) {
      EXPECT_TRUE(beginsAfter(p, forward[i - 1]))
          << label << " page " << i << " begins at " << p.first << ", the one before ends at "
          << forward[i - 1].last;
    } else if (i > 0) {
      EXPECT_GT(p.first, forward[i - 1].first) << label << " page " << i;
      EXPECT_GT(p.last, forward[i - 1].last) << label << " page " << i;
    }
    for (const ListedElement& e : p.list.elements) {
      if (e.type == 0) {
        EXPECT_EQ(e.horizontal, horizontalFlag) << label << " " << e.text;
      }
    }
    words += pageWords(p.list);
    if (skeletons.empty() || skeletons.back() != p.skeleton) skeletons.push_back(p.skeleton);
  }
  const std::string expected = checks.words ? bookWords(path) : std::string();
  if (checks.words) expectWords(words, expected, label + " forward");
  EXPECT_EQ(skeletons.size(), skeletonStarts(path).size()) << label;

  const std::vector<TurnedPage> backward = turnAll(-1);
  if (checks.backMatchesForward) {
    ASSERT_EQ(backward.size(), forward.size()) << label;
  }
  std::vector<int> back;
  for (size_t i = 0; i < backward.size(); ++i) {
    const TurnedPage& b = backward[i];
    if (checks.backMatchesForward) {
      const TurnedPage& f = forward[forward.size() - 1 - i];
      EXPECT_EQ(b.first, f.first) << label << " back page " << i;
      EXPECT_EQ(b.last, f.last) << label << " back page " << i;
    } else if (i > 0 && checks.disjoint) {
      EXPECT_TRUE(beginsAfter(backward[i - 1], b))
          << label << " back page " << i << " ends at " << b.last << ", the one after begins at "
          << backward[i - 1].first;
    } else if (i > 0) {
      EXPECT_LT(b.first, backward[i - 1].first) << label << " back page " << i;
      EXPECT_LT(b.last, backward[i - 1].last) << label << " back page " << i;
    }
    EXPECT_EQ(b.list.prePage, i + 1 < backward.size()) << label << " back page " << i;
    EXPECT_EQ(b.list.nextPage, i > 0) << label << " back page " << i;
    if (back.empty() || back.back() != b.skeleton) back.push_back(b.skeleton);
  }
  EXPECT_EQ(backward.back().first, forward.front().first) << label << ": back at the start";
  if (checks.words) {
    std::string backWords;
    for (auto b = backward.rbegin(); b != backward.rend(); ++b) backWords += pageWords(b->list);
    expectWords(backWords, expected, label + " backward");
  }
  EXPECT_EQ(std::vector<int>(skeletons.rbegin(), skeletons.rend()), back) << label;
}

}  // namespace pagetest
