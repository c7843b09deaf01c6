// Forms, framesets and slave frames of the version-7 stream, and the
// frameset builder filled from them.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/ParsedString.h"
#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/generator/EBookFramesetBuilder.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

using gentest::BuildFixture;
using gentest::entry_tags;
using gentest::MessageLog;
using gentest::u8;
using gentest::utf8;
using FramesetDesc = EBookFramesetBuilder::FramesetDesc;

void name_form(FormTag& f, const std::string& name, uint32_t start) {
  f.name = u8(name);
  f.position.offset = start;
}

WidgetTag widget(const std::string& name) {
  WidgetTag w;
  w.name = u8(name);
  return w;
}

// The layout as text: a frameset "[...]" (a "|" before its children when
// side by side), a frame "fN" for flow N.
std::string shape(const FramesetDesc& node) {
  if (!node.is_frameset()) return "f" + std::to_string(node.flow);
  std::string out = node.side_by_side ? "[|" : "[";
  for (uint32_t i = 0; i < node.child_count(); ++i) {
    if (i) out += " ";
    out += shape(node.child(i));
  }
  return out + "]";
}

std::string breaks(TavoGen& build) {
  std::string out;
  for (uint32_t i = 0; i < build.get_page_break_positions().get_count(); ++i) {
    if (i) out += " ";
    out += std::to_string(build.get_page_break_positions()[i]) + "/" +
           (build.get_page_break_flags()[i] ? "1" : "0");
  }
  return out;
}

TEST(TavoGenForms, FormsAreEnteredAndMisplacedTagsReported) {
  MessageLog log;
  BuildFixture f(0);
  FormTag first;
  name_form(first, "order", 10);
  first.widgets.push(widget("given"));
  f.build.begin_form(first);
  EXPECT_TRUE(f.build.is_form_open());
  // A nested form is ignored; what follows goes to the outer form.
  FormTag inner;
  name_form(inner, "inner", 20);
  f.build.begin_form(inner);
  WidgetTag w = widget("qty");
  f.build.add_form_widget(w);
  f.build.end_form(50);
  EXPECT_FALSE(f.build.is_form_open());
  // Outside a form.
  f.build.add_form_widget(w);
  f.build.end_form(60);
  // A second form of the same name gets a generated one.
  FormTag again;
  name_form(again, "order", 70);
  f.build.begin_form(again);
  f.build.end_form(90);

  MemBuildIndex& forms = f.build.get_index_collection()->get_forms_index();
  EXPECT_NE(entry_tags(forms, "order"), "none");
  EXPECT_NE(entry_tags(forms, "1__form"), "none");
  EXPECT_EQ(entry_tags(forms, "inner"), "none");
  EXPECT_EQ(log.with("warning"),
            (std::vector<std::string>{"warning 14215", "warning 14218", "warning 14219",
                                      "warning 14221 order"}));
}

TEST(TavoGenForms, UnnamedFormsGetGeneratedNames) {
  BuildFixture f(0);
  for (uint32_t i = 0; i < 2; ++i) {
    FormTag unnamed;
    name_form(unnamed, "", i * 100);
    f.build.begin_form(unnamed);
    f.build.end_form(i * 100 + 50);
  }
  MemBuildIndex& forms = f.build.get_index_collection()->get_forms_index();
  // The counter goes up before each name: the first one is "1__form".
  EXPECT_NE(entry_tags(forms, "1__form"), "none");
  EXPECT_NE(entry_tags(forms, "2__form"), "none");
  EXPECT_EQ(f.build.form_name_counter, 2);
}

// With every generated name taken, an unnamed form has no name of its own:
// it stays out of the index instead of writing into the last candidate's
// entry, which belongs to another form.
TEST(TavoGenForms, AFormWithoutAFreeNameLeavesOtherEntriesAlone) {
  BuildFixture f(0);
  MemBuildIndex& forms = f.build.get_index_collection()->get_forms_index();
  int32_t counter = 0;
  for (int i = 0; i < 1000; ++i) {
    FormTag taken;
    ASSERT_TRUE(taken.make_unique_name(forms, counter));
  }
  const std::string before = entry_tags(forms, "RS__form");  // the 1000th name
  const uint32_t entries = forms.get_entry_count();
  f.build.form_name_counter = 0;
  FormTag unnamed;
  name_form(unnamed, "", 500);
  unnamed.widgets.push(widget("w"));
  f.build.begin_form(unnamed);
  f.build.end_form(600);
  EXPECT_EQ(entry_tags(forms, "RS__form"), before);
  EXPECT_EQ(forms.get_entry_count(), entries);
  EXPECT_TRUE(f.build.is_ok());
}

