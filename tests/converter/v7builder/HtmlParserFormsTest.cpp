// Forms and widgets: the form record's names and index entries, and the
// hooks over a build with indexes (kinds, values, selections, generated
// names, misplaced tags, forms in slave frames).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/OpenFlags.h"
#include "V7BuilderHarness.h"
#include "V7MessageLog.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/v7builder/FormTag.h"

namespace {

using v7check::MessageLog;
using v7check::u8;
using v7test::utf8;

// Every entry of the index in the order made: "LABEL CODE:V,V CODE:V ...".
// (Links to entries, tags 277 and 278, are resolved when the index is
// written and do not show here.)
std::vector<std::string> entries(const MemBuildIndex& index) {
  std::vector<std::string> out;
  // Runs by node number, which is the order the labels were added, so the expected lists depend on
  // the order of writing.
  for (uint32_t node = 0; node < index.get_count(); ++node) {
    uint32_t length = 0;
    const unsigned char* label = index.get_string(node, length);
    std::string line(reinterpret_cast<const char*>(label), length);
    // A label without groups is printed bare, like the "20" and "40" among the expected lines
    // further down.
    if (const MemIndexNode* entry = index.get_entry(static_cast<int32_t>(node))) {
      // Each group is a slice of the entry's value array: code 518 with two values starting at
      // first prints as " 518:10,90".
      entry->for_each_group([&](uint32_t code, uint32_t first, uint32_t count) {
        line += " " + std::to_string(code) + ":";
        for (uint32_t i = 0; i < count; ++i)
          line += (i ? "," : "") + std::to_string(entry->values[first + i]);
      });
    }
    out.push_back(line);
  }
  return out;
}

// The reference and byte length of a text in the index's string table, as
// they follow the field number of a 779 value.
std::string text(MemBuildIndex& index, const std::string& value) {
  uint32_t length = 0;
  // Relies on a text that is already in the table giving back its existing reference. A text not
  // yet there would be added by this call.
  const int32_t reference = index.add_text_string(u8(value), length);
  return std::to_string(reference) + "," + std::to_string(length);
}

TEST(FormTagTest, GeneratedNamesCountFromOneInBaseThirtySix) {
  MemBuildIndex forms(65001);
  FormTag taken;
  // Takes the second generated name in advance, so that the counter has to step over it.
  taken.name = u8("2__form");
  ASSERT_TRUE(taken.register_name(forms));
  // Registering fails for a name already in the index and, just below, for a form without a name.
  EXPECT_FALSE(taken.register_name(forms));
  FormTag unnamed;
  EXPECT_FALSE(unnamed.register_name(forms));
  // The counter belongs to the caller and is raised before each try. Passing the same one on makes
  // the next form start after the last number used.
  int32_t counter = 0;
  ASSERT_TRUE(unnamed.make_unique_name(forms, counter));
  EXPECT_EQ(utf8(unnamed.name), "1__form");
  FormTag next;
  ASSERT_TRUE(next.make_unique_name(forms, counter));
  EXPECT_EQ(utf8(next.name), "3__form");  // 2__form is taken
  EXPECT_EQ(counter, 3);
  // Raised to 36 before use, which is "10" in base 36.
  counter = 35;
  ASSERT_TRUE(next.make_unique_name(forms, counter));
  EXPECT_EQ(utf8(next.name), "10__form");
  // This is 1294; the next number, 1295, is 35 * 36 + 35 and so the last one with two digits,
  // "ZZ".
  counter = 36 * 36 - 2;
  ASSERT_TRUE(next.make_unique_name(forms, counter));
  EXPECT_EQ(utf8(next.name), "ZZ__form");
}

TEST(FormTagTest, GivesUpAfterAThousandTakenNames) {
  MemBuildIndex forms(65001);
  int32_t counter = 0;
  // Takes the numbers 1 to 1000, exactly as many as one call is ready to try.
  for (int i = 0; i < 1000; ++i) {
    FormTag f;
    ASSERT_TRUE(f.make_unique_name(forms, counter));
  }
  FormTag late;
  // Starting again from zero makes all thousand tries hit a taken name.
  counter = 0;
  EXPECT_FALSE(late.make_unique_name(forms, counter));
  EXPECT_EQ(counter, 1000);
  // 1000 is 27 * 36 + 28, and those digits are R and S. The name stays set after the failure, so
  // callers must go by the return value.
  EXPECT_EQ(utf8(late.name), "RS__form");  // 1000 in base 36, the last candidate
}

TEST(FormTagTest, IndexEntriesInTheirOrder) {
  MemBuildIndex forms(65001);
  FormTag f;
  // In the expected lines a 779 value is a field number, a text reference and a length: 0 is the
  // action, 2 the method, 8 the onsubmit text and 3 a widget's value. Field 1 is written with an
  // empty text although nothing was set for it.
  f.name = u8("f");
  f.position.offset = 10;
  f.end_offset = 90;
  f.action = u8("go");
  f.method = u8("post");
  // The two flags come out as the pairs 7,1 and 9,1 of group 519.
  f.auto_submit = true;
  f.persistent = true;
  f.onsubmit = u8("check()");
  WidgetTag box;
  box.name = u8("b");
  box.kind = 4;
  // Written as the pair 5,1 in group 519.
  box.checked = true;
  box.value = u8("on");
  box.position.offset = 20;
  WidgetTag list;
  list.name = u8("s");
  list.kind = 12;
  // Written as the pair 6,2. This widget has no value, so its entry carries no 779 group.
  list.selected_index = 2;
  list.position.offset = 40;
  // The order of the widgets here is the order of their entries. Each is followed by a label made
  // of its offset, "20" for the box and "40" for the list.
  f.widgets.push(box);
  f.widgets.push(list);
  ASSERT_TRUE(f.write_index_entry(forms));
  EXPECT_EQ(entries(forms),
            (std::vector<std::string>{
                // A tag set again right after itself continues its group.
                "f 518:10,90 257:1 779:0," + text(forms, "go") + ",2," + text(forms, "post") +
                    ",1," + text(forms, "") + " 519:7,1,9,1 779:8," + text(forms, "check()"),
                "f.b 258:20 257:4 779:3," + text(forms, "on") + " 519:5,1",
                "20",
                "f.s 258:40 257:12 519:6,2",
                "40",
            }));
}

// A build with indexes whose book lies in the scratch folder.
class FormHooks : public ::testing::Test {
 protected:
  // The book's path is set first and the indexes are made last, so the forms index is ready when a
  // test body starts. EXPECT is used because a fatal assertion cannot return from a constructor.
  FormHooks() {
    b.generator->source_path = u8(b.folder + "/book.opf");
    EXPECT_TRUE(b.generator->reset());
    EXPECT_TRUE(b.generator->reset_indexes(65001, 9, String(), String()));
  }
  // Runs within one test share the build, so form entries add up in the index. A different file
  // name makes the next run another document.
  v7test::Result run(const std::string& body, const std::string& file = "doc.html") {
    return b.run("<html><body>" + body + "</body></html>", true, true, false, file);
  }
  MemBuildIndex& forms() { return b.generator->get_index_collection()->get_forms_index(); }

