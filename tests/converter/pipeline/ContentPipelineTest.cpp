// The content pipeline's driver: the orders of the listener chain, a file
// stopped by a listener, and the per-file state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/XmlParser.h"
#include "PipelineTestSupport.h"
#include "converter/pipeline/Listener.h"

namespace {

using pipeline_test::Cutter;
using pipeline_test::MessageLog;
using pipeline_test::u8;
using pipeline_test::utf8;

// Logs "NAME on INDEX" and "NAME flush", always pending.
class NamedRecorder : public Listener {
 public:
  // The log is kept by reference, so the caller's vector must outlive the recorder; sharing one
  // vector between recorders is what puts their calls into a single sequence.
  NamedRecorder(const char* name, std::vector<std::string>& log) : name_(name), log_(log) {}
  bool on_node(XmlParser&, XmlNode&, uint32_t index, bool*) override {
    log_.push_back(name_ + " on " + std::to_string(index));
    pending_ = true;
    return true;
  }
  void flush(XmlParser&) override {
    log_.push_back(name_ + " flush");
    reset();
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(ContentPipeline, ListenersSeeNodesAndFlushInTheirOwnOrders) {
  std::vector<std::string> log;
  // Indexed by slot number, so the names must follow the order of ESlot and there must be one for
  // each slot.
  const char* names[] = {"unsupported", "tag",   "metadata", "css",  "svg",
                         "media",       "index", "ordered",  "css7", "region"};
  // Declared before the cutter, which is therefore destroyed first, while the recorders its
  // pipeline points to still exist. Their addresses also stay fixed when the vector grows.
  std::vector<std::unique_ptr<NamedRecorder>> recorders;
  Cutter cutter;
  for (uint32_t slot = 0; slot < ContentPipeline::kSlotCount; ++slot) {
    recorders.push_back(std::make_unique<NamedRecorder>(names[slot], log));
    cutter.pipeline().set_listener(static_cast<ContentPipeline::ESlot>(slot),
                                   recorders.back().get());
  }
  ASSERT_TRUE(cutter.cut("<p>"));
  // Neither sequence follows the slot numbers: svg and media see the node before metadata and css,
  // and svg is flushed ahead of tag. The unsupported and index slots get no flush, although their
  // recorders are pending like the rest.
  const std::vector<std::string> expected = {
      "unsupported on 1", "tag on 1",   "svg on 1",     "media on 1",     "metadata on 1",
      "css on 1",         "index on 1", "ordered on 1", "css7 on 1",      "region on 1",
      "svg flush",        "tag flush",  "media flush",  "metadata flush", "css flush",
      "ordered flush",    "css7 flush", "region flush"};
  EXPECT_EQ(log, expected);
}

TEST(ContentPipeline, AListenerThatStopsAFileLeavesItsNumberToTheNext) {
  MessageLog messages;
  Cutter cutter;
  EXPECT_FALSE(cutter.cut("<MyTestTT>x</MyTestTT><html><body>a</body></html>"));
  EXPECT_EQ(cutter.pipeline().file_count(), 0u);
  EXPECT_EQ(cutter.stream(), "");
  EXPECT_TRUE(cutter.entries().empty());
  EXPECT_EQ(messages.lines, std::vector<std::string>{"error 32001 MyTestTT c.xhtml"});
  ASSERT_TRUE(cutter.cut("<html><body>a</body></html>"));
  EXPECT_EQ(cutter.pipeline().file_count(), 1u);
  // The stopped file used up no number, so this one is file 0. Its skeleton, the page with the
  // text taken out and the aid added to body, is 6 + 14 + 7 + 7 = 34 bytes long.
  EXPECT_EQ(cutter.entries().back(), "skel SKEL0000000000 0 34 1");
  EXPECT_NE(cutter.stream().find("<body aid=\"0\">"), std::string::npos);
}

TEST(ContentPipeline, AStopLaterInTheFileSkipsTheFlushAndTheEnd) {
  std::vector<std::string> log;
  NamedRecorder recorder("css", log);
  MessageLog messages;
  Cutter cutter;
  // Only the css slot is replaced; the cutter's other listeners stay in place, and one that runs
  // ahead of css has to do the stopping.
  cutter.pipeline().set_listener(ContentPipeline::kCss, &recorder);
  EXPECT_FALSE(cutter.cut("<html><body><p>a</p><MyTestTT/></body></html>"));
  // The stopping node never reached the later listeners nor a flush.
  EXPECT_EQ(log.back(), "css flush");
  EXPECT_EQ(cutter.pipeline().file_count(), 0u);
  EXPECT_TRUE(cutter.entries().empty());
}

TEST(ContentPipeline, GeneratedTextKeepsThePreviousFilesPath) {
  MessageLog messages;
  Cutter cutter;
  ASSERT_TRUE(cutter.cut("<html><body>a</body></html>"));
  String stream;
  Writable output(nullptr, stream, String::ENC_UTF8, 0);
  // The form element only raises a warning: the call still succeeds, the element is left out of
  // the output, and the text counts as the second file.
  ASSERT_TRUE(cutter.pipeline().process_text(
      u8("image-page.xhtml"), u8("<html><body><img src=\"i.png\"/><form/></body></html>"), output,
      nullptr, 0, nullptr));
  EXPECT_EQ(utf8(cutter.pipeline().parser().document_path), "c.xhtml");
  // The unsupported-tag listener still names the content file.
  EXPECT_EQ(messages.lines, std::vector<std::string>{"warning 27001 form c.xhtml"});
  EXPECT_EQ(cutter.pipeline().file_count(), 2u);
  // The second file's aids start at 1000000, which in base 32 has the digits 30, 16, 18 and 0,
  // written UGI0. The skeleton comes first and the image taken out of the body follows it.
  EXPECT_EQ(utf8(stream), "<html><body aid=\"UGI0\"></body></html><img src=\"i.png\"/>");
}

TEST(ContentPipeline, TheChainOutputIsWhatTheCutterTakes) {
  Cutter cutter;
  ASSERT_TRUE(cutter.cut("<html><head><style>p{}</style></head><body><p>a</p></body></html>"));
  // The CSS listener has turned the style element into a link to a flow.
  const std::string head =
      "<html><head><link rel=\"stylesheet\" "
      "href=\"brevel:flow:0001?mime=text/css\"/></head>";
  EXPECT_EQ(cutter.uncut(), head + "<body><p>a</p></body></html>");
  // Cutting leaves the head alone, empties the body and puts the paragraph after the skeleton. The
  // aids, 0 for body and 1 for the paragraph, appear only at this stage, not in the uncut text.
  EXPECT_EQ(cutter.stream(), head + "<body aid=\"0\"></body></html><p aid=\"1\">a</p>");
}

// The pipeline reads a wholly selected text in place and copies only a
// partly selected one: either way the selection alone is cut, and the
// caller's text is left as it was.
TEST(ContentPipeline, OnlyTheSelectionIsCutAndTheTextStaysTheCallers) {
  const std::string file = "<html><body><p>a</p></body></html>";
  Cutter whole;
  ASSERT_TRUE(whole.cut(file));

  String text = u8("<p>not this</p>" + file + "<p>nor this</p>");
  // The leading paragraph is 3 + 8 + 4 = 15 bytes long and the file 34, so the selection runs from
  // 15 to 49.
  text.select(15, static_cast<uint32_t>(15 + file.size()));
  Cutter part;
  String output_text;
  Writable output(nullptr, output_text, String::ENC_UTF8, 0);
  part.pipeline().writer().set_index_sink(nullptr);
  ASSERT_TRUE(part.pipeline().process_file(u8("c.xhtml"), text, output, nullptr, nullptr,
                                           String::ENC_UTF8, 0, false));
  // Both cutters are new and treat this as file 0, so their aids agree and the outputs can be
  // compared whole. The next file on the same pipeline gets other aids, which is why it is only
  // searched for its body tag.
  EXPECT_EQ(utf8(output_text), whole.stream());

  String shared = u8(file);
  String shared_output;
  Writable shared_sink(nullptr, shared_output, String::ENC_UTF8, 0);
  ASSERT_TRUE(part.pipeline().process_file(u8("c.xhtml"), shared, shared_sink, nullptr, nullptr,
                                           String::ENC_UTF8, 0, false));
  EXPECT_EQ(utf8(shared), file);
  EXPECT_EQ(shared.get_selection_start(), 0u);
  EXPECT_EQ(shared.get_selection_end(), static_cast<uint32_t>(file.size()));
  // The second file's aids start at file number 1 times 1000000.
  EXPECT_NE(utf8(shared_output).find("<body aid=\"UGI0\">"), std::string::npos);
}

}  // namespace
