// What follows the catalogue text of each kind of message, by code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HandlerTestSupport.h"
#include "Unicode/String.h"
#include "converter/startup/MessageLayouts.h"

using namespace handler_test;

namespace {

// Name ids the cases use: registered texts, then two ids that are present
// but name nothing (a free slot and an id past the table).
enum : uint32_t { A = 0, B = 1, C = 2, D = 3, kFree = 399, kPast = 400 };

struct LayoutCase {
  char kind;  // 'E', 'W', 'I'
  int32_t code;
  uint32_t p1, p2, p3, p4;
  const char* after_text;  // the fragments that follow the catalogue text
};

class MessageLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler_ = std::make_unique<CapturingHandler>();
    for (const char* text : {"a", "b", "c", "d"}) handler_->name(text);
  }
  void TearDown() override { handler_.reset(); }

  // Writes the message and returns what came after its catalogue text.
  std::string after_text(const LayoutCase& c) {
    handler_->written.clear();
    const MessageRecord* record = nullptr;
    const LanguageErrorMessages* catalogue = handler_->get_catalogue();
    if (c.kind == 'E') {
      record = catalogue->error_record(c.code);
      handler_->write_error(c.code, c.p1, c.p2, c.p3);
    } else if (c.kind == 'W') {
      record = catalogue->warning_record(c.code);
      handler_->write_warning(c.code, c.p1, c.p2, c.p3, c.p4);
    } else {
      record = catalogue->info_record(c.code);
      handler_->write_info(c.code, c.p1, c.p2, c.p3);
    }
    if (record == nullptr) return "<no record>";
    if (handler_->written.size() != 1) return "<not written>";
    const Written& w = handler_->written[0];
    size_t text_at = 0;
    while (text_at < w.fragments.size() && w.fragments[text_at] != record->text) ++text_at;
    if (text_at == w.fragments.size()) return "<no text>";
    std::string rest;
    for (size_t i = text_at + 1; i < w.fragments.size(); ++i) rest += w.fragments[i];
    return rest;
  }

  template <size_t N>
  void check(const LayoutCase (&cases)[N]) {
    for (const LayoutCase& c : cases) {
      EXPECT_EQ(after_text(c), c.after_text)
          << c.kind << c.code << " (" << static_cast<int32_t>(c.p1) << ", "
          << static_cast<int32_t>(c.p2) << ", " << static_cast<int32_t>(c.p3) << ", "
          << static_cast<int32_t>(c.p4) << ")";
    }
  }

  std::unique_ptr<CapturingHandler> handler_;
};

TEST_F(MessageLayoutsTest, ErrorInlineParts) {
  const LayoutCase cases[] = {
      {'E', 32001, A, B, C, kNo, "  b in file: c\r\n"},
      {'E', 32001, A, kNo, kNo, kNo, "\r\n"},
      {'E', 21018, A, B, C, kNo, "<a> in file: b line: c\r\n"},
      {'E', 3013, A, B, 412, kNo, "a  in file: b line: 0000412\r\n"},
      {'E', 3013, kNo, B, kNo, kNo, " in file: b\r\n"},
      // Two line ends: an empty line follows.
      {'E', 21019, 2000000, B, kNo, kNo, "  0000001MB   in file: b\r\n\r\n"},
      {'E', 21019, 1025, kFree, kNo, kNo, "  0000001KB\r\n"},
      {'E', 30001, A, B, C, kNo, "  a  b  c\r\n"},
      {'E', 30001, kNo, B, kNo, kNo, "  b\r\n"},
      {'E', 20004, A, B, C, kNo, "a\r\n"},
      {'E', 1001, kNo, kNo, kNo, kNo, "\r\n"},
  };
  check(cases);
}

TEST_F(MessageLayoutsTest, ErrorLocationLines) {
  const LayoutCase cases[] = {
      {'E', 3001, 12, B, C, kNo, "\r\n     <c>     line: 0000012 in file: b\r\n"},
      {'E', 3001, kNo, kFree, kPast, kNo, "\r\n"},
      {'E', 29001, 12345678, kNo, kNo, kNo, "\r\n     line: 2345678\r\n"},
      {'E', 1001, A, kNo, kNo, kNo, "\r\n      in file: a\r\n"},
      // The file that cannot be read or accessed is the only value these
      // carry: it is printed as a file, never as a line number.
      {'E', 3005, A, kNo, kNo, kNo, "\r\n      in file: a\r\n"},
      {'E', 3011, A, kNo, kNo, kNo, "\r\n      in file: a\r\n"},
      {'E', 3011, kNo, kNo, kNo, kNo, "\r\n"},
      {'E', 21001, kFree, kNo, kNo, kNo, "\r\n"},
      // 21020: its size inline, and a registered first value as a file.
      {'E', 21020, B, kNo, kNo, kNo, "  0000001 bytes \r\n      in file: b\r\n"},
      {'E', 21020, 5000, kNo, kNo, kNo, "  0000004KB\r\n"},
      // After the shift the pattern is the second value.
      {'E', 27016, A, B, kNo, kNo, "a\r\n      in pattern: b\r\n"},
      {'E', 27018, A, B, kNo, kNo, "a\r\n     b\r\n"},
      {'E', 27016, A, kNo, C, kNo, "a\r\n"},
      {'E', 14001, A, 5, kNo, kNo, "\r\nline: a     0000005\r\n"},
      {'E', 14001, kPast, kNo, kNo, kNo, "\r\n"},
      {'E', 35001, A, 7, C, kNo, "\r\n     c line: 0000007 in file: a.\r\n"},
      {'E', 36001, kNo, kNo, C, kNo, "\r\n     c\r\n"},
      {'E', 34001, A, kNo, kNo, kNo, "\r\na\r\n"},
      {'E', 15001, A, kNo, kNo, kNo, "\r\n     URL: a\r\n"},
  };
  check(cases);
}

