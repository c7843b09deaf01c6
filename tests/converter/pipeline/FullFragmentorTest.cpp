// The skeleton and fragment cutter: the index entries, the skeleton and
// the fragments of small files, cut through the content pipeline or fed to
// a FullFragmentor directly.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/XmlParser.h"
#include "PipelineTestSupport.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/pipeline/FragmentWriter.h"
#include "converter/pipeline/FullFragmentor.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/LinkListener.h"

namespace {

using pipeline_test::Cutter;
using pipeline_test::RecordingEntries;
using pipeline_test::u8;
using pipeline_test::utf8;

// The wrapper put around the second and later pieces of a long text. It is 31 bytes long, 38 with
// its end tag, so a piece of 8192 bytes is entered with length 8230 and one of 3616 bytes with
// 3654.
const std::string kSpan = "<span class=\"NrvnBigTextBlock\">";

// A FullFragmentor fed from a stream parser without the listener chain.
struct Direct {
  Direct() { writer.set_index_sink(&entries); }

  // Cuts one file. Nothing here clears out or entries, so a test can run several files on one
  // Direct and compare the whole at the end. Size 0 selects the default of 8192 bytes.
  void run(const std::string& markup, int64_t file_number, uint32_t size = 0) {
    writer.set_stream(sink);
    writer.begin(nullptr);
    cutter.set_max_fragment_size(size);
    cutter.reset();
    cutter.set_file_number(file_number);
    cutter.begin_file(String::ENC_UTF8);
    writer.begin(nullptr);
    HTMLStreamParser parser;
    f_set_parse_document(parser, u8("d.xhtml"), u8(markup), String::ENC_UTF8);
    while (f_parse_next_node(parser)) {
      // A false return ends the feeding early; end_file below still runs, so the file is closed
      // either way.
      if (!cutter.on_node(parser, u8("d.xhtml"))) break;
    }
    cutter.end_file(parser);
  }

