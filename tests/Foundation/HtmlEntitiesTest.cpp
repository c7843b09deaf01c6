/*
 * Checks the HTML entity table and the lookups built on it: code point to index, index to code
 * point, index to UTF-8 text, and name to index. The index in the table is the common key, and
 * entry 0 stands for no entity, so a result of 0 means not found. The table must stay sorted by
 * code point, because the search by code point bisects it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Foundation/HtmlEntities.h"
#include "Foundation/StrDescriptor.h"
#include "Foundation/TernaryTree.h"

namespace {

std::string text_of(const StrDescriptor& d) {
  return d.get_length() ? std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length())
                        : std::string();
}

TEST(HtmlEntities, TableIsSortedAndComplete) {
  EXPECT_EQ(kgHTMLEntitiesDesc[0].code_point, 0);
  for (uint16_t i = 1; i < kHTMLEntityCount; ++i) {
    // Strictly rising order also rules out duplicates, which would make the index found for a code
    // point ambiguous.
    EXPECT_LT(kgHTMLEntitiesDesc[i - 1].code_point, kgHTMLEntitiesDesc[i].code_point) << i;
    EXPECT_GT(std::strlen(kgHTMLEntitiesDesc[i].name), 0u) << i;
  }
  EXPECT_STREQ(kgHTMLEntitiesDesc[HTML_ENTITY_QUOT].name, "quot");
  EXPECT_STREQ(kgHTMLEntitiesDesc[HTML_ENTITY_APOS].name, "apos");
  EXPECT_STREQ(kgHTMLEntitiesDesc[HTML_ENTITY_SHY].name, "shy");
  EXPECT_STREQ(kgHTMLEntitiesDesc[HTML_ENTITY_LAST].name, "diams");
}

TEST(HtmlEntities, FindUnicodeEntity) {
  struct Case {
    uint16_t code_point;
    uint16_t entity;
  };
  // Besides real entries this probes just outside the table: 33 lies below the first entity, 34,
  // and 9831 above the last, 9830. Both must give 0, as must the extremes 0 and 0xFFFF.
  for (const Case& c :
       {Case{34, 1}, Case{9830, 253}, Case{65, 0}, Case{0, 0}, Case{38, 2}, Case{39, 3},
        Case{160, 6}, Case{8364, 188}, Case{33, 0}, Case{9831, 0}, Case{0xFFFF, 0}, Case{1, 0}}) {
    EXPECT_EQ(f_find_unicode_entity(c.code_point), c.entity) << c.code_point;
  }
  // Every entry is found from its own code point, and its neighbours in
  // the gaps are not.
  for (uint16_t i = 1; i < kHTMLEntityCount; ++i) {
    const uint16_t cp = kgHTMLEntitiesDesc[i].code_point;
    EXPECT_EQ(f_find_unicode_entity(cp), i) << cp;
    // Adjacent entries leave no gap to probe: 39 follows 38, so 38 would rightly be found. Between
    // 34 and 38 there is one, and 37 must give 0.
    if (kgHTMLEntitiesDesc[i - 1].code_point + 1 < cp) {
      EXPECT_EQ(f_find_unicode_entity(cp - 1), 0) << cp - 1;
    }
  }
}

TEST(HtmlEntities, EntityUnicode) {
  EXPECT_EQ(f_get_entity_unicode(HTML_ENTITY_NONE), 0);
  EXPECT_EQ(f_get_entity_unicode(HTML_ENTITY_AMP), 38);
  EXPECT_EQ(f_get_entity_unicode(HTML_ENTITY_NBSP), 160);
  EXPECT_EQ(f_get_entity_unicode(static_cast<EHTMLEntity>(188)), 8364);
  EXPECT_EQ(f_get_entity_unicode(HTML_ENTITY_LAST), 9830);
}

TEST(HtmlEntities, EntityText) {
  // Starts with text in it, to show that the call replaces the content and does not append.
  StrDescriptor out(reinterpret_cast<const unsigned char*>("old"), 3);
  EXPECT_TRUE(f_get_entity_text(static_cast<EHTMLEntity>(188), out));  // euro
  // Code point 8364 is 0x20AC, which takes three bytes in UTF-8, while 160 below takes two and 38
  // one.
  EXPECT_EQ(text_of(out), "\xE2\x82\xAC");
  EXPECT_TRUE(f_get_entity_text(HTML_ENTITY_AMP, out));
  EXPECT_EQ(text_of(out), "&");
  EXPECT_TRUE(f_get_entity_text(HTML_ENTITY_NBSP, out));
  EXPECT_EQ(text_of(out), "\xC2\xA0");
  EXPECT_TRUE(f_get_entity_text(HTML_ENTITY_LAST, out));
  EXPECT_EQ(text_of(out), "\xE2\x99\xA6");
  // Entry 0 is no character: the descriptor is left empty.
  EXPECT_FALSE(f_get_entity_text(HTML_ENTITY_NONE, out));
  EXPECT_EQ(out.get_length(), 0u);
}

// Name -> index through the word tree, index -> character through the
// table, character -> index through the bisection: one round for every
// entity.
TEST(HtmlEntities, NameTreeAndTableAgree) {
  for (uint16_t i = 1; i < kHTMLEntityCount; ++i) {
    const char* name = kgHTMLEntitiesDesc[i].name;
    // Reset for each name, so that an index left from the previous round cannot pass for a match.
    EHTMLEntity e = HTML_ENTITY_NONE;
    ASSERT_TRUE(
        f_find_html_entity(reinterpret_cast<const unsigned char*>(name), std::strlen(name), e))
        << name;
    EXPECT_EQ(e, i) << name;
    EXPECT_EQ(f_find_unicode_entity(f_get_entity_unicode(e)), e) << name;
  }
}

}  // namespace
