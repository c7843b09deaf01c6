// The content assembler of both versions over the build and builder
// stand-ins (support/fakes/BuildStandIns.h): file kinds, the markup-error
// rule, page breaks, the per-file anchors, the image page, the head, the
// prepared texts and allocation failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/ProgressTask.h"
#include "PipelineTestSupport.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/ContentPipeline.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/v7builder/HtmlParser.h"
#include "support/fakes/BuildStandIns.h"
#include "support/fakes/TavoGenAnchors.h"

namespace {

using pipeline_test::MessageLog;
using pipeline_test::u8;
using pipeline_test::utf8;

// A folder of source files, removed with its files at the end.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/assembler-test-XXXXXX";
    path_ = ::mkdtemp(name) != nullptr ? name : "/tmp";
  }
  ~Folder() {
    for (const std::string& file : files_) std::remove(file.c_str());
    ::rmdir(path_.c_str());
  }
  std::string add(const std::string& name, const std::string& bytes) {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    files_.push_back(file);
    return file;
  }
  std::string missing(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// The bytes of the build's text stream; the stream stays at its end.
std::string stream_bytes(TavoGen& build) {
  RawFile& stream = build.get_text_stream();
  const int32_t end = stream.Seek(0, RAWFILE_SEEK_END);
  std::string bytes(end > 0 ? static_cast<size_t>(end) : 0, '\0');
  stream.Seek(0, RAWFILE_SEEK_SET);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Seek(0, RAWFILE_SEEK_END);
  return bytes;
}

std::vector<fakes::RecordedAnchor> anchors_of(TavoGen& build) {
  std::lock_guard<std::mutex> lock(fakes::anchor_lock());
  std::vector<fakes::RecordedAnchor> out;
  for (const fakes::RecordedAnchor& a : fakes::recorded_anchors())
    if (a.generator == &build) out.push_back(a);
  return out;
}

std::vector<std::string> calls_named(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : fakes::build_calls().lines())
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

bool has_line(const MessageLog& log, const std::string& line) {
  for (const std::string& l : log.lines)
    if (l == line) return true;
  return false;
}

// One build of one version with its assembler, as the package build makes
// them (fragmentation 1, default fragment size, load flag B set, 128 KB).
struct Build {
  explicit Build(bool version8)
      : generator(version8 ? 1 : 0, &links, nullptr),
        assembler((generator.reset(), generator), nullptr, &links, version8, false, 1, 0, true,
                  128) {
    fakes::build_calls().clear();
    std::lock_guard<std::mutex> lock(fakes::anchor_lock());
    fakes::recorded_anchors().clear();
  }
  bool parse(const std::string& path, bool page_break = false) {
    return assembler.parse_file(u8(path), -1, true, false, false, page_break, 0);
  }
  std::string stream() { return stream_bytes(generator); }

  MessageLog log;
  LinkResolver links;
  TavoGen generator;
  ContentAssembler assembler;
};

// ---- File kinds and the markup-error rule --------------------------------------------

TEST(ContentAssembler, CopiesNonMarkupFilesByteForByteInBothVersions) {
  Folder folder;
  const std::string bytes("plain <p>text</p>\r\n\x01\xff\xfe tail", 27);
  for (const char* name : {"notes.txt", "style.css", "data.bin", "noext"}) {
    const std::string path = folder.add(name, bytes);
    for (const bool v8 : {false, true}) {
      SCOPED_TRACE(std::string(name) + (v8 ? " v8" : " v7"));
      Build build(v8);
      ASSERT_TRUE(build.parse(path));
      EXPECT_EQ(build.stream(), bytes);
      EXPECT_EQ(build.generator.file_count, 1);
      EXPECT_TRUE(calls_named("parse_to_stream").empty());
      // The version-8 pipeline does not count a copied file.
      EXPECT_EQ(build.assembler.file_index(), v8 ? 0 : -1);
    }
  }
}

TEST(ContentAssembler, MarkupErrorsZeroTo3014StillSucceed) {
  struct Case {
    const char* marker;
    bool ok;
  };
  const Case cases[] = {{"", true},
                        {"<!--error 3000-->", true},
                        {"<!--error 3005-->", true},
                        {"<!--error 3014-->", true},
                        {"<!--error 3015-->", false},
                        {"<!--error 2999-->", false},
                        {"<!--error 19001-->", false},
                        {"<!--fail-->", false}};
  Folder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::string path = folder.add("page.html", std::string("<p>x</p>") + c.marker);
    Build build(false);
    build.generator.has_scripts_or_media = true;
    EXPECT_EQ(build.parse(path), c.ok);
    // A failed file is announced but gets no file anchor.
    EXPECT_EQ(build.generator.file_count, 1);
    EXPECT_EQ(anchors_of(build.generator).size(), c.ok ? 1u : 0u);
  }
}

