// The element list text of version 1: the exact texts of its edge cases,
// the messages of writing outside a page, and random pages read back
// field for field by tests/oracles/element_list.py.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "server/elements/SSVPageElementStrWriter.h"
#include "server/messages/FolioLensMessage.h"
#include "support/CapturedStdout.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

// Sets no link, image or orientation, so those keep the defaults of PageElement, which come out as
// two empty fields and a 1. The element holds just the pointer to the text, so the text has to
// live until the element is written.
PageElement word(const char* text) {
  PageElement e;
  e.x = 10;
  e.y = 20;
  e.width = 30;
  e.height = 12;
  e.type = 0;
  e.startPos = 100;
  e.endPos = 103;
  e.text = text;
  return e;
}

// Runs body between the begin and end that writing requires. The content is fetched after
// endCurrentPage, because getContent refuses while a page is open.
std::string page(const std::function<void(SSVPageElementStrWriter&)>& body) {
  SSVPageElementStrWriter writer;
  writer.beginNewPage();
  body(writer);
  writer.endCurrentPage();
  return writer.getContent();
}

TEST(SSVPageElementStrWriter, EdgeCasesAsExactText) {
  PageElement linked = word("Word");
  linked.linkType = 2;
  // Holds a space and a bar, both of which have a meaning in the element list, so the target has
  // to be encoded like the text.
  linked.linkTarget = "part 1.html#a|b";
  PageElement image = word("--IMAGE--");
  image.imageSource = "images/a b&c.png";
  // Comes out as the last field of the element, 0 here where the other cases have 1.
  image.isHorizontal = 0;
  PageElement nullText = word(nullptr);
  nullText.linkType = 3;  // a link without target: the digit alone
  struct Case {
    const char* what;
    std::function<void(SSVPageElementStrWriter&)> body;
    std::string expected;
  };
  // Each part after the elements begins with a line end, and endCurrentPage adds the final one. A
  // page without elements therefore has an empty line after the version.
  const std::string end = "\nPrePage True NextPage False\n";
  const Case cases[] = {
      {"encoded word",
       [](auto& w) {
         // An ampersand becomes &a, a bar &p and a space &s, so "R&D|x y" is written as
         // "R&aD&px&sy". The ampersand has to be replaced first, or those of the other codes would
         // be encoded again.
         w.addElement(word("R&D|x y"));
         w.addPageAvail(true, false);
       },
       "Version 1\n100 103 10 20 30 12 0 R&aD&px&sy   1|" + end},
      {"plain word",
       [](auto& w) {
         // The three spaces before the 1 separate text, link, image and orientation, with link and
         // image empty between them.
         w.addElement(word("Word"));
         w.addPageAvail(true, false);
       },
       "Version 1\n100 103 10 20 30 12 0 Word   1|" + end},
      {"content link",
       [&](auto& w) {
         // The link type stands directly before the encoded target, as in "2part&s1.html#a&pb",
         // with no space between the two.
         w.addElement(linked);
         w.addPageAvail(true, false);
       },
       "Version 1\n100 103 10 20 30 12 0 Word 2part&s1.html#a&pb  1|" + end},
      {"image",
       [&](auto& w) {
         w.addElement(image);
         w.addPageAvail(true, false);
       },
       "Version 1\n100 103 10 20 30 12 0 --IMAGE--  images/a&sb&ac.png 0|" + end},
      {"null text",
       [&](auto& w) {
         // A null pointer is written as an empty text, so the two spaces before the 3 enclose
         // nothing.
         w.addElement(nullText);
         w.addPageAvail(true, false);
       },
       "Version 1\n100 103 10 20 30 12 0  3  1|" + end},
      {"two lines",
       [](auto& w) {
         // Elements of one line follow each other with just the closing bar between them; the line
         // end comes from addLineBreak.
         w.addElement(word("a"));
         w.addElement(word("b"));
         w.addLineBreak();
         w.addElement(word("c"));
         w.addPageAvail(true, false);
       },
       "Version 1\n100 103 10 20 30 12 0 a   1|100 103 10 20 30 12 0 b   1|\n"
       "100 103 10 20 30 12 0 c   1|" +
           end},
      {"newline and return words skipped",
       [](auto& w) {
         // The first character decides: a text that starts with a line end or return is dropped
         // whole, while "ok\n" is kept and its line end is written as it is.
         w.addElement(word("\n"));
         w.addElement(word("\rx"));
         w.addElement(word("ok\n"));
         w.addPageAvail(true, false);
       },
       "Version 1\n100 103 10 20 30 12 0 ok\n   1|" + end},
      {"table and external position",
       [](auto& w) {
         w.addPageAvail(false, true);
         w.addTableAvail("1 0 1");
         w.addExtElementPos(35);
       },
       "Version 1\n\nPrePage False NextPage True\nTable 1 0 1\nExtElemPos 35\n"},
      {"empty table, position 0",
       [](auto& w) {
         // An empty table text and positions below 1 add no line at all, so the page looks the
         // same as one where the calls were not made.
         w.addPageAvail(false, false);
         w.addTableAvail("");
         w.addExtElementPos(0);
         w.addExtElementPos(-4);
       },
       "Version 1\n\nPrePage False NextPage False\n"},
      {"skipped rendering", [](auto& w) { w.addPageAvail(false, false); },
       "Version 1\n\nPrePage False NextPage False\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(page(c.body), c.expected) << c.what;
}

TEST(SSVPageElementStrWriter, SkippedWordIsLoggedAtInfo) {
  // The level belongs to the process and this test has no fixture, so it is put back by hand at
  // the end.
  const int saved = foliolens_message_get_level();
  foliolens_message_set_level(3);
  const std::string log =
      testsupport::captured_stdout([] { page([](auto& w) { w.addElement(word("\n")); }); });
  EXPECT_EQ(log,
            "addElement: \33[32mSSVPageElementStrWriter skipping '\r' or '\n' element.\33[0m\n");
  // The position message is a debug line, so it needs level 4; the skipped word above already
  // shows at level 3.
  foliolens_message_set_level(4);
  const std::string debug =
      testsupport::captured_stdout([] { page([](auto& w) { w.addExtElementPos(7); }); });
  EXPECT_EQ(debug, "addExtElementPos: Adding content to elements 7\33[0m\n");
  foliolens_message_set_level(saved);
}

TEST(SSVPageElementStrWriter, WritingOutsideAPageWritesNothing) {
  struct Case {
    std::function<void(SSVPageElementStrWriter&)> call;
    std::string message;
  };
  // Each call is tried on a writer with no open page. addVersion is the one here that is refused
  // without a message.
  const Case cases[] = {
      {[](auto& w) { w.addElement(word("x")); },
       "addElement: \33[31mSSVPageElementStrWrite is not ready for writing while adding an "
       "element.\33[0m\n"},
      {[](auto& w) { w.addLineBreak(); },
       "addLineBreak: \33[31mSSVPageElementStrWrite is not ready for writing while adding the "
       "Line break.\33[0m\n"},
      {[](auto& w) { w.addPageAvail(true, true); },
       "addPageAvail: \33[31mSSVPageElementStrWriter is not ready for writing  while adding the "
       "page availability.\33[0m\n"},
      {[](auto& w) { w.addTableAvail("t"); },
       "addTableAvail: \33[31mSSVPageElementStrWriter is not ready for writing while adding the "
       "table status.\33[0m\n"},
      {[](auto& w) { w.endCurrentPage(); },
       "endCurrentPage: \33[31mSSVPageElementStrWrite is not ready for writing  while ending the "
       "current page.\33[0m\n"},
      {[](auto& w) { w.addVersion(3); }, ""},
  };
  for (const Case& c : cases) {
    // A new writer for each case, so that no page from an earlier case is left to be written to.
    SSVPageElementStrWriter writer;
    // Before the first page, and after an ended one.
    EXPECT_EQ(testsupport::captured_stdout([&] { c.call(writer); }), c.message);
    EXPECT_EQ(writer.getContent(), "");
    writer.beginNewPage();
    writer.endCurrentPage();
    EXPECT_EQ(testsupport::captured_stdout([&] { c.call(writer); }), c.message);
    // The page was empty: the version line, then the line end of endCurrentPage. The refused call
    // after it must leave this content as it is.
    EXPECT_EQ(writer.getContent(), "Version 1\n\n");
  }
  SSVPageElementStrWriter writer;
  EXPECT_TRUE(writer.isForFramework());
  writer.beginNewPage();
  writer.addElement(word("x"));
  // A value that getContent would not return, so the empty string below is known to come from the
  // call.
  std::string content = "unset";
  EXPECT_EQ(testsupport::captured_stdout([&] { content = writer.getContent(); }),
            "getContent: \33[31mSSVPageElementStrWrite is not ready for returning "
            "content.\33[0m\n");
  EXPECT_EQ(content, "");
  // A second beginNewPage keeps the open page.
  writer.beginNewPage();
  // The content still has x and a single version line, which shows that the second beginNewPage
  // neither cleared the page nor started another.
  writer.endCurrentPage();
  EXPECT_EQ(writer.getContent(), "Version 1\n100 103 10 20 30 12 0 x   1|\n");
}

TEST(FindAndReplaceAll, InsertedTextIsNotMatchedAgain) {
  // In "a&&b" each & becomes &a, giving "a&a&ab". The search has to go on behind the inserted
  // text; starting at it again would find the same & without end. An empty search text changes
  // nothing, and an empty replacement deletes.
  const struct {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"a&&b", "&", "&a", "a&a&ab"}, {"   ", " ", "&s", "&s&s&s"}, {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},       {"", "a", "b", ""},           {"xyx", "x", "", "y"},
  };
  for (const auto& c : cases) {
    // The replacement works in place, so each case needs a string of its own.
    std::string text = c.text;
    findAndReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

// Texts of random words: every character that the encoding touches, and
// UTF-8, but no line end or tab at the start.
std::string randomText(std::mt19937& random, bool allowEmpty) {
  // Some pieces look like codes already. A literal "&s" has to be written as "&as", or it would be
  // read back as a space.
  static const char* const pieces[] = {
      "a", "Z", "&", "|", " ", "&a", "&s", "&p", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80",
      "1", "-", "#", ".", "%"};
  std::string out;
  // Zero to five pieces if the text may be empty, otherwise one to six.
  const int n = static_cast<int>(random() % 6) + (allowEmpty ? 0 : 1);
  for (int i = 0; i < n; ++i) out += pieces[random() % (sizeof pieces / sizeof *pieces)];
  return out;
}

// Matches the form in which the oracle prints texts: fields are separated by tabs and rows by line
// ends, so neither may appear unescaped. Doubling the backslash keeps a literal one apart from an
// escape.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

TEST(SSVPageElementStrWriter, RandomPagesReadBackByTheOracle) {
  std::mt19937 random(89);
  testsupport::ScratchFolder folder("element-list");
  std::vector<std::string> texts;  // kept alive for the elements
  // The elements point into these strings, and growing the vector would move short ones and leave
  // the pointers dangling. At most 12 pages x 3 lines x 4 elements x 3 texts = 432 are added, well
  // below 4000.
  texts.reserve(4000);
  std::vector<std::string> expected;
  std::string command = testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                        testsupport::quoted(std::string(ORACLES_DIR) + "/element_list.py");
  std::string all;
  for (int pageNumber = 0; pageNumber < 12; ++pageNumber) {
    SSVPageElementStrWriter writer;
    writer.beginNewPage();
    expected.push_back("version\t1");
    const int lines = static_cast<int>(random() % 4);
    // A page without elements still has its one empty line.
    if (lines == 0) expected.push_back("line\t0");
    for (int line = 0; line < lines; ++line) {
      // Breaks go between lines and not after the last, so three lines take two breaks.
      if (line > 0) writer.addLineBreak();
      expected.push_back("line\t" + std::to_string(line));
      const int count = static_cast<int>(random() % 5);
      for (int k = 0; k < count; ++k) {
        PageElement e;
        // Ranges from -10 to 99989, so negative numbers are written and read back too.
        e.startPos = static_cast<int32_t>(random() % 100000) - 10;
        e.endPos = e.startPos + static_cast<int32_t>(random() % 30);
        e.x = static_cast<int32_t>(random() % 2000) - 100;
        e.y = static_cast<int32_t>(random() % 3000);
        e.width = static_cast<int32_t>(random() % 500);
        e.height = static_cast<int32_t>(random() % 90);
        e.type = static_cast<int32_t>(random() % 4);
        texts.push_back(randomText(random, false));
        e.text = texts.back().c_str();
        const int links[] = {-1, 1, 2, 3};
        e.linkType = links[random() % 4];
        texts.push_back(randomText(random, true));
        // Set even when the type is -1. The expected row then has an empty target, so the writer
        // has to leave it out for an element without a link.
        e.linkTarget = texts.back().c_str();
        const bool hasImage = random() % 3 == 0;
        texts.push_back(randomText(random, false));
        e.imageSource = hasImage ? texts.back().c_str() : nullptr;
        e.isHorizontal = static_cast<uint8_t>(random() % 2);
        // Does not appear in the expected row: whatever its value, the written element must stay
        // the same.
        e.isSplitWord = static_cast<uint8_t>(random() % 2);
        writer.addElement(e);
        std::string row = "element";
        // The order of the fields in the element list, positions first, and not the order in which
        // they were set above.
        for (int32_t v : {e.startPos, e.endPos, e.x, e.y, e.width, e.height, e.type})
          row += "\t" + std::to_string(v);
        row += "\t" + escaped(e.text) + "\t" + std::to_string(e.linkType) + "\t" +
               (e.linkType == -1 ? "" : escaped(e.linkTarget)) + "\t" +
               (e.imageSource ? escaped(e.imageSource) : "-") + "\t" +
               std::to_string(e.isHorizontal);
        expected.push_back(row);
      }
    }
    const bool previous = random() % 2, next = random() % 2;
    writer.addPageAvail(previous, next);
    expected.push_back(std::string("prepage\t") + (previous ? "True" : "False"));
    expected.push_back(std::string("nextpage\t") + (next ? "True" : "False"));
    if (random() % 2) {
      writer.addTableAvail("2 1 0");
      expected.push_back("table\t2 1 0");
    }
    // Gives 0, 1 or 2. The call is made for 0 as well, but a line is expected from 1 on.
    const int ext = static_cast<int>(random() % 3);
    writer.addExtElementPos(ext);
    if (ext >= 1) expected.push_back("extelempos\t" + std::to_string(ext));
    writer.endCurrentPage();
    const std::string path = folder.file("page" + std::to_string(pageNumber));
    // The temporary stream closes with this statement, so the page is complete on file before the
    // oracle runs.
    std::ofstream(path, std::ios::binary) << writer.getContent();
    all += " " + testsupport::quoted(path);
  }
  // One run reads all the pages in the order they were written, so its output lines up with the
  // expected rows, which were collected in the same order.
  const auto run = testsupport::run_command(command + all);
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> decoded = testsupport::split_lines(run.out);
  // Has to end the test on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(decoded.size(), expected.size());
  for (size_t i = 0; i < decoded.size(); ++i) EXPECT_EQ(decoded[i], expected[i]) << "line " << i;
}

}  // namespace
