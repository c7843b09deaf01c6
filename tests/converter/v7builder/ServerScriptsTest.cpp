// Server pages run into the text stream: the block split, the directive,
// comment stripping carried from block to block with the line breaks kept,
// the compile check with the page's own lines, and the compiled form.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/OpenFlags.h"
#include "Foundation/QLVStream.h"
#include "SystemUnix/RawFile.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/ScriptListing.h"
#include "Unicode/String.h"
#include "V7MessageLog.h"
#include "converter/v7builder/ServerScripts.h"

namespace {

using v7check::MessageLog;
using v7check::u8;

struct PageRun {
  std::string stream;  // the whole stream file afterwards
  std::vector<std::string> messages;
  bool ok = false;  // the owner holds no error
};

class ServerPages : public ::testing::Test {
 protected:
  ServerPages() {
    char name[] = "/tmp/serverpages-XXXXXX";
    folder_ = mkdtemp(name) ? name : "/tmp";
    path_ = folder_ + "/stream.out";
  }
  ~ServerPages() override {
    std::error_code ignored;
    if (folder_ != "/tmp") std::filesystem::remove_all(folder_, ignored);
  }

  // Runs the page (its bytes labelled enc) into a stream that already holds
  // before, with the stream opened with flags.
  PageRun run(const std::string& page, String::EEncoding enc = String::ENC_UTF8,
              bool write_compiled = false, const std::string& before = "",
              uint32_t flags = OPEN_READ_WRITE) {
    std::ofstream(path_, std::ios::binary) << before;
    MessageLog log;
    PageRun result;
    {
      RawFile stream;
      EXPECT_TRUE(stream.Open(path_.c_str(), flags, 0));
      stream.Seek(0, RAWFILE_SEEK_END);
      String text;
      text.copy(page.data(), static_cast<uint32_t>(page.size()), enc);
      text.select_all();
      text.set_name_id(Error::register_name(u8("page.asp"), Error::PERSIST_SHORT));
      Error owner;
      f_run_server_scripts(text, stream, write_compiled, owner);
      result.ok = owner.is_ok();
      stream.Close();
    }
    std::ifstream in(path_, std::ios::binary);
    result.stream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    result.messages = log.lines();
    return result;
  }

  std::string folder_;
  std::string path_;
};

struct PageCase {
  const char* name;
  std::string page;
  std::string written;                // what the stream holds afterwards
  std::vector<std::string> messages;  // their beginnings
};

class ServerPageCases : public ServerPages, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ServerPageCases, WritesAndReports) {
  const PageCase& c = GetParam();
  const PageRun r = run(c.page);
  EXPECT_EQ(r.stream, c.written);
  // Each message begins as expected (14210 goes on with the engine's text).
  ASSERT_EQ(r.messages.size(), c.messages.size()) << ::testing::PrintToString(r.messages);
  for (size_t i = 0; i < c.messages.size(); ++i)
    EXPECT_EQ(r.messages[i].rfind(c.messages[i], 0), 0u) << r.messages[i];
  bool errors = false;
  for (const std::string& m : c.messages) errors |= m.rfind("error", 0) == 0;
  EXPECT_EQ(r.ok, !errors);
}