TEST(ContentAssembler, PageBreakFollowsFailedFilesButNotUnreadableOnes) {
  Folder folder;
  const std::string failing = folder.add("bad.html", "<p>x</p><!--error 3015-->");
  const std::string good = folder.add("good.html", "<p>y</p>");
  Build build(false);
  EXPECT_FALSE(build.parse(failing, true));
  EXPECT_EQ(build.stream(), "<p>x</p><!--error 3015--><qlv:pagebreak/>");
  EXPECT_FALSE(build.parse(folder.missing("gone.html"), true));
  EXPECT_EQ(build.stream(), "<p>x</p><!--error 3015--><qlv:pagebreak/>");
  EXPECT_EQ(build.generator.file_count, 1);
  // Without the argument, or while the builder's flag is clear, no break.
  EXPECT_TRUE(build.parse(good, false));
  build.assembler.html_parser().page_break = false;
  EXPECT_TRUE(build.parse(good, true));
  EXPECT_EQ(build.stream(), "<p>x</p><!--error 3015--><qlv:pagebreak/><p>y</p><p>y</p>");
}

TEST(ContentAssembler, BuilderOptionsAndFlagsReachTheBuilder) {
  Folder folder;
  const std::string path = folder.add("a.xhtml", "<p>a</p>");
  Build v7(false);
  ASSERT_TRUE(v7.assembler.parse_file(u8(path), 1252, false, true, true, false, 77));
  EXPECT_EQ(v7.assembler.html_parser().option_word, 77);
  const std::string quoted = fakes::arg(u8(path));
  EXPECT_EQ(
      fakes::build_calls().lines(),
      (std::vector<std::string>{"load_source(" + quoted + ", 1252, false, false, true)",
                                "begin_source_file(" + quoted + ", false)",
                                "parse_to_stream(" + quoted + ", 1252, false, true, false)"}));
  Build v8(true);
  ASSERT_TRUE(v8.assembler.parse_file(u8(path), -1, false, true, true, false, 0));
  EXPECT_EQ(calls_named("load_source"),
            std::vector<std::string>{"load_source(" + quoted + ", -1, true, false, true)"});
  EXPECT_EQ(calls_named("begin_source_file"),
            std::vector<std::string>{"begin_source_file(" + quoted + ", true)"});
}

// ---- Anchors, server pages, announcing ------------------------------------------------

TEST(ContentAssembler, Version7FileAnchorsByKind) {
  Folder folder;
  const std::string page = folder.add("page.htm", "<p>abc</p>");
  const std::string copied = folder.add("table.csv", "1,2,3");
  const std::string script = folder.add("app.asp", "<% x %>");
  const std::string script2 = folder.add("two.ASP", "<% y %>");
  Build build(false);
  build.generator.has_scripts_or_media = true;
  ASSERT_TRUE(build.parse(page));
  ASSERT_TRUE(build.parse(copied));
  ASSERT_TRUE(build.parse(script));
  build.generator.write_compiled_asp = true;
  ASSERT_TRUE(build.parse(script2));
  const std::vector<fakes::RecordedAnchor> anchors = anchors_of(build.generator);
  ASSERT_EQ(anchors.size(), 4u);
  struct Want {
    std::string path;
    int32_t kind, start, end;
  };
  const Want want[] = {
      {page, 0, 0, 10}, {copied, 1, 10, 15}, {script, 2, 0, -1}, {script2, 3, 0, -1}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(anchors[i].reference, want[i].path);
    EXPECT_EQ(anchors[i].record.kind, want[i].kind);
    EXPECT_EQ(anchors[i].record.start, want[i].start);
    EXPECT_EQ(anchors[i].record.end, want[i].end);
    EXPECT_EQ(anchors[i].record.extra, 0);
  }
  // The server pages carry their stream numbers, the others 0.
  EXPECT_EQ(anchors[0].record.value, 0);
  EXPECT_EQ(anchors[1].record.value, 0);
  EXPECT_GT(anchors[2].record.value, 0);
  EXPECT_EQ(anchors[3].record.value, anchors[2].record.value + 1);
  // Server pages are announced by the build itself, not here.
  EXPECT_EQ(build.generator.file_count, 2);
  EXPECT_EQ(calls_named("begin_source_file").size(), 2u);
}

