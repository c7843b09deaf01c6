// HeaderCollection: items in order, reports with their labels, the budget
// and its cuts, copies and the unique id.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/HeaderCollection.h"

namespace {

String u8(const std::string& text) {
  String s;
  s.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  s.select_all();
  return s;
}

// A String without a buffer reads as an empty string. The length comes from nb_bytes, not from a
// terminator, so zero bytes inside UTF-16 text are kept.
std::string bytes(const String& s) {
  return s.get_buffer() ? std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes())
                        : std::string();
}

EExtraHeaderDataType type(uint32_t t) {
  return static_cast<EExtraHeaderDataType>(t);
}

// Records the messages and the texts registered for them.
class Sink : public ErrorSink {
 public:
  // Constructing a Sink makes it the current error handler and destroying it puts the former one
  // back, so a test keeps it in a scope around the calls whose messages it wants to see.
  Sink() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~Sink() override { f_set_error_handler(previous_); }
  void report_error(int32_t code, uint32_t p, uint32_t, uint32_t) override { add("E", code, p); }
  void report_warning(int32_t code, uint32_t p, uint32_t, uint32_t, uint32_t) override {
    add("W", code, p);
  }
  void report_info(int32_t code, uint32_t p, uint32_t, uint32_t) override { add("I", code, p); }
  // The id handed back is the index of the text in names. A later report passes it as p, and add
  // turns it back into the text.
  int register_name(const String& text, EIdPersistance) override {
    names.push_back(bytes(text));
    return static_cast<int>(names.size() - 1);
  }
  void flush() override {}
  // "I1047 dc:Title        \"T\"" and the like.
  std::vector<std::string> messages;
  std::vector<std::string> names;

 private:
  // Any p below names.size() is taken for a registered text, whatever it meant to the sender.
  // While nothing has been registered, a message is its kind and code alone, such as "W14026".
  void add(const char* kind, int32_t code, uint32_t p) {
    std::string m = kind + std::to_string(code);
    if (p < names.size()) m += " " + names[p];
    messages.push_back(m);
  }
  ErrorSink* previous_;
};

TEST(HeaderCollection, ItemsKeepTheirOrderAndReportTheirLabels) {
  Sink sink;
  HeaderCollection h;
  // The title is reported like an item, yet it and the database name are kept apart from the text
  // items, which is why nb_text_items gives 3 below.
  h.set_title(u8("Caf\xc3\xa9"));
  h.set_database_name(u8("Cafe_db"));
  h.add_text_item(u8("A. Writer"), type(100), String::ENC_UTF8);
  h.add_text_item(u8("en"), type(524), String::ENC_UTF8);  // no label: stored silently
  h.add_number_item(0x1A2B, type(131));                    // no label
  h.add_number_item(0, type(124));
  h.add_text_item(u8("Caf\xc3\xa9"), type(101), 1252);  // stored in the code page given
  const std::vector<std::string> expected = {
      "I1047 dc:Title        \"Caf\xc3\xa9\"", "I1047 dc:Creator      \"A. Writer\"",
      "I1047 orientation-lock \"0\"", "I1047 dc:Publisher    \"Caf\xc3\xa9\""};
  EXPECT_EQ(sink.messages, expected);
  ASSERT_EQ(h.nb_text_items(), 3u);
  EXPECT_EQ(bytes(h.get_text_item(0)), "A. Writer");
  EXPECT_EQ(h.get_text_type(1), 524u);
  // The stored bytes are code page 1252, where the accented e is the single byte E9, while the
  // message for the same item above holds its UTF-8 form C3 A9.
  EXPECT_EQ(bytes(h.get_text_item(2)), "Caf\xe9");
  ASSERT_EQ(h.nb_number_items(), 2u);
  EXPECT_EQ(h.get_number_item(0), 0x1A2Bu);
  EXPECT_EQ(h.get_number_type(1), 124u);
  EXPECT_EQ(bytes(h.get_title()), "Caf\xc3\xa9");
  EXPECT_EQ(bytes(h.get_database_name()), "Cafe_db");
  // The number appears as upper-case hexadecimal digits without a prefix.
  h.report_number_item(0xABCDEF01u, type(118));
  EXPECT_EQ(sink.messages.back(), "I1047 Retail price    \"ABCDEF01\"");
}

