// Page maps: Roman numerals, label ranges, page lists matched to anchors,
// the PAGE record body written and read back, and the independent decoder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "converter/importers/PageMapBuilder.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::run_command;

// Tests the buffer first, so a string without one gives an empty result and no pointer is passed
// on.
std::string bytes_of(const String& s) {
  return s.get_buffer() ? std::string(s.to_charnz(), s.nb_bytes()) : std::string();
}

// The final select_all makes the selection cover the whole text that was copied in.
String utf8(const std::string& s) {
  String out;
  out.copy(s.data(), static_cast<uint32_t>(s.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Takes over as the global error handler while it lives and restores the earlier one at the end.
// Codes are kept as a list such as "W24005", without parameters, so the tests compare which
// reports came and in what order. It can be created late in a test to leave out the reports of the
// preparation.
class Recorder : public ErrorSink {
 public:
  Recorder() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~Recorder() override { f_set_error_handler(previous_); }
  void report_error(int32_t c, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("E" + std::to_string(c));
  }
  void report_warning(int32_t c, uint32_t, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("W" + std::to_string(c));
  }
  void report_info(int32_t c, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("I" + std::to_string(c));
  }
  int register_name(const String& text, EIdPersistance) override {
    names.push_back(bytes_of(text));
    return static_cast<int>(names.size() - 1);
  }
  void flush() override {}
  std::vector<std::string> codes;
  std::vector<std::string> names;

 private:
  ErrorSink* previous_;
};

class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/pagemap-test-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned.
    std::ofstream(path + "/" + name, std::ios::binary) << text;
    return path + "/" + name;
  }
  std::string path;
};

// Validity and value are separate: to_integer also gives a value for texts that is_valid refuses.
// "IIII" gives 4, "VV" gives 10 and "x1" gives 10, as the digit adds nothing. Callers must ask
// is_valid first. The subtractive rule is loose, since "IM" is accepted as 999, and upper and
// lower case may be mixed. "MM" is refused although its value is 2000.
TEST(RomanNumerals, ValidityAndValues) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t value;
  };
  const Case cases[] = {
      {"i", true, 1},          {"iv", true, 4},   {"VI", true, 6},  {"xlii", true, 42},
      {"MCMXCIV", true, 1994}, {"IM", true, 999}, {"iii", true, 3}, {"IIII", false, 4},
      {"MM", false, 2000},     {"VV", false, 10}, {"", false, 0},   {"x1", false, 10},
      {"iI", true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RomanNumerals::is_valid(String(c.text)), c.valid) << c.text;
    EXPECT_EQ(RomanNumerals::to_integer(String(c.text)), c.value) << c.text;
  }
}

// Symbols labelled so, at offsets 0, step, 2 step ...
struct Symbols {
  CombStorage<PageSymbolPosition> list;
};

// Appends to the holder passed in and returns a reference to its list, so the holder must outlive
// the use and should be new for each set of labels. The hrefs differ by their index, which keeps
// symbols with equal labels apart.
const CombStorage<PageSymbolPosition>& symbols_of(Symbols& out,
                                                  const std::vector<std::string>& labels,
                                                  uint32_t step = 10) {
  CombStorage<PageSymbolPosition>& symbols = out.list;
  for (size_t i = 0; i < labels.size(); ++i) {
    PageSymbolPosition s;
    s.label = utf8(labels[i]);
    s.href = utf8("f.html#p" + std::to_string(i));
    s.position.offset = static_cast<uint32_t>(i) * step;
    symbols.push(s);
  }
  return symbols;
}

