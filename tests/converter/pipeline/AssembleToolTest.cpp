// bookdump assemble: the content assembler of each version over the real
// version-7 builder and build: file kinds, the failure rule, page breaks,
// the version-7 file anchors, the head and the image pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "converter/pipeline/ContentAssembler.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;

// Runs the bookdump assemble command as a separate process and judges it by exit status,
// tab-separated report and the text stream it writes. Each test creates its inputs in a fresh
// temporary folder, then calls run, which hands them over in order, keeps the stream in stream_
// and returns the report lines. Item lines come first, in argument order: index, file kind, start
// offset, end offset and a success digit; anchor and message lines are looked up after them. Each
// run replaces stream_, so its checks must come before the next run.
class AssembleTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/assemble-tool-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool is started on it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs the tool; its lines, and the text stream in stream_.
  std::vector<std::string> run(const std::string& options, const std::vector<std::string>& items,
                               int expected_status) {
    // The options go in unquoted so that "-v7 -pagebreak" splits into two arguments; paths are
    // quoted because some of them hold spaces.
    std::string command = quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " assemble " +
                          options + " " + quoted(dir_ + "/out");
    for (const std::string& item : items) command += " " + quoted(item);
    const testsupport::CommandRun run = testsupport::run_command(command);
    EXPECT_EQ(run.status, expected_status) << command << "\n" << run.out;
    std::ifstream in(dir_ + "/out", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    stream_ = bytes.str();
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }

  std::string dir_;
  std::string stream_;
};

TEST_F(AssembleTool, NonMarkupFilesAreCopiedByteForByteInBothVersions) {
  const std::string bytes("plain <p>text</p>\r\n\x01\xff tail", 26);
  const std::string notes = write("notes.txt", bytes);
  // Version 7 writes its 40-byte head first.
  const std::string head = "<html><head><guide></guide></head><body>";
  std::vector<std::string> lines = run("-v7", {notes}, 0);
  // The copy starts right after the head and ends at 40 + 26 = 66. Without -v7 there is no head,
  // so the same file spans 0 to 26.
  EXPECT_EQ(lines[0], "item\t0\t1\t40\t66\t1");
  EXPECT_EQ(stream_, head + bytes);
  EXPECT_TRUE(has(lines, "anchor\tnotes.txt\t1\t0\t40\t66"));
  lines = run("", {notes}, 0);
  EXPECT_EQ(lines[0], "item\t0\t1\t0\t26\t1");
  EXPECT_EQ(stream_, bytes);
}

TEST_F(AssembleTool, FailedFileGetsItsPageBreakUnreadableOneNothing) {
  const std::string bodiless = write("frag.html", "<p>no body here</p>");
  const std::string good = write("good.html", "<html><body><p>fine</p></body></html>");
  const std::vector<std::string> lines =
      run("-v7 -pagebreak", {bodiless, dir_ + "/missing.html", good}, 1);
  // The page without a body fails, yet its 16-byte page break is written and moves the offset from
  // 40 to 56. The unreadable file adds nothing, so it starts and ends at 56, where the third file
  // then begins.
  EXPECT_EQ(lines[0], "item\t0\t0\t40\t56\t0");
  EXPECT_EQ(stream_.substr(40, 16), ContentAssembler::kPageBreak);
  EXPECT_EQ(lines[1], "item\t1\t0\t56\t56\t0");
  EXPECT_EQ(lines[2].substr(0, 12), "item\t2\t0\t56\t");
  EXPECT_EQ(lines[2].back(), '1');
  EXPECT_EQ(stream_.substr(stream_.size() - 16), ContentAssembler::kPageBreak);
  EXPECT_TRUE(has(lines, "message\terror\t19001"));
  // Only the parsed file has an anchor record; every file is announced.
  EXPECT_FALSE(has(lines, "anchor\tfrag.html\t0\t0\t40\t56"));
  EXPECT_TRUE(has(lines, "message\tinfo\t1003\tfrag.html"));
  size_t anchors = 0;
  for (const std::string& l : lines) anchors += l.rfind("anchor\t", 0) == 0;
  EXPECT_EQ(anchors, 1u);
}

TEST_F(AssembleTool, Version7AnchorKindsAndHead) {
  const std::string page = write("page.htm", "<html><body><p>abc</p></body></html>");
  const std::string table = write("table.csv", "1,2,3");
  const std::string script = write("app.asp", "<%@ Language=Javascript %>\n<p>hi</p>");
  const std::vector<std::string> lines = run("-v7", {page, table, script}, 0);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(stream_.rfind("<html><head><guide></guide></head><body>", 0), 0u);
  // kind, record number, start, end
  EXPECT_EQ(lines[3].substr(0, 23), "anchor\tpage.htm\t0\t0\t40\t");
  // The table's offsets depend on how long the parsed page came out, so they are taken from its
  // own item line: field 3 is the start, field 4 the end.
  std::vector<std::string> item;
  std::istringstream fields(lines[1]);
  for (std::string f; std::getline(fields, f, '\t');) item.push_back(f);
  ASSERT_EQ(item.size(), 6u);
  EXPECT_TRUE(has(lines, "anchor\ttable.csv\t1\t0\t" + item[3] + "\t" + item[4])) << lines[1];
  // This anchor gives no range in the stream: its start is 0 and its end -1.
  EXPECT_TRUE(has(lines, "anchor\tapp.asp\t2\t1\t0\t-1"));
}

TEST_F(AssembleTool, ImagePages) {
  const std::string image = write("my pic \xc3\xa9\xc5\x82.png", "PNG bytes");
  for (const char* options : {"-v7", ""}) {
    SCOPED_TRACE(options);
    const std::vector<std::string> lines =
        run(options, {"image:" + image, "image:" + dir_ + "/lost image.jpg"}, 1);
    EXPECT_EQ(lines[0].substr(0, 9), "item\t0\t3\t");
    EXPECT_EQ(lines[0].back(), '1');
    EXPECT_TRUE(has(lines, "message\tinfo\t1003\tmy pic \xc3\xa9\xc5\x82.png"));
    // The missing image: nothing written, nothing announced, error 3005.
    EXPECT_EQ(lines[1].substr(0, 9), "item\t1\t3\t");
    EXPECT_EQ(lines[1].back(), '0');
    EXPECT_TRUE(has(lines, "message\terror\t3005\t" + dir_ + "/lost image.jpg"));
    EXPECT_FALSE(has(lines, "message\tinfo\t1003\tlost image.jpg"));
  }
  // Version 7 keeps the encoded path in the img src.
  run("-v7", {"image:" + image}, 0);
  // Encoding works on the UTF-8 bytes: the space becomes %20, c3 a9 becomes %C3%A9 and c5 82
  // becomes %C5%82, while the slashes stay.
  EXPECT_NE(stream_.find("src=\"" + dir_ + "/my%20pic%20%C3%A9%C5%82.png\""), std::string::npos)
      << stream_;
}

}  // namespace