TEST(ContentAssembler, NoFileAnchorsWithoutTheFlagOrInVersion8) {
  Folder folder;
  const std::string page = folder.add("page.html", "<p>abc</p>");
  Build v7(false);
  ASSERT_TRUE(v7.parse(page));
  Build v8(true);
  v8.generator.has_scripts_or_media = true;
  ASSERT_TRUE(v8.parse(page));
  EXPECT_TRUE(anchors_of(v7.generator).empty());
  EXPECT_TRUE(anchors_of(v8.generator).empty());
}

TEST(ContentAssembler, FailedServerPageEndsWithoutPageBreak) {
  Folder folder;
  const std::string script = folder.add("bad.asp", "<!--fail-->");
  Build build(false);
  build.generator.has_scripts_or_media = true;
  EXPECT_FALSE(build.parse(script, true));
  EXPECT_EQ(build.stream(), "");
  EXPECT_TRUE(anchors_of(build.generator).empty());
}

TEST(ContentAssembler, AnnouncesEachFileByItsName) {
  Folder folder;
  const std::string a = folder.add("first.html", "<p>1</p>");
  const std::string b = folder.add("second.txt", "2");
  Build build(false);
  ASSERT_TRUE(build.parse(a));
  ASSERT_TRUE(build.parse(b));
  std::vector<std::string> infos;
  for (const std::string& l : build.log.lines)
    if (l.rfind("info 1003", 0) == 0) infos.push_back(l);
  EXPECT_EQ(infos, (std::vector<std::string>{"info 1003 first.html", "info 1003 second.txt"}));
  EXPECT_EQ(build.generator.file_count, 2);
  // An empty path counts and begins a record, without a message.
  build.assembler.announce_file(String());
  EXPECT_EQ(build.generator.file_count, 3);
  EXPECT_EQ(calls_named("begin_source_file").back(), "begin_source_file(\"\", false)");
}

// ---- Prepared texts ---------------------------------------------------------------------

TEST(ContentAssembler, PreparedTextServesOneFileOnly) {
  Folder folder;
  const std::string a = folder.add("a.html", "<p>a on disk</p>");
  const std::string b = folder.add("b.html", "<p>b on disk</p>");
  Build build(false);
  build.assembler.set_file_info(u8("<p>a prepared</p>"));
  EXPECT_TRUE(build.assembler.has_prepared_text());
  ASSERT_TRUE(build.parse(a));
  EXPECT_FALSE(build.assembler.has_prepared_text());
  // No set_file_info for b: it is read, never parsed as a's text.
  ASSERT_TRUE(build.parse(b));
  EXPECT_EQ(build.stream(), "<p>a prepared</p><p>b on disk</p>");
  const std::string qa = fakes::arg(u8(a));
  EXPECT_EQ(calls_named("set_source_file"),
            std::vector<std::string>{"set_source_file(" + qa + ", 0)"});
  EXPECT_EQ(calls_named("load_source").size(), 1u);
}

TEST(ContentAssembler, PreparedTextKeepsItsSelectionAndKind) {
  Folder folder;
  Build build(false);
  String text = u8("skip<p>kept</p>skip");
  text.select(4, 15);
  build.assembler.set_file_info(text);
  // A prepared text of a copied kind is copied whole.
  ASSERT_TRUE(build.parse(folder.missing("loaded.dat")));
  EXPECT_EQ(build.stream(), "skip<p>kept</p>skip");
  EXPECT_EQ(build.assembler.html_parser().source_kind, 1);
}

// ---- Version 8 ----------------------------------------------------------------------------

