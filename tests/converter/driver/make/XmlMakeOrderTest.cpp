// The make table's build order in waves, its checks, its queries and the
// up-to-date test of a step.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "MakeTestSupport.h"
#include "Unicode/String.h"
#include "converter/driver/XmlMake.h"

using namespace maketest;

namespace {

// Short names for the three row kinds, so that a case's rows below read as a small table.
constexpr int32_t P = SXMProductDependency::kProduct;
constexpr int32_t I = SXMProductDependency::kPlainItem;
constexpr int32_t D = SXMProductDependency::kDependency;

// One row for the make table. The id and href are borrowed pointers, so any string they come from
// must live until fill has copied them into String objects. Plain items in the cases use step -1,
// because no step makes them.
struct Entry {
  int32_t kind;
  int32_t item;
  int32_t step;
  const char* id;
  const char* href;
};

// Appends the rows in the order given and clears nothing first, so a second call on the same table
// adds to what is there. Row order matters: build order, error order and lookups all depend on it.
void fill(XmlMake& make, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    SXMProductDependency* entry = make.get_make_table().new_top();
    // A failed ASSERT returns from fill alone, not from the test that called it. The test would
    // then go on with a table that holds only the rows before the failure.
    ASSERT_NE(entry, nullptr);
    *entry = SXMProductDependency();
    entry->kind = e.kind;
    entry->item = e.item;
    entry->step = e.step;
    entry->id = String(e.id, String::ENC_UTF8);
    entry->href = String(e.href, String::ENC_UTF8);
    // Each row gets the same media type, dependencies included, so no case here can tell rows
    // apart by type.
    entry->media_type = String("text/html", String::ENC_UTF8);
  }
}

// Writes the build order as item/step pairs joined by single spaces: the keys {2, 20} and {1, 10}
// become "2/20 1/10". An order without keys gives an empty string.
std::string order_of(const XmlMake& make) {
  std::string out;
  for (const XmlMakeStepKey& key : make.get_build_order())
    out += (out.empty() ? "" : " ") + std::to_string(key.item) + "/" + std::to_string(key.step);
  return out;
}

}  // namespace

// A step joins a wave once the steps that make its inputs have run. In the "three waves" case 1/10
// needs id b from 2/20, and 2/20 needs c.html from 3/30, so the first wave holds only 3/30, the
// next 2/20 and the last 1/10. Steps that are ready together keep their table order, as "3/30 1/10
// 2/20" shows.
TEST(XmlMakeOrderTest, BuildOrderAndChecks) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    bool ok;
    const char* order;
    // The codes expected in the sink, each followed by the id or href it is about. In the cycle
    // case b comes first although its product row is last, because the dependency row that opens
    // the table already names it.
    std::vector<std::string> codes;
  } cases[] = {
      {"empty table", {}, true, "", {}},
      {"plain items only", {{I, 1, -1, "a", "a.html"}, {I, 2, -1, "b", "b.html"}}, true, "", {}},
      {"independent steps keep table order",
       {{P, 3, 30, "c", "c.html"}, {P, 1, 10, "a", "a.html"}, {P, 2, 20, "b", "b.html"}},
       true,
       "3/30 1/10 2/20",
       {}},
      {"a step needing a later item's product runs after it",
       {{D, 1, 10, "x", ""}, {P, 1, 10, "a", "a.html"}, {P, 2, 20, "x", "x.html"}},
       true,
       "2/20 1/10",
       {}},
      {"three waves",
       {{D, 1, 10, "b", ""},
        {P, 1, 10, "a", "a.html"},
        {D, 2, 20, "", "c.html"},
        {P, 2, 20, "b", "b.html"},
        {P, 3, 30, "c", "c.html"}},
       true,
       "3/30 2/20 1/10",
       {}},
      {"ids compare without case",
       {{D, 1, 10, "TOC", ""}, {P, 1, 10, "a", "a.html"}, {P, 2, 20, "toc", "toc.ncx"}},
       true,
       "2/20 1/10",
       {}},
      {"a file no step makes never blocks",
       {{D, 1, 10, "", "outside.css"}, {P, 1, 10, "a", "a.html"}},
       true,
       "1/10",
       {}},
      {"a plain item needs no run but makes its file",
       {{D, 1, 10, "", "p.html"}, {P, 1, 10, "a", "a.html"}, {I, 2, -1, "p", "p.html"}},
       true,
       "1/10",
       {}},
      {"two products of one file",
       {{P, 1, 10, "a", "same.html"}, {P, 2, 20, "b", "same.html"}},
       false,
       "",
       {"E27008 same.html"}},
      {"a plain item after the product of its file is accepted",
       {{P, 1, 10, "a", "same.html"}, {I, 2, -1, "", "same.html"}},
       true,
       "1/10",
       {}},
      {"a product after a plain item of its file",
       {{I, 2, -1, "p", "same.html"}, {P, 1, 10, "a", "same.html"}},
       false,
       "",
       {"E27008 same.html"}},
      {"one id made twice",
       {{P, 1, 10, "dup", "a.html"}, {I, 2, -1, "DUP", "b.html"}},
       false,
       "",
       {"E27008 DUP"}},
      {"a dependency on an unknown id",
       {{D, 1, 10, "ghost", ""}, {P, 1, 10, "a", "a.html"}},
       false,
       "",
       {"E27009 ghost"}},
      {"a cycle names each unbuilt file once, in table order, by id where there is one",
       {{D, 1, 10, "b", ""},
        {P, 1, 10, "a", "a.html"},
        {P, 1, 10, "", "a2.html"},
        {D, 2, 20, "a", ""},
        {D, 2, 20, "", "a2.html"},
        {P, 2, 20, "b", "b.html"}},
       false,
       "",
       {"E27010 b", "E27010 a", "E27010 a2.html"}},
  };
  for (const auto& c : cases) {
    // The sink is not handed to the table, so it has to exist before order_steps runs for the
    // codes to reach it. A new sink and table for each case keep codes and rows from leaking into
    // the next.
    RecordingSink sink;
    XmlMake make;
    fill(make, c.entries);
    EXPECT_EQ(make.order_steps(), c.ok) << c.name;
    if (c.ok) {
      // The order is compared only after success; for a refused table the check below covers it,
      // by expecting that no order is held.
      EXPECT_EQ(order_of(make), c.order) << c.name;
    }
    // The return value and the presence of an order are separate facts: a table of plain items
    // succeeds and still has no build order. Wrapping c.order in std::string makes this a
    // comparison of text; two bare char pointers would be compared by address.
    EXPECT_EQ(make.has_build_order(), std::string(c.order) != "") << c.name;
    EXPECT_EQ(sink.codes, c.codes) << c.name;
  }
}

