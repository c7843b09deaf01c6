// The reader's handler; the converter's own is tested in tests/converter/startup.
#ifndef FRAMEWORK_CONVERTER

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Unicode/ErrorHandler.h"
#include "Unicode/ErrorMessages.h"
#include "Unicode/String.h"

namespace fs = std::filesystem;

namespace {

// Stands for a value that was not given, so that the part of the line belonging to it is left out.
constexpr uint32_t kNo = Error::kNoValue;

// Keeps every line the handler composes (and still writes the log).
class CapturingHandler : public ErrorHandler {
 public:
  // Without a path; the largest possible limit keeps it from being reached in tests that look only
  // at lines.
  CapturingHandler() : ErrorHandler(true, 0xFFFFFFFFu) {}
  CapturingHandler(const char* path, bool writing, uint32_t limit)
      : ErrorHandler(path, writing, limit) {}

  // Joins the fragments into one entry, skipping null ones, so each composed message counts as one
  // element of lines. The base version must still be called, or the log file tests would find
  // nothing written.
  void write_stuff(const char* const* fragments, uint32_t count) override {
    std::string line;
    for (uint32_t i = 0; i < count; ++i)
      if (fragments[i]) line += fragments[i];
    lines.push_back(line);
    ErrorHandler::write_stuff(fragments, count);
  }
  // Counts the call before the base class can filter it, which lets a test tell a warning that was
  // filtered from one that was never passed on.
  void write_warning(int32_t code, uint32_t a, uint32_t b, uint32_t c, const String* s1,
                     const String* s2) override {
    ++warning_calls;
    ErrorHandler::write_warning(code, a, b, c, s1, s2);
  }

  // A name registered as short-lived, through the String entry point.
  uint32_t name(const char* text) {
    // Registration gives -1 on failure. The expectation reports that, but the cast value is still
    // returned and the test goes on with it.
    const int id = register_name(String(text, String::ENC_UTF8), Error::PERSIST_SHORT);
    EXPECT_GE(id, 0);
    return static_cast<uint32_t>(id);
  }
  // The placeholder avoids calling back on an empty vector and makes a comparison fail with
  // readable text.
  std::string last() const { return lines.empty() ? "<nothing>" : lines.back(); }