  // The test framework makes a new fixture for each test, so the index starts out empty every
  // time.
  v7test::Build b;
};

TEST_F(FormHooks, WidgetKinds) {
  const v7test::Result r =
      run("<form name=\"f\"><input name=\"a\"/><input name=\"b\" type=\"text\"/>"
          "<input name=\"c\" type=\"colour\"/><input name=\"d\" type=\"CHECKBOX\"/>"
          "<input name=\"e\" type=\"file\"/><input name=\"g\" type=\"button\"/>"
          "<input name=\"h\" type=\"hidden\"/><input name=\"i\" type=\"reset\"/>"
          "<input name=\"j\" type=\"submit\"/><input name=\"k\" type=\"image\"/>"
          "<input name=\"l\" type=\"radio\"/><select name=\"m\"></select>"
          "<textarea name=\"n\"></textarea><button name=\"o\">b</button></form>");
  ASSERT_TRUE(r.ok);
  // Each item is the widget's letter followed by its kind number. A missing type and the unknown
  // type "colour" both give 2, like "text", and "CHECKBOX" matches in spite of its case.
  std::vector<std::string> kinds;
  for (const std::string& e : entries(forms())) {
    const size_t at = e.find(" 257:");
    // The prefix leaves out the form's own entry and the bare offset labels. From " 257:" the
    // digits run to the next blank, or to the end of the line when this is the last group.
    if (e.rfind("f.", 0) == 0)
      kinds.push_back(e.substr(2, 1) + e.substr(at + 5, e.find(' ', at + 1) - at - 5));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"a2", "b2", "c2", "d4", "e5", "g6", "h7", "i8", "j9",
                                             "k10", "l11", "m12", "n13", "o14"}));
}

