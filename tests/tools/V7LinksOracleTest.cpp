// bookdump v7build over the link and media fixtures against an independent
// reading of the sources (tests/oracles/v7links.py): which hrefs become
// filepos links, media references or stay, where each filepos lands, and
// that every media placeholder holds its item + 1 after the patch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

class V7LinksOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/v7links-oracle-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  static std::string fixture(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/v7builder/links/" + name;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

TEST_F(V7LinksOracle, LinksAndMediaOfTheFixtures) {
  const std::string cover = quoted(fixture("cover.html")) + " " + quoted(fixture("cover.png"));
  const std::string out = dir_ + "/out", lines = dir_ + "/lines";
  const testsupport::CommandRun build =
      run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " v7build -cover " +
                  cover + " " + quoted(out) + " " + quoted(fixture("chapter1.html")) + " " +
                  quoted(fixture("chapter2.html")) + " > " + quoted(lines));
  EXPECT_EQ(build.status, 0) << build.out;
  const testsupport::CommandRun oracle = run_command(
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/v7links.py") +
      " -cover " + cover + " " + quoted(out) + " " + quoted(lines));
  EXPECT_EQ(oracle.status, 0) << oracle.out;
  // Five internal links (one global, one to a whole file) land on their targets.
  EXPECT_EQ(oracle.out.substr(0, 5), "ok 5 ") << oracle.out;

  const std::string printed = read(lines);
  EXPECT_NE(printed.find("onclick\t"), std::string::npos);
  EXPECT_NE(printed.find("document.getElementById('a1').play()"), std::string::npos) << printed;
  const std::string text = read(out);
  EXPECT_NE(text.find("onclick=\"document.getElementById('a1').play()\""), std::string::npos);
  EXPECT_EQ(text.find("XXXXX"), std::string::npos) << "a placeholder was left unpatched";
  EXPECT_EQ(text.find("<source"), std::string::npos);
  EXPECT_EQ(text.find(".svg"), std::string::npos);
}

}  // namespace
