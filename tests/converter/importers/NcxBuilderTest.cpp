// The navigation index builder over fakes of the build's link resolver,
// index collection and media lookup: NCX reading and its errors, extents,
// the nesting check, entry names and tags, nav lists and EPUB 3 input.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/generator/IndexCollection.h"
#include "converter/importers/NCXBuilder.h"
#include "converter/pipeline/Tag.h"

namespace {

// Works on a copy because select_all changes the selection and the argument is const. An empty
// string returns early, so its buffer pointer is not handed to std::string. The length comes from
// nb_bytes, so the bytes are taken as stored, in whatever encoding the string has.
std::string bytes_of(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.is_empty()) return std::string();
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

// Sets the encoding before the copy, so that an empty text still gives a string marked as UTF-8.
// The closing select_all makes the selection span the whole text for the code that receives it.
String u8(const std::string& text) {
  String out;
  out.set_encoding(String::ENC_UTF8);
  if (!text.empty()) out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Stands in as the process-wide error handler from construction to destruction, then puts back the
// handler it found. Recorders that overlap must therefore end in the reverse order of their
// creation, as locals in a scope do. Reports gather in one string in the order they arrive, so a
// test checks codes, order and count with a single comparison.
class Recorder : public ErrorSink {
 public:
  Recorder() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~Recorder() override { f_set_error_handler(previous_); }
  void report_error(int32_t c, uint32_t p, uint32_t, uint32_t) override { add("E", c, p); }
  void report_warning(int32_t c, uint32_t p, uint32_t, uint32_t, uint32_t) override {
    add("W", c, p);
  }
  void report_info(int32_t c, uint32_t p, uint32_t, uint32_t) override { add("I", c, p); }
  // Ids start at 100000 so that add can tell a registered name from a small numeric parameter. The
  // first name gets 100000, the second 100001, and the persistence argument makes no difference
  // here.
  int register_name(const String& text, EIdPersistance) override {
    names.push_back(bytes_of(text));
    return static_cast<int>(names.size() - 1) + 100000;
  }
  void flush() override {}
  std::string codes;
  std::vector<std::string> names;

 private:
  // Writes the kind letter, the code, the name in brackets if the first parameter is a name id,
  // and a closing space. With "A" registered first, a warning 30001 with parameter 100000 becomes
  // "W30001(A) ". A parameter below 100000, or beyond the names registered so far, adds nothing to
  // the text.
  void add(const char* kind, int32_t code, uint32_t p) {
    codes += kind + std::to_string(code);
    if (p >= 100000 && p - 100000 < names.size()) codes += "(" + names[p - 100000] + ")";
    codes += " ";
  }
  ErrorSink* previous_;
};

// A temporary folder that lasts as long as the object and is deleted with its contents. Links in
// the test documents are relative, so the tests register their anchors under this folder's path.
class Scratch {
 public:
  Scratch() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/ncx-test-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string p = path + "/" + name;
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before its path is returned to a caller that will read it.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string path;
};

// Anchors by "FILE#NAME" (absolute file paths).
class FakeResolver : public NavLinkResolver {
 public:
  // With fragment set, the anchor carries the fixed pair 7 and 9, which the nesting test finds
  // again as "6=7,9". Both containers are pushed together, so index k means the same anchor in
  // keys_ and anchors_.
  void add(const std::string& file, const std::string& name, uint32_t offset,
           bool fragment = false) {
    Tag tag;
    tag.file = u8(file);
    tag.name = u8(name);
    tag.position.offset = offset;
    if (fragment) {
      tag.position.flag = 1;
      tag.position.fragment = 7;
      tag.position.fragment_offset = 9;
    }
    keys_.push_back(file + "#" + name);
    anchors_.push(tag);
  }
  // Answers by exact comparison of the "FILE#NAME" key, so the file part must already be the
  // absolute path given to add. A link to a whole file has an empty name and matches a key that
  // ends in "#".
  void resolve_hyperlinks(CombStorage<HyperlinkTag>& links) override {
    for (uint32_t i = 0; i < links.get_count(); ++i) {
      const std::string key = bytes_of(links[i].file) + "#" + bytes_of(links[i].name);
      asked.push_back(key);
      // Cleared first, so a link without a match ends up null, which is how the builder learns
      // that it is unresolved. The loop does not stop at a match: if a key was added twice, the
      // later anchor wins. The pointers lead into this object's storage, so it must outlive their
      // use.
      links[i].anchor = nullptr;
      for (uint32_t k = 0; k < keys_.size(); ++k)
        if (keys_[k] == key) links[i].anchor = &anchors_[k];
    }
  }
  std::vector<std::string> asked;

 private:
  std::vector<std::string> keys_;
  CombStorage<Tag> anchors_;
};

// Records entries and their tags; describe() lists them in entry order.
class FakeIndex : public NavIndexWriter {
 public:
  int32_t get_ncx_index() override { return 4; }
  // Returns true for a new entry. For a name already present it returns false and hands back the
  // index of the existing entry, so two list items that came out with the same name would not add
  // a second entry.
  bool add_label(int32_t index, const uint8_t* label, uint32_t length, int32_t& entry,
                 bool duplicates) override {
    // The builder has to pass on the index number it got from get_ncx_index, and must ask for
    // names without duplicates.
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(duplicates);
    const std::string name(reinterpret_cast<const char*>(label), length);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == name) {
        entry = static_cast<int32_t>(i);
        return false;
      }
    entries.push_back({name, {}});
    entry = static_cast<int32_t>(entries.size() - 1);
    return true;
  }
  // Keeps the call as "entry:start+length/owner", for example "0:100+200/-3". The tests expect
  // write_index to succeed although this returns false, so false here does not signal a failure.
  bool add_position_info(const SIndexPosInfo& info) override {
    positions.push_back(std::to_string(info.entry) + ":" + std::to_string(info.start) + "+" +
                        std::to_string(info.length) + "/" + std::to_string(info.owner));
    return false;
  }
  // Gives a column its tag on first use and the same tag afterwards. The low byte is the tag
  // number and the bits above it are the number of values: the first column is 69 | 256 = 325, tag
  // 69 with one value. Asking again for a name with a different kind returns the error 22006.
  int32_t get_column_tag(const uint8_t* name, uint32_t length, int32_t, int32_t kind, uint32_t& tag,
                         int32_t& property) override {
    const std::string key(reinterpret_cast<const char*>(name), length);
    // From C++17 on, the right side of the assignment is evaluated before columns[key] inserts the
    // new element. The size read is therefore the count before insertion, so the first column gets
    // 69 and the second 70.
    if (!columns.count(key))
      columns[key] = {static_cast<uint32_t>(69 + columns.size()) | 256u, kind};
    tag = columns[key].first;
    property = static_cast<int32_t>(tag & 0xFF);
    return columns[key].second == kind ? 0 : 22006;
  }
  // Turns one call into text such as "6=7,9". Text tags arrive as indexes into texts, so
  // add_cncx_text must have run for them first. Tags are appended in call order, which makes the
  // expected strings in the tests sensitive to the order in which the builder writes them.
  bool set_tag_value(int32_t, int32_t entry, const uint32_t* values, uint32_t tag) override {
    std::string text = std::to_string(tag & 0xFF) + "=";
    // The count is packed above the low byte, so a tag with two values has 2 there and prints
    // both, separated by a comma.
    const uint32_t count = tag >> 8;
    for (uint32_t i = 0; i < count; ++i) {
      if (i) text += ",";
      // Tags 3 and 5 and columns of kind 0 are shown as quoted text looked up in texts. Others
      // print as plain numbers, such as a picture column with the media index 12 as "70=12".
      const bool string_tag =
          (tag & 0xFF) == 3 || (tag & 0xFF) == 5 || (columns_by_tag(tag) && columns_kind(tag) == 0);
      text += string_tag ? "'" + texts[values[i]] + "'" : std::to_string(values[i]);
    }
    entries[static_cast<size_t>(entry)].tags.push_back(text);
    return false;
  }
  // The returned index is what set_tag_value later receives as the value. Equal texts are not
  // merged, so a repeated label gets a new index.
  int32_t add_cncx_text(int32_t, const String& text) override {
    texts.push_back(bytes_of(text));
    return static_cast<int32_t>(texts.size() - 1);
  }
  int32_t get_code_page() override { return String::ENC_UTF8; }

  // One line for an entry: its name, then its tags in the order they were set, ending in a line
  // break. Entries keep the order of add_label, so the position of a line is also the entry number
  // used in tags 21, 22 and 23.
  std::string describe() const {
    std::string out;
    for (const Entry& e : entries) {
      out += e.name;
      for (const std::string& t : e.tags) out += " " + t;
      out += "\n";
    }
    return out;
  }

  struct Entry {
    std::string name;
    std::vector<std::string> tags;
  };
  std::vector<Entry> entries;
  std::vector<std::string> texts;
  std::vector<std::string> positions;
  // Maps a column name to its full tag, value count included, and its kind.
  std::map<std::string, std::pair<uint32_t, int32_t>> columns;

 private:
  // Compares the full tag and not just the low byte, because that is how columns stores it.
  bool columns_by_tag(uint32_t tag) const {
    for (const auto& [name, value] : columns)
      if (value.first == tag) return true;
    return false;
  }
  // Returns -1 for an unknown tag, which cannot be mistaken for kind 0, the text kind.
  int32_t columns_kind(uint32_t tag) const {
    for (const auto& [name, value] : columns)
      if (value.first == tag) return value.second;
    return -1;
  }
};

// Gives index 12 for a path, or 0xFFFF if the path contains "missing", the answer that makes
// write_index fail. The paths are kept in asked, so a test can check how the builder resolved and
// unescaped them.
class FakeMedia : public NavMediaLookup {
 public:
  uint16_t get_media_index(const String& path) override {
    asked.push_back(bytes_of(path));
    return bytes_of(path).find("missing") != std::string::npos ? 0xFFFF : 12;
  }
  std::vector<std::string> asked;
};

// Wraps the points in a complete NCX document. The text in after follows the navMap, which is
// where the nav lists go. The prefix q is bound to the extension namespace, so a q:meta counts as
// an extension while a plain meta belongs to the NCX namespace.
std::string ncx(const std::string& map, const std::string& after = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
         "xmlns:q=\"http://ns.norvan.example/qlv/2010\" version=\"2005-1\">\n"
         "<head/><docTitle><text>T</text></docTitle>\n<navMap>\n" +
         map + "</navMap>\n" + after + "</ncx>\n";
}

// Label and src go in unescaped, so callers write "&amp;" themselves. The inner text lands behind
// the content element and may hold child points or metas. The attributes need their own leading
// space.
std::string point(const std::string& label, const std::string& src, const std::string& inner = "",
                  const std::string& attributes = "") {
  return "<navPoint" + attributes + "><navLabel><text>" + label +
         "</text></navLabel><content src=\"" + src + "\"/>" + inner + "</navPoint>\n";
}

// ---- Names and order -------------------------------------------------------------------------

TEST(NcxBuilder, EntryNamesHaveTheWidthOfTheLargestList) {
  for (const int n : {15, 16, 1, 255, 256}) {
    Scratch scratch;
    std::string map;
    FakeResolver resolver;
    for (int i = 0; i < n; ++i) {
      map += point("P" + std::to_string(i), "c.xhtml#a" + std::to_string(i));
      // Offsets rise by 10, up to 2560 for 256 points, so no two points share a place and no
      // warning disturbs the empty code list expected below.
      resolver.add(scratch.path + "/c.xhtml", "a" + std::to_string(i),
                   10u * static_cast<uint32_t>(i + 1));
    }
    Recorder recorder;
    NCXBuilder builder;
    const std::string path = scratch.file("toc.ncx", ncx(map));
    // The three steps depend on each other: loading builds the points, resolving gives them
    // positions and lengths, and writing turns these into entries.
    ASSERT_TRUE(builder.load_ncx(u8(path), String::ENC_UTF8)) << n;
    ASSERT_TRUE(builder.resolve_links(resolver, 100000, u8(path))) << n;
    FakeIndex index;
    FakeMedia media;
    ASSERT_TRUE(builder.write_index(&index, &media)) << n;
    ASSERT_EQ(index.entries.size(), static_cast<size_t>(n));
    const std::map<int, std::pair<std::string, std::string>> expected = {{15, {"0", "E"}},
                                                                         {16, {"00", "0F"}},
                                                                         {1, {"0", "0"}},
                                                                         {255, {"00", "FE"}},
                                                                         {256, {"000", "0FF"}}};
    EXPECT_EQ(index.entries.front().name, expected.at(n).first) << n;
    EXPECT_EQ(index.entries.back().name, expected.at(n).second) << n;
    EXPECT_EQ(recorder.codes, "") << n;
  }
}

// A point runs to the start of the next one on its level, and the last child to the end of its
// parent. A is 100 to 300, length 200, and B runs to the total of 1000, length 700. A1 is 150 to
// 200, length 50, and A2 ends with A at 300, length 100.
TEST(NcxBuilder, NestedPointsAreWrittenLevelByLevelWithExtents) {
  Scratch scratch;
  const std::string path = scratch.file(
      "toc.ncx", ncx(point("A", "a.xhtml", point("A1", "a.xhtml#s1") + point("A2", "a.xhtml#s2"),
                           " class=\"chapter\"") +
                     point("B", "b.xhtml")));
  FakeResolver resolver;
  resolver.add(scratch.path + "/a.xhtml", "", 100);
  // The one anchor with a fragment, so tag 6 is expected for A1 and no other entry.
  resolver.add(scratch.path + "/a.xhtml", "s1", 150, true);
  resolver.add(scratch.path + "/a.xhtml", "s2", 200);
  resolver.add(scratch.path + "/b.xhtml", "", 300);
  Recorder recorder;
  NCXBuilder builder;
  ASSERT_TRUE(builder.load_ncx(u8(path), String::ENC_UTF8));
  ASSERT_TRUE(builder.resolve_links(resolver, 1000, u8(path)));
  FakeIndex index;
  FakeMedia media;
  ASSERT_TRUE(builder.write_index(&index, &media));
  // A, B, A1, A2 as 0 to 3: label, depth, parent, children, fragment,
  // position, length, class.
  EXPECT_EQ(index.describe(),
            "0 3='A' 4=0 22=2 23=3 1=100 2=200 5='chapter'\n"
            "1 3='B' 4=0 1=300 2=700\n"
            "2 3='A1' 4=1 21=0 6=7,9 1=150 2=50\n"
            "3 3='A2' 4=1 21=0 1=200 2=100\n");
  EXPECT_EQ(index.positions, (std::vector<std::string>{"0:100+200/-3", "1:300+700/-3",
                                                       "2:150+50/-3", "3:200+100/-3"}));
  EXPECT_EQ(recorder.codes, "");
  // Sources are emptied once resolved.
  EXPECT_TRUE(builder.get_points()[0].source.is_empty());
}

// A child has to start inside the extent of its parent. With A at 100 and B at 300, a child at 50
// or 350 is refused, while a child at 100 is accepted without a warning. If B is also at 100, A
// shrinks to length 0, which first gives the warning for A and then the error for A1, as an empty
// extent has no room for a child.
TEST(NcxBuilder, ScopeOverlapAndUnresolvedLinks) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, uint32_t>> anchors;  // name, offset
    bool ok;
    const char* codes;
  };
  // Points: A (#a) holding A1 (#a1), then B (#b).
  const Case cases[] = {
      {"a child before its parent", {{"a", 100}, {"a1", 50}, {"b", 300}}, false, "E24011(A1) "},
      {"a child after its parent's end",
       {{"a", 100}, {"a1", 350}, {"b", 300}},
       false,
       "E24011(A1) "},
      {"parent and child at one place", {{"a", 100}, {"a1", 100}, {"b", 300}}, true, ""},
      {"two top-level points at one place",
       {{"a", 100}, {"a1", 100}, {"b", 100}},
       false,
       "W30001(A) E24011(A1) "},
      {"an unresolved link", {{"a", 100}, {"b", 300}}, false, "E24010(@/c.xhtml#a1) "},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const std::string path = scratch.file(
        "toc.ncx",
        ncx(point("A", "c.xhtml#a", point("A1", "c.xhtml#a1")) + point("B", "c.xhtml#b")));
    FakeResolver resolver;
    for (const auto& [name, offset] : c.anchors)
      resolver.add(scratch.path + "/c.xhtml", name, offset);
    Recorder recorder;
    NCXBuilder builder;
    ASSERT_TRUE(builder.load_ncx(u8(path), String::ENC_UTF8));
    EXPECT_EQ(builder.resolve_links(resolver, 1000, u8(path)), c.ok) << c.what;
    std::string codes = recorder.codes;
    // The temporary folder has a different name in each run, so its path inside the reported link
    // is replaced by "@" to allow a fixed expected text.
    const size_t at = codes.find(scratch.path);
    if (at != std::string::npos) codes.replace(at, scratch.path.size(), "@");
    EXPECT_EQ(codes, c.codes) << c.what;
  }
  // Two top-level points at one place: the first gets length 0.
  Scratch scratch;
  const std::string path =
      scratch.file("toc.ncx", ncx(point("A", "c.xhtml#x") + point("B", "c.xhtml#x")));
  FakeResolver resolver;
  resolver.add(scratch.path + "/c.xhtml", "x", 40);
  Recorder recorder;
  NCXBuilder builder;
  ASSERT_TRUE(builder.load_ncx(u8(path), String::ENC_UTF8));
  ASSERT_TRUE(builder.resolve_links(resolver, 1000, u8(path)));
  EXPECT_EQ(builder.get_points()[0].length, 0u);
  // B starts at 40 and takes the rest of the 1000, which is 960.
  EXPECT_EQ(builder.get_points()[1].length, 960u);
  EXPECT_EQ(recorder.codes, "W30001(A) ");
}