// The second call has to replace the first result. If it appended instead, the order would read
// "1/10 1/10".
TEST(XmlMakeOrderTest, OrderingAgainStartsFromAnEmptyOrder) {
  XmlMake make;
  fill(make, {{P, 1, 10, "a", "a.html"}});
  ASSERT_TRUE(make.order_steps());
  ASSERT_TRUE(make.order_steps());
  EXPECT_EQ(order_of(make), "1/10");
}

TEST(XmlMakeOrderTest, ProductQueries) {
  XmlMake make;
  fill(make, {{I, 1, -1, "plain", "plain.html"},
              {D, 2, 20, "", "in.css"},
              {P, 2, 20, "toc", "toc.ncx"},
              {P, 3, 30, "one", "one.html"},
              {P, 3, 30, "two", "two.html"}});
  ASSERT_TRUE(make.order_steps());
  // Only the three product rows count; the plain item and the dependency do not.
  EXPECT_EQ(make.count_products(), 3u);
  String id, href, type;
  // The index is zero-based and runs over products alone: 0 is toc, 1 is one and 2 is two, so 3 is
  // the first index out of range.
  ASSERT_TRUE(make.get_product(1, id, href, type));
  EXPECT_EQ(text_of(id), "one");
  EXPECT_EQ(text_of(href), "one.html");
  EXPECT_FALSE(make.get_product(3, id, href, type));
  ASSERT_TRUE(make.find_entry_by_id(String("TOC", String::ENC_UTF8), href, type));
  EXPECT_EQ(text_of(href), "toc.ncx");
  // Plain items can be found by id too, although they are not counted as products.
  ASSERT_TRUE(make.find_entry_by_id(String("Plain", String::ENC_UTF8), href, type));
  EXPECT_EQ(text_of(href), "plain.html");
  // The dependency's href begins with "in", but the lookup goes by id and no row has this one.
  EXPECT_FALSE(make.find_entry_by_id(String("in", String::ENC_UTF8), href, type));
  EXPECT_FALSE(make.find_entry_by_id(String("", String::ENC_UTF8), href, type));
  // A step's product only when it has exactly one.
  const SXMProductDependency* product = make.get_step_product({2, 20});
  // An ASSERT rather than an EXPECT, since the next line dereferences the pointer.
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(text_of(product->id), "toc");
  // Null covers three situations: a step with two products, the key of a plain item, and a key
  // that is not in the table.
  EXPECT_EQ(make.get_step_product({3, 30}), nullptr);
  EXPECT_EQ(make.get_step_product({1, -1}), nullptr);
  EXPECT_EQ(make.get_step_product({9, 9}), nullptr);
}

