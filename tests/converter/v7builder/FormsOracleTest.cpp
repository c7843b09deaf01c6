// `bookdump v7build -index DB` over the form fixtures, its forms index read
// back by `bookdump index` and checked by the independent oracle
// tests/oracles/v7forms.py (labels, kinds, values, checked, selected
// index, entry links, offsets at the tags in OUT); and the frameset and
// frame lines of the tool.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

std::string shell_quoted(const std::string& text) {
  return "'" + text + "'";
}

class ToolRun : public ::testing::Test {
 protected:
  ToolRun() {
    char folder_template[] = "/tmp/v7forms-XXXXXX";
    folder = mkdtemp(folder_template) ? folder_template : "";
  }
  ~ToolRun() override {
    if (!folder.empty()) testsupport::run_command("rm -rf " + shell_quoted(folder));
  }
  // The lines of a tool's output that begin with kind and a tab.
  static std::vector<std::string> lines(const std::string& out, const std::string& kind) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find('\n', at);
      const std::string line = out.substr(at, end == std::string::npos ? end : end - at);
      at = end == std::string::npos ? out.size() : end + 1;
      if (line.rfind(kind + "\t", 0) == 0) found.push_back(line);
    }
    return found;
  }
  // The record of the forms index from the "index 72 RECORD" line.
  static std::string forms_record(const std::string& out) {
    for (const std::string& line : lines(out, "index"))
      if (line.rfind("index\t72\t", 0) == 0) return line.substr(9);
    return "";
  }

  const std::string data = std::string(TEST_DATA_DIR) + "/v7builder/forms/";
  const std::string bookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  std::string folder;
};

TEST_F(ToolRun, FormsIndexMatchesTheOracle) {
  ASSERT_FALSE(folder.empty());
  const std::string out = folder + "/out.html";
  const std::string db = folder + "/forms.pdb";
  const std::string sources =
      shell_quoted(data + "order.html") + " " + shell_quoted(data + "again.html");
  const auto build = testsupport::run_command(bookdump + " v7build -index " + shell_quoted(db) +
                                              " " + shell_quoted(out) + " " + sources);
  ASSERT_EQ(build.status, 0) << build.out;
  const std::string record = forms_record(build.out);
  ASSERT_FALSE(record.empty()) << build.out;
  const std::string listing = folder + "/forms.txt";
  ASSERT_EQ(testsupport::run_command(bookdump + " index " + shell_quoted(db) + " " + record +
                                     " > " + shell_quoted(listing))
                .status,
            0);
  const auto oracle = testsupport::run_command(
      std::string(PYTHON3_EXECUTABLE) + " " + ORACLES_DIR + "/v7forms.py " + shell_quoted(db) +
      " " + record + " " + shell_quoted(out) + " " + sources + " < " + shell_quoted(listing));
  EXPECT_EQ(oracle.status, 0) << oracle.out;
  EXPECT_EQ(oracle.out.rfind("forms ok: ", 0), 0u) << oracle.out;
}

TEST_F(ToolRun, FramesetAndFrameLines) {
  ASSERT_FALSE(folder.empty());
  const std::string out = folder + "/out.html";
  const std::string db = folder + "/frames.pdb";
  const auto build =
      testsupport::run_command(bookdump + " v7build -index " + shell_quoted(db) + " " +
                               shell_quoted(out) + " " + shell_quoted(data + "frames.html"));
  ASSERT_EQ(build.status, 0) << build.out;
  const auto framesets = lines(build.out, "frameset");
  const auto frames = lines(build.out, "frame");
  ASSERT_EQ(framesets.size(), 4u) << build.out;
  ASSERT_EQ(frames.size(), 2u) << build.out;
  const auto field = [](const std::string& line, int n) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) at = line.find('\t', at) + 1;
    return line.substr(at, line.find('\t', at) - at);
  };
  EXPECT_EQ(field(framesets[0], 1) + field(framesets[0], 3) + field(framesets[0], 4), "begin01");
  EXPECT_EQ(field(framesets[1], 1) + field(framesets[1], 3) + field(framesets[1], 4), "end01");
  EXPECT_EQ(field(framesets[2], 1) + field(framesets[2], 3) + field(framesets[2], 4), "begin10");
  // The side frame names its file without the "#" part; the inline one
  // has none and the flag word 0x30E.
  EXPECT_EQ(field(frames[0], 2) + " " + field(frames[0], 3), "nav 0");
  EXPECT_EQ(field(frames[0], 4).substr(field(frames[0], 4).rfind('/')), "/side.html");
  EXPECT_EQ(field(frames[1], 2) + "|" + field(frames[1], 3) + "|" + field(frames[1], 4), "|782|");
  // Offsets in OUT: framesets at their tags, frames where their tags were
  // (nothing of them is written).
  const auto text = testsupport::run_command("cat " + shell_quoted(out));
  const auto at = [&](const std::string& line, int n) {
    return text.out.substr(std::stoul(field(line, n)));
  };
  EXPECT_EQ(at(framesets[0], 2).rfind("<qlv:frameset", 0), 0u);
  EXPECT_EQ(at(framesets[2], 2).rfind("<qlv:section", 0), 0u);
  EXPECT_EQ(text.out.find("slave-frame"), std::string::npos);
  EXPECT_EQ(text.out.find("Side panel"), std::string::npos);
  EXPECT_EQ(text.out.find("Inline"), std::string::npos);
  // The form of the side frame's file is indexed without offsets.
  const std::string record = forms_record(build.out);
  ASSERT_FALSE(record.empty()) << build.out;
  const auto listing =
      testsupport::run_command(bookdump + " index " + shell_quoted(db) + " " + record);
  EXPECT_NE(listing.out.find("inside 1=1 11="), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("inside.w 1=2 11=3,"), std::string::npos) << listing.out;
  EXPECT_EQ(listing.out.find(" 6="), std::string::npos) << listing.out;
  EXPECT_EQ(listing.out.find(" 2="), std::string::npos) << listing.out;

  // A document named by a relative path finds its frame's file just the
  // same (no error 21001 on the file line).
  const auto relative = testsupport::run_command("cd " + shell_quoted(data) + " && " + bookdump +
                                                 " v7build " + shell_quoted(out) + " frames.html");
  ASSERT_EQ(relative.status, 0) << relative.out;
  const auto file = lines(relative.out, "file");
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(field(file[0], 5) + field(file[0], 6), "10") << file[0];
  EXPECT_EQ(lines(relative.out, "frame")[0], frames[0]);
}

}  // namespace