// A range is written as first page, kind and value, where r is Roman, a is Arabic and c lists
// custom labels. Pages count from 1. For "1", "2", "5" the third label breaks the sequence, so a
// second range starts at page 3 with the value 5. An unlabelled page still counts, which is why
// the labels after it start at page 2. "C" and "D" are Roman digits too, but stay in the custom
// run with "A" and "B".
TEST(PageMapRanges, LabelsFoldIntoRanges) {
  struct Case {
    std::vector<std::string> labels;
    const char* ranges;
    size_t pages;
  };
  const Case cases[] = {
      {{"i", "ii", "iii", "1", "2", "3"}, "(1,r,1),(4,a,1)", 6},
      {{"1", "2", "5"}, "(1,a,1),(3,a,5)", 3},
      {{"A", "B", "C", "D"}, "(1,c,A|B|C|D)", 4},
      {{"iv", "v", "VI"}, "(1,r,4)", 3},
      {{"MM", "IIII"}, "(1,c,MM|IIII)", 2},
      {{"", "1", "2"}, "(2,a,1)", 3},
      {{"i", "ii", "iii", "1", "2", "Index", "Glossary"},
       "(1,r,1),(4,a,1),(6,c,Index|Glossary)",
       7},
  };
  for (const Case& c : cases) {
    PageMapBuilder builder;
    EditionPageMap map;
    std::string ranges;
    Symbols symbols;
    EXPECT_TRUE(builder.build_edition_map(symbols_of(symbols, c.labels), map, &ranges));
    EXPECT_EQ(ranges, c.ranges);
    EXPECT_EQ(map.pages.size(), c.pages);
    EXPECT_EQ(map.width, 16);
    EXPECT_EQ(map.text_length, bytes_of(map.text).size());
  }
}

// The third symbol repeats the label "2" at a new place, and the fourth has a new label at the
// place of page 2. Both are skipped with a warning. What is left ends at 40000, which fits 16
// bits, whereas the three pages of the second map end at 80000 and need 32.
TEST(PageMapRanges, DuplicatesAreSkippedAndWidthFollowsTheLastPage) {
  Recorder recorder;
  PageMapBuilder builder;
  Symbols holder;
  symbols_of(holder, {"1", "2", "2", "3"}, 40000);
  CombStorage<PageSymbolPosition>& symbols = holder.list;
  // Has to follow symbols_of, which had put this symbol at 120000.
  symbols[3].position = symbols[1].position;  // same anchor as page 2
  EditionPageMap map;
  std::string ranges;
  ASSERT_TRUE(builder.build_edition_map(symbols, map, &ranges));
  EXPECT_EQ(ranges, "(1,a,1)");
  EXPECT_EQ(map.pages.size(), 2u);
  EXPECT_EQ(recorder.codes, (std::vector<std::string>{"W24005", "W24005"}));
  EXPECT_EQ(map.width, 16);
  EditionPageMap wide;
  Symbols three;
  ASSERT_TRUE(builder.build_edition_map(symbols_of(three, {"1", "2", "3"}, 40000), wide));
  EXPECT_EQ(wide.width, 32);
}

// 65536 pages are one more than a 16-bit count can hold. Their labels run from 1 without a gap, so
// the range text stays short and the number of pages is what is too large. A map that does not fit
// gives false and one warning.
TEST(PageMapRanges, MapsTooLargeForTheirFieldsAreLeftOut) {
  Recorder recorder;
  PageMapBuilder builder;
  std::vector<std::string> labels(65536);
  for (size_t i = 0; i < labels.size(); ++i) labels[i] = std::to_string(i + 1);
  EditionPageMap map;
  Symbols many;
  EXPECT_FALSE(builder.build_edition_map(symbols_of(many, labels, 1), map));
  EXPECT_EQ(recorder.codes, std::vector<std::string>{"W24002"});
  // A custom label run whose JSON text passes 65535 bytes.
  std::vector<std::string> custom(700);
  for (size_t i = 0; i < custom.size(); ++i)
    custom[i] = "Label-" + std::string(90, 'x') + std::to_string(i);
  recorder.codes.clear();
  Symbols long_labels;
  EXPECT_FALSE(builder.build_edition_map(symbols_of(long_labels, custom), map));
  EXPECT_EQ(recorder.codes, std::vector<std::string>{"W24002"});
}

// A book folder with an NCX page list, a page-map file and the anchors of
// two content files.
struct Book {
  // Declared first, so the folder is destroyed last, after the members that name files in it.
  Scratch folder;
  std::string ncx;
  std::string page_map;
  CombStorage<PageMapAnchor> anchors;

