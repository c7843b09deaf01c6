// The tag describer: attribute lookup by code as text and as a number, for
// any describer and through the book markup parser, and link objects built
// from a describer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookParser.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/TagDescriber.h"

namespace {

// A tag with the given attributes (code, value).
class FixedTag : public TagDescriber {
 public:
  // Each value is given with its byte count, so a text may be empty or hold any bytes. Order and
  // duplicate codes are kept as listed, which the lookup tests need.
  explicit FixedTag(const std::vector<std::pair<uint32_t, std::string>>& attributes) {
    for (const auto& a : attributes) {
      STagAttribute attribute;
      attribute.code = a.first;
      attribute.value = StrDescriptor(a.second.data(), static_cast<uint32_t>(a.second.size()));
      attributes_.push_back(attribute);
    }
  }
  bool get_position(int32_t& position) override {
    position = 0;
    return true;
  }
  // Reports a start tag that is neither closing nor self-closed, so the attributes alone decide
  // what the describer functions return.
  uint32_t get_tag(bool& closing, bool& empty) override {
    closing = empty = false;
    return TAG_A;
  }
  uint32_t attributes_count() override { return static_cast<uint32_t>(attributes_.size()); }
  // An index at or past the count gives null instead of reading beyond the vector. The vector is
  // filled in the constructor and not changed later, so a returned pointer stays good as long as
  // the tag lives.
  const STagAttribute* get_attribute(uint32_t index) override {
    return index < attributes_.size() ? &attributes_[index] : nullptr;
  }

 private:
  std::vector<STagAttribute> attributes_;
};

std::string bytes(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

TEST(TagDescriber, FindsTheFirstAttributeWithTheCode) {
  // Both codes occur twice with different texts, so a lookup that returned the last match would
  // give "second" or an empty text and fail the test.
  FixedTag tag({{ATTR_TYPE, "first"}, {ATTR_HREF, "#x"}, {ATTR_TYPE, "second"}, {ATTR_HREF, ""}});
  StrDescriptor text;
  EXPECT_TRUE(f_describer_find_attr(tag, ATTR_TYPE, text));
  EXPECT_EQ(bytes(text), "first");
  EXPECT_TRUE(tag.get_attr_value(ATTR_HREF, text));
  EXPECT_EQ(bytes(text), "#x");
  // A code the tag does not have empties the text.
  EXPECT_FALSE(f_describer_find_attr(tag, ATTR_FILEPOS, text));
  EXPECT_TRUE(text.is_empty());
  // The text is filled first, because it is already empty from the failed lookup above and could
  // not show that this one clears it.
  text = StrDescriptor(std::string("old"));
  EXPECT_FALSE(tag.get_attr_value(ATTR_ONCLICK, text));
  EXPECT_TRUE(text.is_empty());
  FixedTag bare({});
  EXPECT_FALSE(f_describer_find_attr(bare, ATTR_TYPE, text));
}

TEST(TagDescriber, ReadsNumericAttributesThroughTheirCoding) {
  // Blanks around the digits are accepted and blanks between them are not. The largest value is
  // 4294967295; one more is refused rather than wrapped to 0.
  struct Case {
    std::string value;
    bool numeric;
    uint32_t number;
  } cases[] = {{"42", true, 42},         {" 0007\t", true, 7}, {"4294967295", true, 0xFFFFFFFFu},
               {"4294967296", false, 0}, {"", false, 0},       {"  ", false, 0},
               {"12px", false, 0},       {"-1", false, 0},     {"1 2", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The second attribute has a good number. When the first one cannot be read the lookup must
    // fail, not go on to 99.
    FixedTag tag({{HT_BORDER, c.value}, {HT_BORDER, "99"}});
    // A marker value that no case yields, to show that a failed read leaves the number alone. The
    // text lookup differs: it clears its output.
    uint32_t number = 0xABCD;
    EXPECT_EQ(tag.get_attr_value(HT_BORDER, number), c.numeric);
    EXPECT_EQ(number, c.numeric ? c.number : 0xABCDu);
  }
  // Without the attribute the number is not touched.
  FixedTag tag({{ATTR_HREF, "5"}});
  uint32_t number = 77;
  EXPECT_FALSE(tag.get_attr_value(ATTR_FILEPOS, number));
  EXPECT_EQ(number, 77u);
}

TEST(TagDescriber, MarkupParserIsADescriber) {
  // The three values are unquoted, in single quotes and in double quotes. The zeros before 12 do
  // not make it octal, which would give 10.
  const std::string markup = "<html><body><a filepos=00012 href='#n' type=\"x y\"><br/>";
  EBookInMemory book;
  ASSERT_TRUE(book.open(StrDescriptor(markup.data(), static_cast<uint32_t>(markup.size()))));
  HTMLEBookParser parser(true, false);
  parser.attach(&book, 0);
  EXPECT_TRUE(parser.init(0, false));
  // Three steps pass html and body and stop at the a tag, whose attributes the parser then serves
  // as the describer.
  ASSERT_EQ(parser.get_next_entity(), ENTITY_TAG);
  ASSERT_EQ(parser.get_next_entity(), ENTITY_TAG);
  ASSERT_EQ(parser.get_next_entity(), ENTITY_TAG);
  TagDescriber& describer = parser;
  uint32_t position = 0;
  EXPECT_TRUE(describer.get_attr_value(ATTR_FILEPOS, position));
  EXPECT_EQ(position, 12u);
  StrDescriptor text;
  EXPECT_TRUE(f_describer_find_attr(describer, ATTR_TYPE, text));
  EXPECT_EQ(bytes(text), "x y");

  LinkObj* link = nullptr;
  f_compute_new_link_object(describer, link);
  ASSERT_NE(link, nullptr);
  // The tag has both filepos and href, and filepos wins: the object is of kind 3 and carries the
  // position 12.
  EXPECT_EQ(link->kind, 3);
  EXPECT_EQ(link->position, 12);
  link->release();

  // A tag without link attributes gives no link object.
  ASSERT_EQ(parser.get_next_entity(), ENTITY_TAG);
  // The pointer still holds the address of the released object, so the call has to overwrite it
  // with null even when it makes nothing.
  f_compute_new_link_object(parser, link);
  EXPECT_EQ(link, nullptr);
}

TEST(TagDescriber, LinkObjectsFromAnyDescriber) {
  FixedTag tag({{ATTR_HREF, "#target"}});
  LinkObj* link = nullptr;
  f_compute_new_link_object(tag, link);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->kind, 1);
  // The text of an href link keeps its leading "#".
  EXPECT_EQ(bytes(link->texts[0]), "#target");
  link->release();
}

}  // namespace