TEST(ContentAssembler, Version8WritesWhatThePipelineCuts) {
  const std::string pages[] = {
      "<html><head><title>t</title></head><body><p id=\"a\">one</p><p>two</p></body></html>",
      "<html><body><h1>second</h1><div><p>three</p></div></body></html>"};
  Folder folder;
  Build build(true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(build.assembler.file_index(), i);
    ASSERT_TRUE(build.parse(folder.add("p" + std::to_string(i) + ".xhtml", pages[i])));
  }
  EXPECT_EQ(build.assembler.file_index(), 2);
  // The same texts through a pipeline of its own.
  pipeline_test::Cutter cutter;
  for (const std::string& page : pages) ASSERT_TRUE(cutter.cut(page));
  EXPECT_EQ(build.stream(), cutter.stream());
  EXPECT_EQ(calls_named("parse_to_stream").size(), 0u);
}

// ---- Image pages ----------------------------------------------------------------------------

TEST(ContentAssembler, MissingImageWritesAndAnnouncesNothing) {
  Folder folder;
  for (const bool v8 : {false, true}) {
    Build build(v8);
    ProgressTask task;
    const std::string path = folder.missing("lost image.jpg");
    EXPECT_FALSE(build.assembler.add_image_page(u8(path), -1, true, &task));
    EXPECT_EQ(build.stream(), "");
    EXPECT_EQ(build.generator.file_count, 0);
    EXPECT_TRUE(calls_named("begin_source_file").empty());
    EXPECT_TRUE(has_line(build.log, "error 3005 " + path));
    EXPECT_FALSE(has_line(build.log, "info 1003 lost image.jpg"));
    EXPECT_EQ(task.get_state(), ProgressTask::STATE_RUNNING);
  }
}

TEST(ContentAssembler, ImagePageBytesInBothCodePages) {
  Folder folder;
  // A blank, a letter of code page 1252 and one outside it.
  const std::string image = folder.add("my pic \xc3\xa9\xc5\x82.jpg", "JPEG");
  std::string dir = image.substr(0, image.rfind('/') + 1);
  const std::string want =
      "<html><head></head><body><p id=\"NrvnAddedHtml\" align=\"center\">"
      "<img src=\"" +
      dir +
      "my%20pic%20%C3%A9%C5%82.jpg\"/></p></body></html>"
      "<qlv:pagebreak/>";
  for (const int32_t code_page : {1252, 65001, -1}) {
    SCOPED_TRACE(code_page);
    Build build(false);
    ProgressTask task;
    ASSERT_TRUE(build.assembler.add_image_page(u8(image), code_page, true, &task));
    EXPECT_EQ(build.stream(), want);
    EXPECT_EQ(task.get_state(), ProgressTask::STATE_COMPLETE);
    EXPECT_TRUE(has_line(build.log, "info 1003 my pic \xc3\xa9\xc5\x82.jpg"));
    EXPECT_EQ(calls_named("parse_to_stream").back(),
              "parse_to_stream(" + fakes::arg(u8(image)) + ", " +
                  std::to_string(code_page == 1252 ? 1252 : 65001) + ", false, true, false)");
  }
}

TEST(ContentAssembler, ImagePageInAnUnknownCodePageFails) {
  Folder folder;
  const std::string image = folder.add("pic.png", "PNG");
  Build build(false);
  EXPECT_FALSE(build.assembler.add_image_page(u8(image), 4242, false, nullptr));
  EXPECT_TRUE(has_line(build.log, "error 21015"));
  EXPECT_EQ(build.stream(), "");
  EXPECT_EQ(build.generator.file_count, 0);
}

TEST(ContentAssembler, Version8ImagePageIsCutAsAFile) {
  Folder folder;
  const std::string image = folder.add("cover.jpg", "JPEG");
  Build build(true);
  ASSERT_TRUE(build.assembler.add_image_page(u8(image), 65001, false, nullptr));
  EXPECT_EQ(build.assembler.file_index(), 1);
  const std::string stream = build.stream();
  EXPECT_NE(stream.find("id=\"NrvnAddedHtml\""), std::string::npos) << stream;
  EXPECT_NE(stream.find("aid="), std::string::npos) << stream;
}

// ---- Heads and texts in memory --------------------------------------------------------------