namespace {

// A scratch folder whose files get explicit modification times.
class TimedFiles {
 public:
  // mkdtemp writes the final name over the X characters, so the template must be a writable array
  // and not a literal. If it fails, path_ stays empty and the destructor removes nothing.
  TimedFiles() {
    char name[] = "/tmp/make-test-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~TimedFiles() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  // Writes the file with its time set to seconds before now; its path.
  std::string make(const std::string& name, int seconds_ago) const {
    const std::string file = path_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before utimes runs. A stream still open could flush later and move the modification time
    // back to now.
    std::ofstream(file) << name;
    const time_t when = std::time(nullptr) - seconds_ago;
    // The two entries are access and modification time. Microseconds are zero, so times differ by
    // whole seconds only, which the same-second case relies on.
    struct timeval times[2] = {{when, 0}, {when, 0}};
    utimes(file.c_str(), times);
    return file;
  }
  // Gives the path without creating the file, which is how the cases name a missing one.
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace

// The dependency "Same" comes first in the table but is passed over, and the product wins over the
// plain item only because its row is earlier.
TEST(XmlMakeOrderTest, FindEntryByIdTakesTheFirstEntryThatIsNotADependency) {
  XmlMake make;
  fill(make, {{D, 2, 20, "Same", "dep.css"},
              {P, 2, 20, "same", "first.html"},
              {I, 4, -1, "SAME", "plain.html"},
              {P, 3, 30, "other", "other.html"}});
  String href, type;
  // Before the table is ordered, and after: the same answers.
  for (int pass = 0; pass < 2; ++pass) {
    // Adds the pass number to failure messages, so a failure before ordering can be told from one
    // after it.
    SCOPED_TRACE(pass);
    ASSERT_TRUE(make.find_entry_by_id(String("sAmE", String::ENC_UTF8), href, type));
    EXPECT_EQ(text_of(href), "first.html");
    ASSERT_TRUE(make.find_entry_by_id(String("OTHER", String::ENC_UTF8), href, type));
    EXPECT_EQ(text_of(href), "other.html");
    // A mere prefix of an existing id must not match.
    EXPECT_FALSE(make.find_entry_by_id(String("sam", String::ENC_UTF8), href, type));
    if (pass == 0) (void)make.order_steps();  // "same" made twice: refused, still answered
  }
  // An entry added after the order is found too.
  fill(make, {{P, 5, 50, "late", "late.html"}});
  // This row came after order_steps, so the lookup cannot rest on what the table held when it was
  // ordered.
  ASSERT_TRUE(make.find_entry_by_id(String("Late", String::ENC_UTF8), href, type));
  EXPECT_EQ(text_of(href), "late.html");
}

// A step is up to date only if its products are strictly newer than its inputs; equal times count
// as out of date. Rows are looked at in table order and a missing file settles the answer at once:
// a missing input gives false, a missing product gives true.
TEST(XmlMakeOrderTest, StepIsOutOfDateByFileTimes) {
  const struct {
    const char* name;
    int input_age;    // seconds ago; -1: no such file
    int product_age;  // seconds ago; -1: no such file
    // Chooses which row comes first. With both files missing this alone decides the result: false
    // when the dependency leads, true when the product does.
    bool dependency_first;
    bool out_of_date;
  } cases[] = {
      {"inputs older than products", 200, 100, true, false},
      {"an input newer than a product", 100, 200, true, true},
      {"input and product of the same second", 100, 100, true, true},
      {"a missing product", 100, -1, true, true},
      {"a missing input listed first ends the test", -1, -1, true, false},
      {"a missing product listed first", -1, -1, false, true},
      {"products first, inputs older", 200, 100, false, false},
      {"products first, an input newer", 100, 200, false, true},
  };
  for (const auto& c : cases) {
    TimedFiles files;
    const std::string input =
        c.input_age >= 0 ? files.make("in.css", c.input_age) : files.path("in.css");
    const std::string product =
        c.product_age >= 0 ? files.make("out.html", c.product_age) : files.path("out.html");
    XmlMake make;
    std::vector<Entry> entries;
    // The row keeps only the pointer from c_str(), which is why input and product are named
    // strings that live to the end of the loop body.
    const Entry dependency{D, 1, 10, "", input.c_str()};
    const Entry made{P, 1, 10, "out", product.c_str()};
    if (c.dependency_first)
      entries = {dependency, made};
    else
      entries = {made, dependency};
    fill(make, entries);
    // The input is a file that no step makes, so it does not block ordering even where it does not
    // exist.
    ASSERT_TRUE(make.order_steps()) << c.name;
    EXPECT_EQ(make.is_step_out_of_date({1, 10}), c.out_of_date) << c.name;
  }
}

// The input is given by id alone, so its file has to be found through the product row with the id
// "made" before times can be compared.
TEST(XmlMakeOrderTest, UnknownStepAndIdInputsForTheUpToDateTest) {
  TimedFiles files;
  const std::string made = files.make("made.html", 300);
  const std::string out = files.make("out.html", 100);
  XmlMake make;
  // Step 1/10 needs the product of step 2/20 by id.
  fill(make,
       {{D, 1, 10, "made", ""}, {P, 1, 10, "out", out.c_str()}, {P, 2, 20, "made", made.c_str()}});
  ASSERT_TRUE(make.order_steps());
  // made.html is 300 seconds old and out.html 100, so the product is the newer one.
  EXPECT_FALSE(make.is_step_out_of_date({1, 10}));
  // A step that is not in the table counts as out of date.
  EXPECT_TRUE(make.is_step_out_of_date({7, 70}));
  // Writes the same path again with an age of 10 seconds, now newer than out.html at 100. The
  // table is neither refilled nor reordered, so the changed answer shows that file times are read
  // anew on each call.
  files.make("made.html", 10);  // rebuilt since
  EXPECT_TRUE(make.is_step_out_of_date({1, 10}));
}