// Covers what loading does to points before links are resolved: dropping the excluded page,
// filling in an empty label, redirecting picture links and converting labels to the target code
// page.
TEST(NcxBuilder, ExcludedCoverPicturesLabelsAndCodePage1252) {
  Scratch scratch;
  const std::string path = scratch.file(
      "toc.ncx", ncx(point("Cover", "Text/../cover.xhtml", point("Inside", "c.xhtml#in")) +
                     point("", "c.xhtml#empty") + point("Picture", "images/cover.jpg") +
                     point("\xE4\xB8\x80 &amp; caf\xC3\xA9", "c.xhtml#cjk")));
  FakeResolver resolver;
  resolver.add(scratch.path + "/c.xhtml", "in", 10);
  resolver.add(scratch.path + "/c.xhtml", "empty", 20);
  // The builder appends this anchor name to a link that leads straight to a picture, so the
  // resolver has to know the picture under it or the link would stay unresolved.
  resolver.add(scratch.path + "/images/cover.jpg", "NrvnAddedHtml", 30);
  resolver.add(scratch.path + "/c.xhtml", "cjk", 40);
  Recorder recorder;
  NCXBuilder builder;
  // Has to be set before load_ncx, which is where the point is dropped. The link reads
  // "Text/../cover.xhtml" and the excluded page "COVER.xhtml", so the match needs the path reduced
  // and the case ignored.
  builder.set_excluded_page(u8(scratch.path + "/COVER.xhtml"));
  ASSERT_TRUE(builder.load_ncx(u8(path), String::ENC_WESTERN));
  const CombStorage<NCXBuilder::NavPoint>& points = builder.get_points();
  ASSERT_EQ(points.get_count(), 4u);
  // The cover's child moved up to the top level.
  EXPECT_EQ(bytes_of(points[0].label), "Inside");
  EXPECT_EQ(points[0].depth, 0);
  EXPECT_EQ(points[0].parent, nullptr);
  // An empty label is stored as a single space, so the entry still has a text.
  EXPECT_EQ(bytes_of(points[1].label), " ");
  EXPECT_EQ(bytes_of(points[2].source), "images/cover.jpg#NrvnAddedHtml");
  EXPECT_EQ(points[3].label.get_encoding(), String::ENC_WESTERN);
  // A character outside the code page turns into a decimal reference: the three UTF-8 bytes E4 B8
  // 80 are U+4E00, decimal 19968. The accented letter exists in code page 1252 and becomes the
  // single byte E9, and the escaped ampersand has been decoded by the parser.
  EXPECT_EQ(bytes_of(points[3].label), "&#19968; & caf\xE9");
  ASSERT_TRUE(builder.resolve_links(resolver, 100, u8(path)));
  EXPECT_EQ(points[2].position, 30u);
  EXPECT_EQ(recorder.codes, "");
}