const char kDirective[] = "<%@ Language=Javascript Codepage=65001 %>";
const char kWritten[] = "<%@Language=Javascript%>";

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerPageCases,
    ::testing::Values(
        // Plain output text: written unchanged, and it compiles.
        PageCase{"no_blocks", "<p>a %> b</p>\r\nline 2", "<p>a %> b</p>\r\nline 2", {}},
        PageCase{"directive_kept_in_engine_form",
                 std::string(kDirective) + "\r\n<p><%= 1 + 2 %></p>",
                 std::string(kWritten) + "\r\n<p><%= 1 + 2 %></p>",
                 {}},
        // Lower case, blanks around "=", no code page: passes with 14206.
        PageCase{"lower_case_directive",
                 "\r\n<%  @ language = javascript %>x",
                 "\r\n" + std::string(kWritten) + "x",
                 {"warning 14206 2 \"page.asp\""}},
        PageCase{"another_language",
                 "text\r\n<%@ Language=VBScript Codepage=65001 %>\r\n<% x = 1 %>",
                 "",
                 {"error 22011 2 \"page.asp\""}},
        PageCase{"words_out_of_order",
                 "<%@ Javascript = Language %>",
                 "",
                 {"error 22011 1 \"page.asp\""}},
        // A first block that is no directive is reported at the last line.
        PageCase{"first_block_not_a_directive",
                 "<% x = 1 %>\r\n\r\nend",
                 "",
                 {"error 22011 3 \"page.asp\""}},
        // The block opened on line 3 never closes: nothing is written.
        PageCase{"no_end_tag",
                 std::string(kDirective) + "\r\nA\r\n<% x = 1;\r\n",
                 "",
                 {"error 22010 3 \"page.asp\""}},
        PageCase{"end_tag_twice",
                 std::string(kDirective) + "\n<% x = 1; %> a %> b",
                 "",
                 {"error 22010 2 \"page.asp\""}},
        // The comment opened in the second block closes in the third: the
        // text between keeps only its line breaks, the third block only
        // what follows the comment.
        PageCase{"comment_across_blocks",
                 std::string(kDirective) +
                     "\r\n<% a = 1; /* open\r\nstill %>\r\n<b>gone</b>\r\n<% more */ b = 2; %>tail",
                 std::string(kWritten) + "\r\n<% a = 1; \r\n%>\r\n\r\n<% b = 2; %>tail",
                 {}},
        // A comment the last block leaves open takes the rest of the page,
        // line breaks apart, without a message.
        PageCase{"comment_open_at_the_end",
                 std::string(kDirective) + "<% a = 1; // x\r\n/* %>\r\nrest\r\nof page",
                 std::string(kWritten) + "<% a = 1; \r\n%>\r\n\r\n",
                 {}},
        PageCase{"comment_marks_in_strings",
                 std::string(kDirective) + "<% s = '/*'; t = \"//\"; %>",
                 std::string(kWritten) + "<% s = '/*'; t = \"//\"; %>",
                 {}},
        // An unclosed string: 29001 at its line of the page; the page is
        // written all the same.
        PageCase{"unclosed_string",
                 std::string(kDirective) + "\r\n\r\n<% a = 1;\r\ns = 'x;\r\n%>",
                 std::string(kWritten) + "\r\n\r\n<% a = 1;\r\ns = 'x;\r\n%>",
                 {"error 29001 4 \"page.asp\"", "warning 14210 4 \"page.asp\""}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// The block cleaning keeps every line break, so that the compiler's line is
// the page's: a comment over lines 2 to 4 (across two blocks and the text
// between them) leaves the syntax error on line 5 on line 5.
TEST_F(ServerPages, SyntaxErrorKeepsItsPageLine) {
  const std::string page = std::string(kDirective) +
                           "\r\n"                        // line 1
                           "<% /* a comment\r\n"         // line 2
                           "%><p>commented out</p>\r\n"  // line 3
                           "<% still comment */ %>\r\n"  // line 4
                           "<% x = (1 + ; %>\r\n"        // line 5
                           "<p>end</p>";
  const PageRun r = run(page);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].rfind("warning 14210 5 \"page.asp\" \"", 0), 0u) << r.messages[0];
  EXPECT_TRUE(r.ok);
  // The page text stays in the stream, its five line breaks with it.
  EXPECT_EQ(r.stream,
            std::string(kWritten) + "\r\n<% \r\n%>\r\n<% %>\r\n<% x = (1 + ; %>\r\n<p>end</p>");
}

// A directive over two lines: its line break goes behind the engine's form.
TEST_F(ServerPages, DirectiveOverTwoLinesKeepsTheLinesAfterIt) {
  const PageRun r = run("<%@ Language=Javascript\r\nCodepage=65001 %>\r\n<% x = (1 + ; %>");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].rfind("warning 14210 3 \"page.asp\" \"", 0), 0u) << r.messages[0];
  EXPECT_EQ(r.stream, "<%@Language=Javascript%>\r\n\r\n<% x = (1 + ; %>");
}

TEST_F(ServerPages, SyntaxErrorLineWithLineFeedsOnly) {
  const PageRun r = run(std::string(kDirective) + "\n<p>\n</p>\n<% var = ; %>");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].rfind("warning 14210 4 \"page.asp\" \"", 0), 0u) << r.messages[0];
}

