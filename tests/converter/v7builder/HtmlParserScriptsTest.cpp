// Event scripts in the version-7 text stream: syntax checks of the event
// attributes and the onclick rewriting of media links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaBuild.h"
#include "V7MessageLog.h"

namespace {

using v7check::MediaBuild;
using v7check::MessageLog;

// The log is declared before the build, so it exists before the build is set up and outlives it.
// The figure is put in place for the img elements of the onclick cases; it holds the PNG signature
// and a word, no image data.
class ScriptStream : public ::testing::Test {
 protected:
  void SetUp() override { build.put("figure.png", "\x89PNG\r\n\x1a\n figure"); }
  MessageLog log;
  MediaBuild build;
};

TEST_F(ScriptStream, EventAttributesAreCheckedAndStillWritten) {
  // Both attributes of the second paragraph are malformed, yet one warning is expected for the
  // element. The form adds none: return is accepted in a handler, and f_ok need not be defined,
  // since the check concerns syntax alone.
  const v7test::Result result = build.run(
      "<html><body>\n<p>a</p>\n<p onclick=\"x = (;\" onmouseover=\"y = (;\">b</p>\n"
      "<form onsubmit=\"return f_ok(event);\"></form>\n</body></html>");
  ASSERT_TRUE(result.ok);
  EXPECT_NE(result.stream.find("onclick=\"x = (;\""), std::string::npos) << result.stream;
  EXPECT_NE(result.stream.find("onmouseover=\"y = (;\""), std::string::npos);
  const std::vector<std::string> warnings = log.with_code(14210);
  ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(log.lines());
  // The line of the element, the file, and the engine's message.
  EXPECT_EQ(warnings[0].rfind("warning 14210 3 \"" + build.path("doc.html") + "\" \"", 0), 0u)
      << warnings[0];
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct OnclickCase {
  const char* name;
  std::string element;
  std::string onclick;  // expected onclick value as written (markup form)
};

class OnclickCases : public ScriptStream, public ::testing::WithParamInterface<OnclickCase> {};

TEST_P(OnclickCases, CallsTheMediaElement) {
  // The page has one media element, a1. The case with v2 shows that the id is taken from the
  // attribute without a matching element in the page.
  const v7test::Result result = build.run("<html><body><audio id=\"a1\" src=\"x.mp3\"></audio>" +
                                          GetParam().element + "</body></html>");
  ASSERT_TRUE(result.ok);
  EXPECT_NE(result.stream.find("onclick=\"" + GetParam().onclick + "\""), std::string::npos)
      << result.stream;
}

// The last part of a dotted name becomes the method and the arguments are dropped:
// player.control.play(1) gives play(). In the last case each of the three apostrophes of the id
// gets a backslash, so the quoted id ends only at its closing quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnclickCases,
    ::testing::Values(
        OnclickCase{"dotted_call",
                    "<img src=\"figure.png\" data-NrvnAudioTag=\"a1\" "
                    "onclick=\"player.control.play(1)\"/>",
                    "document.getElementById('a1').play()"},
        OnclickCase{"link_element",
                    "<a href=\"#a1\" data-NrvnAudioTag=\"a1\" onclick=\"media.toggle()\">x</a>",
                    "document.getElementById('a1').toggle()"},
        OnclickCase{"plain_call_without_arguments",
                    "<img src=\"figure.png\" data-NrvnVideoTag=\"v2\" onclick=\"f_go(1, 2)\"/>",
                    "document.getElementById('v2').f_go()"},
        OnclickCase{"two_dots_keep_the_provisional_name",
                    "<img src=\"figure.png\" data-NrvnAudioTag=\"a1\" onclick=\"a..b(1)\"/>",
                    "document.getElementById('a1').a..b()"},
        OnclickCase{"apostrophe_in_the_id_is_escaped",
                    "<img src=\"figure.png\" data-NrvnAudioTag=\"a'1');evil('\" "
                    "onclick=\"p.play()\"/>",
                    "document.getElementById('a\\'1\\');evil(\\'').play()"}),
    [](const ::testing::TestParamInfo<OnclickCase>& info) { return std::string(info.param.name); });

}  // namespace