// A list is written after the points, with names that start with "|" and count from 0 again. Its
// heading is the parent of its targets. Parent and child tags hold entry numbers of the whole
// index, so behind A and B the heading is 2 and its targets are 3 to 5.
TEST(NcxBuilder, NavListsGiveTheirOwnEntries) {
  Scratch scratch;
  const std::string path = scratch.file(
      "toc.ncx",
      ncx(point("A", "c.xhtml#a") + point("B", "c.xhtml#b"),
          "<navList class=\"figures\"><navLabel><text>Figures</text></navLabel>"
          "<navTarget><navLabel><text>F1</text></navLabel><content src=\"c.xhtml#f1\"/></navTarget>"
          "<navTarget><navLabel><text>F2</text></navLabel><content src=\"c.xhtml#f2\"/></navTarget>"
          "<navTarget><navLabel><text>F3</text></navLabel><content src=\"c.xhtml#f3\"/></navTarget>"
          "</navList>\n"));
  FakeResolver resolver;
  uint32_t offset = 0;
  // The running offset places the five anchors at 100, 200, 300, 400 and 500.
  for (const char* name : {"a", "b", "f1", "f2", "f3"})
    resolver.add(scratch.path + "/c.xhtml", name, offset += 100);
  Recorder recorder;
  NCXBuilder builder;
  ASSERT_TRUE(builder.load_ncx(u8(path), String::ENC_UTF8));
  ASSERT_TRUE(builder.resolve_links(resolver, 1000, u8(path)));
  FakeIndex index;
  FakeMedia media;
  ASSERT_TRUE(builder.write_index(&index, &media));
  ASSERT_EQ(index.entries.size(), 6u);
  EXPECT_EQ(index.entries[2].name, "|0");
  // The heading has no link of its own, so its position and length are both 0.
  EXPECT_EQ(index.entries[2].tags, (std::vector<std::string>{"3='Figures'", "4=0", "22=3", "23=5",
                                                             "1=0", "2=0", "5='figures'"}));
  EXPECT_EQ(index.entries[3].name, "|1");
  EXPECT_EQ(index.entries[3].tags[0], "3='F1'");
  EXPECT_EQ(index.entries[3].tags[1], "4=1");
  EXPECT_EQ(index.entries[3].tags[2], "21=2");
  EXPECT_EQ(index.entries[5].name, "|3");
  EXPECT_EQ(recorder.codes, "");

  // An unresolved target stays in the error state without stopping the
  // points.
  Scratch other;
  const std::string path2 = other.file(
      "toc.ncx", ncx(point("A", "c.xhtml#a"),
                     "<navList><navLabel><text>L</text></navLabel><navTarget><navLabel><text>T"
                     "</text></navLabel><content src=\"c.xhtml#gone\"/></navTarget></navList>"));
  FakeResolver partial;
  partial.add(other.path + "/c.xhtml", "a", 5);
  NCXBuilder second;
  ASSERT_TRUE(second.load_ncx(u8(path2), String::ENC_UTF8));
  // The result speaks for the points, which resolved, so it is true. The failure in the list can
  // be seen through get_error, and a caller that needs the lists must look there as well.
  EXPECT_TRUE(second.resolve_links(partial, 100, u8(path2)));
  EXPECT_EQ(second.get_error(), 24010);
}