  String out;
  Writable sink{nullptr, out, String::ENC_UTF8, 0};
  FragmentWriter writer;
  LinkListener links{nullptr, nullptr};
  Error messages;
  RecordingEntries entries;
  // Members are constructed in the order of their declaration, and the cutter is built from
  // messages, writer and links, so it has to stand after them.
  FullFragmentor cutter{messages, nullptr, nullptr, writer, links, 0, nullptr, 0};
};

// A frag line holds the sequence number, the insert position in ten digits, the offset among the
// file's fragment texts, the length, the file number and a selector. P- names the element the
// fragment goes into, S- the sibling it follows. A skel line holds the name, the position in the
// stream, the length and the number of fragments, and comes after the frag lines of its file.
TEST(FullFragmentor, CutsFilesIntoSkeletonsAndFragments) {
  struct Case {
    const char* what;
    std::string markup;
    std::vector<std::string> entries;
    std::string stream;
  };
  const std::string big(20000, 'a');
  // The stream is the skeleton followed by its fragments, while insert positions count the
  // fragments already put in. For the 20000 bytes, the start tags of html, body and p take 6 + 14
  // + 11 = 31 bytes, so the pieces go in at 31, 31 + 8192 = 8223 and 8223 + 8230 = 16453. In the
  // sibling case the second div goes in at 33 + 9038 + 6 = 9077, the 6 being the end tag of the
  // first div, which stays in the skeleton.
  const std::vector<Case> cases = {
      {"short text: one fragment into the body",
       "<html><body>Hello</body></html>",
       {"frag 0 0000000020 0 5 0 P-//*[@aid='0']", "skel SKEL0000000000 0 34 1"},
       "<html><body aid=\"0\"></body></html>Hello"},
      {"an empty body still gets its fragment",
       "<html><body></body></html>",
       {"frag 0 0000000020 0 1 0 P-//*[@aid='0']", "skel SKEL0000000000 0 34 1"},
       "<html><body aid=\"0\"></body></html>\n"},
      {"20000 bytes of text: 8192, 8192 and 3616 bytes, the last two wrapped",
       "<html><body><p>" + big + "</p></body></html>",
       {"frag 0 0000000031 0 8192 0 P-//*[@aid='1']",
        "frag 1 0000008223 8192 8230 0 P-//*[@aid='1']",
        "frag 2 0000016453 16422 3654 0 P-//*[@aid='1']", "skel SKEL0000000000 0 49 3"},
       "<html><body aid=\"0\"><p aid=\"1\"></p></body></html>" + std::string(8192, 'a') + kSpan +
           std::string(8192, 'a') + "</span>" + kSpan + std::string(3616, 'a') + "</span>"},
      {"a later sibling follows the one before it",
       "<html><body><div>" + std::string(9000, 'x') + "</div><div>y</div></body></html>",
       {"frag 0 0000000033 0 8192 0 P-//*[@aid='1']",
        "frag 1 0000008225 8192 846 0 P-//*[@aid='1']",
        "frag 2 0000009077 9038 20 0 S-//*[@aid='1']", "skel SKEL0000000000 0 53 3"},
       ""},
      {"a table is never cut and its elements get no aid",
       "<html><body><table><tr><td>" + big + "</td></tr></table></body></html>",
       {"frag 0 0000000020 0 20033 0 P-//*[@aid='0']", "skel SKEL0000000000 0 34 1"},
       "<html><body aid=\"0\"></body></html><table><tr><td>" + big + "</td></tr></table>"},
      {"ruby is kept whole too, nested names counted",
       "<html><body><ruby>a<ruby>b</ruby>c<rt>d</rt></ruby>e</body></html>",
       {"frag 0 0000000020 0 40 0 P-//*[@aid='0']", "skel SKEL0000000000 0 34 1"},
       "<html><body aid=\"0\"></body></html><ruby>a<ruby>b</ruby>c<rt>d</rt></ruby>e"},
      {"no aid on br, img, self-closing elements and page breaks",
       "<html><body><p>a<br/>b<img src=\"i.png\"/><span/><hr/>"
       "<div data-NrvnPageBreak=\"always\"/>c</p></body></html>",
       {"frag 0 0000000020 0 87 0 P-//*[@aid='0']", "skel SKEL0000000000 0 34 1"},
       "<html><body aid=\"0\"></body></html><p aid=\"1\">a<br/>b<img src=\"i.png\"/><span/>"
       "<hr/><div data-NrvnPageBreak=\"always\"/>c</p>"},
      {"a self-closing body still opens the body",
       "<html><body/>text</html>",
       {"frag 0 0000000021 0 4 0 P-//*[@aid='0']", "skel SKEL0000000000 0 21 1"},
       "<html><body aid=\"0\"/>text"},
      {"an end tag that matches nothing stays in the text",
       "<html><body><p>a</q>b</p></body></html>",
       {"frag 0 0000000020 0 21 0 P-//*[@aid='0']", "skel SKEL0000000000 0 34 1"},
       "<html><body aid=\"0\"></body></html><p aid=\"1\">a</q>b</p>"},
      {"the body's end is made up when the text ends inside it",
       "<html><body><p>a",
       {"frag 0 0000000020 0 12 0 P-//*[@aid='0']", "skel SKEL0000000000 0 27 1"},
       "<html><body aid=\"0\"></body><p aid=\"1\">a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Cutter for every case, so that sequence numbers, aids and stream positions start at 0
    // again.
    Cutter cutter;
    ASSERT_TRUE(cutter.cut(c.markup));
    EXPECT_EQ(cutter.entries(), c.entries);
    // An empty stream means that the case checks its entries alone, as the sibling case does.
    if (!c.stream.empty()) {
      EXPECT_EQ(cutter.stream(), c.stream);
    }
  }
}

// Elements nested deep join, level after level, into the one text of the
// fragment: every level's markup in order, each start tag with its aid.
TEST(FullFragmentor, DeepNestingJoinsIntoOneFragment) {
  // Writes a number as an aid: base 32 with the digits 0 to 9 and A to V, highest digit first, no
  // leading zeros. 3000 gives 24, 29 and 2 from the low end, so "2TO". The loop tests at its end
  // so that 0 still yields "0".
  const auto aid = [](int value) {
    std::string out;
    do {
      out.insert(out.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUV"[value & 31]);
      value >>= 5;
    } while (value != 0);
    return out;
  };
  for (const char* name : {"div", "span"}) {
    SCOPED_TRACE(name);
    const int depth = 3000;
    std::string markup = "<html><body>";
    std::string fragment;
    // The body takes aid 0, so the element at level i has aid i + 1. Text on the odd levels alone
    // makes the join handle levels with and without text of their own.
    for (int i = 0; i < depth; ++i) {
      markup += std::string("<") + name + ">" + (i % 2 ? "t" : "");
      fragment += std::string("<") + name + " aid=\"" + aid(i + 1) + "\">" + (i % 2 ? "t" : "");
    }
    for (int i = 0; i < depth; ++i) {
      markup += std::string("</") + name + ">";
      fragment += std::string("</") + name + ">";
    }
    markup += "</body></html>";
    Cutter cutter;
    ASSERT_TRUE(cutter.cut(markup));
    EXPECT_EQ(cutter.stream(), "<html><body aid=\"0\"></body></html>" + fragment);
    // The joined text is far above 8192 bytes (63446 for div) and is still expected as one
    // fragment: no single text in it is long enough to be split.
    EXPECT_EQ(cutter.entries(),
              (std::vector<std::string>{
                  "frag 0 0000000020 0 " + std::to_string(fragment.size()) + " 0 P-//*[@aid='0']",
                  "skel SKEL0000000000 0 34 1"}));
  }
}

// Aids start at a million times the file number. File 1 starts at 1000000, which is UGI0 in base
// 32, and file 2 at 2000000, which is 1T140; the body takes the first aid and the paragraph the
// next.
TEST(FullFragmentor, FilesNumberTheirAidsAndSkeletons) {
  Cutter cutter;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cutter.cut("<html><body><p>x</p></body></html>"));
  }
  const std::string stream = cutter.stream();
  EXPECT_NE(stream.find("<body aid=\"UGI0\">"), std::string::npos);
  EXPECT_NE(stream.find("<p aid=\"UGI1\">"), std::string::npos);
  EXPECT_NE(stream.find("<body aid=\"1T140\">"), std::string::npos);
  const std::vector<std::string>& entries = cutter.entries();
  ASSERT_EQ(entries.size(), 6u);
  // The first file fills 34 bytes of skeleton and 16 of fragment, so the second skeleton starts at
  // 50. It is 37 bytes long because its aid has four digits instead of one. The third file starts
  // at 50 + 37 + 19 = 106, and its start tags up to the body take 24 more, which gives the 130
  // below.
  EXPECT_EQ(entries[3], "skel SKEL0000000001 50 37 1");
  // Sequence numbers run on over the book; offsets start again per file.
  EXPECT_EQ(entries[4], "frag 2 0000000130 0 20 2 P-//*[@aid='1T140']");
  // The numbers 0 to 2 are used, so this is the one the next fragment would get.
  EXPECT_EQ(cutter.pipeline().fragmentor().sequence_number(), 3);
}

// 2148 times a million is 2148000000, just past the largest signed 32-bit value, 2147483647. Held
// in such a type the start would turn negative; as a wider or unsigned number it is 200FO80 in
// base 32.
TEST(FullFragmentor, AidsStayPositivePastFile2147) {
  Direct direct;
  direct.run("<html><body>x</body></html>", 2148);
  EXPECT_NE(utf8(direct.out).find("<body aid=\"200FO80\">"), std::string::npos) << utf8(direct.out);
  EXPECT_EQ(direct.entries.lines.back(), "skel SKEL0000002148 0 40 1");
}

// With no body there is nowhere to insert a fragment: the whole text of 42 bytes becomes the
// skeleton, with a fragment count of 0, and the error is left in messages.
TEST(FullFragmentor, AFileWithoutBodyReportsItAndIsStillWritten) {
  Direct direct;
  direct.run("<html><head><title>t</title></head></html>", 0);
  EXPECT_EQ(direct.messages.get_error(), Fragmentor::kErrNoBody);
  EXPECT_EQ(utf8(direct.out), "<html><head><title>t</title></head></html>");
  EXPECT_EQ(direct.entries.lines, std::vector<std::string>{"skel SKEL0000000000 0 42 0"});
}

// A weight counts towards the fragment size but not towards the entered length. The text and the
// image tag take 7000 + 18 + 300 = 7318 bytes, below 8192, but with 937 added they reach 8255. The
// weighed run therefore cuts before the b element and leaves the p in the skeleton, so its first
// fragment goes in at 31 instead of 20.
TEST(FullFragmentor, ImageWeightsBringTheCutForward) {
  const std::string markup = "<html><body><p>" + std::string(7000, 'a') + "<img src=\"i.png\"/>" +
                             std::string(300, 'b') + "<b>x</b></p></body></html>";
  for (const bool weighed : {false, true}) {
    SCOPED_TRACE(weighed);
    Direct direct;
    if (weighed) {
      // An image of 800 by 600 pixels weighs 800 * 600 / 512 = 937.
      direct.cutter.weights().set_weigher([](XmlParser& parser, uint32_t node) {
        return parser.get_node(node).text == "img" ? 937 : 0;
      });
    }
    direct.run(markup, 0);
    if (weighed) {
      ASSERT_EQ(direct.entries.lines.size(), 3u);
      EXPECT_EQ(direct.entries.lines[0], "frag 0 0000000031 0 7318 0 P-//*[@aid='1']");
    } else {
      ASSERT_EQ(direct.entries.lines.size(), 2u);
      // Uncut, the fragment holds the p with its aid (11 bytes), the 7318 bytes, the b element
      // with its aid (16) and the end tag of the p (4).
      EXPECT_EQ(direct.entries.lines[0], "frag 0 0000000020 0 7349 0 P-//*[@aid='0']");
    }
  }
}

TEST(FullFragmentor, FragmentSizeZeroMeansTheDefault) {
  Direct direct;
  EXPECT_EQ(direct.cutter.fragment_size(), 8192u);
  direct.cutter.set_max_fragment_size(100);
  EXPECT_EQ(direct.cutter.fragment_size(), 100u);
  // The size was changed to 100 first, so this shows 0 restoring the default and not merely
  // leaving the value alone.
  direct.cutter.set_max_fragment_size(0);
  EXPECT_EQ(direct.cutter.fragment_size(), 8192u);
}

// A cut inside a short reference moves back to its &, unless that would leave an empty piece. A
// cut inside a UTF-8 character moves forward to its end, so a piece can exceed the size by up to
// three bytes: 8191 bytes of text and a 4-byte character make 8195.
TEST(FullFragmentor, LongTextIsCutOffReferencesAndCharacters) {
  struct Case {
    const char* what;
    std::string text;
    uint32_t size;
    std::vector<size_t> lengths;
  };
  const std::string smile = "\xF0\x9F\x98\x80";
  const std::vector<Case> cases = {
      {"plain text", std::string(20000, 'a'), 8192, {8192, 8192, 3616}},
      {"an exact multiple", std::string(16384, 'a'), 8192, {8192, 8192}},
      {"a cut inside &amp; moves before the &",
       std::string(8190, 'a') + "&amp;" + std::string(10, 'b'),
       8192,
       {8190, 15}},
      {"a cut right after a whole reference stays",
       std::string(8187, 'a') + "&amp;" + std::string(10, 'b'),
       8192,
       {8192, 10}},
      {"an & without ; within ten bytes is no reference",
       std::string(8180, 'a') + "&" + std::string(20, 'b'),
       8192,
       {8192, 9}},
      {"a reference longer than ten bytes is cut",
       std::string(8185, 'a') + "&abcdefghij;" + std::string(3, 'b'),
       8192,
       {8192, 8}},
      {"a reference at the very start is not moved to an empty piece",
       "&amp;" + std::string(3, 'b'),
       3,
       {3, 3, 2}},
      {"after the third byte of a 4-byte character: one byte on",
       std::string(8189, 'a') + smile + std::string(10, 'b'),
       8192,
       {8193, 10}},
      {"after the first byte: three bytes on",
       std::string(8191, 'a') + smile + std::string(10, 'b'),
       8192,
       {8195, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> pieces = FullFragmentor::split_text(c.text, c.size);
    std::vector<size_t> lengths;
    std::string joined;
    for (const std::string& p : pieces) {
      lengths.push_back(p.size());
      joined += p;
    }
    EXPECT_EQ(lengths, c.lengths);
    // Splitting neither drops nor adds a byte; the span wrapper is not part of the pieces.
    EXPECT_EQ(joined, c.text);
  }
}

// The cut falls inside the reference and moves back to 8190, below the 8192 that would start a
// fragment of its own. Compare the 20000 bytes above, whose first piece is exactly 8192 and whose
// paragraph ends up in the skeleton.
TEST(FullFragmentor, AShortenedFirstPieceJoinsTheWrappedSecond) {
  Cutter cutter;
  const std::string text = std::string(8190, 'a') + "&amp;" + std::string(100, 'b');
  ASSERT_TRUE(cutter.cut("<html><body><p>" + text + "</p></body></html>"));
  // The first piece stays below the size, so the paragraph is still whole
  // when it closes: one fragment, wrapper included.
  ASSERT_EQ(cutter.entries().size(), 2u);
  // 11 + 8190 + 31 + 105 + 7 + 4 = 8348 bytes: the p with its aid, the first piece, the wrapped
  // second piece of 105 bytes, and the end tag of the p.
  EXPECT_EQ(cutter.entries()[0], "frag 0 0000000020 0 " +
                                     std::to_string(11 + 8190 + kSpan.size() + 105 + 7 + 4) +
                                     " 0 P-//*[@aid='0']");
}

TEST(FullFragmentor, AListThatCannotGrowFailsTheFile) {
  const std::string markup = "<html><body><div><p>a</p><p>b<i>c</i></p>" + std::string(300, 'x') +
                             "<ol><li>a</li><ol><li>b</li></ol></ol></div></body></html>";
  Cutter reference;
  // The small size of 64 makes this short markup go through the splitting of text and the cutting
  // of nested elements, so that allocations on those paths are failed too.
  ASSERT_TRUE(reference.cut(markup, 64));
  // Each allocation in turn fails: the file is either cut as without the
  // failure or fails; it never crashes.
  bool completed = false;
  int failed_runs = 0;
  // Run n fails allocation n. The first run in which nothing was failed has gone past the last
  // allocation and ends the loop; the bound of 5000 keeps the test finite if that never happens.
  for (long n = 0; n < 5000 && !completed; ++n) {
    pipeline_test::MessageLog log;
    Cutter cutter;
    bool cut = false;
    // The counter runs on over all scopes, so a failure in this run shows as a change from the
    // value before it.
    const long before = f_injected_failures();
    {
      AllocationFailureScope failure(n);
      cut = cutter.cut(markup, 64);
    }
    if (f_injected_failures() == before) {
      completed = true;
      EXPECT_TRUE(cut);
      EXPECT_EQ(cutter.stream(), reference.stream());
    }
    if (!cut) {
      ++failed_runs;
      EXPECT_FALSE(log.lines.empty()) << "failed silently at allocation " << n;
    }
  }
  EXPECT_TRUE(completed);
  // Without a run that failed, the check for a logged message would never have been made.
  EXPECT_GT(failed_runs, 0);
}

// Fragment text past the held limit goes through a temporary file: the
// stream and the entries are those of a cut held wholly in memory, for a
// file that passes the limit in the middle, one that passes it with its
// first fragment, and a file after them that stays below it.
TEST(FullFragmentor, FragmentTextPastTheHeldLimitComesBackInOrder) {
  std::string body;
  for (int i = 0; i < 60; ++i)
    body += "<p>paragraph " + std::to_string(i) + " " + std::string(40 + i, 'a' + i % 26) + "</p>";
  const std::vector<std::string> files = {
      "<html><body>" + body + "</body></html>",
      "<html><body><table><tr><td>" + std::string(3000, 'z') + "</td></tr></table>" + body +
          "</body></html>",
      "<html><body><p>short</p></body></html>",
  };
  Direct held;
  Direct spilled;
  // The limit of 500 bytes is passed part way through the first file's paragraphs, and at once by
  // the table of the second, which is kept as one fragment of over 3000 bytes.
  spilled.cutter.set_held_text_limit(500);
  for (size_t n = 0; n < files.size(); ++n) {
    // Both cutters go through the files in the same order without being rebuilt, so anything left
    // over from a spilled file would show in the one after it.
    held.run(files[n], static_cast<int64_t>(n), 200);
    spilled.run(files[n], static_cast<int64_t>(n), 200);
  }
  EXPECT_FALSE(spilled.cutter.failed());
  // Guards the comparison below: with few entries there would be too little fragment text to tell
  // the two ways apart.
  EXPECT_GT(held.entries.lines.size(), 30u);
  EXPECT_EQ(spilled.entries.lines, held.entries.lines);
  EXPECT_EQ(utf8(spilled.out), utf8(held.out));
}

// The values of a label's entry, group by group ("" without the entry).
std::string entry_values(MemBuildIndex& index, const std::string& label) {
  for (uint32_t e = 0; e < index.get_entry_count(); ++e) {
    const MemIndexNode* node = index.get_entry(static_cast<int32_t>(e));
    if (node == nullptr) continue;
    std::string out;
    node->for_each_group([&](uint32_t code, uint32_t first, uint32_t count) {
      out += " " + std::to_string(code) + ":";
      for (uint32_t i = 0; i < count; ++i) out += std::to_string(node->values[first + i]) + ",";
    });
    return label + out;
  }
  return "";
}

// Failing allocation N while a skeleton's or a fragment's entry is entered:
// the entry comes out whole, or the collection holds the memory error.
TEST(FragmentIndexEntries, AnEntryIsWholeOrTheFailureRecorded) {
  for (const bool skeleton : {true, false}) {
    auto enter = [&](IndexCollection& indexes) {
      if (skeleton)
        f_add_skeleton_index_entry(&indexes, 0, 100, u8("SKEL0000000"), 2);
      else
        f_add_fragment_index_entry(&indexes, u8("P-//*[@aid='0']"), u8("0000000100"), 5, 10, 1, 3);
    };
    auto index_of = [&](IndexCollection& indexes) -> MemBuildIndex& {
      return *indexes.get_named_index(skeleton ? indexes.get_skeleton_index()
                                               : indexes.get_fragment_index());
    };
    IndexCollection reference(65001, 9);
    enter(reference);
    // The expected text comes from an undisturbed run, so the test need not know the codes or
    // their values.
    const std::string whole = entry_values(index_of(reference), "e");
    ASSERT_NE(whole, "");
    for (long n = 0;; ++n) {
      IndexCollection indexes(65001, 9);
      // Fetched before the scope opens, so that the failures fall on entering the entry and not on
      // getting the index.
      MemBuildIndex& index = index_of(indexes);
      const long before = f_injected_failures();
      {
        AllocationFailureScope fail(n);
        enter(indexes);
      }
      const bool injected = f_injected_failures() != before;
      // A partial or absent entry is accepted if the collection reports the memory error, which is
      // how a caller can tell that the index is not to be used.
      EXPECT_TRUE(entry_values(index, "e") == whole ||
                  indexes.get_error() == Error::kErrContainerMemory)
          << (skeleton ? "skeleton" : "fragment") << ", allocation " << n;
      // The break comes after the check, so the last run, with no failure injected, has to meet
      // the same condition.
      if (!injected) break;
    }
  }
}

}  // namespace