struct SelectCase {
  const char* name;
  const char* options;
  std::string value;
  // An index of 0 is not written, so a select whose first option is chosen looks like one with no
  // choice.
  std::string flag;  // the 519 group, or ""
  size_t warnings;   // 14208
};

TEST_F(FormHooks, SelectValueAndIndex) {
  // With B and C both selected, the value comes from the first of them and the index from the
  // last: "B" with 6,2, plus one warning. Without a selection the first option supplies the value.
  // A value attribute goes before the option's text and has its references decoded.
  const SelectCase cases[] = {
      {"two selected",
       "<option>A</option><option selected=\"selected\">B</option>"
       "<option selected=\"selected\">C</option>",
       "B", " 519:6,2", 1},
      {"none selected", "<option value=\"a\">A</option><option>B</option>", "a", "", 0},
      {"first selected", "<option selected=\"selected\">A</option><option>B</option>", "A", "", 0},
      {"value attribute", "<option>A</option><option value=\"v&amp;w\" selected=\"1\">B</option>",
       "v&w", " 519:6,1", 0},
      {"multiple", "<option>A</option>", "A", "", 1},
  };
  int n = 0;
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so that each case counts only its own warnings.
    MessageLog log;
    // The index is shared by all cases, and a form name used twice would be replaced by a
    // generated one, so each case takes its own: s0, s1 and so on.
    const std::string name = "s" + std::to_string(n++);
    const std::string multiple = std::string(c.name) == "multiple" ? " multiple=\"multiple\"" : "";
    run("<form name=\"" + name + "\"><select name=\"x\"" + multiple + ">" + c.options +
            "</select></form>",
        name + ".html");
    std::string found;
    // Cutting at " 257:" drops the stream offset that stands before it. If the select has no
    // entry, found stays empty and the comparison fails.
    for (const std::string& e : entries(forms()))
      if (e.rfind(name + ".x ", 0) == 0) found = e.substr(e.find(" 257:"));
    EXPECT_EQ(found, " 257:12 779:3," + text(forms(), c.value) + c.flag);
    EXPECT_EQ(log.with_code(14208).size(), c.warnings);
  }
}

TEST_F(FormHooks, NamesAndMisplacedTags) {
  MessageLog log;
  const v7test::Result first = run("<form name=\"f\" action=\"a\"><input name=\"q\"/></form>");
  // Five irregular things in one document: a form name already used, a widget without a name, a
  // widget outside a form, an end tag without a start, and a form without a name. Each of the five
  // codes below is expected once.
  const v7test::Result second =
      run("<form name=\"f\"><input value=\"1\" checked=\"checked\"/></form>"
          "<input name=\"loose\"/></form><form>x</form>",
          "two.html");
  // The second "f" and the unnamed form get generated names, written into
  // their start tags; the widgets are written in every case.
  EXPECT_EQ(first.stream, "<body><form name=\"f\" action=\"a\"><input name=\"q\"/></form> ");
  EXPECT_EQ(second.stream,
            "<body><form name=\"1__form\"><input value=\"1\" checked=\"checked\"/></form>"
            "<input name=\"loose\"/></form><form name=\"2__form\">x</form> ");
  EXPECT_EQ(log.with_code(14221).size(), 1u);
  EXPECT_EQ(log.with_code(14217).size(), 1u);
  EXPECT_EQ(log.with_code(14218).size(), 1u);
  EXPECT_EQ(log.with_code(14219).size(), 1u);
  EXPECT_EQ(log.with_code(14216).size(), 1u);
  // Their one value is printed as a name: the document, never the line.
  const std::string two = "\"" + b.folder + "/two.html\"";
  EXPECT_EQ(log.with_code(14216), std::vector<std::string>{"warning 14216 " + two});
  EXPECT_EQ(log.with_code(14217), std::vector<std::string>{"warning 14217 " + two});
  const std::vector<std::string> all = entries(forms());
  // Counts labels beginning with the prefix. The blank in "f " matters, since it keeps widget
  // entries such as "f.q" out of the count.
  const auto starts = [&](const std::string& prefix) {
    size_t count = 0;
    for (const std::string& e : all) count += e.rfind(prefix, 0) == 0;
    return count;
  };
  EXPECT_EQ(starts("f "), 1u);
  EXPECT_EQ(starts("f.q "), 1u);
  EXPECT_EQ(starts("1__form "), 1u);
  EXPECT_EQ(starts("1__form."), 0u);  // the widget without a name
  EXPECT_EQ(starts("2__form "), 1u);
  // A widget outside a form is still written to the stream but gets no index entry.
  EXPECT_EQ(starts("loose"), 0u);
  // The form's offsets are those of its tags in the stream.
  const size_t at = first.stream.find("<form");
  // The second offset is where the end tag begins, not where it ends. Here the start tag is at 6,
  // after "<body>", and 26 bytes of form tag plus 17 of input put the end at 49, giving
  // "518:6,49".
  const size_t end = first.stream.find("</form>");
  EXPECT_EQ(all[0].substr(0, all[0].find(" 257")),
            "f 518:" + std::to_string(at) + "," + std::to_string(end));
}

