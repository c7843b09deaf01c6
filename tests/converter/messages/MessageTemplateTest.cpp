// Wording and un-wording the XML libraries' message templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/MessageTemplate.h"

TEST(MessageTemplate, FillPutsEachPlaceholderInPlace) {
  const std::vector<std::string> args = {"a", "b", "c", "d"};
  const struct {
    const char* templ;
    const char* text;
  } cases[] = {
      {"x '{0}' y '{1}'", "x 'a' y 'b'"},
      {"{1}{0}", "ba"},
      {"{3} {3}", "d d"},
      {"brace '{' and '}' and {4} stay", "brace '{' and '}' and {4} stay"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_message_template(c.templ, args), c.text);
  // A placeholder without its argument stays as written.
  EXPECT_EQ(fill_message_template("{0} {2}", std::vector<std::string>{"a"}), "a {2}");
}

TEST(MessageTemplate, MatchRecoversTheArguments) {
  TemplateArguments args;
  std::size_t literal = 0;
  ASSERT_TRUE(match_message_template("attribute '{0}' is not declared for element '{1}'",
                                     "attribute 'x' is not declared for element 'p'", &args,
                                     &literal));
  EXPECT_EQ(args[0], "x");
  EXPECT_EQ(args[1], "p");
  EXPECT_EQ(literal, std::string("attribute '' is not declared for element ''").size());
  // Arguments may hold the template's own literal text.
  ASSERT_TRUE(match_message_template("value '{0}' is bad", "value 'a' is bad' is bad", &args));
  EXPECT_EQ(args[0], "a' is bad");
  // Arguments may be empty; a placeholder at the end takes the rest.
  ASSERT_TRUE(match_message_template("at {0}", "at ", &args));
  EXPECT_EQ(args[0], "");
  ASSERT_TRUE(match_message_template("Xerces version {0}.", "Xerces version 3.2.4.", &args));
  EXPECT_EQ(args[0], "3.2.4");
  // A placeholder that stands twice stands for the same text.
  ASSERT_TRUE(match_message_template("{0}:{0}", "ab:ab", &args));
  EXPECT_EQ(args[0], "ab");
  EXPECT_FALSE(match_message_template("{0}:{0}", "ab:cd", &args));
}

TEST(MessageTemplate, MatchRefusesWhatDoesNotFit) {
  TemplateArguments args;
  args[0] = "untouched";
  for (const char* message :
       {"", "attribute 'x'", "xattribute 'x' is bad", "attribute 'x' is badx"})
    EXPECT_FALSE(match_message_template("attribute '{0}' is bad", message, &args)) << message;
  EXPECT_EQ(args[0], "untouched");
  // Bare placeholders match anything, so they identify nothing.
  EXPECT_FALSE(match_message_template("{0}", "anything", &args));
  EXPECT_FALSE(match_message_template("{0}{1}", "anything", &args));
}

TEST(MessageTemplate, HostileMessagesEndQuickly) {
  // Adjacent placeholders and many candidate split points: the search gives
  // up after a bounded number of steps instead of trying every split.
  const std::string message(kMaxTemplateMessage, 'a');
  TemplateArguments args;
  EXPECT_FALSE(match_message_template("{0}a{1}a{2}a{3}b", message, &args));
  EXPECT_FALSE(match_message_template("a{0}{1}{2}{3}b", message, &args));
  // Past the limit nothing matches, not even a fitting template.
  EXPECT_TRUE(match_message_template("a{0}", message, &args));
  EXPECT_FALSE(match_message_template("a{0}", message + "a", &args));
}