TEST_F(MessageLayoutsTest, WarningInlineParts) {
  const LayoutCase cases[] = {
      {'W', 24003, A, B, kNo, kNo, " 'a' in file: b\r\n"},
      {'W', 27001, kNo, B, kNo, kNo, " in file: b\r\n"},
      {'W', 27003, A, B, C, kNo, " 'a' with 'b' in file: c\r\n"},
      {'W', 28003, A, B, C, kNo, " 'a: b' in file: c\r\n"},
      {'W', 28003, A, kNo, kNo, kNo, "\r\n"},
      {'W', 24004, A, B, C, D,
       " Page Symbol: 'a' , Page HTML Ref: 'b' duplicate of Page Symbol: 'c' , Page HTML Ref: "
       "'d'\r\n"},
      {'W', 24005, A, kNo, C, D, " duplicate of Page Symbol: 'c' , Page HTML Ref: 'd'\r\n"},
  };
  check(cases);
}

TEST_F(MessageLayoutsTest, WarningTails) {
  const LayoutCase cases[] = {
      {'W', 1002, A, kNo, kNo, kNo, "        in file: a\r\n"},
      {'W', 3005, kFree, kNo, kNo, kNo, "\r\n"},
      {'W', 8002, A, kNo, kNo, kNo, "       URL: a\r\n"},
      {'W', 8002, kNo, kNo, kNo, kNo, ""},
      {'W', 8001, A, 5, kNo, kNo, "       URL: a\r\n"},
      {'W', 4001, 3, B, C, kNo, "     <c>       line: 0000003 in file: b\r\n"},
      {'W', 7001, 3, B, C, kNo, "\r\nc       line: 0000003 in file: b\r\n"},
      // Without any of its values the line has no end.
      {'W', 14004, kNo, kNo, kNo, kNo, ""},
      {'W', 14220, A, B, kNo, kNo, "b\r\n in file: a\r\n"},
      {'W', 14220, kNo, kNo, kNo, kNo, ""},
      {'W', 14001, A, kNo, kNo, kNo, "  a\r\n"},
      {'W', 14001, kPast, kNo, kNo, kNo, "\r\n"},
      // The path refused for leaving the book is printed as a name.
      {'W', 14211, A, kNo, kNo, kNo, "  a\r\n"},
      {'W', 14211, kNo, kNo, kNo, kNo, "\r\n"},
      {'W', 25001, A, kNo, kNo, kNo, "  a\r\n"},
      {'W', 2002, 2000000, 45, kNo, kNo, "0000001MB  %045\r\n"},
      {'W', 2002, 1024, kNo, kNo, kNo, "0001024 bytes   \r\n"},
      {'W', 2002, 1049599, kNo, kNo, kNo, "0001024KB  \r\n"},
      {'W', 2002, 1049600, 7, kNo, kNo, "0000001MB  %007\r\n"},
      {'W', 17001, A, B, kNo, kNo, "a\r\n     b\r\n"},
      {'W', 19001, A, kNo, kNo, kNo, "                   a\r\n"},
      {'W', 29002, A, kNo, kNo, kNo, "a\r\n"},
      {'W', 29003, A, B, 9, kNo, "a\r\n      in file: b     line: 0000009\r\n"},
      {'W', 30001, A, kNo, kNo, kNo, "\"a\"\r\n"},
      {'W', 30001, kNo, kNo, kNo, kNo, ""},
      // The line is printed as a number, never as the name its value
      // happens to number.
      {'W', 30004, A, 27, kNo, kNo, "a line: 0000027\r\n"},
      {'W', 30005, A, B, kNo, kNo, " in file: a line: 0000001\r\n"},
      {'W', 30008, A, 27, kNo, kNo, " in file: a line: 0000027\r\n"},
      {'W', 31001, A, 2, C, kNo, "     c line: 0000002 in file: a.\r\n"},
      {'W', 31002, A, B, C, kNo, "b attribute of c in file: a.\r\n"},
      {'W', 31002, kNo, B, kNo, kNo, "b\r\n"},
      {'W', 31003, A, kNo, C, kNo, " in file: a.\r\n"},
      {'W', 31005, kNo, kNo, kNo, kNo, ""},
      {'W', 9001, A, B, C, D, "\r\n"},
  };
  check(cases);
}