  // The targets differ on purpose: two have labels, one falls back on its value attribute and has
  // an escaped link, one has neither label nor value, and one leads to an anchor that does not
  // exist. The label goes before the value, so the first page is "i" and not 7. Three usable pages
  // remain: i, ii and 1.
  Book() {
    ncx = folder.write(
        "toc.ncx",
        "<?xml version='1.0' encoding='UTF-8'?>\n<ncx><navMap/><pageList>"
        "<pageTarget value='7'><navLabel><text>i</text></navLabel><content src='c1.html#p1'/>"
        "</pageTarget>"
        "<pageTarget><navLabel><text>ii</text></navLabel><content src='c1.html#p2'/></pageTarget>"
        "<pageTarget value='1'><content src='chapter%201.html#p%2012'/></pageTarget>"
        "<pageTarget><content src='c1.html#nolabel'/></pageTarget>"
        "<pageTarget><navLabel><text>2</text></navLabel><content src='c1.html#missing'/>"
        "</pageTarget>"
        "</pageList></ncx>\n");
    page_map = folder.write("page-map.xml",
                            "<?xml version='1.0' encoding='UTF-8'?><page-map><page name='A' "
                            "href='c1.html#p1'/><page name='B' "
                            "href='c1.html#p2'/><page href='c1.html#p2'/></page-map>");
    add(folder.path + "/c1.html", "p1", 100);
    // Beyond 65535, so both maps of the book need 32-bit offsets.
    add(folder.path + "/c1.html", "p2", 70000);
    // Stored with plain spaces, so the link matches only once its "%20" is decoded in the file
    // name and in the fragment.
    add(folder.path + "/chapter 1.html", "p 12", 80000);
  }
  void add(const std::string& file, const std::string& name, uint32_t offset) {
    PageMapAnchor a;
    a.file = utf8(file);
    a.name = utf8(name);
    a.position.offset = offset;
    a.position.flag = 0;
    anchors.push(a);
  }
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes a book through the whole path: lists are added, matched to anchors, written as a record
// and read back. The maps keep the order in which the files were added, so map 0 is the NCX list
// and map 1 the page-map file.
TEST(PageMapBuild, NcxAndPageMapFileMakeTwoEditionMaps) {
  Book book;
  Recorder recorder;
  PageMapBuilder builder;
  builder.add_page_list_file(FilenameString(book.ncx.c_str()));
  builder.add_page_list_file(FilenameString(book.page_map.c_str()));
  ASSERT_TRUE(builder.resolve_positions(book.anchors));
  EXPECT_EQ(recorder.codes, (std::vector<std::string>{"W24003", "W24004", "I8003"}));
  ASSERT_EQ(builder.get_edition_maps().size(), 2u);
  const std::string body_path = book.folder.path + "/page.bin";
  {
    RawFile file;
    ASSERT_TRUE(file.Open(body_path.c_str(), OPEN_WRITE_NEW, 0));
    ASSERT_TRUE(builder.write_record(file));
    // The file is closed before the body is read back through a separate stream.
    file.Close();
  }
  const std::string body = read_file(body_path);
  PageMapReader reader;
  ASSERT_TRUE(reader.read(reinterpret_cast<const uint8_t*>(body.data()), body.size()))
      << reader.error();
  ASSERT_EQ(reader.maps.size(), 2u);
  EXPECT_EQ(reader.maps[0].width, 32);
  EXPECT_EQ(reader.maps[0].pages, (std::vector<uint32_t>{100, 70000, 80000}));
  EXPECT_EQ(reader.maps[1].pages, (std::vector<uint32_t>{100, 70000}));
  EXPECT_NE(reader.maps[0].text.find("\"pageMap\" : \"(1,r,1),(3,a,1)\""), std::string::npos);
  EXPECT_EQ(reader.metadata, "{\n   \"fileRevisionId\" : \"1\"\n}\n");

  // Two decoders that do not share code, the command-line tool and a Python script, read the same
  // record and must print identical text. The checks after that pin the content, so both printing
  // the same wrong text would not be enough to pass.
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  const auto mine = run_command("'" + tool + "' pagemap '" + body_path + "'");
  EXPECT_EQ(mine.status, 0);
  const auto oracle = run_command("'" + std::string(PYTHON3_EXECUTABLE) + "' '" +
                                  std::string(ORACLES_DIR) + "/pagemap.py' '" + body_path + "'");
  EXPECT_EQ(mine.out, oracle.out);
  EXPECT_EQ(mine.out.substr(0, mine.out.find('\n')),
            "header\t1\t2\t" + std::to_string(reader.metadata.size()));
  EXPECT_NE(mine.out.find("map\t1\t32\t2\t(1,c,A|B)\n"), std::string::npos);
}

// Without files, and with a file that has no page list, the result is the same: false and one
// information message. Writing then returns false as well, with a file object that was not opened.
TEST(PageMapBuild, NothingToMap) {
  Recorder recorder;
  PageMapBuilder none;
  CombStorage<PageMapAnchor> anchors;
  EXPECT_FALSE(none.resolve_positions(anchors));
  EXPECT_EQ(recorder.codes, std::vector<std::string>{"I8000"});
  Scratch folder;
  PageMapBuilder no_list;
  no_list.add_page_list_file(FilenameString(
      folder.write("a.ncx", "<?xml version='1.0' encoding='UTF-8'?><ncx><navMap/></ncx>").c_str()));
  recorder.codes.clear();
  EXPECT_FALSE(no_list.resolve_positions(anchors));
  EXPECT_EQ(recorder.codes, std::vector<std::string>{"I8000"});
  RawFile file;
  EXPECT_FALSE(no_list.write_record(file));
}

TEST(PageMapBuild, ShortWriteReportsOnce) {
  Book book;
  PageMapBuilder builder;
  builder.add_page_list_file(FilenameString(book.page_map.c_str()));
  ASSERT_TRUE(builder.resolve_positions(book.anchors));
  const std::string path = book.folder.write("read-only.bin", "");
  RawFile file;
  ASSERT_TRUE(file.Open(path.c_str(), OPEN_READ, 0));  // read access only: every write falls short
  // Created after resolve_positions, so the list holds just what write_record reports. The failed
  // write must end in one warning, however many pieces the record has.
  Recorder recorder;
  EXPECT_FALSE(builder.write_record(file));
  EXPECT_EQ(recorder.codes, std::vector<std::string>{"W24002"});
}

TEST(PageMapReader, TruncatedAndCorruptBodiesFailCleanly) {
  Book book;
  PageMapBuilder builder;
  builder.add_page_list_file(FilenameString(book.ncx.c_str()));
  builder.add_page_list_file(FilenameString(book.page_map.c_str()));
  {
    // Keeps the expected reports about unusable pages away from the previous handler. It ends with
    // the block.
    Recorder quiet;
    ASSERT_TRUE(builder.resolve_positions(book.anchors));
  }
  const std::string path = book.folder.path + "/page.bin";
  {
    RawFile file;
    ASSERT_TRUE(file.Open(path.c_str(), OPEN_WRITE_NEW, 0));
    ASSERT_TRUE(builder.write_record(file));
  }
  const std::string body = read_file(path);
  // Cuts the body at each length from 0 to one byte short. No shorter body may be accepted, so the
  // reader has to check the remaining size before it uses a field.
  for (size_t n = 0; n < body.size(); ++n) {
    PageMapReader reader;
    EXPECT_FALSE(reader.read(reinterpret_cast<const uint8_t*>(body.data()), n)) << n;
  }
  // The length stays right in this copy, so the refusal has to come from checking the offset
  // itself and not from running out of data.
  std::string bad = body;
  bad[7] = static_cast<char>(bad[7] + 1);  // the first map's offset points elsewhere
  PageMapReader reader;
  EXPECT_FALSE(reader.read(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
}

}  // namespace
