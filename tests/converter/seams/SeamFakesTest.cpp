// Each recording fake driven through one call of each operation of its
// seam, through the seam's own interface.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Foundation/XmlParser.h"
#include "Unicode/FilenameString.h"
#include "Unicode/String.h"
#include "support/fakes/CallLog.h"
#include "support/fakes/RecordingFileResolver.h"
#include "support/fakes/RecordingListener.h"
#include "support/fakes/RecordingTavoGenProvider.h"
#include "support/fakes/RecordingWorker.h"

namespace {

using Lines = std::vector<std::string>;

// Calls each recording fake through a reference to the interface it stands in for, then compares
// the calls it logged with a list of expected lines. The CallLog belongs to the test and is passed
// to the fake, which writes one line for each call in the order they arrive. Settings such as
// rejected_fonts or stop_at are made on the concrete fake beforehand, and what it gathered is read
// from there as well. The first test fixes the format of the log lines, on which the others rely.
String utf8(const char* text) {
  return String(text, String::ENC_UTF8);
}

TEST(SeamFakesTest, CallLogWritesNamesAndArguments) {
  fakes::CallLog log;
  log.add("none");
  // Quotes and backslashes get a backslash, and a line end is written as \x0A, so one call stays
  // on one line. A pointer is logged as null or ptr without its address, which would differ from
  // run to run.
  log.add("all", {fakes::arg(utf8("a\"b\\c\n")), fakes::arg(true), fakes::arg(int32_t{-3}),
                  fakes::arg(uint32_t{7}), fakes::arg(static_cast<const void*>(nullptr)),
                  fakes::arg(static_cast<const void*>(&log))});
  // A 1252 text is logged in UTF-8.
  String western;
  // The byte E9 is an accented e in code page 1252 and becomes the two bytes C3 A9 in the log.
  western.copy("caf\xE9", 4, String::ENC_WESTERN);
  log.add("western", {fakes::arg(western)});
  EXPECT_EQ(log.lines(), (Lines{"none()", "all(\"a\\\"b\\\\c\\x0A\", true, -3, 7, null, ptr)",
                                "western(\"caf\xC3\xA9\")"}));
  log.clear();
  EXPECT_TRUE(log.lines().empty());
}

TEST(SeamFakesTest, ListenerRecordsNodesAndFlushes) {
  XmlParser parser;
  // p and div are placed under node 0, and span under div. The node numbers come from the parser,
  // so the expected lines are put together from them further down.
  const uint32_t p = parser.hook_new_node(0, utf8("p"));
  const uint32_t div = parser.hook_new_node(0, utf8("div"));
  const uint32_t span = parser.hook_new_node(div, utf8("span"));
  ASSERT_NE(span, XmlParser::kNoNode);

  fakes::CallLog log;
  fakes::RecordingListener recording(log);
  recording.record_nodes = true;
  // remove_at makes the fake set the removed flag at div, and stop_at makes it return false at
  // span; neither keeps the node from being recorded.
  recording.remove_at = div;
  recording.stop_at = span;
  Listener& listener = recording;

  EXPECT_FALSE(listener.is_pending());
  bool removed = false;
  EXPECT_TRUE(listener.on_node(parser, parser.get_node(p), p, &removed));
  EXPECT_FALSE(removed);
  EXPECT_TRUE(listener.on_node(parser, parser.get_node(div), div, &removed));
  EXPECT_TRUE(removed);
  removed = false;  // one flag per node
  EXPECT_FALSE(listener.on_node(parser, parser.get_node(span), span, &removed));
  // Recorded nodes keep the listener pending until flush, which logs how many there were, here 3.
  // The recorded list itself outlives the flush.
  EXPECT_TRUE(listener.is_pending());
  listener.flush(parser);
  EXPECT_FALSE(listener.is_pending());
  EXPECT_EQ(recording.recorded, (std::vector<uint32_t>{p, div, span}));

  const std::string sp = std::to_string(p), sd = std::to_string(div), ss = std::to_string(span);
  EXPECT_EQ(log.lines(),
            (Lines{"on_node(" + sp + ", \"p\", false)", "on_node(" + sd + ", \"div\", false)",
                   "on_node(" + ss + ", \"span\", false)", "flush(3)"}));
}

TEST(SeamFakesTest, ProviderRecordsEveryOperation) {
  fakes::CallLog log;
  fakes::RecordingTavoGenProvider recording(log);
  recording.rejected_fonts = {"fonts/tiny.ttf"};
  recording.fixed_layout = true;
  TavoGenProvider& provider = recording;

  // A path gets the next free number when first seen and the same one afterwards: a.png 0, b.jpg
  // 1, a.png 0 again. The checked call below draws on the same numbering, so f.otf gets 2.
  EXPECT_EQ(provider.get_media_index(utf8("images/a.png")), 0);
  EXPECT_EQ(provider.get_media_index(utf8("images/b.jpg")), 1);
  EXPECT_EQ(provider.get_media_index(utf8("images/a.png")), 0);
  // The flag starts as true, so that the first checked call has to clear it to pass.
  bool rejected = true;
  EXPECT_EQ(provider.get_checked_media_index(utf8("fonts/f.otf"), utf8("x"), 4, rejected), 2);
  EXPECT_FALSE(rejected);
  // A font on the rejected list gets 0xFFFF in place of a number and sets the flag.
  EXPECT_EQ(provider.get_checked_media_index(utf8("fonts/tiny.ttf"), utf8(""), 0, rejected),
            0xFFFF);
  EXPECT_TRUE(rejected);

  // The same text and path give stream 1 both times, while a text of blanks is refused with -1.
  EXPECT_EQ(provider.add_stream_record(utf8("p{}"), utf8("/book/a.css"), 65001), 1);
  EXPECT_EQ(provider.add_stream_record(utf8("p{}"), utf8("/book/a.css"), 65001), 1);
  EXPECT_EQ(provider.add_stream_record(utf8(" \r\n\t"), utf8(""), 65001), -1);
  EXPECT_TRUE(provider.add_stream(utf8("<svg/>"), utf8(""), 1252));
  // Paths are matched with regard to case. An empty path finds nothing, although the second stream
  // was added with one.
  EXPECT_EQ(provider.find_stream(utf8("/book/a.css")), 1);
  EXPECT_EQ(provider.find_stream(utf8("/book/A.css")), -1);
  EXPECT_EQ(provider.find_stream(utf8("")), -1);
  // Four calls left two streams: the repeated text and the refused one added none.
  ASSERT_EQ(recording.streams.size(), 2u);
  EXPECT_EQ(recording.streams[1].text, "\"<svg/>\"");
  EXPECT_EQ(recording.streams[1].code_page, 1252);

  int marker = 0;
  // The address serves as a recognisable pointer that is handed in and compared; there is no
  // MediaCollection behind it.
  MediaCollection* media = reinterpret_cast<MediaCollection*>(&marker);
  provider.set_media_collection(media);
  EXPECT_EQ(provider.get_media_collection(), media);
  provider.add_temp_file(utf8("/tmp/x.png"));
  EXPECT_EQ(recording.temp_files, (Lines{"\"/tmp/x.png\""}));
  EXPECT_TRUE(provider.is_version8());
  EXPECT_FALSE(provider.get_build_flag());
  EXPECT_TRUE(provider.is_fixed_layout());

  // Repeated and refused calls are logged like the others, so the list follows the calls above one
  // by one.
  EXPECT_EQ(log.lines(),
            (Lines{"get_media_index(\"images/a.png\")", "get_media_index(\"images/b.jpg\")",
                   "get_media_index(\"images/a.png\")",
                   "get_checked_media_index(\"fonts/f.otf\", \"x\", 4)",
                   "get_checked_media_index(\"fonts/tiny.ttf\", \"\", 0)",
                   "add_stream_record(\"p{}\", \"/book/a.css\", 65001)",
                   "add_stream_record(\"p{}\", \"/book/a.css\", 65001)",
                   "add_stream_record(\" \\x0D\\x0A\\x09\", \"\", 65001)",
                   "add_stream(\"<svg/>\", \"\", 1252)", "find_stream(\"/book/a.css\")",
                   "find_stream(\"/book/A.css\")", "find_stream(\"\")", "set_media_collection(ptr)",
                   "get_media_collection()", "add_temp_file(\"/tmp/x.png\")", "is_version8()",
                   "get_build_flag()", "is_fixed_layout()"}));
}

TEST(SeamFakesTest, FileResolverServesTextsAndCodes) {
  fakes::CallLog log;
  fakes::RecordingFileResolver recording(log);
  // A path in files yields its text and code 0, a path in errors yields its code, and a path in
  // neither yields 3011.
  recording.files["/book/c1.html"] = "<p>one</p>";
  recording.errors["/book/bad.html"] = 21016;
  FileResolver& resolver = recording;

  String text;
  EXPECT_EQ(resolver.load(FilenameString(utf8("/book/c1.html")), text), 0);
  EXPECT_EQ(std::string(text.to_charnz(), text.nb_bytes()), "<p>one</p>");
  EXPECT_EQ(text.get_encoding(), String::ENC_UTF8);
  EXPECT_EQ(resolver.load(FilenameString(utf8("/book/bad.html")), text), 21016);
  EXPECT_EQ(resolver.load(FilenameString(utf8("/book/none.html")), text), 3011);
  resolver.set_base_dir(utf8("/book"));
  // The folder is kept in the quoted form that the log uses, hence the inner quotes.
  EXPECT_EQ(recording.base_dir, "\"/book\"");

  EXPECT_EQ(log.lines(), (Lines{"load(\"/book/c1.html\")", "load(\"/book/bad.html\")",
                                "load(\"/book/none.html\")", "set_base_dir(\"/book\")"}));
}

TEST(SeamFakesTest, WorkerRunsAsACopyInAThread) {
  fakes::CallLog log;
  fakes::RecordingWorker worker(log, "build7");
  // The copy writes to the same log as the original, which is why two lines are expected at the
  // end.
  std::thread thread(worker);  // the thread runs its own copy
  // Joining first keeps the two runs from writing to the log at the same time.
  thread.join();
  ThreadWorker& base = worker;
  base.run();
  EXPECT_EQ(log.lines(), (Lines{"run(\"build7\")", "run(\"build7\")"}));
}

}  // namespace