// The compiled image as the stream holds it: its version word and the code
// page its header names.
struct ImageHead {
  uint32_t version = 0;
  uint32_t code_page = 0;
};

ImageHead read_head(const std::string& image) {
  QLVStream in;
  in.write(reinterpret_cast<const unsigned char*>(image.data()),
           static_cast<uint32_t>(image.size()));
  ImageHead head;
  uint32_t counts[4] = {};
  in.readb(&head.version, 1);
  for (uint32_t& n : counts) in.read_stop_bit(n);
  in.read_stop_bit(head.code_page);
  return head;
}

// The compiled form replaces the page behind what the stream held before,
// and the file ends with it.
TEST_F(ServerPages, WriteCompiledReplacesThePage) {
  const std::string before = "earlier stream text";
  const std::string page =
      std::string(kDirective) + "<p>hi</p><% x = 1;" + std::string(600, ' ') + "%><%= x %>";
  const PageRun r = run(page, String::ENC_UTF8, true, before);
  EXPECT_TRUE(r.messages.empty());
  ASSERT_GT(r.stream.size(), before.size());
  EXPECT_EQ(r.stream.compare(0, before.size(), before), 0);
  const std::string image = r.stream.substr(before.size());
  EXPECT_LT(image.size(), page.size());

  QLVInterpretText loaded;
  SLoadState state;
  ASSERT_EQ(loaded.load_binary(reinterpret_cast<const unsigned char*>(image.data()),
                               static_cast<uint32_t>(image.size()), 65001, state),
            0);
  EXPECT_TRUE(state.is_complete());
  std::string listing;
  f_list_interpret_text(loaded, listing);
  EXPECT_NE(listing.find("<p>hi</p>"), std::string::npos) << listing;
}

// The compile check decodes the page from its own code page: literals of a
// 1252 page (also the bytes 1252 leaves unassigned) and of a UTF-8 page
// come out in UTF-8, and the image says so.
TEST_F(ServerPages, CompiledStringsAreUtf8) {
  struct Row {
    const char* name;
    std::string page_text;
    String::EEncoding enc;
    std::string literal;  // UTF-8
  } rows[] = {
      {"utf8", "caf\xc3\xa9 \xe2\x82\xac", String::ENC_UTF8, "caf\xc3\xa9 \xe2\x82\xac"},
      {"cp1252", "caf\xe9 \x80 \x81\x8d", String::ENC_WESTERN,
       "caf\xc3\xa9 \xe2\x82\xac \xc2\x81\xc2\x8d"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string page = std::string(kDirective) + "<p>" + row.page_text + "</p><% x = 1; %>";
    // The stream keeps the page's own bytes without the compiled form...
    const PageRun text = run(page, row.enc, false);
    EXPECT_TRUE(text.messages.empty());
    EXPECT_EQ(text.stream, std::string(kWritten) + "<p>" + row.page_text + "</p><% x = 1; %>");
    // ...and its compiled form holds UTF-8 strings.
    const PageRun compiled = run(page, row.enc, true);
    EXPECT_TRUE(compiled.messages.empty());
    const ImageHead head = read_head(compiled.stream);
    EXPECT_EQ(head.version, 1u);
    EXPECT_EQ(head.code_page, 65001u);
    EXPECT_NE(compiled.stream.find("<p>" + row.literal + "</p>"), std::string::npos);
  }
}

// A page in a code page whose characters may hold the marker bytes is
// worked on in UTF-8.
TEST_F(ServerPages, Utf16PageIsSplitByCharacters) {
  String page(u"<%@ Language=Javascript Codepage=1200 %><p>\u00e9</p><% x = 1 %>");
  page.select_all();
  std::string bytes(reinterpret_cast<const char*>(page.get_buffer()), page.nb_bytes());
  const PageRun r = run(bytes, String::ENC_UTF16);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.stream, std::string(kWritten) + "<p>\xc3\xa9</p><% x = 1 %>");
}

// A stream that takes no bytes: 21010, and no compile check after it.
TEST_F(ServerPages, ShortWriteIsReported) {
  const PageRun r =
      run(std::string(kDirective) + "<p>x</p>", String::ENC_UTF8, false, "kept", OPEN_READ);
  EXPECT_EQ(r.messages, std::vector<std::string>{"error 21010"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.stream, "kept");
}

}  // namespace
