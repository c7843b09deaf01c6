// The cutter for pre-cut input: fragments as the author marked them, the
// skeleton around them, and the faults with their printed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PipelineTestSupport.h"

namespace {

using pipeline_test::MessageLog;
using pipeline_test::RecordingEntries;
using pipeline_test::u8;
using pipeline_test::utf8;

// Joins a ContentPipeline to one sink for the written stream and one for the index entries, so
// that a cut can be judged by its printed lines, its stream and its entries. An error of one file
// stays in effect for the next file of the same cutter, so independent cases need a cutter of
// their own.
class PreCutCutter {
 public:
  PreCutCutter()
      : context_(calls_), pipeline_(nullptr, &context_, nullptr, nullptr, nullptr, 2, 0) {
    pipeline_.writer().set_index_sink(&entries_);
  }
  // Cuts one file; what it printed.
  std::string cut(const std::string& markup) {
    // Capturing starts before process_file because the fault lines go to standard output.
    // GoogleTest allows one such capture at a time, so GetCapturedStdout has to end this one
    // before the next cut.
    testing::internal::CaptureStdout();
    // The tests judge what the cut printed and wrote, failed or not.
    (void)pipeline_.process_file(u8("p.xhtml"), u8(markup), output_, nullptr, nullptr,
                                 String::ENC_UTF8, 0, false);
    return testing::internal::GetCapturedStdout();
  }
  std::string stream() const { return utf8(stream_); }
  // A reference, so that a test can empty the list between two cuts.
  std::vector<std::string>& entries() { return entries_.lines; }
  ContentPipeline& pipeline() { return pipeline_; }