  std::vector<std::string> lines;
  int warning_calls = 0;
};

// Gives each test an empty directory of its own and checks before and after that no handler is
// current. The current handler is shared by the whole process, so one left behind would receive
// the reports of the next test.
class ErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(f_get_error_handler(), nullptr);
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own
    // writable buffer and why pattern holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "errhandler-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    EXPECT_EQ(f_get_error_handler(), nullptr) << "a test left a handler current";
    fs::remove_all(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Reads raw bytes. A missing file gives an empty string, the same as an empty one, so a test
  // that must tell them apart has to ask the file system.
  static std::string get(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

// ---- Error state -----------------------------------------------------------------

TEST_F(ErrorHandlerTest, WithoutHandlerCodesAreOnlyStored) {
  Error e;
  EXPECT_TRUE(e.is_ok());
  e.set_error(Error::kErrContainerMemory);
  EXPECT_EQ(e.get_error(), Error::kErrContainerMemory);
  EXPECT_FALSE(e.is_ok());
  e.set_warning(7);
  e.set_info(3);
  EXPECT_EQ(e.get_warning(), 7);
  EXPECT_EQ(e.get_info(), 3);
  // Without a handler there is no name table, and the answer is -1 instead of an id.
  EXPECT_EQ(Error::register_name(String("name", String::ENC_UTF8), Error::PERSIST_SHORT), -1);
  Error::flush();  // nothing to flush, must not crash
  // Clears the error and the warning together.
  e.reset_ok();
  EXPECT_TRUE(e.is_ok());
  EXPECT_TRUE(e.is_warning_ok());
  EXPECT_EQ(e.get_info(), 3);  // info survives reset_ok
}

TEST_F(ErrorHandlerTest, SettingACodeReportsIt) {
  CapturingHandler h;
  Error e;
  // The first id of a fresh handler; the last check of this test expects the next registration to
  // give the id after it.
  const uint32_t file = h.name("book.opf");
  e.set_error(7, file);
  // The error text is followed by a line break before the file name, while the warning below
  // continues on the same line.
  EXPECT_EQ(h.last(), std::string(kgErrorTexts[7]) + "\r\n      in file: book.opf\r\n");
  e.set_warning(3, file);
  EXPECT_EQ(h.last(), std::string(kgWarningTexts[3]) + "        in file: book.opf\r\n");
  e.set_info(14, 42, 7);
  // The first value is padded to seven digits; the second value, 7, does not appear in the layout
  // of this code.
  EXPECT_EQ(h.last(), std::string(kgInfoTexts[14]) + "  0000042\r\n");
  EXPECT_EQ(h.lines.size(), 3u);
  EXPECT_EQ(Error::register_name(String("x", String::ENC_UTF8), Error::PERSIST_SHORT),
            static_cast<int>(file) + 1);
}

TEST_F(ErrorHandlerTest, EndOfDataWarningIsStoredButNeverReported) {
  CapturingHandler h;
  Error e;
  e.set_warning(Error::kWarnEndOfData);
  EXPECT_EQ(e.get_warning(), Error::kWarnEndOfData);
  // Zero calls, not merely zero lines: the warning stops in Error and does not reach the handler.
  EXPECT_EQ(h.warning_calls, 0);
  // Written directly, warnings 2 and 27 are filtered, like error 91.
  h.write_warning(2, kNo, kNo, kNo, nullptr, nullptr);
  h.write_warning(27, kNo, kNo, kNo, nullptr, nullptr);
  h.write_error(91, kNo, kNo, kNo, nullptr, nullptr);
  EXPECT_TRUE(h.lines.empty());
  EXPECT_TRUE(h.filter_warning(2));
  EXPECT_FALSE(h.filter_warning(3));
  EXPECT_TRUE(h.filter_error(91));
  EXPECT_FALSE(h.filter_error(90));
  EXPECT_FALSE(h.filter_info(0));
}

TEST_F(ErrorHandlerTest, DisabledErrorIgnoresErrorsAndSilencesTheRest) {
  CapturingHandler h;
  Error e;
  e.set_error(20);
  e.disable_errors();
  e.set_error(21);
  // An error set while disabled is dropped entirely, neither stored nor reported.
  EXPECT_EQ(e.get_error(), 20);  // the old code stays
  e.set_warning(8);
  e.set_info(3, 1);
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(e.get_warning(), 0);  // the converter stores nothing while disabled
  EXPECT_EQ(e.get_info(), 0);
#else
  // Warnings and information are still stored while disabled; they are only kept from the handler,
  // as the line count below shows.
  EXPECT_EQ(e.get_warning(), 8);
  EXPECT_EQ(e.get_info(), 3);
#endif
  EXPECT_EQ(h.lines.size(), 1u);  // only the error set before disabling
  e.enable_errors();
  e.set_error(21);
  // The code set while disabled was not remembered; it is stored now because it is set again.
  EXPECT_EQ(e.get_error(), 21);
  EXPECT_EQ(h.lines.size(), 2u);
}

// ---- Handler stack ------------------------------------------------------------------

TEST_F(ErrorHandlerTest, HandlersStack) {
  {
    // Constructing a handler makes it current, and destroying it brings back the one before.
    CapturingHandler outer;
    EXPECT_EQ(f_get_error_handler(), &outer);
    {
      CapturingHandler inner;
      EXPECT_EQ(f_get_error_handler(), &inner);
      // A temporary Error is enough, since the report goes to the current handler and not to one
      // bound to the object. Only the innermost handler receives it.
      Error().set_error(1);
      EXPECT_EQ(inner.lines.size(), 1u);
      EXPECT_TRUE(outer.lines.empty());
    }
    EXPECT_EQ(f_get_error_handler(), &outer);
    // Changes the current handler without destroying outer, which is put back below so that it is
    // current again when its scope ends.
    f_set_error_handler(nullptr);
    EXPECT_EQ(f_get_error_handler(), nullptr);
    f_set_error_handler(&outer);
  }
  EXPECT_EQ(f_get_error_handler(), nullptr);
}

// ---- Name table ---------------------------------------------------------------------

TEST_F(ErrorHandlerTest, ShortLivedNamesReuseSlotsInTurn) {
  auto h = std::make_unique<CapturingHandler>();
  for (int i = 0; i < 400; ++i) {
    // The table has 400 slots. While free ones remain they are taken in order, so on the first
    // pass the id equals the slot number.
    ASSERT_EQ(h->name(("n" + std::to_string(i)).c_str()), static_cast<uint32_t>(i));
  }
  EXPECT_STREQ(h->get_name(0), "n0");
  EXPECT_STREQ(h->get_name(399), "n399");
  // The 401st takes slot 0 again and the next one slot 1; the ids handed out
  // before no longer name those slots.
  const uint32_t again0 = h->name("n400");
  const uint32_t again1 = h->name("n401");
  // The slot is the id modulo 400. Reuse changes the rest of the id, which is how a new id differs
  // from an old one for the same slot.
  EXPECT_EQ(again0 % 400, 0u);
  EXPECT_EQ(again1 % 400, 1u);
  EXPECT_NE(again0, 0u);
  EXPECT_STREQ(h->get_name(again0), "n400");
  EXPECT_STREQ(h->get_name(again1), "n401");
  // The old id 0 still points to slot 0, but the slot now belongs to again0, so no text is
  // returned. Slot 2 has not been reused and keeps its name.
  EXPECT_EQ(h->get_name(0), nullptr);
  EXPECT_EQ(h->get_name(1), nullptr);
  EXPECT_STREQ(h->get_name(2), "n2");
}

TEST_F(ErrorHandlerTest, FreeSlotsFirstThenShortThenLong) {
  // The persistence passed to register_name marks the new name; it does not choose the kind of
  // slot to reuse, so even a long-lived name takes over a short-lived slot first.
  auto h = std::make_unique<CapturingHandler>();
  // Slots 0..199 long-lived, 200..399 short-lived.
  for (int i = 0; i < 400; ++i) {
    const Error::EIdPersistance p = i < 200 ? Error::PERSIST_LONG : Error::PERSIST_SHORT;
    ASSERT_EQ(h->register_name(String("n", String::ENC_UTF8), p), i);
  }
  // A full table reuses short-lived slots before long-lived ones.
  EXPECT_EQ(h->register_name(String("a", String::ENC_UTF8), Error::PERSIST_LONG) % 400, 200);
  // The search goes on after the slot reused last, 200, and so takes 201 although 200 is now
  // long-lived.
  EXPECT_EQ(h->register_name(String("b", String::ENC_UTF8), Error::PERSIST_LONG) % 400, 201);
  // Once only long-lived slots are left, they are reused from their cursor.
  for (int i = 202; i < 400; ++i)
    h->register_name(String("c", String::ENC_UTF8), Error::PERSIST_LONG);
  // The loop above has turned the 198 remaining short-lived slots into long-lived ones, so all 400
  // are long-lived and slot 0 is the first to go.
  EXPECT_EQ(h->register_name(String("d", String::ENC_UTF8), Error::PERSIST_SHORT) % 400, 0);
  // The reused slot 0 is short-lived now, so it goes next.
  EXPECT_EQ(h->register_name(String("e", String::ENC_UTF8), Error::PERSIST_SHORT) % 400, 0);
}

TEST_F(ErrorHandlerTest, SlotsOfOtherPersistenceAreNeverReused) {
  auto h = std::make_unique<CapturingHandler>();
  // A value that is neither free, short nor long. register_name looks for those three kinds only,
  // so slots marked this way stay occupied and a full table of them makes it answer -1.
  const auto kPinned = static_cast<Error::EIdPersistance>(3);
  for (int i = 0; i < 400; ++i)
    ASSERT_EQ(h->register_name_internal("pinned", kPinned, Error::PERSIST_FREE, 0), i);
  EXPECT_EQ(h->register_name(String("x", String::ENC_UTF8), Error::PERSIST_SHORT), -1);
  EXPECT_STREQ(h->get_name(17), "pinned");
}

TEST_F(ErrorHandlerTest, NamesAreCutTo299BytesNeverInsideACharacter) {
  auto h = std::make_unique<CapturingHandler>();
  // Longer than a slot holds, so the last 101 bytes are dropped.
  const std::string ascii(400, 'a');
  EXPECT_EQ(std::string(h->get_name(h->name(ascii.c_str()))), std::string(299, 'a'));
  // 298 bytes and a 2-byte character: the character does not fit whole.
  const std::string split = std::string(298, 'b') + "\xC3\xA9" + "tail";
  EXPECT_EQ(std::string(h->get_name(h->name(split.c_str()))), std::string(298, 'b'));
  // 297 bytes and a two-byte character make exactly 299, so the character is kept whole and only
  // the tail is lost.
  const std::string fits = std::string(297, 'c') + "\xC3\xA9" + "tail";
  EXPECT_EQ(std::string(h->get_name(h->name(fits.c_str()))), std::string(297, 'c') + "\xC3\xA9");
  // Through the C text entry point too.
  const int id =
      h->register_name_internal(ascii.c_str(), Error::PERSIST_SHORT, Error::PERSIST_FREE, 0);
  EXPECT_EQ(std::string(h->get_name(id)).size(), 299u);
}

TEST_F(ErrorHandlerTest, RegisterNameConvertsToUtf8) {
  auto h = std::make_unique<CapturingHandler>();
  // The single Western byte 0xE9 is stored as the two bytes 0xC3 0xA9, so the limit on a name's
  // length applies to the UTF-8 form.
  const int id = h->register_name(String("caf\xE9", String::ENC_WESTERN), Error::PERSIST_SHORT);
  ASSERT_GE(id, 0);
  EXPECT_STREQ(h->get_name(id), "caf\xC3\xA9");
  // Starts from UTF-16: U+00E0 takes two bytes in UTF-8 and U+4E2D three.
  const int wide = h->register_name(String(u"\u00e0 \u4e2d"), Error::PERSIST_SHORT);
  ASSERT_GE(wide, 0);
  EXPECT_STREQ(h->get_name(wide), "\xC3\xA0 \xE4\xB8\xAD");
  // 200 Western bytes become 400 UTF-8 bytes: more than the first buffer
  // holds; the name is kept cut at a character boundary.
  const std::string accents(200, '\xE9');
  const int long_id =
      h->register_name(String(accents.c_str(), String::ENC_WESTERN), Error::PERSIST_SHORT);
  ASSERT_GE(long_id, 0);
  std::string expected;
  // 149 characters of two bytes make 298; a 150th would need 300, one more than the limit of 299.
  for (int i = 0; i < 149; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(std::string(h->get_name(long_id)), expected);
}

TEST_F(ErrorHandlerTest, EmptyStringsRegisterAnEmptyName) {
  auto h = std::make_unique<CapturingHandler>();
  // Leave an old text in slot 0, free it, then register strings without text.
  ASSERT_EQ(h->name("old text"), 0u);
  // Frees the slots, so the next name goes to slot 0, where the old text had been.
  h->purge();
  const int id = h->register_name(String(), Error::PERSIST_SHORT);
  ASSERT_GE(id, 0);
  EXPECT_EQ(id % 400, 0);
  // The empty string must be stored as a name of its own: a null pointer would mean no name, and
  // the old text would be wrong.
  EXPECT_STREQ(h->get_name(id), "");
  const int id2 = h->register_name(String("", String::ENC_UTF8), Error::PERSIST_SHORT);
  EXPECT_STREQ(h->get_name(id2), "");
}

TEST_F(ErrorHandlerTest, RegisterNameInternal) {
  auto h = std::make_unique<CapturingHandler>();
  // The arguments are the text, the persistence the slot gets, the persistence the slot must have
  // now, and the slot from which the search starts.
  EXPECT_EQ(h->register_name_internal("five", Error::PERSIST_LONG, Error::PERSIST_FREE, 5), 5);
  // Starts at 5 again, but that slot is no longer free, so the search moves on to 6.
  EXPECT_EQ(h->register_name_internal("six", Error::PERSIST_SHORT, Error::PERSIST_FREE, 5), 6);
  EXPECT_EQ(h->register_name_internal("wrap", Error::PERSIST_SHORT, Error::PERSIST_FREE, 399), 399);
  // Searching from 0 for a long-lived slot finds 5, the only one so far. Its first reuse adds 400
  // to the id, giving 405.
  EXPECT_EQ(h->register_name_internal("x", Error::PERSIST_LONG, Error::PERSIST_LONG, 0), 5 + 400);
  // No slot of the wanted persistence: -1.
  EXPECT_EQ(
      h->register_name_internal("x", Error::PERSIST_LONG, static_cast<Error::EIdPersistance>(3), 0),
      -1);
  // A null text only re-marks a slot in use: same id, same text.
  EXPECT_EQ(h->register_name_internal(nullptr, Error::PERSIST_LONG, Error::PERSIST_SHORT, 0), 6);
  // Searching from 0, slot 6 was the first short-lived one. It is long-lived now, which lets the
  // last search below find it.
  EXPECT_STREQ(h->get_name(6), "six");
  // Looking for a long-lived slot from slot 6 on finds slot 6 itself.
  EXPECT_EQ(h->register_name_internal("y", Error::PERSIST_SHORT, Error::PERSIST_LONG, 6) % 400, 6);
}

TEST_F(ErrorHandlerTest, GetNameAnswersOnlyForCurrentIds) {
  auto h = std::make_unique<CapturingHandler>();
  const uint32_t id = h->name("kept");
  EXPECT_STREQ(h->get_name(id), "kept");
  EXPECT_EQ(h->get_name(id + 1), nullptr);    // free slot
  // Same slot, but an id that would be valid only after a reuse that has not happened.
  EXPECT_EQ(h->get_name(id + 400), nullptr);  // slot not given out again
  EXPECT_EQ(h->get_name(kNo), nullptr);
  EXPECT_EQ(h->get_name(0x7FFFFFFFu), nullptr);
}

// An object that cached an id must not see its slot's next text.
TEST_F(ErrorHandlerTest, CachedIdOfAReusedSlotNamesNothing) {
  auto h = std::make_unique<CapturingHandler>();
  // Plays the part of an id that an object stored before the names were purged.
  const uint32_t cached = h->name("chapter1.html");
  h->purge();
  const uint32_t other = h->name("other.css");
  // Both ids share a slot, so only the remaining part of the id can tell them apart.
  EXPECT_EQ(other % 400, cached % 400);
  EXPECT_EQ(h->get_name(cached), nullptr);
  h->write_error(7, cached, kNo, kNo, nullptr, nullptr);
  // An id that is no longer current is treated like a value not given: the line ends after the
  // text instead of naming the wrong file.
  EXPECT_EQ(h->last(), std::string(kgErrorTexts[7]) + "\r\n");
  h->write_error(7, other, kNo, kNo, nullptr, nullptr);
  EXPECT_EQ(h->last(), std::string(kgErrorTexts[7]) + "\r\n      in file: other.css\r\n");
}

// ---- Composing lines --------------------------------------------------------------------

TEST_F(ErrorHandlerTest, WorkedExamples) {
  auto h = std::make_unique<CapturingHandler>();
  const uint32_t file = h->name("file.xml");
  const uint32_t node = h->name("node");
  // For this code the values are line, file and node. The node is printed first, and the line
  // number is padded to seven digits.
  h->write_error(19, 12, file, node, nullptr, nullptr);
  EXPECT_EQ(h->last(),
            "Error(parsing): Requested XML node does not exist in memory.\r\n"
            "     <node>     line: 0000012 in file: file.xml\r\n");
  EXPECT_STREQ(h->get_last_file(), "file.xml");
  EXPECT_EQ(h->get_last_line(), 12u);

  // 3000000 bytes are 2.86 MB and are shown as 2, since the fraction is cut off and not rounded.
  // The second value is a percentage padded to three digits.
  h->write_warning(6, 3000000, 45, kNo, nullptr, nullptr);
  EXPECT_EQ(h->last(), "Warning(Storage): Storage trying to allocate 0000002MB  %045\r\n");
  // This warning names neither a file nor a line, so what the error before it left behind must be
  // gone.
  EXPECT_EQ(h->get_last_file(), nullptr);
  EXPECT_EQ(h->get_last_line(), 0u);

  // The two values are the whole part and the hundredths: 45 and 67 give 045.67%.
  h->write_info(32, 45, 67, kNo, nullptr, nullptr);
  EXPECT_EQ(h->last(),
            "Info(tavogen): Final stats - text compressed to (in % of original size):"
            "  045.67%\r\n");
}

// One row describes one call and the line it must give. Numbers and names are both written as
// strings, which value_of turns into the values the handler takes.
struct LineCase {
  char kind;  // 'e', 'w', 'i'
  int code;
  // Values: a number, or a name ("@text" registers text); "" = not given.
  const char* a;
  const char* b;
  const char* c;
  const char* after;  // what follows the code's text (or precedes it: see prefix)
  // For codes whose text is preceded by something, such as the internet errors; left out, it is
  // empty.
  const char* prefix = "";
};

const LineCase kLineCases[] = {
    // Errors.
    {'e', 1, "", "", "", "\r\n"},
    {'e', 19, "", "", "", "\r\n"},
    {'e', 19, "5", "", "", "\r\n     line: 0000005\r\n"},
    {'e', 19, "", "@f", "", "\r\n in file: f\r\n"},
    {'e', 19, "123456789", "", "", "\r\n     line: 3456789\r\n"},
    {'e', 7, "@a.txt", "", "", "\r\n      in file: a.txt\r\n"},
    {'e', 124, "@http://x/", "", "", "\r\n     URL: http://x/\r\n", "Error(internet): "},
    {'e', 117, "@u", "", "", "\r\n     URL: u\r\n", "Error(internet): "},
    {'e', 172, "@item9", "@f", "", "item9\r\n"},
    {'e', 254, "@book", "", "", "book\r\n"},
    {'e', 266, "@a", "@p*q*", "", "a\r\n      in pattern: p*q*\r\n"},
    {'e', 269, "@plugin", "@detail", "", "plugin\r\n     detail\r\n"},
    {'e', 285, "@x", "7", "@z", "  x  z\r\n"},
    {'e', 110, "@path", "42", "", "\r\nline: path     0000042\r\n"},
    {'e', 110, "", "", "", "\r\n"},
    {'e', 203, "3", "@page.asp", "", "\r\n     line: 0000003 in file: page.asp\r\n"},
    {'e', 300, "@x", "", "", "\r\n"},
    // Warnings.
    {'w', 40, "@u", "124", "", " File not found on server.\r\n"},
    {'w', 40, "@u", "131", "", " \r\n"},  // error 131 has no text
    {'w', 40, "@u", "", "", "       URL: u\r\n"},
    {'w', 39, "", "", "", ""},  // no URL: the text alone
    {'w', 3, "", "", "", "\r\n"},
    {'w', 11, "@in.html", "", "", "        in file: in.html\r\n"},
    {'w', 18, "9", "@f", "@p", "     <p>       line: 0000009 in file: f\r\n"},
    {'w', 8, "9", "@f", "@attr", "\r\nattr       line: 0000009 in file: f\r\n"},
    {'w', 8, "", "", "", ""},
    {'w', 112, "@f", "@anchor", "", "anchor\r\n in file: f\r\n"},
    {'w', 112, "", "", "", ""},
    {'w', 76, "@pic.jpg", "", "", "  pic.jpg\r\n"},
    {'w', 158, "", "", "", "\r\n"},
    {'w', 6, "1024", "", "", "0001024 bytes   \r\n"},
    {'w', 6, "1025", "5", "", "0000001KB  %005\r\n"},
    {'w', 6, "1049599", "100", "", "0001024KB  %100\r\n"},
    {'w', 6, "1049600", "", "", "0000001MB  \r\n"},
    {'w', 6, "", "", "", "  \r\n"},
    {'w', 135, "@step", "@why", "", "step\r\n     why\r\n"},
    {'w', 141, "@U+0400", "", "", "                   U+0400\r\n"},
    {'w', 5, "1", "2", "3", "\r\n"},
    // Information.
    {'i', 16, "3", "@idx", "", "  0000003 Index name: idx\r\n"},
    {'i', 19, "", "@key", "", "   Key type: key\r\n"},
    {'i', 16, "", "", "", "  "},
    {'i', 3, "1234", "", "", "  0001234\r\n"},
    {'i', 12, "@img.png", "", "", " \"img.png\"\r\n"},
    {'i', 33, "", "", "", " \"\"\r\n"},
    {'i', 39, "@U+0000", "", "", "U+0000\r\n"},
    {'i', 34, "7", "", "", "7\r\n"},
    {'i', 34, "12", "", "", "\r\n"},
    {'i', 65, "5", "3", "", "  005.03%\r\n"},
    {'i', 44, "1234", "5", "", "  000001234 bytes 000000005 records \r\n"},
    {'i', 66, "1", "2", "", "  000000001 bytes 000000002 entries \r\n"},
    {'i', 82, "@a", "@b", "", "a\r\n     b\r\n"},
    {'i', 81, "@item", "@plug", "", "item plugin: plug\r\n"},
    {'i', 81, "@item", "", "", "item"},
    {'i', 4, "@f.html", "", "", "     URL: f.html\r\n"},
    {'i', 4, "", "", "", "\r\n"},
    {'i', 115, "@x.xsl", "", "", " \"x.xsl\"\r\n"},
    {'i', 88, "", "", "", "\r\n"},
};

uint32_t value_of(CapturingHandler& h, const char* v) {
  // An empty string and the number 0 differ: the first leaves the value out, while 0 would be
  // passed on as a number.
  if (v[0] == '\0') return kNo;
  // Registers in the handler of the current row, so the id is valid only for that handler.
  if (v[0] == '@') return h.name(v + 1);
  return static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
}

TEST_F(ErrorHandlerTest, LinesFollowTheLayoutOfTheirCode) {
  for (const LineCase& c : kLineCases) {
    // A new handler for each row gives an empty name table and an empty list of lines, on which
    // the check for exactly one line depends.
    auto h = std::make_unique<CapturingHandler>();
    const uint32_t a = value_of(*h, c.a), b = value_of(*h, c.b), v = value_of(*h, c.c);
    const char* text = nullptr;
    switch (c.kind) {
      case 'e':
        h->write_error(c.code, a, b, v, nullptr, nullptr);
        text = kgErrorTexts[c.code];
        break;
      case 'w':
        h->write_warning(c.code, a, b, v, nullptr, nullptr);
        text = kgWarningTexts[c.code];
        break;
      default:
        h->write_info(c.code, a, b, v, nullptr, nullptr);
        text = kgInfoTexts[c.code];
        break;
    }
    // Some codes in range have no text; they still give a line made of the layout alone.
    const std::string expected = std::string(c.prefix) + (text ? text : "") + c.after;
    // Must stop the test on failure, because the next check reads the first line.
    ASSERT_EQ(h->lines.size(), 1u) << c.kind << c.code;
    EXPECT_EQ(h->lines[0], expected) << c.kind << c.code << " a=" << c.a << " b=" << c.b;
  }
}

TEST_F(ErrorHandlerTest, LastFileAndLineFollowTheLastLine) {
  auto h = std::make_unique<CapturingHandler>();
  const uint32_t f = h->name("f.html");
  // Here the first value is the line number and the second the file; in error 7 below, the first
  // value is the file and no line number exists.
  h->write_warning(9, 77, f, kNo, nullptr, nullptr);
  EXPECT_STREQ(h->get_last_file(), "f.html");
  EXPECT_EQ(h->get_last_line(), 77u);
  h->write_error(7, f, kNo, kNo, nullptr, nullptr);
  EXPECT_STREQ(h->get_last_file(), "f.html");
  EXPECT_EQ(h->get_last_line(), 0u);
  h->write_info(4, f, kNo, kNo, nullptr, nullptr);
  // Information 4 prints the same name as a URL, and a URL does not count as the last file.
  EXPECT_EQ(h->get_last_file(), nullptr);
  // Sets the last line to 5, so that the 0 below must come from the call that writes nothing.
  h->write_warning(9, 5, kNo, kNo, nullptr, nullptr);
  h->write_error(-1, kNo, kNo, kNo, nullptr, nullptr);  // cleared even when nothing is written
  EXPECT_EQ(h->get_last_line(), 0u);
}

TEST_F(ErrorHandlerTest, EveryTextStartsItsLine) {
  auto h = std::make_unique<CapturingHandler>();
  for (int code = 0; code <= 304; ++code) {
    // Codes without text have nothing to compare, and 91 is filtered; for either, last could
    // return the line of an earlier code.
    if (!kgErrorTexts[code] || code == 91) continue;
    h->write_error(code, kNo, kNo, kNo, nullptr, nullptr);
    // Errors 117 to 131 carry this prefix in front of their text.
    const std::string prefix = code >= 117 && code <= 131 ? "Error(internet): " : "";
    // Searching backwards from position 0 can match only at the start, so 0 means that the line
    // begins with the text.
    EXPECT_EQ(h->last().rfind(prefix + kgErrorTexts[code], 0), 0u) << code;
  }
  for (int code = 0; code <= 159; ++code) {
    if (!kgWarningTexts[code] || code == 2 || code == 27) continue;
    h->write_warning(code, kNo, kNo, kNo, nullptr, nullptr);
    EXPECT_EQ(h->last().rfind(kgWarningTexts[code], 0), 0u) << code;
  }
  for (int code = 0; code <= 116; ++code) {
    if (!kgInfoTexts[code]) continue;
    h->write_info(code, kNo, kNo, kNo, nullptr, nullptr);
    EXPECT_EQ(h->last().rfind(kgInfoTexts[code], 0), 0u) << code;
  }
}

TEST_F(ErrorHandlerTest, CodesOutsideTheTablesWriteNothing) {
  auto h = std::make_unique<CapturingHandler>();
  // The smallest 32-bit integer is written as a difference because its digits alone do not fit an
  // int before the sign is applied. Negative codes matter most here, since they would index before
  // the start of a table.
  const int32_t codes[] = {-1, -2147483647 - 1, 305, 306, 1000, 2147483647};
  for (int32_t code : codes) h->write_error(code, 1, 2, 3, nullptr, nullptr);
  for (int32_t code : {-1, -400, 160, 161, 5000}) h->write_warning(code, 1, 2, 3, nullptr, nullptr);
  for (int32_t code : {-1, -100, 117, 118, 7000}) h->write_info(code, 1, 2, 3, nullptr, nullptr);
  EXPECT_TRUE(h->lines.empty());
  // The highest codes that are composed at all.
  h->write_error(304, kNo, kNo, kNo, nullptr, nullptr);
  h->write_warning(159, kNo, kNo, kNo, nullptr, nullptr);
  h->write_info(116, kNo, kNo, kNo, nullptr, nullptr);
  // The tables end at 304, 159 and 116. These three codes have no text but are in range, so each
  // gives a bare line end.
  EXPECT_EQ(h->lines, (std::vector<std::string>{"\r\n", "\r\n", "\r\n"}));
  // An Error passes any code on; the handler still writes nothing.
  Error e;
  e.set_error(-5);
  e.set_warning(99999);
  // Error stores the code without checking its range; only the handler rejects it.
  EXPECT_EQ(e.get_error(), -5);
  EXPECT_EQ(h->lines.size(), 3u);
}

// ---- Log file ---------------------------------------------------------------------------

const std::string kMark = "\xFF\xFE";

TEST_F(ErrorHandlerTest, LogStartsWithTheMarkThenHoldsUtf8Lines) {
  const std::string log = path("log.txt");
  {
    auto h = std::make_unique<CapturingHandler>(log.c_str(), true, 100000);
    ASSERT_TRUE(h->is_active());
    // Written data becomes visible in the file only after a flush, so each read of a log that is
    // still open is preceded by one.
    Error::flush();
    EXPECT_EQ(get(log), kMark);
    const uint32_t f = h->name("d\xC3\xA9j\xC3\xA0.html");
    Error().set_error(7, f);
    Error::flush();  // visible to other readers before the handler goes
    EXPECT_EQ(get(log), kMark + kgErrorTexts[7] + "\r\n      in file: d\xC3\xA9j\xC3\xA0.html\r\n");
    // Not flushed on purpose of the test: the checks after the scope expect it in the file, so
    // destroying the handler must write out what is pending.
    Error().set_info(29);
  }
  // Read after the handler is gone, so its file is closed and complete.
  const std::string bytes = get(log);
  EXPECT_EQ(bytes.rfind(kMark + kgErrorTexts[7], 0), 0u);
  const std::string info = std::string(kgInfoTexts[29]) + "\r\n";
  ASSERT_GT(bytes.size(), info.size());
  EXPECT_EQ(bytes.substr(bytes.size() - info.size()), info);
}

TEST_F(ErrorHandlerTest, LogIsCreatedAnewAndEmptyWithoutWriting) {
  const std::string log = path("log.txt");
  // The temporary stream closes at the end of the statement, so the old content is on disk before
  // the handler opens the same path.
  std::ofstream(log) << "previous run";
  {
    auto h = std::make_unique<CapturingHandler>(log.c_str(), false, 100000);
    EXPECT_TRUE(h->is_active());
    Error().set_error(1);
    EXPECT_EQ(h->lines.size(), 1u);  // composed, but not written
    // Must add nothing: with writing off the log never received its mark, and the file has to stay
    // empty.
    h->purge();
  }
  EXPECT_EQ(get(log), "");
}

// The limit counts the mark; emptying does not write it again.
TEST_F(ErrorHandlerTest, LogReachingItsLimitIsEmptiedBeforeTheNextLine) {
  const std::string log = path("log.txt");
  // The size is compared before a line is written, not after. With the mark the log holds 2, 38
  // and 74 bytes before the three lines, all below 100, so the third is still written and takes it
  // to 110. The next line finds the limit passed and empties the log first.
  auto h = std::make_unique<CapturingHandler>(log.c_str(), true, 100);
  const std::string line1 = std::string(kgErrorTexts[1]) + "\r\n";  // 36 bytes
  for (int i = 0; i < 3; ++i) Error().set_error(1);                 // 110 bytes: over the limit
  Error::flush();
  EXPECT_EQ(get(log), kMark + line1 + line1 + line1);
  Error().set_error(3);
  Error::flush();
  // Only the new line is left, without the mark, because emptying goes back to length 0.
  EXPECT_EQ(get(log), std::string(kgErrorTexts[3]) + "\r\n");
  // Without its mark the log is emptied, never lengthened, by purge.
  h->purge();
  h->flush();
  EXPECT_EQ(get(log), "");
  h.reset();
}

TEST_F(ErrorHandlerTest, PurgeForgetsNamesAndCutsTheLogBackToTheMark) {
  const std::string log = path("log.txt");
  auto h = std::make_unique<CapturingHandler>(log.c_str(), true, 100000);
  const uint32_t id = h->name("gone");
  Error().set_error(1);
  // Goes back to just after the mark, so the line for error 1 must not appear in any of the later
  // comparisons.
  h->purge();
  EXPECT_EQ(h->get_name(id), nullptr);
  // The freed table is filled from slot 0 again, though under a new id, since the old one must not
  // find this name.
  EXPECT_EQ(h->name("first again") % 400, 0u);
  Error().set_error(4);
  h->flush();
  EXPECT_EQ(get(log), kMark + kgErrorTexts[4] + "\r\n");
  // Purging again after new output must work the same way, so the next comparison holds only the
  // mark and error 5.
  h->purge();
  Error().set_error(5);
  h->flush();
  EXPECT_EQ(get(log), kMark + kgErrorTexts[5] + "\r\n");
  h->purge();
  h->flush();
  EXPECT_EQ(get(log), kMark);
}

TEST_F(ErrorHandlerTest, LogThatCannotBeOpenedLeavesTheHandlerInactive) {
  // The parent directories do not exist and are not created, so opening the file fails.
  const std::string log = path("no/such/dir/log.txt");
  auto h = std::make_unique<CapturingHandler>(log.c_str(), true, 100000);
  EXPECT_FALSE(h->is_active());
  // The handler is current even though it is inactive, so a current handler does not mean that
  // messages are recorded.
  EXPECT_EQ(f_get_error_handler(), h.get());
  const int id = h->register_name(String("x", String::ENC_UTF8), Error::PERSIST_SHORT);
  EXPECT_EQ(id, 0);  // the table is there, but names are not answered
  EXPECT_EQ(h->get_name(0), nullptr);
  // Still reported to the handler, which composes nothing while inactive; lines therefore stays
  // empty, unlike the case with writing turned off, where lines are composed.
  Error().set_error(1);
  Error::flush();
  h->purge();
  EXPECT_TRUE(h->lines.empty());
  EXPECT_FALSE(fs::exists(log));
}

}  // namespace

#endif  // FRAMEWORK_CONVERTER