// An extension meta becomes an extra column named by its name attribute: text with kind 0, a
// picture with kind 5. The length 95 is the total of 100 less the position 5.
TEST(NcxBuilder, MetasBecomeColumns) {
  Scratch scratch;
  const std::string path = scratch.file(
      "toc.ncx",
      ncx(point("A", "c.xhtml#a",
                "<q:meta name=\"author\">Ann &amp; Bo</q:meta><meta name=\"ncx-ns\">not ours</meta>"
                "<q:meta-img name=\"thumb\" src=\"img/t%20one.png\"/>")));
  FakeResolver resolver;
  resolver.add(scratch.path + "/c.xhtml", "a", 5);
  Recorder recorder;
  NCXBuilder builder;
  ASSERT_TRUE(builder.load_ncx(u8(path), String::ENC_UTF8));
  ASSERT_TRUE(builder.resolve_links(resolver, 100, u8(path)));
  FakeIndex index;
  FakeMedia media;
  ASSERT_TRUE(builder.write_index(&index, &media));
  // The meta of the NCX namespace is no extension.
  EXPECT_EQ(index.describe(), "0 3='A' 4=0 1=5 2=95 69='Ann & Bo' 70=12\n");
  // The src is taken relative to the folder of the NCX file and its "%20" is decoded before the
  // lookup.
  EXPECT_EQ(media.asked, std::vector<std::string>{scratch.path + "/img/t one.png"});
  EXPECT_EQ(index.columns.at("author").second, 0);
  EXPECT_EQ(index.columns.at("thumb").second, 5);

  // In a document without namespaces, meta elements are the extension's.
  const std::string plain =
      scratch.file("plain.ncx",
                   "<ncx><navMap><navPoint><navLabel><text>A</text></navLabel><content "
                   "src=\"c.xhtml#a\"/><meta name=\"desc\">D</meta></navPoint></navMap></ncx>");
  NCXBuilder bare;
  ASSERT_TRUE(bare.load_ncx(u8(plain), String::ENC_UTF8));
  ASSERT_TRUE(bare.resolve_links(resolver, 100, u8(plain)));
  // A fresh index starts its column numbers again, so "desc" gets 69 here.
  FakeIndex bare_index;
  ASSERT_TRUE(bare.write_index(&bare_index, &media));
  EXPECT_EQ(bare_index.describe(), "0 3='A' 4=0 1=5 2=95 69='D'\n");

  // A picture the build does not know fails the entry tags.
  const std::string path2 = scratch.file(
      "toc2.ncx", ncx(point("A", "c.xhtml#a", "<q:meta-img name=\"thumb\" src=\"missing.png\"/>")));
  NCXBuilder second;
  ASSERT_TRUE(second.load_ncx(u8(path2), String::ENC_UTF8));
  ASSERT_TRUE(second.resolve_links(resolver, 100, u8(path2)));
  FakeIndex index2;
  EXPECT_FALSE(second.write_index(&index2, &media));
  // The builder's state stays clear: only the result tells the caller that
  // the table is incomplete.
  EXPECT_TRUE(second.is_ok());
  // No collection, or nothing to write.
  EXPECT_FALSE(second.write_index(static_cast<NavIndexWriter*>(nullptr), &media));
  NCXBuilder empty;
  EXPECT_TRUE(empty.write_index(static_cast<NavIndexWriter*>(nullptr), &media));
}