// The limit is 30720 bytes of text. When an addition exceeds it, the last item of type 107 is cut
// first, then one of type 103, and the new item can itself be the one cut: 15000 + 20000 is 4280
// over, so the added review keeps 15720. With 20000 + 100 + 11000 the excess is 380: the review
// gives its 100 bytes and the description the other 280.
TEST(HeaderCollection, BudgetCutsTheReviewThenTheDescription) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, size_t>> before;  // type, size in bytes
    uint32_t added_type;
    size_t added_size;
    std::vector<size_t> sizes;  // every text item afterwards
    // Message codes in the order they arrive, without the closing I1047, which the loop below adds
    // where it is due.
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"a review cut to what is left", {{100, 15000}}, 107, 20000, {15000, 15720}, {"W14026"}},
      {"within the budget", {{100, 10000}}, 103, 20720, {10000, 20720}, {}},
      {"a review smaller than the excess is emptied, then the description cut",
       {{103, 20000}, {107, 100}},
       100,
       11000,
       {19720, 0, 11000},
       {"W14026", "W14026"}},
      {"neither candidate: the item stays, unreported",
       {{100, 30000}},
       101,
       1000,
       {30000, 1000},
       {"E23025"}},
      {"cutting both is not enough",
       {{103, 100}, {107, 100}},
       100,
       40000,
       {0, 0, 40000},
       {"W14026", "W14026", "E23025"}},
      {"the last review is the one cut",
       {{107, 50}, {107, 50}},
       100,
       30700,
       {50, 0, 30700},
       {"W14026", "E23025"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderCollection h;
    for (const auto& [t, size] : c.before)
      h.add_text_item(u8(std::string(size, 'x')), type(t), 65001);
    // The sink is made after the earlier items are in, so their own label reports stay out of the
    // list.
    Sink sink;
    h.add_text_item(u8(std::string(c.added_size, 'y')), type(c.added_type), 65001);
    std::vector<size_t> sizes;
    for (uint32_t i = 0; i < h.nb_text_items(); ++i) sizes.push_back(h.get_text_item(i).nb_bytes());
    EXPECT_EQ(sizes, c.sizes);
    std::vector<std::string> codes;
    // For a message without a space, find gives npos and substr keeps it whole.
    for (const std::string& m : sink.messages) codes.push_back(m.substr(0, m.find(' ')));
    std::vector<std::string> expected = c.codes;
    // The added item's own label report follows any cuts, but is absent when the messages end in
    // E23025. The empty() test has to come first, since back() on an empty vector is undefined.
    const bool reported = c.codes.empty() || c.codes.back() != "E23025";
    if (reported) expected.push_back("I1047");
    EXPECT_EQ(codes, expected);
  }
}

// Numeric items count 4 bytes each, but only when a numeric item is added.
TEST(HeaderCollection, NumericItemsCountFourBytesWhenOneIsAdded) {
  HeaderCollection h;
  h.add_text_item(u8(std::string(100, 'r')), type(107), 65001);
  h.add_text_item(u8(std::string(30620, 'x')), type(100), 65001);  // exactly the budget
  {
    Sink sink;
    // Type 131 has no label, so the warning about the cut is the sole message.
    h.add_number_item(1, type(131));  // 4 over: the review loses 4 bytes
    EXPECT_EQ(sink.messages, std::vector<std::string>{"W14026"});
  }
  EXPECT_EQ(h.get_text_item(0).nb_bytes(), 96u);
  {
    Sink sink;
    h.add_text_item(u8(""), type(524), 65001);  // text bytes only: 30716, fits
    EXPECT_TRUE(sink.messages.empty());
  }
  EXPECT_EQ(h.get_text_item(0).nb_bytes(), 96u);
  EXPECT_EQ(h.nb_number_items(), 1u);
}

