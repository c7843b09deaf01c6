// Magnifiable regions: which DIVs give a record, and what the attribute's
// JSON gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WalkerSupport.h"
#include "hooks/ActiveRegion.h"

namespace walker_test {
namespace {

// Checks magnifiable regions at two levels. The first test calls parseAttributes directly on a
// table of JSON texts and compares the three outputs with each row. The second walks a whole page
// and compares the regions it yields, in order, with byte ranges computed from the markup itself.
// In both, an ordinal of -1 stands for one that was not given.
struct Parsed {
  const char* json;
  const char* target;
  const char* source;
  int ordinal;
};

TEST(ActiveRegions, ParseAttributesTakesMembersOfTheRightKind) {
  // Names match in any letter case, 4.9 is cut to 4, and a nested object comes back as its raw
  // text. A member of the wrong kind is skipped while its neighbours still count; text that is not
  // a complete object sets nothing.
  const Parsed cases[] = {
      {R"({"targetId":"t","sourceId":"s","ordinal":2})", "t", "s", 2},
      {"{}", "", "", -1},
      {R"({"targetId":7,"sourceId":"s","ordinal":"3"})", "", "s", -1},
      {R"({"TARGETID":"up","sourceid":"low","Ordinal":4.9})", "up", "low", 4},
      {R"({"targetId":{"page": 3, "x":"}"},"ordinal":1})", R"({"page": 3, "x":"}"})", "", 1},
      {R"({"targetId":"caf\u00e9 \"q\""})", "café \"q\"", "", -1},
      {"not json", "", "", -1},
      {"", "", "", -1},
      {R"({"targetId":"t")", "", "", -1},
      {R"(["targetId","t"])", "", "", -1},
      {R"("targetId")", "", "", -1},
  };
  for (const Parsed& c : cases) {
    WebCore::String target, source;
    int ordinal = -1;
    WebCore::parseAttributes(WebCore::fromUTF8(c.json), target, source, ordinal);
    EXPECT_EQ(WebCore::toUTF8(target), c.target) << c.json;
    EXPECT_EQ(WebCore::toUTF8(source), c.source) << c.json;
    EXPECT_EQ(ordinal, c.ordinal) << c.json;
  }
  // Missing members leave the outputs as they were.
  WebCore::String target = u"kept", source = u"kept";
  // Values unlike the usual defaults, so that a reset to empty or -1 would show.
  int ordinal = 9;
  WebCore::parseAttributes(u"{\"other\":1}", target, source, ordinal);
  EXPECT_EQ(target, u"kept");
  EXPECT_EQ(ordinal, 9);
}

// Empty ids keep their separating blanks, so a region with neither id nor ordinal starts with two
// blanks and -1.
std::string regionLine(const WebCore::ActiveRegion& r) {
  return WebCore::toUTF8(r.targetId()) + " " + WebCore::toUTF8(r.sourceId()) + " " +
         std::to_string(r.ordinalId()) + " " + std::to_string(r.startByteOffset()) + " " +
         std::to_string(r.endByteOffset());
}

class RegionsOnAPage : public WithHooks<::testing::Test> {};

TEST_F(RegionsOnAPage, QualifyingDivsGiveOneRecordEachInOrder) {
  // A DIV whose first element child is a magnify anchor with that data.
  const auto magnify = [](const std::string& data) {
    // The attribute is in single quotes because the JSON inside it uses double ones.
    return "<a class=\"app-nrvn-magnify\" data-app-nrvn-magnify='" + data + "'>m</a>";
  };
  const std::string markup =
      "<body><div>" + magnify(R"({"targetId":"t1","sourceId":"s1","ordinal":2})") + "</div>" +
      "<div><a class=\"app-nrvn-magnify big\" data-app-nrvn-magnify='{}'>m</a></div>" +
      "<div><span></span>" + magnify("{}") + "</div>" +         //
      "<div>" + magnify("{}") + "</div>" +                      // the "{}" case
      "<div>" + magnify(R"({"targetId":5})") + "</div>" +       //
      "<div>" + magnify("oops") + "</div>" +                    //
      "<div><a class=\"app-nrvn-magnify\">no data</a></div>" +  //
      "<div>" + magnify("") + "<div>" + magnify(R"({"ordinal":7})") + "</div></div>" + "<p>" +
      magnify("{}") + "</p></body>";
  const WalkedPage page = walkPage(markup, "en");
  std::vector<std::string> got;
  for (const WebCore::ActiveRegion& r : page.regions) got.push_back(regionLine(r));
  // The anchors' own byte ranges, found in the markup.
  std::vector<std::string> anchors;
  // The end is the index of the closing tag's last character: a "</a>" found at 60 gives 63.
  for (size_t at = markup.find("<a "); at != std::string::npos; at = markup.find("<a ", at + 1))
    anchors.push_back(std::to_string(at) + " " + std::to_string(markup.find("</a>", at) + 3));
  ASSERT_EQ(anchors.size(), 10u);
  // Anchors 1, 2, 6 and 9 give no region: a second class name, a span before the anchor, no data
  // attribute, and a P as parent. Bad or empty data still gives one with default values, and the
  // nested DIV gives its own after the outer one.
  EXPECT_EQ(got, (std::vector<std::string>{"t1 s1 2 " + anchors[0], "  -1 " + anchors[3],
                                           "  -1 " + anchors[4], "  -1 " + anchors[5],
                                           "  -1 " + anchors[7], "  7 " + anchors[8]}));
}

}  // namespace
}  // namespace walker_test