// Structural faults fail the load with one error, whereas a missing or empty navMap is accepted
// with an information message. In the last case the foreign navPoint has neither label nor
// content, so the load could not succeed if it were read as a point.
TEST(NcxBuilder, ReadingErrors) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    const char* codes;
  };
  const Case cases[] = {
      {"not XML at all", "\x01\x02", false, "E24003 "},
      {"no ncx root", "<?xml version=\"1.0\"?><other/>", false, "E24003 "},
      {"no navMap", "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"></ncx>", true, "I8001 "},
      {"an empty navMap", ncx(""), true, "I8002 "},
      {"no content", ncx("<navPoint><navLabel><text>A</text></navLabel></navPoint>"), false,
       "E24004 "},
      {"no src", ncx("<navPoint><navLabel><text>A</text></navLabel><content/></navPoint>"), false,
       "E24005 "},
      {"meta without name", ncx(point("A", "c.xhtml", "<q:meta>x</q:meta>")), false, "E24006 "},
      {"empty meta", ncx(point("A", "c.xhtml", "<q:meta name=\"n\"/>")), false, "E24007 "},
      {"meta-img without src", ncx(point("A", "c.xhtml", "<q:meta-img name=\"n\"/>")), false,
       "E24005 "},
      {"no navLabel", ncx("<navPoint><content src=\"c.xhtml\"/></navPoint>"), false, "E24008 "},
      {"no text", ncx("<navPoint><navLabel/><content src=\"c.xhtml\"/></navPoint>"), false,
       "E24009 "},
      {"elements of other namespaces are not points",
       ncx("<x:navPoint xmlns:x=\"urn:other\"/>" + point("A", "c.xhtml")), true, ""},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const std::string path = scratch.file("toc.ncx", c.text);
    Recorder recorder;
    NCXBuilder builder;
    EXPECT_EQ(builder.load_ncx(u8(path), String::ENC_UTF8), c.ok) << c.what;
    // The parser's own warning about a missing encoding declaration aside.
    std::string codes = recorder.codes;
    const size_t w = codes.find("W3004(");
    // Removes the one report from its "W" through the space that ends it, so the codes around it
    // stay as the recorder wrote them.
    if (w != std::string::npos) codes.erase(w, codes.find(' ', w) + 1 - w);
    EXPECT_EQ(codes, c.codes) << c.what;
  }
  Recorder recorder;
  NCXBuilder builder;
  EXPECT_FALSE(builder.load_ncx(u8("/no/such/toc.ncx"), String::ENC_UTF8));
  EXPECT_EQ(recorder.codes, "E24002 ");
}