// A value whose references a Western text cannot hold is kept as written,
// with warning 14207; one it can hold is decoded.
TEST_F(FormHooks, ValuesThatCannotBeDecodedExactly) {
  MessageLog log;
  // &#1046; is a Cyrillic letter with no place in the Western code page; &#233; is the single byte
  // E9 there.
  const std::string markup =
      "<html><body><form name=\"w\"><input name=\"a\" value=\"&#1046;\"/>"
      "<input name=\"b\" value=\"&#233;&amp;\"/></form></body></html>";
  const std::string out_path = b.put("western.out", "");
  RawFile stream;
  ASSERT_TRUE(stream.Open(out_path.c_str(), OPEN_NEW_FILE, 0));
  // Takes the parser through its steps by hand, because the text has to be marked as Western:
  // reset first, then the source file, then the parse.
  b.parser->reset();
  b.parser->set_source_file(u8(b.put("western.html", markup)), 0);
  ParsedString text;
  text.copy(markup.data(), static_cast<uint32_t>(markup.size()), String::ENC_WESTERN);
  text.select_all();
  ASSERT_TRUE(b.parser->parse_to_stream(stream, text, String::ENC_WESTERN, true, true, false));
  stream.Close();
  // One warning for two widgets: the value that could be decoded adds none.
  EXPECT_EQ(log.with_code(14207).size(), 1u);
  String e_acute;
  // The decoded value as two Western bytes. Adding it to the same index gives the reference and
  // length that the entry of "b" must show.
  const char western[] = "\xE9&";
  e_acute.copy(western, 2, String::ENC_WESTERN);
  e_acute.select_all();
  uint32_t length = 0;
  const int32_t decoded = forms().add_text_string(e_acute, length);
  std::string found;
  for (const std::string& e : entries(forms()))
    if (e.rfind("w.b ", 0) == 0) found = e.substr(e.find(" 779:"));
  EXPECT_EQ(found, " 779:3," + std::to_string(decoded) + "," + std::to_string(length));
}

TEST_F(FormHooks, FormInASlaveFrameHasNoOffsets) {
  const v7test::Result r =
      run("<qlv:slave-frame display=\"top\"><form name=\"inner\"><input name=\"w\" value=\"v\"/>"
          "</form></qlv:slave-frame>x");
  ASSERT_TRUE(r.ok);
  // Both entries begin at group 257: neither 518 nor 258 is written, and there is no offset label
  // after the widget. Names, kinds and values are indexed as usual.
  EXPECT_EQ(entries(forms()), (std::vector<std::string>{
                                  "inner 257:1 779:0," + text(forms(), "") + ",2," +
                                      text(forms(), "") + ",1," + text(forms(), ""),
                                  "inner.w 257:2 779:3," + text(forms(), "v"),
                              }));
}

}  // namespace