TEST(TavoGenFramesets, CrossableNoBreaksAtBothEnds) {
  BuildFixture f(0);
  f.build.begin_source_file(String(), true);
  f.build.begin_frameset(100, false, true);
  f.build.end_frameset(300);
  EXPECT_EQ(breaks(f.build), "100/1 299/0");
  const auto& records = f.build.get_stream_records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].position, 100u);
  EXPECT_TRUE(records[1].keep);
  EXPECT_EQ(records[1].layout.entry_flags, 1u);
  EXPECT_EQ(records[2].position, 300u);
  EXPECT_FALSE(records[2].keep);
  EXPECT_EQ(shape(records[2].layout), "[f0]");
}

TEST(TavoGenFramesets, BreakFreeCasesAddNothing) {
  BuildFixture f(0);
  f.build.begin_source_file(String(), true);
  // Crossable framesets add no break; an unmatched end does nothing; an
  // end at 0 adds no break in front of the text.
  f.build.begin_frameset(10, true, true);
  f.build.end_frameset(20);
  f.build.end_frameset(30);
  f.build.begin_frameset(0, false, true);
  f.build.end_frameset(0);
  EXPECT_EQ(breaks(f.build), "0/1");
  EXPECT_EQ(f.build.get_stream_records().size(), 5u);
}

TEST(TavoGenFramesets, StartAtTheRecordsOwnPositionClearsItsMarks) {
  BuildFixture f(0);
  f.build.begin_source_file(String(), true);
  Tag external;
  external.name = u8("x");
  f.build.add_external_anchor(external);
  ASSERT_TRUE(f.build.get_stream_records()[0].keep);
  f.build.begin_frameset(0, true, false);
  EXPECT_FALSE(f.build.get_stream_records()[0].keep);
}

class SlaveFrames : public ::testing::Test {
 protected:
  SlaveFrames() : f(0) {
    f.build.source_path = u8(dir.file("book.opf"));
    gentest::write_file(dir.file("side.html"), "<html><body><p>side</p></body></html>");
    gentest::write_file(dir.file("top.html"), "<html><body><p>top</p></body></html>");
    f.build.begin_source_file(u8(dir.file("main.html")), false);
  }
  SlaveFrameTag frame(const std::string& source, int32_t display) {
    SlaveFrameTag tag;
    tag.source = u8(source);
    tag.file = u8(dir.file("main.html"));
    tag.display = display;
    tag.breadth = 20;
    tag.name = u8("frame" + std::to_string(display));
    return tag;
  }
  std::string flow_text(int32_t flow) {
    const SlaveStream& s = f.build.get_slave_streams()[static_cast<size_t>(flow)];
    RawFile& file = f.build.get_slave_stream();
    std::string out(s.end - s.start, '\0');
    file.Seek(static_cast<int32_t>(s.start), RAWFILE_SEEK_SET);
    file.Read(out.data(), static_cast<uint32_t>(out.size()));
    file.Seek(0, RAWFILE_SEEK_END);
    return out;
  }

  gentest::ScratchDir dir;
  BuildFixture f;
};

TEST_F(SlaveFrames, FramesShareFlowsAndBuildTheLayout) {
  MessageLog log;
  SlaveFrameTag left = frame("side.html", 1);
  ASSERT_TRUE(f.build.add_slave_frame(left));
  // The parser writes the file's body start tag and content; the flow ends
  // with the build's "</body>".
  const std::string side = flow_text(1);
  EXPECT_EQ(side.rfind("<body><p>side</p>", 0), 0u) << side;
  EXPECT_EQ(side.substr(side.size() - 7), "</body>") << side;
  EXPECT_EQ(f.build.file_count, 1);
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 f0]");
  EXPECT_TRUE(f.build.get_stream_records().back().has_frames);

  // The same file again: its flow is reused, not parsed again.
  SlaveFrameTag right = frame("side.html", 2);
  ASSERT_TRUE(f.build.add_slave_frame(right));
  EXPECT_EQ(f.build.get_slave_streams().size(), 2u);
  EXPECT_EQ(f.build.file_count, 1);
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 f0 f1]");

  // A frame across the other direction splits the content frame.
  SlaveFrameTag bottom = frame("top.html", 3);
  ASSERT_TRUE(f.build.add_slave_frame(bottom));
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 [f0 f2] f1]");
  SlaveFrameTag top = frame("top.html", 0);
  ASSERT_TRUE(f.build.add_slave_frame(top));
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 [f2 f0 f2] f1]");
  EXPECT_EQ(log.with("info 1003").size(), 2u);
}