TEST_F(MessageLayoutsTest, FailedRequestWarningEmbedsTheNetworkError) {
  const LanguageErrorMessages* catalogue = handler_->get_catalogue();
  const MessageRecord* network = catalogue->error_record(15001);
  ASSERT_NE(network, nullptr);
  const std::string expected =
      std::string(" ") + catalogue->error_prefix(network->category) + network->text + "\r\n";
  EXPECT_EQ(after_text({'W', 8001, A, 15001, kNo, kNo, ""}), expected);
}

TEST_F(MessageLayoutsTest, InformationLayouts) {
  const LayoutCase cases[] = {
      {'I', 1006, A, kNo, kNo, kNo, "     URL: a\r\n"},
      {'I', 1006, kFree, kNo, kNo, kNo, "\r\n"},
      {'I', 1002, 42, kNo, kNo, kNo, "  0000042\r\n"},
      {'I', 1013, A, kNo, kNo, kNo, " \"a\"\r\n"},
      {'I', 1013, kNo, kNo, kNo, kNo, " \"\"\r\n"},
      {'I', 1019, 5, B, kNo, kNo, "  0000005 Index name: b\r\n"},
      {'I', 1022, kNo, B, kNo, kNo, "   Key type: b\r\n"},
      {'I', 1019, 5, kNo, kNo, kNo, "  0000005\r\n"},
      // Both absent: two blanks and no line end.
      {'I', 1019, kNo, kNo, kNo, kNo, "  "},
      {'I', 1039, 5, 7, kNo, kNo, "  5.07%\r\n"},
      {'I', 1039, 0, 7, kNo, kNo, "  0.07%\r\n"},
      {'I', 4006, 123456, 1234, kNo, kNo, "  456.34%\r\n"},
      {'I', 1041, 3, kNo, kNo, kNo, "3\r\n"},
      {'I', 1041, 10, kNo, kNo, kNo, "\r\n"},
      {'I', 1046, A, kNo, kNo, kNo, "a\r\n"},
      {'I', 2001, 12, 34, kNo, kNo, "  000000012 bytes 000000034 records \r\n"},
      {'I', 4007, 1234567890, 56, kNo, kNo, "  234567890 bytes 000000056 entries \r\n"},
      {'I', 7001, A, B, kNo, kNo, "a plugin: b\r\n"},
      // Without a registered second name there is no line end.
      {'I', 7001, A, kFree, kNo, kNo, "a"},
      {'I', 7002, A, B, kNo, kNo, "a\r\n     b\r\n"},
      {'I', 13001, A, B, 9, kNo, "a\r\n      in file: b     line: 0000009\r\n"},
      {'I', 15000, 5000000, kNo, kNo, kNo, "  0004882KB\r\n"},
      {'I', 15001, 1024, kNo, kNo, kNo, "  0001024 bytes \r\n"},
      {'I', 15000, 1025, kNo, kNo, kNo, "  0000001KB\r\n"},
      {'I', 16001, A, 2, C, kNo, "     c line: 0000002 in file: a.\r\n"},
      {'I', 9001, A, B, C, kNo, "\r\n"},
  };
  check(cases);
}

// The 51st limited warning of a run is dropped whole; 29002 is not limited.
TEST_F(MessageLayoutsTest, LimitedWarningsStopAfterFifty) {
  for (int i = 0; i < 50; ++i) handler_->write_warning(29001, i, kNo, kNo, kNo);
  handler_->write_warning(29004, A, kNo, kNo, kNo);
  handler_->write_warning(29001, A, kNo, kNo, kNo);
  EXPECT_EQ(handler_->written.size(), 50u);
  EXPECT_EQ(handler_->collected.size(), 50u);
  for (int i = 0; i < 60; ++i) handler_->write_warning(29002, A, kNo, kNo, kNo);
  EXPECT_EQ(handler_->written.size(), 110u);
}

// A message never holds more than 100 fragments, whatever a layout adds.
TEST_F(MessageLayoutsTest, LongestLayoutsFitTheFragmentList) {
  handler_->write_warning(24004, A, B, C, D);
  ASSERT_EQ(handler_->written.size(), 1u);
  EXPECT_LT(handler_->written[0].fragments.size(), 40u);
  handler_->write_info(2001, 1, 2, kNo);
  EXPECT_LT(handler_->written[1].fragments.size(), 40u);
}

}  // namespace
