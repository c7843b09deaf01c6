// Lazy JSON: with lazy off the parser equals the installed cJSON and
// Python's json on the texts of tests/data/json; lazy objects, their
// expansion and the typed accessors as a table of edge cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/json/LazyJson.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

// Reads the bytes without newline conversion. A path that cannot be opened gives an empty string,
// not an error.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string printedBy(char* (*print)(const cJSON*), const cJSON* item) {
  char* text = print(item);
  std::string out = text ? text : "<none>";
  cJSON_free(text);
  return out;
}

std::vector<std::filesystem::path> texts(const char* folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/json/" + folder))
    out.push_back(entry.path());
  // Directory iteration has no defined order; sorting makes every run handle the files in the same
  // sequence.
  std::sort(out.begin(), out.end());
  return out;
}

// Each valid text is parsed by both C parsers and compared at once, while the Python comparison is
// only collected in the loop and run in a single process afterwards.
TEST(LazyJson, EagerParseEqualsInstalledCJsonAndPython) {
  testsupport::ScratchFolder scratch("lazyjson");
  std::string pairs;
  std::vector<std::string> names;
  for (const auto& path : texts("valid")) {
    const std::string text = readText(path);
    cJSON* ours = lazyjson::cJSON_Parse(text.c_str(), false);
    cJSON* theirs = ::cJSON_Parse(text.c_str());
    ASSERT_NE(theirs, nullptr) << path;
    ASSERT_NE(ours, nullptr) << path;
    // The installed printer prints both trees here, so a difference can only come from parsing.
    // The next comparison then puts lazyjson's own formatted printer against the installed one.
    const std::string printed = printedBy(::cJSON_PrintUnformatted, ours);
    EXPECT_EQ(printed, printedBy(::cJSON_PrintUnformatted, theirs)) << path;
    EXPECT_EQ(printedBy(lazyjson::cJSON_Print, ours), printedBy(::cJSON_Print, theirs)) << path;
    cJSON_Delete(ours);
    cJSON_Delete(theirs);
    const std::string out = scratch.file(path.filename().string());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the Python script opens it.
    std::ofstream(out, std::ios::binary) << printed;
    // Input path and printed file are appended as a pair in the same step as the name, so verdict
    // i belongs to names[i].
    pairs += " " + testsupport::quoted(path.string()) + " " + testsupport::quoted(out);
    names.push_back(path.filename().string());
  }
  const auto run = testsupport::run_command(
      testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
      testsupport::quoted(std::string(ORACLES_DIR) + "/json_same.py") + pairs);
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> verdicts = testsupport::split_lines(run.out);
  // Must stop the test on a mismatch, since the loop below indexes verdicts by the position in
  // names.
  ASSERT_EQ(verdicts.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(verdicts[i], "same") << names[i];

  for (const auto& path : texts("invalid")) {
    const std::string text = readText(path);
    EXPECT_EQ(::cJSON_Parse(text.c_str()), nullptr) << path;
    EXPECT_EQ(lazyjson::cJSON_Parse(text.c_str(), false), nullptr) << path;
    // Lazily an object's inside is read only at its first lookup.
    cJSON* lazy = lazyjson::cJSON_Parse(text.c_str(), true);
    // Both outcomes are accepted for a malformed text: null, or a captured object whose fault lies
    // inside. The lookup's result is not compared; it only has to get through the broken inside
    // without crashing.
    if (lazy) {
      EXPECT_EQ(lazyjson::typeNumber(lazy), 7) << path;
      lazyjson::cJSON_GetObjectItem(lazy, "a");
    }
    cJSON_Delete(lazy);
  }
}

TEST(LazyJson, TrailingTextAndNumbersAsInstalledCJson) {
  // cJSON takes the first value and ignores what follows.
  const char* const cases[] = {"1.2.3",
                               "nullx",
                               "[1] [2]",
                               "{} x",
                               "\"a\"\"b\"",
                               "-",
                               "1e",
                               "0x10",
                               "  7 ",
                               "[1e400]",
                               "[-1e400]",
                               "[1"
                               "2345678901234567890123456789012345678901234567890"
                               "12345678901234567890]"};
  // The last entry has no commas between its literals, so they join into one array holding a
  // 70-digit number. 1e400 is beyond the largest double, about 1.8e308.
  for (const char* text : cases) {
    cJSON* ours = lazyjson::cJSON_Parse(text, false);
    cJSON* theirs = ::cJSON_Parse(text);
    // No verdict is written down for these texts: whatever the installed library accepts or
    // refuses is the expected answer.
    EXPECT_EQ(ours == nullptr, theirs == nullptr) << text;
    if (ours && theirs) {
      EXPECT_EQ(printedBy(::cJSON_PrintUnformatted, ours),
                printedBy(::cJSON_PrintUnformatted, theirs))
          << text;
      // This compares the root item only, so it matters for bare numbers such as "1.2.3". Numbers
      // inside the array cases are covered by the printed text.
      EXPECT_EQ(ours->valueint, theirs->valueint) << text;
    }
    cJSON_Delete(ours);
    cJSON_Delete(theirs);
  }
}

TEST(LazyJson, NestingPastTheLimitFails) {
  // Brackets count against the limit in both modes, because only objects are captured lazily;
  // arrays are descended into at once.
  for (const bool lazy : {false, true}) {
    // The limit is inclusive: exactly kMaxNestingDepth brackets parse, one more fails.
    const int limit = lazyjson::kMaxNestingDepth;
    const std::string ok = std::string(limit, '[') + std::string(limit, ']');
    const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    cJSON* root = lazyjson::cJSON_Parse(ok.c_str(), lazy);
    EXPECT_NE(root, nullptr);
    cJSON_Delete(root);
    EXPECT_EQ(lazyjson::cJSON_Parse(deep.c_str(), lazy), nullptr);
    // Far deeper than any stack would take.
    const std::string huge = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_EQ(lazyjson::cJSON_Parse(huge.c_str(), lazy), nullptr);
  }
  // A lazy object of deep braces is captured without recursion and
  // expands one level at a time.
  std::string braces;
  // Builds {"a":{"a": ... 1}} with 100000 objects, each the only member of the one around it.
  for (int i = 0; i < 100000; ++i) braces += "{\"a\":";
  braces += "1" + std::string(100000, '}');
  cJSON* root = lazyjson::cJSON_Parse(braces.c_str(), true);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(lazyjson::typeNumber(root), 7);
  // This lookup expands the root alone; its member is again a captured text, holding the remaining
  // 99999 objects.
  cJSON* a = lazyjson::cJSON_GetObjectItem(root, "a");
  EXPECT_EQ(lazyjson::typeNumber(a), 7);
  // Only one level was expanded, so the tree is shallow here. cJSON_Delete recurses into children,
  // and a fully expanded tree of this depth would take one stack frame per level.
  cJSON_Delete(root);
}

TEST(LazyJson, LazyObjectsAndAccessors) {
  const char* text =
      "{ \"targetId\" : \"panel-2\", \"sourceId\":{\"k\": [1, {\"x\":2}] },"
      " \"ordinal\":12.9, \"str12\":\"12\", \"flag\":true, \"off\":false,"
      " \"none\":null, \"list\":[{\"in\":1}, 2] }";
  cJSON* root = lazyjson::cJSON_Parse(text, true);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(lazyjson::typeNumber(root), 7);
  // An unexpanded object answers yes to both questions: it is an object by meaning, but is held as
  // its source text, which the string accessor returns. These checks have to come before the first
  // lookup, which ends that state.
  EXPECT_TRUE(lazyjson::cJSON_is_val_object(root));
  EXPECT_TRUE(lazyjson::cJSON_is_val_string(root));
  EXPECT_STREQ(lazyjson::cJSON_get_string_val(root), text);
  // Never looked up: printed exactly as read, spacing included.
  EXPECT_EQ(printedBy(lazyjson::cJSON_Print, root), text);
  EXPECT_EQ(printedBy(lazyjson::cJSON_PrintUnformatted, root), text);

  bool found = false;
  // The first lookup expands the root in place: its type number goes from 7 to 6 and its source
  // text is no longer available as a string.
  EXPECT_STREQ(lazyjson::cJSON_GetStringItem(root, "targetId", &found), "panel-2");
  EXPECT_TRUE(found);
  EXPECT_EQ(lazyjson::typeNumber(root), 6);
  EXPECT_EQ(lazyjson::cJSON_get_string_val(root), nullptr);

  // One row is one member name with the answer expected from each typed accessor. An accessor
  // asked for the wrong type reports not found and gives null, 0, 0.0 or false.
  struct Case {
    const char* name;
    int type;            // of the member
    const char* string;  // cJSON_GetStringItem
    bool stringFound;
    int integer;  // cJSON_GetIntItem
    bool intFound;
    double real;
    bool boolean;
    bool boolFound;
  };
  const Case cases[] = {
      {"sourceId", 7, "{\"k\": [1, {\"x\":2}] }", true, 0, false, 0.0, false, false},
      {"ORDINAL", 3, nullptr, false, 12, true, 12.9, false, false},
      {"str12", 4, "12", true, 0, false, 0.0, false, false},
      {"flag", 1, nullptr, false, 0, false, 0.0, true, true},
      {"off", 0, nullptr, false, 0, false, 0.0, false, true},
      {"none", 2, nullptr, false, 0, false, 0.0, false, false},
      {"list", 5, nullptr, false, 0, false, 0.0, false, false},
      {"missing", -1, nullptr, false, 0, false, 0.0, false, false},
  };
  // Names match without regard to case, so ORDINAL finds "ordinal", whose 12.9 reads as the
  // integer 12. "str12" stays a string and is not converted to a number. "sourceId" remains 7
  // through all its lookups, because looking up a member in the root does not expand that member.
  for (const Case& c : cases) {
    EXPECT_EQ(lazyjson::typeNumber(lazyjson::cJSON_GetObjectItem(root, c.name)), c.type) << c.name;
    // The flag starts as the opposite of the expected value, so an accessor that leaves it
    // unwritten fails the check.
    bool f = !c.stringFound;
    EXPECT_STREQ(lazyjson::cJSON_GetStringItem(root, c.name, &f), c.string) << c.name;
    EXPECT_EQ(f, c.stringFound) << c.name;
    f = !c.intFound;
    EXPECT_EQ(lazyjson::cJSON_GetIntItem(root, c.name, &f), c.integer) << c.name;
    EXPECT_EQ(f, c.intFound) << c.name;
    EXPECT_EQ(lazyjson::cJSON_GetDoubleItem(root, c.name), c.real) << c.name;
    f = !c.boolFound;
    EXPECT_EQ(lazyjson::cJSON_GetBoolItem(root, c.name, &f), c.boolean) << c.name;
    EXPECT_EQ(f, c.boolFound) << c.name;
  }
  // Objects inside arrays are lazy too; one level expands per lookup.
  cJSON* list = lazyjson::cJSON_GetObjectItem(root, "list");
  EXPECT_EQ(lazyjson::typeNumber(list->child), 7);
  cJSON* source = lazyjson::cJSON_GetObjectItem(root, "sourceId");
  // Expands sourceId by one level: k becomes a real array, while the object that is its second
  // element is still captured text.
  cJSON* k = lazyjson::cJSON_GetObjectItem(source, "k");
  EXPECT_EQ(lazyjson::typeNumber(k), 5);
  EXPECT_EQ(lazyjson::typeNumber(k->child->next), 7);
  // The typed accessor expands a lazy item by itself, with no separate lookup before it.
  EXPECT_EQ(lazyjson::cJSON_GetIntItem(k->child->next, "X"), 2);
  cJSON_Delete(root);

  // Null items and objects.
  EXPECT_EQ(lazyjson::cJSON_GetObjectItem(nullptr, "a"), nullptr);
  EXPECT_FALSE(lazyjson::cJSON_is_val_bool(nullptr));
  EXPECT_FALSE(lazyjson::cJSON_is_val_object(nullptr));
  EXPECT_EQ(lazyjson::cJSON_get_int_val(nullptr), 0);
  EXPECT_EQ(lazyjson::cJSON_get_string_val(nullptr), nullptr);
  // Starts true to prove that a null object still gets the flag written.
  bool f = true;
  EXPECT_EQ(lazyjson::cJSON_GetStringItem(nullptr, "a", &f), nullptr);
  EXPECT_FALSE(f);
  EXPECT_EQ(lazyjson::cJSON_Parse(nullptr, true), nullptr);
}

TEST(LazyJson, BracesInStringsDoNotCount) {
  cJSON* root = lazyjson::cJSON_Parse("{\"a\":1,\"b\":\"}\",\"c\":2}", true);
  ASSERT_NE(root, nullptr);
  // A capture that counted the brace inside the string would end at {"a":1,"b":"} and lose member
  // c.
  EXPECT_STREQ(lazyjson::cJSON_get_string_val(root), "{\"a\":1,\"b\":\"}\",\"c\":2}");
  EXPECT_STREQ(lazyjson::cJSON_GetStringItem(root, "b"), "}");
  EXPECT_EQ(lazyjson::cJSON_GetIntItem(root, "c"), 2);
  cJSON_Delete(root);
  // An escaped quote does not end the string; an escaped backslash does.
  const std::pair<const char*, const char*> cases[] = {
      {"[{\"b\":\"\\\"}\"}, 1]", "\"}"},
      {"[{\"b\":\"\\\\\"}, 1]", "\\"},
      {"[{\"b\":\"{{\"}]", "{{"},
  };
  // In the first text the backslash hides the quote after it, so the brace that follows is still
  // string content. In the second the two backslashes form a pair, so the next quote closes the
  // string and the brace closes the object. In the third, counting the braces in the string would
  // leave the object two levels open.
  for (const auto& [text, value] : cases) {
    root = lazyjson::cJSON_Parse(text, true);
    ASSERT_NE(root, nullptr) << text;
    EXPECT_STREQ(lazyjson::cJSON_GetStringItem(root->child, "b"), value) << text;
    cJSON_Delete(root);
  }
  // Unbalanced text is no object, and the capture never reads past the end.
  for (const char* text : {"{\"b\":\"{\"", "{\"b\":\"}", "{\"b\":\"\\", "{{}", "[{\"a\":\"x\\\"}]"})
    EXPECT_EQ(lazyjson::cJSON_Parse(text, true), nullptr) << text;
  // A captured text that is no object fails its expansion only.
  root = lazyjson::cJSON_Parse("[{\"a\" 1}]", true);
  // The braces balance, so the capture succeeds; the missing colon is noticed only when the lookup
  // expands the object.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(lazyjson::cJSON_GetObjectItem(root->child, "a"), nullptr);
  // A failed expansion leaves no half-read members attached to the item.
  EXPECT_EQ(root->child->child, nullptr);
  cJSON_Delete(root);
}

TEST(LazyJson, TypeNumbersMapToInstalledFlags) {
  const std::pair<const char*, int> cases[] = {{"false", 0}, {"true", 1}, {"null", 2}, {"3", 3},
                                               {"\"s\"", 4}, {"[]", 5},   {"{}", 6}};
  // The installed library stores types as single bits, and typeNumber gives the bit's position:
  // cJSON_Number is 1 << 3 and maps to 3, cJSON_Object is 1 << 6 and maps to 6.
  for (const auto& [text, type] : cases) {
    cJSON* eager = lazyjson::cJSON_Parse(text, false);
    EXPECT_EQ(lazyjson::typeNumber(eager), type) << text;
    cJSON_Delete(eager);
  }
  cJSON* lazy = lazyjson::cJSON_Parse("{}", true);
  // A captured object is marked with the installed library's raw type, bit 7, which is why its
  // type number is 7 until it is expanded.
  EXPECT_EQ(lazy->type, cJSON_Raw);
  EXPECT_EQ(lazyjson::typeNumber(lazy), 7);
  cJSON_Delete(lazy);
  EXPECT_EQ(lazyjson::typeNumber(nullptr), -1);
}

}  // namespace