// A cut backs off to a character boundary: no UTF-8 sequence or UTF-16
// surrogate pair is split.
TEST(HeaderCollection, CutsKeepWholeCharacters) {
  {
    HeaderCollection h;
    h.add_text_item(u8(std::string(30715, 'x')), type(100), 65001);
    std::string review;
    for (int i = 0; i < 10; ++i) review += "\xe2\x82\xac";  // 30 bytes of euro signs
    h.add_text_item(u8(review), type(107), 65001);
    // 25 bytes over: 5 would be left, which is 1 whole euro sign and 2 bytes.
    EXPECT_EQ(bytes(h.get_text_item(1)), "\xe2\x82\xac");
  }
  {
    HeaderCollection h;
    // 30705 + 8 is 30713, still within 30720, so the description goes in whole. The 13 bytes added
    // next bring the sum to 30726.
    h.add_text_item(u8(std::string(30705, 'x')), type(100), 65001);
    // Two characters beyond the BMP: 8 bytes in UTF-16 (two surrogate pairs).
    h.add_text_item(u8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80"), type(103), String::ENC_UTF16);
    ASSERT_EQ(h.get_text_item(1).nb_bytes(), 8u);
    h.add_text_item(u8(std::string(13, 'y')), type(101), 65001);  // 6 over: 2 bytes left
    EXPECT_EQ(h.get_text_item(1).nb_bytes(), 0u);                 // half a pair is dropped
  }
}

TEST(HeaderCollection, CopiesTakeEverythingAndIdsDiffer) {
  HeaderCollection a;
  a.set_title(u8("T"));
  a.set_database_name(u8("D"));
  a.add_text_item(u8("x"), type(100), 65001);
  a.add_number_item(7, type(131));
  HeaderCollection b;
  b.add_text_item(u8("old"), type(101), 65001);
  // b already holds an item, so the count of 1 afterwards shows that assignment replaces the old
  // contents instead of appending to them.
  b = a;
  EXPECT_EQ(b.get_unique_id(), a.get_unique_id());
  EXPECT_EQ(bytes(b.get_title()), "T");
  EXPECT_EQ(bytes(b.get_database_name()), "D");
  ASSERT_EQ(b.nb_text_items(), 1u);
  EXPECT_EQ(bytes(b.get_text_item(0)), "x");
  ASSERT_EQ(b.nb_number_items(), 1u);
  EXPECT_EQ(b.get_number_item(0), 7u);
  // Collections made in the same second draw different ids.
  std::set<uint32_t> ids;
  // Each temporary collection draws its own id. The bound below accepts 31 distinct ids out of 32,
  // which leaves room for one chance collision.
  for (int i = 0; i < 32; ++i) ids.insert(HeaderCollection().get_unique_id());
  EXPECT_GT(ids.size(), 30u);
}

TEST(RandomId, CharactersAndLength) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    String id;
    ASSERT_TRUE(f_make_random_id(id, 65001, 4));
    const std::string text = bytes(id);
    ASSERT_EQ(text.size(), 4u);
    // isalnum is undefined for negative values other than EOF, and char may be signed, hence the
    // cast.
    for (char c : text) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
    seen.insert(text);
  }
  // Ids are random, so a few may repeat: 46 distinct ones out of 50 still pass.
  EXPECT_GT(seen.size(), 45u);
  String wide;
  ASSERT_TRUE(f_make_random_id(wide, String::ENC_UTF16, 6));
  // Six characters at two bytes each: neither a byte order mark nor a terminator is counted.
  EXPECT_EQ(wide.nb_bytes(), 12u);
}

}  // namespace