 private:
  // Members are built in the order they stand here: context_ takes calls_, output_ takes stream_,
  // and pipeline_ takes the address of context_. Being last, pipeline_ is also destroyed first,
  // while its index sink entries_ still exists.
  fakes::CallLog calls_;
  fakes::RecordingTavoGenProvider context_;
  String stream_;
  Writable output_{nullptr, stream_, String::ENC_UTF8, 0};
  RecordingEntries entries_;
  ContentPipeline pipeline_;
};

// The texts are compared whole, so spelling, capitals and line ends have to stay as they are
// printed.
const char* const kNested = "Error(SimpleSkeletonParser) : Nested qlv:fragment is not allowed\n";
const char* const kUnmatched =
    "Error(SimpleSkeletonParser) : Unmatched closing qlv:framgent tag is found\n";
const char* const kUnbalanced =
    "Error(simpleskeletonparser): HTML Tags (outside qlv:fragment) should be balanced. Not every "
    "open tag has a matching close tag in the input document. Please verify.\n";
const char* const kUnfinished =
    "Error(simpleskeletonparser): Invalid input document. Check if you missed closing "
    "qlv:fragment or if the closing body tag is missing\n";
// Comes after the text of the fault itself, or alone when the error was left by an earlier file.
const char* const kFailed = "Tavo file Generation failed. Check Errors\n";
const char* const kStray =
    "Warning(simpleskeletonparser): Some text not enclosed as qlv:fragments in document, "
    "Treating them as fragments\n"
    "Warning(simpleskeletonparser): These text can be spaces or new lines character\n";

// In entries, a frag line gives number, insert position, a further field, length, another field
// and the selector, where the position counts the fragments already inserted. A skel line ends
// with the skeleton's length and its number of fragments.
struct Case {
  const char* what;
  std::string markup;
  std::string stream;
  std::vector<std::string> entries;
  std::string printed;
  std::vector<std::string> messages;
};

TEST(SimpleFragmentor, CutsWhereTheAuthorMarked) {
  // The aid numbers run through skeleton and fragments together in document order. In the last
  // case the second fragment goes in at 68: 33 characters up to the end of the div tag, 16 of the
  // first fragment and 19 of the a element. Its selector starts with S because it follows that
  // element; P selectors name the element the fragment lies in.
  const Case cases[] = {
      {"one fragment holding a paragraph",
       "<html><body><qlv:fragment><p>x</p></qlv:fragment></body></html>",
       "<html><body aid=\"0\"></body></html><p aid=\"1\">x</p>",
       {"frag 0 0000000020 0 16 0 P-//*[@aid='0']", "skel SKEL0000000000 0 34 1"},
       "",
       {}},
      {"two fragments in a row inside a div",
       "<html><body><div><qlv:fragment>ab</qlv:fragment><qlv:fragment><b>c</b></qlv:fragment>"
       "</div></body></html>",
       "<html><body aid=\"0\"><div aid=\"1\"></div></body></html>ab<b aid=\"2\">c</b>",
       {"frag 0 0000000033 0 2 0 P-//*[@aid='1']", "frag 1 0000000035 2 16 0 P-//*[@aid='1']",
        "skel SKEL0000000000 0 53 2"},
       "",
       {}},
      {"blanks between fragments are dropped, with the warning lines at the end",
       "<html><body><qlv:fragment>a</qlv:fragment>\n <qlv:fragment>b</qlv:fragment></body></html>",
       "<html><body aid=\"0\"></body></html>ab",
       {"frag 0 0000000020 0 1 0 P-//*[@aid='0']", "frag 1 0000000021 1 1 0 P-//*[@aid='0']",
        "skel SKEL0000000000 0 34 2"},
       kStray,
       {}},
      {"a standalone tag outside the fragments is a fragment of its own; the next one follows "
       "the skeleton div",
       "<html><body><qlv:fragment>a</qlv:fragment><hr/><div></div><qlv:fragment>b</qlv:fragment>"
       "</body></html>",
       "<html><body aid=\"0\"><div aid=\"2\"></div></body></html>a<hr aid=\"1\"/>b",
       {"frag 0 0000000020 0 1 0 P-//*[@aid='0']", "frag 1 0000000021 1 13 0 P-//*[@aid='0']",
        "frag 2 0000000053 14 1 0 S-//*[@aid='2']", "skel SKEL0000000000 0 53 3"},
       "",
       {}},
      {"a self-closing element between fragments is skeleton: the next fragment follows it",
       "<html><body><div><qlv:fragment><p>1</p></qlv:fragment><a id=\"x\"/>"
       "<qlv:fragment><p>2</p></qlv:fragment></div></body></html>",
       "<html><body aid=\"0\"><div aid=\"1\"><a id=\"x\" aid=\"3\"/></div></body></html>"
       "<p aid=\"2\">1</p><p aid=\"4\">2</p>",
       {"frag 0 0000000033 0 16 0 P-//*[@aid='1']", "frag 1 0000000068 16 16 0 S-//*[@aid='3']",
        "skel SKEL0000000000 0 72 2"},
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageLog log;
    PreCutCutter cutter;
    EXPECT_EQ(cutter.cut(c.markup), c.printed);
    EXPECT_EQ(cutter.stream(), c.stream);
    EXPECT_EQ(cutter.entries(), c.entries);
    EXPECT_EQ(log.lines, c.messages);
  }
}

TEST(SimpleFragmentor, FaultsPrintTheirLinesAndSetError36006) {
  // Faults are found at different depths. Nested fragments still get frag entries, but their text
  // never reaches the stream and no skel entry follows. Without a body the file passes through
  // unchanged as a skeleton of 21 characters with no fragments, under error 21002 and with nothing
  // printed.
  const Case cases[] = {
      {"a fragment inside a fragment",
       "<html><body><qlv:fragment>a<qlv:fragment>b</qlv:fragment></qlv:fragment></body></html>",
       "<html><body aid=\"0\"></body></html>",
       {"frag 0 0000000020 0 1 0 P-//*[@aid='0']", "frag 1 0000000021 1 1 0 P-//*[@aid='0']"},
       std::string(kNested) + kUnmatched + kFailed,
       {"error 36006", "error 36006"}},
      {"a span end tag closing a div outside the fragments",
       "<html><body><div></span></div></body></html>",
       "<html><body aid=\"0\"><div aid=\"1\"></div></body></html>",
       {},
       std::string(kUnbalanced) + kFailed,
       {"error 36006"}},
      {"a fragment left open",
       "<html><body><qlv:fragment>a</body></html>",
       "<html><body aid=\"0\"></html>",
       {},
       std::string(kUnfinished) + kFailed,
       {"error 36006"}},
      {"no body",
       "<html><p>x</p></html>",
       "<html><p>x</p></html>",
       {"skel SKEL0000000000 0 21 0"},
       "",
       {"error 21002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageLog log;
    PreCutCutter cutter;
    EXPECT_EQ(cutter.cut(c.markup), c.printed);
    EXPECT_EQ(cutter.stream(), c.stream);
    EXPECT_EQ(cutter.entries(), c.entries);
    EXPECT_EQ(log.lines, c.messages);
  }
}

TEST(SimpleFragmentor, AFileAfterAnErrorWritesNoEntry) {
  MessageLog log;
  PreCutCutter cutter;
  cutter.cut("<html><body><div></span></div></body></html>");
  // Emptied so that the count below covers the second file alone.
  cutter.entries().clear();
  // The second markup is well formed, so the failure line can come just from the state left by the
  // first cut.
  EXPECT_EQ(cutter.cut("<html><body><qlv:fragment>ok</qlv:fragment></body></html>"), kFailed);
  // The error of the first file stays on the target: no skeleton entry.
  for (const std::string& entry : cutter.entries())
    EXPECT_EQ(entry.rfind("skel", 0), std::string::npos);
  // The one entry left is the fragment's: it is written while cutting, before the error holds back
  // the skeleton entry.
  EXPECT_EQ(cutter.entries().size(), 1u);
}

}  // namespace