TEST_F(SlaveFrames, InheritedFramesetKeepsTheCurrentFrameset) {
  SlaveFrameTag left = frame("side.html", 1);
  ASSERT_TRUE(f.build.add_slave_frame(left));
  f.build.begin_frameset(40, true, true);
  SlaveFrameTag right = frame("top.html", 2);
  ASSERT_TRUE(f.build.add_slave_frame(right));
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 f0 f2]");
  f.build.end_frameset(80);
  // Back to the layout before the frameset, with its current node.
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 f0]");
  SlaveFrameTag again = frame("top.html", 2);
  ASSERT_TRUE(f.build.add_slave_frame(again));
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 f0 f2]");
}

TEST_F(SlaveFrames, FrameOutsideTheBookIsNotReadButPlaced) {
  MessageLog log;
  const std::string outside = dir.path() + "/../outside-frame.html";
  SlaveFrameTag bad = frame(outside, 1);
  EXPECT_FALSE(f.build.add_slave_frame(bad));
  EXPECT_EQ(log.with("warning 14211").size(), 1u);
  EXPECT_EQ(log.with("info 1003").size(), 0u);
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[|f1 f0]");
  // Named again: refused again, still never read.
  SlaveFrameTag again = frame(outside, 2);
  EXPECT_FALSE(f.build.add_slave_frame(again));
  EXPECT_EQ(log.with("warning 14211").size(), 2u);
  EXPECT_EQ(log.with("info 1003").size(), 0u);
}

// An inline frame (no file) gets a flow of its own, opened and closed as
// a body, and its place in the layout.
TEST_F(SlaveFrames, InlineFrameWritesItsBody) {
  HtmlParser parser(&f.build, nullptr, &f.links);
  ParsedString markup(u8("<frame><p>inline</p></frame>"));
  markup.select_all();
  parser.parse(markup);
  SlaveFrameTag inline_frame = frame("", 3);
  inline_frame.has_file = false;
  inline_frame.content_parser = &parser;
  inline_frame.content_node = parser.find_node(0, u8("frame"), 0);
  ASSERT_NE(inline_frame.content_node, XmlParser::kNoNode);
  ASSERT_TRUE(f.build.add_slave_frame(inline_frame));
  // The frame's children between the generated body tags.
  const std::string flow = flow_text(1);
  EXPECT_EQ(flow.rfind("<body", 0), 0u) << flow;
  EXPECT_NE(flow.find("<p>inline</p></body>"), std::string::npos) << flow;
  EXPECT_EQ(shape(f.build.get_stream_records().back().layout), "[f0 f1]");
}

TEST(TavoGenFrameRecords, RecordsWithoutContentAreDropped) {
  BuildFixture f(0);
  f.build.begin_source_file(String(), true);
  f.write("<p>one</p>");  // 0..10
  f.build.begin_frameset(10, true, false);
  f.write("  </div>");  // 10..18: empty, but kept by the frameset start
  f.build.end_frameset(18);
  f.write("<p>two</p>");  // 18..28
  f.build.begin_frameset(28, true, false);
  f.build.end_frameset(28);
  f.write(" </body></html>");  // 28..43: spaces and closing tags
  const uint32_t end = f.length();
  ASSERT_EQ(f.build.add_stream_record(u8("p{}"), String(), 65001), 1);
  // As generate leaves them: flow 0 ends where the slave flows begin.
  std::string text(end, ' ');
  f.build.get_text_stream().Seek(0, RAWFILE_SEEK_SET);
  f.build.get_text_stream().Read(text.data(), end);
  ASSERT_TRUE(f.build.append_slave_stream());
  text += "p{}";
  EXPECT_EQ(f.build.get_stream_records().size(), 5u);

  EBookFramesetBuilder builder;
  const_cast<SlaveStream&>(f.build.get_slave_streams()[0]).end = end;
  f.build.fill_frameset_builder(builder, reinterpret_cast<const uint8_t*>(text.data()),
                                static_cast<uint32_t>(text.size()));
  // The first record, the frameset starts at 10 and 28 (kept though
  // empty) and the stretch at 18; not the last one, which holds only
  // spaces and closing tags.
  EXPECT_EQ(builder.get_entry_count(), 4u);
  EXPECT_EQ(builder.get_flow_count(), 2u);
  EXPECT_TRUE(f.build.get_stream_records().empty());
  EXPECT_TRUE(f.build.get_slave_streams().empty());
}

}  // namespace