TEST(ContentAssembler, HeadWithGuide) {
  Build build(false);
  build.generator.guide_text =
      u8("<reference type=\"toc\" title=\"Contents\" filepos=0000000000/>");
  ASSERT_TRUE(build.assembler.write_head(true));
  const std::string stream = build.stream();
  EXPECT_EQ(stream.rfind("<html><head><guide><reference", 0), 0u) << stream;
  EXPECT_NE(stream.find("title=\"Contents\""), std::string::npos) << stream;
  EXPECT_EQ(stream.substr(stream.size() - 21), "</guide></head><body>");

  Build empty(false);
  ASSERT_TRUE(empty.assembler.write_head(false));
  EXPECT_EQ(empty.stream(), "<html><head><guide></guide></head>");
}

TEST(ContentAssembler, HeadFileWritesGuideAndBodyStart) {
  Folder folder;
  const std::string first =
      folder.add("first.html", "<html><head></head><body class=\"x\"><p>1</p>");
  const std::string bodiless = folder.add("frag.html", "<p>no body</p>");
  Build build(false);
  ASSERT_TRUE(build.assembler.parse_head_file(u8(first), -1, true));
  EXPECT_EQ(build.stream(), "<html><head><guide></guide></head><body class=\"x\">");
  EXPECT_EQ(calls_named("load_source").back(),
            "load_source(" + fakes::arg(u8(first)) + ", -1, false, false, false)");
  Build other(false);
  EXPECT_FALSE(other.assembler.parse_head_file(u8(bodiless), -1, false));
  EXPECT_TRUE(has_line(other.log, "error 19001"));
  EXPECT_FALSE(other.assembler.parse_head_file(u8(folder.missing("none.html")), -1, true));
  EXPECT_EQ(other.stream(), "");
}

TEST(ContentAssembler, TextFileConvertedAndAnnouncedQuietly) {
  Build build(false);
  ASSERT_TRUE(
      build.assembler.parse_text_file(u8("gen.html"), u8("<p>caf\xc3\xa9</p>"), true, 1252));
  EXPECT_EQ(build.stream(), "<p>caf\xe9</p><qlv:pagebreak/>");
  EXPECT_EQ(build.generator.file_count, 1);
  EXPECT_EQ(calls_named("begin_source_file"),
            std::vector<std::string>{"begin_source_file(\"\", false)"});
  for (const std::string& l : build.log.lines) EXPECT_NE(l.rfind("info 1003", 0), 0u) << l;

  EXPECT_FALSE(build.assembler.parse_text_file(u8("bad.html"), u8("<p>x</p>"), true, 4242));
  EXPECT_TRUE(has_line(build.log, "error 21015"));
  EXPECT_EQ(build.generator.file_count, 1);
}

// ---- Allocation failure -------------------------------------------------------------------------

// Failing the n-th allocation of one parse_file, n = 0, 1, ...: no crash;
// a failure leaves a memory error and the file counted once at most.
TEST(ContentAssembler, AllocationFailureDuringOneFile) {
  const std::string page =
      "<html><body><p id=\"a\">one <b>two</b></p><ol><li>x</li></ol></body></html>";
  Folder folder;
  const std::string path = folder.add("page.xhtml", page);
  for (const bool v8 : {false, true}) {
    bool completed = false;
    for (long n = 0; n < 5000 && !completed; ++n) {
      SCOPED_TRACE((v8 ? "v8 n=" : "v7 n=") + std::to_string(n));
      Build build(v8);
      build.assembler.set_file_info(u8(page));
      bool ok = false;
      long injected = 0;
      {
        const long before = f_injected_failures();
        const String name = u8(path);
        AllocationFailureScope fail(n);
        ok = build.assembler.parse_file(name, -1, true, false, false, false, 0);
        injected = f_injected_failures() - before;
      }
      completed = injected == 0;
      const int32_t count = build.generator.file_count;
      EXPECT_LE(count, 1);
      EXPECT_EQ(calls_named("begin_source_file").size(), static_cast<size_t>(count));
      if (completed) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(count, 1);
      } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(has_line(build.log, "error 2001"));
      }
    }
    EXPECT_TRUE(completed);
  }
}

}  // namespace
