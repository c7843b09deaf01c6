// Document identifications: URL classification and rebuilding, URL helpers,
// sub-object parts, resolving links against a book (and refusing paths
// that leave its folder), and safe database names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TavoFormat/DocumentIdentification.h"
#include "TavoFormat/MemoryDatabase.h"

namespace {

// The length comes from strlen, so the terminating zero is not part of the descriptor and a
// literal with an embedded zero byte would be cut there.
StrDescriptor sd(const char* text) {
  return StrDescriptor(text, static_cast<uint32_t>(std::strlen(text)));
}

// Each row gives a URL and the kind, id and text that set_url must leave behind. For the oeb: rows
// only the query is stored, since kind and id already stand for the name. File URLs lose
// everything from '#' or '$' on, and a '%' is itself encoded: "chapter%201.html#top" is stored as
// "chapter%25201.html". A query can change the class: "oeb:library" is kind 8, id 1, but
// "oeb:library?title=x" is kind 4, id 0.
TEST(DocumentIdentificationTest, SetUrlClassifies) {
  struct Case {
    const char* url;
    bool ok;
    uint32_t kind;
    uint32_t id;
    const char* stored;
  } cases[] = {
      {"oeb:database?name=quillstave_history", true, 5, 8, "?name=quillstave_history"},
      {"oeb:database?name=quillstave_wordlist", true, 5, 7, "?name=quillstave_wordlist"},
      {"oeb:bookmarks?cat=QLV_all_", true, 8, 3, "?cat=QLV_all_"},
      {"oeb:library?title=x", true, 4, 0, "?title=x"},
      {"oeb:library", true, 8, 1, ""},
      {"oeb:cart", true, 0, 5, ""},
      {"oeb:about#top", true, 8, 4, ""},
      {"oeb:redirect?u=a", true, 4, 0, "?u=a"},
      {"oeb:qlv_iconlib", true, 0, 6, ""},
      {"chapter%201.html#top", true, 1, 0, "chapter%25201.html"},
      {"book.tavo$12", true, 1, 0, "book.tavo"},
  };
  for (const Case& c : cases) {
    SEBookIdentification ident;
    ASSERT_EQ(ident.set_url(sd(c.url), false), c.ok) << c.url;
    EXPECT_EQ(ident.kind, c.kind) << c.url;
    EXPECT_EQ(ident.id, c.id) << c.url;
    EXPECT_EQ(ident.url.cpp_str(), c.stored) << c.url;
  }
}

// A false result does not mean the object is untouched. For "oeb:nowhere?x=1" the query is already
// stored and base_length is back at 0 when the unknown name is refused; only kind still says that
// nothing was identified.
TEST(DocumentIdentificationTest, RefusedUrlsKeepWhatWasSet) {
  SEBookIdentification ident;
  ident.base_length = 4;
  EXPECT_FALSE(ident.set_url(sd("oeb:nowhere?x=1"), false));
  EXPECT_EQ(ident.url.cpp_str(), "?x=1");
  EXPECT_EQ(ident.base_length, 0u);
  EXPECT_EQ(ident.kind, SEBookIdentification::KIND_NOT_SET);
  EXPECT_FALSE(ident.set_url(sd("http://example.invalid/a"), false));
  // Names after "oeb:" are matched with their case: "oeb:library" is accepted, this one is not.
  EXPECT_FALSE(ident.set_url(sd("oeb:Library"), false));
}

TEST(DocumentIdentificationTest, GetUrlRebuildsText) {
  SEBookIdentification ident;
  StrDescriptor out;
  ASSERT_TRUE(ident.set_url(sd("chapter%201.html#top"), false));
  ASSERT_TRUE(ident.get_url(out, false));
  // The stored form is "chapter%25201.html"; get_url decodes one level, which restores the text as
  // given, without its fragment.
  EXPECT_EQ(out.cpp_str(), "chapter%201.html");
  ASSERT_TRUE(ident.set_url(sd("oeb:about"), false));
  EXPECT_FALSE(ident.get_url(out, true));  // kind 8
  // The second argument of get_url decides whether the stored query is appended to the rebuilt
  // name.
  ASSERT_TRUE(ident.set_url(sd("oeb:cart?a=1"), false));
  ASSERT_TRUE(ident.get_url(out, true));
  EXPECT_EQ(out.cpp_str(), "oeb:cart?a=1");
  ASSERT_TRUE(ident.get_url(out, false));
  EXPECT_EQ(out.cpp_str(), "oeb:cart");
  ASSERT_TRUE(ident.set_url(sd("oeb:database?name=x"), false));
  ASSERT_TRUE(ident.get_url(out, true));
  EXPECT_EQ(out.cpp_str(), "oeb:database?name=x");
  // The query of the database URL is still stored here, but for kind 0 the name has to come from
  // the id, and 99 has none.
  ident.kind = 0;
  ident.id = 99;
  EXPECT_FALSE(ident.get_url(out, true));

  String name;
  ASSERT_TRUE(ident.set_filename(String("/books/my book.tavo", String::ENC_UTF8)));
  EXPECT_EQ(ident.kind, 1u);
  ident.get_filename(name);
  EXPECT_EQ(name.get_error(), 0);
  EXPECT_TRUE(ident.is_absolute(1));
  EXPECT_TRUE(ident.is_absolute(0));
}

// The order is kind, then id, then URL. Kinds 1 and 3 count as equal, so the first three checks
// are settled by the URL alone: "same" sorts before "samf" and after its own prefix "sam".
TEST(DocumentIdentificationTest, CompareOrdersKindIdThenUrl) {
  SEBookIdentification a;
  SEBookIdentification b;
  a.kind = 1;
  b.kind = 3;
  a.url = b.url = sd("same");
  EXPECT_EQ(a.compare(b), 0);
  b.url = sd("samf");
  EXPECT_EQ(a.compare(b), -1);
  b.url = sd("sam");
  EXPECT_EQ(a.compare(b), 1);
  a.kind = b.kind = 0;
  a.id = 2;
  b.id = 1;
  EXPECT_EQ(a.compare(b), 1);
  // The differing kinds decide here (0 before 5), although both the id and the URL of a are the
  // greater ones.
  b.kind = 5;
  EXPECT_EQ(a.compare(b), -1);
}

TEST(DocumentIdentificationTest, UrlHelpers) {
  EXPECT_TRUE(SEBookIdentification::has_anchor(sd("a#b")));
  EXPECT_TRUE(SEBookIdentification::has_index_anchor(sd("a##-pos3")));
  EXPECT_FALSE(SEBookIdentification::has_index_anchor(sd("a#")));
  StrDescriptor out;
  // The anchor runs from the first '#' to the end and keeps that sign, so later '#' characters
  // belong to it.
  EXPECT_TRUE(SEBookIdentification::get_anchor(sd("a.html#x#y"), out));
  EXPECT_EQ(out.cpp_str(), "#x#y");
  // A position needs the double '#' and a "-pos" followed by digits. Other text may stand before
  // and after it, as in "##-x-pos7-y"; without a position the result is -1.
  EXPECT_EQ(SEBookIdentification::get_anchor_position(sd("##-pos1200")), 1200);
  EXPECT_EQ(SEBookIdentification::get_anchor_position(sd("##pos1200")), -1);
  EXPECT_EQ(SEBookIdentification::get_anchor_position(sd("##-x-pos7-y")), 7);
  EXPECT_EQ(SEBookIdentification::get_anchor_position(sd("#-pos7")), -1);
  // The last argument tells whether the leading '?' stays in the result.
  EXPECT_TRUE(SEBookIdentification::get_parameters(sd("a?b=1"), out, true));
  EXPECT_EQ(out.cpp_str(), "?b=1");
  EXPECT_TRUE(SEBookIdentification::get_parameters(sd("a?b=1"), out, false));
  EXPECT_EQ(out.cpp_str(), "b=1");
  EXPECT_FALSE(SEBookIdentification::get_parameters(sd("a"), out, false));

  // What follows '$' is either a number or a name. A number goes to index and leaves out empty; a
  // name goes to out with its "eo=" prefix, and index becomes 0xFFFFFFFF.
  uint32_t index = 0;
  EXPECT_TRUE(SEBookIdentification::get_embedded_object(sd("book.tavo$12"), index, out));
  EXPECT_EQ(index, 12u);
  EXPECT_TRUE(out.is_empty());
  EXPECT_TRUE(SEBookIdentification::get_embedded_object(sd("book.tavo$eo=pic"), index, out));
  EXPECT_EQ(index, 0xFFFFFFFFu);
  EXPECT_EQ(out.cpp_str(), "eo=pic");
  EXPECT_FALSE(SEBookIdentification::get_embedded_object(sd("book.tavo"), index, out));
  // The identifying part ends at the first '#' or '$', whichever comes first; get_non_identifying
  // returns the rest, including that sign.
  EXPECT_EQ(SEBookIdentification::identification_length(sd("ab#c$d")), 2u);
  EXPECT_EQ(SEBookIdentification::identification_length(sd("abc")), 3u);
  EXPECT_TRUE(SEBookIdentification::get_non_identifying(sd("ab$c#d"), out));
  EXPECT_EQ(out.cpp_str(), "$c#d");
}

// Parameter names come back as numbers, parallel to their values. The unknown "foo" gets 0 but
// keeps its slot, so names[i] and values[i] stay paired, and "#z" is not part of the last value.
// An empty name or a missing query makes the call fail.
TEST(DocumentIdentificationTest, ParsedParameters) {
  CombStorage<uint32_t> names;
  CombStorage<StrDescriptor> values;
  ASSERT_TRUE(
      SEBookIdentification::get_parsed_parameters(sd("x?name=a&foo=&title=T#z"), names, values));
  ASSERT_EQ(names.get_count(), 3u);
  EXPECT_EQ(names[0], 1u);
  EXPECT_EQ(names[1], 0u);
  EXPECT_EQ(names[2], 3u);
  EXPECT_EQ(values[0].cpp_str(), "a");
  EXPECT_EQ(values[1].cpp_str(), "");
  EXPECT_EQ(values[2].cpp_str(), "T");
  CombStorage<uint32_t> none;
  CombStorage<StrDescriptor> no_values;
  EXPECT_FALSE(SEBookIdentification::get_parsed_parameters(sd("x?=a"), none, no_values));
  EXPECT_FALSE(SEBookIdentification::get_parsed_parameters(sd("x"), none, no_values));
}

TEST(DocumentIdentificationTest, SubUiObjectAndDatabaseName) {
  SEBookIdentification ident;
  // Set to a value that the first lookup must replace, so an untouched output would show.
  EStdUISubObject sub = STD_UI_ALL_BOOKMARKS;
  ASSERT_TRUE(ident.set_url(sd("oeb:bookmarks?cat=QLV_highlights_x"), false));
  EXPECT_TRUE(ident.get_sub_ui_object(sub));
  EXPECT_EQ(sub, STD_UI_HIGHLIGHTS);
  // An unknown category on the bookmarks page still succeeds, with STD_UI_NONE; only a URL of
  // another page, such as the cart below, makes the call fail.
  ASSERT_TRUE(ident.set_url(sd("oeb:bookmarks?cat=other"), false));
  EXPECT_TRUE(ident.get_sub_ui_object(sub));
  EXPECT_EQ(sub, STD_UI_NONE);
  ASSERT_TRUE(ident.set_url(sd("oeb:cart?cat=QLV_all_"), false));
  EXPECT_FALSE(ident.get_sub_ui_object(sub));

  // The name is cleaned as MakeSafeName shows and then stored as a query, so the result looks like
  // a parsed "oeb:database" URL. A name with nothing usable in it is refused.
  ASSERT_TRUE(ident.set_database_name(sd("my list!")));
  EXPECT_EQ(ident.url.cpp_str(), "?name=my_list_");
  EXPECT_EQ(ident.kind, 5u);
  EXPECT_FALSE(ident.set_database_name(sd("!!!")));
}

// Result 0 means a name was made, 1 that none could be. Characters that are not allowed become '_'
// byte by byte, so each two-byte "é" gives two. Names are cut to 32 bytes, and the cut part does
// not count: 32 dashes followed by "abc" fail like "!!!".
TEST(DocumentIdentificationTest, MakeSafeName) {
  struct Case {
    std::string name;
    int result;
    std::string safe;
  } cases[] = {
      {"my list!", 0, "my_list_"},
      {"!!!", 1, ""},
      {"", 1, ""},
      {std::string(40, 'a'), 0, std::string(32, 'a')},
      {std::string(32, '-') + "abc", 1, ""},
      {"\xC3\xA9t\xC3\xA9", 0, "__t__"},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so the failing rows prove that the output is emptied and not just left
    // alone.
    StrDescriptor safe = sd("old");
    EXPECT_EQ(MemoryDatabase::make_safe_name(StrDescriptor(c.name), safe), c.result) << c.name;
    EXPECT_EQ(safe.cpp_str(), c.safe) << c.name;
  }
}

// The sub part holds one anchor or one embedded object, with its leading sign; each setter
// replaces what was there. The query of "pic?x=1" is dropped on the way.
TEST(DocumentIdentificationTest, SubObjectParts) {
  SFullIdentification full;
  StrDescriptor out;
  ASSERT_TRUE(full.set_url(sd("dir/book.tavo#top"), nullptr));
  EXPECT_EQ(full.sub.cpp_str(), "#top");
  ASSERT_TRUE(full.set_anchor_position(1200));
  ASSERT_TRUE(full.get_url(out));
  EXPECT_EQ(out.cpp_str(), "dir/book.tavo##-pos1200");
  ASSERT_TRUE(full.set_embedded_object(sd("pic?x=1")));
  EXPECT_EQ(full.sub.cpp_str(), "$eo=pic");
  ASSERT_TRUE(full.set_embedded_object_index(12));
  EXPECT_EQ(full.sub.cpp_str(), "$12");
  SEBookIdentification other;
  other.kind = 1;
  other.url = sd("dir/book.tavo");
  // The identifications are equal, so the sub parts decide: "$12" equals itself and sorts before
  // "$13".
  EXPECT_EQ(full.compare(other, sd("$12")), 0);
  EXPECT_EQ(full.compare(other, sd("$13")), -1);
}

// The book lies in /lib/books/, and a link may not climb above that. "sub/../notes.html" goes down
// one level and back up, so it passes, with its ".." kept in the result; "sub/../../other.tavo"
// ends one level too high. Encoded slashes and backslashes count as separators, so "..%2Fsecret"
// is refused like "../other.tavo". "#only" stays in the book itself and "oeb:cart" needs no
// folder.
TEST(DocumentIdentificationTest, LinksResolveInsideTheBooksFolder) {
  SEBookIdentification book;
  ASSERT_TRUE(book.set_url(sd("/lib/books/novel.tavo"), true));
  // Resolved file URLs are stored percent-encoded in the strict mode.
  struct Case {
    const char* link;
    bool ok;
    const char* url;  // of the resolved full identification
  } cases[] = {
      {"chapter2.html#p3", true, "%2Flib%2Fbooks%2Fchapter2.html#p3"},
      {"sub/../notes.html?x=1", true, "%2Flib%2Fbooks%2Fsub%2F..%2Fnotes.html?x=1"},
      {"./pics/a.html$2", true, "%2Flib%2Fbooks%2Fpics%2Fa.html$2"},
      {"#only", true, "/lib/books/novel.tavo#only"},
      {"oeb:cart", true, "oeb:cart"},
      {"../other.tavo", false, ""},
      {"sub/../../other.tavo", false, ""},
      {"/etc/passwd", false, ""},
      {"%2Fetc%2Fpasswd", false, ""},
      {"..%2Fsecret", false, ""},
      {"sub\\..\\..\\secret", false, ""},
      {"c:/windows/x", false, ""},
      {"http://example.invalid/", false, ""},
  };
  for (const Case& c : cases) {
    // New for each row; the refused links expect it to stay empty.
    StrDescriptor out;
    EXPECT_EQ(SFullIdentification::absolute_url(sd(c.link), &book, out), c.ok) << c.link;
    EXPECT_EQ(out.cpp_str(), c.url) << c.link;
  }
}

}  // namespace