// Each level has a label and a content element, so nothing but the depth is at fault. The recorder
// must hold one error in spite of the many open levels.
TEST(NcxBuilder, DeepNcxTreesFail) {
  std::string map;
  const int levels = kMaxNavPointDepth + 3;
  for (int i = 0; i < levels; ++i)
    map += "<navPoint><navLabel><text>L</text></navLabel><content src=\"c.xhtml\"/>";
  for (int i = 0; i < levels; ++i) map += "</navPoint>";
  Scratch scratch;
  const std::string path = scratch.file("toc.ncx", ncx(map));
  Recorder recorder;
  NCXBuilder builder;
  EXPECT_FALSE(builder.load_ncx(u8(path), String::ENC_UTF8));
  EXPECT_EQ(recorder.codes, "E24001 ");
}

// The nested lists of the toc nav become points just as an NCX would give them. "Part I" is a span
// without a link, yet it gets an entry that starts at 0, where its first child starts, and runs to
// the total of 80. The children split that range at 50.
TEST(NcxBuilder, Epub3NavigationDocuments) {
  Scratch scratch;
  const std::string path = scratch.file(
      "nav.xhtml",
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
      "<body><nav epub:type=\"toc\"><ol><li><span>Part I</span><ol><li><a href=\"t/c1.xhtml\">One"
      "</a></li><li><a href=\"t/c2.xhtml#x\">Two</a></li></ol></li><li><a href=\"cover.xhtml\">"
      "Cover</a></li></ol></nav></body></html>");
  FakeResolver resolver;
  resolver.add(scratch.path + "/t/c1.xhtml", "", 0);
  resolver.add(scratch.path + "/t/c2.xhtml", "x", 50);
  Recorder recorder;
  NCXBuilder builder;
  // The resolver has no anchor for the cover, so if the page were not excluded its link would stay
  // unresolved.
  builder.set_excluded_page(u8(scratch.path + "/cover.xhtml"));
  // Starts at -1 so that a count left unwritten would show. The expected 3 are the span item and
  // its two children, without the cover.
  int32_t count = -1;
  ASSERT_TRUE(builder.load_epub3_nav(u8(path), String::ENC_UTF8, count));
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(builder.resolve_links(resolver, 80, u8(path)));
  FakeIndex index;
  FakeMedia media;
  ASSERT_TRUE(builder.write_index(&index, &media));
  EXPECT_EQ(index.describe(),
            "0 3='Part I' 4=0 22=1 23=2 1=0 2=80\n"
            "1 3='One' 4=1 21=0 1=0 2=50\n"
            "2 3='Two' 4=1 21=0 1=50 2=30\n");
  EXPECT_EQ(recorder.codes, "");

  // A document without a toc nav gives no points, and true.
  const std::string none = scratch.file("none.xhtml", "<html><body><p>x</p></body></html>");
  NCXBuilder empty;
  count = -1;
  EXPECT_TRUE(empty.load_epub3_nav(u8(none), String::ENC_UTF8, count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(empty.resolve_links(resolver, 80, u8(none)));
}

}  // namespace
