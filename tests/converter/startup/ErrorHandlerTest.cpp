// The converter's Error record and base ErrorHandler: storing codes,
// composition limits, filters, the name table and the log file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "HandlerTestSupport.h"
#include "Unicode/String.h"
#include "converter/startup/ErrorHandler.h"

namespace fs = std::filesystem;
using namespace handler_test;

namespace {

// Reads in binary mode, so "\r\n" and the mark arrive byte for byte. A file that cannot be opened
// also gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test must start and end without a current handler. The handlers are locals of the test
// body, so they are destroyed before TearDown looks; one left behind would receive the messages of
// later tests.
class ConverterErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(f_get_error_handler(), nullptr); }
  void TearDown() override { EXPECT_EQ(f_get_error_handler(), nullptr); }
};

// ---- Error record ---------------------------------------------------------------

TEST_F(ConverterErrorHandlerTest, WithoutHandlerOnlyCodesAreStored) {
  Error error;
  error.set_error(2001);
  error.set_warning(3005, 1, 2, 3, 4);
  error.set_info(1002, 7);
  EXPECT_EQ(error.get_error(), 2001);
  EXPECT_FALSE(error.is_ok());
  EXPECT_EQ(error.get_warning(), 3005);
  EXPECT_EQ(error.get_info(), 1002);
  // Without a handler there is no name table, so registration answers -1 instead of a slot number.
  EXPECT_EQ(Error::register_name(String("a.html", String::ENC_UTF8), Error::PERSIST_SHORT), -1);
  Error::open_pipe(10);  // nothing to bind to
  Error::close_thread_pipe();
  // Clears the error and the warning but not the info code, which is still 1002 below.
  error.reset_ok();
  EXPECT_TRUE(error.is_ok());
  EXPECT_TRUE(error.is_warning_ok());
  EXPECT_EQ(error.get_info(), 1002);
}

TEST_F(ConverterErrorHandlerTest, DisabledErrorStoresNothingAndReportsNothing) {
  auto handler = std::make_unique<CapturingHandler>();
  Error error;
  error.set_error(30002);
  error.set_warning(14001);
  error.set_info(1002, 1);
  // The three messages above were reported while errors were enabled. Clearing them lets the later
  // check see only what arrives after disable_errors.
  handler->written.clear();
  error.disable_errors();
  error.set_error(30003);
  error.set_warning(14002);
  error.set_info(1015);
  EXPECT_EQ(error.get_error(), 30002);
  EXPECT_EQ(error.get_warning(), 14001);
  EXPECT_EQ(error.get_info(), 1002);
  EXPECT_TRUE(handler->written.empty());
  error.enable_errors();
  // Enabling takes effect for new codes only: 30003 is now stored and is the single message
  // written, so nothing refused in between is made up for.
  error.set_error(30003);
  EXPECT_EQ(error.get_error(), 30003);
  EXPECT_EQ(handler->written.size(), 1u);
}

TEST_F(ConverterErrorHandlerTest, EndOfDataWarningIsStoredButNeverShown) {
  auto handler = std::make_unique<CapturingHandler>();
  Error error;
  // The constant has the value 1001, and get_warning still returns it, so callers can detect the
  // end of data although no message appears.
  error.set_warning(Error::kWarnEndOfData);
  EXPECT_EQ(error.get_warning(), 1001);
  EXPECT_TRUE(handler->written.empty());
  // Reaching the writer directly, the base filter drops it as well.
  handler->write_warning(1001, kNo, kNo, kNo, kNo);
  EXPECT_TRUE(handler->written.empty());
}

TEST_F(ConverterErrorHandlerTest, BaseFiltersDropWarning6001AndError12008) {
  auto handler = std::make_unique<CapturingHandler>();
  Error error;
  error.set_warning(6001);
  error.set_error(12008);
  EXPECT_TRUE(handler->written.empty());
  // The filter stops the message, not the storing: 12008 is kept in the record. The neighbouring
  // code 12007 then shows that only the exact code is filtered.
  EXPECT_EQ(error.get_error(), 12008);
  error.set_error(12007);
  EXPECT_EQ(handler->written.size(), 1u);
}

// ---- Composition ------------------------------------------------------------------

TEST_F(ConverterErrorHandlerTest, ErrorReadsPrefixTagTextAndLineEnd) {
  auto handler = std::make_unique<CapturingHandler>();
  Error error;
  error.set_error(30002);
  ASSERT_EQ(handler->written.size(), 1u);
  const Written& w = handler->written[0];
  // Asserted and not merely expected, because the lines below index the fragments up to 3.
  ASSERT_EQ(w.fragments.size(), 4u);
  EXPECT_EQ(w.fragments[0], "Error(tomeforge):");
  EXPECT_EQ(w.fragments[1], "E30002:");
  EXPECT_EQ(w.fragments[2], " Source file not specified");
  EXPECT_EQ(w.fragments[3], "\r\n");
  EXPECT_TRUE(handler->collected.empty());  // errors are not collected
}

TEST_F(ConverterErrorHandlerTest, InternetErrorsCarryTheirOwnHeadBeforeTheText) {
  // The name is registered first, as messages carry names by slot number; the URL line at the end
  // of the text is looked up from this id.
  auto handler = std::make_unique<CapturingHandler>();
  const uint32_t url = handler->name("http://example.com/x");
  handler->write_error(15001, url, kNo, kNo);
  ASSERT_EQ(handler->written.size(), 1u);
  const Written& w = handler->written[0];
  ASSERT_GE(w.fragments.size(), 4u);
  EXPECT_EQ(w.fragments[1], "E15001:");
  EXPECT_EQ(w.fragments[2], "Error(internet): ");
  // The catalogue text is taken from the message itself, so this test fixes the order of the parts
  // and the URL line but not the wording.
  const std::string& text = w.fragments[3];
  EXPECT_EQ(w.text, w.fragments[0] + "E15001:Error(internet): " + text +
                        "\r\n     URL: http://example.com/x\r\n");
}

TEST_F(ConverterErrorHandlerTest, WarningsAndInfosAreCollectedAndWritten) {
  auto handler = std::make_unique<CapturingHandler>();
  handler->write_warning(14001, kNo, kNo, kNo, kNo);
  // The parameter 42 is printed with leading zeros to seven digits, "0000042", as the full text
  // below shows.
  handler->write_info(1002, 42, kNo, kNo);
  ASSERT_EQ(handler->collected.size(), 2u);
  EXPECT_EQ(handler->collected, handler->texts());
  EXPECT_EQ(handler->written[1].text, "Info(tavogen):I1002: Parsing files  0000042\r\n");
}

// Codes with no record never reach a missing record: each prints its kind's
// plain prefix and its code. Codes above a kind's highest code are dropped
// without being looked up.
TEST_F(ConverterErrorHandlerTest, CodesWithoutRecordPrintAGenericLineAndHigherCodesNothing) {
  auto handler = std::make_unique<CapturingHandler>();
  struct Case {
    char kind;
    int32_t code;
    // The highest codes are 36005 for errors, 32004 for warnings and 17003 for infos, and the
    // first code above each is dropped. Negative codes are not above the limit, so even INT32_MIN
    // prints a generic line, with its sign. The parameters 1 to 4 passed in the loop do not appear
    // in it.
    const char* expected;  // null: nothing is written
  } cases[] = {
      {'E', 3015, "Error:E3015:\r\n"},
      {'W', 102, "Warning:W102:\r\n"},
      {'I', 1001, "Info:I1001:\r\n"},
      {'E', -5, "Error:E-5:\r\n"},
      {'W', -1, "Warning:W-1:\r\n"},
      {'I', -17004, "Info:I-17004:\r\n"},
      {'E', INT32_MIN, "Error:E-2147483648:\r\n"},
      {'E', 36006, nullptr},
      {'W', 32005, nullptr},
      {'I', 17004, nullptr},
      {'E', INT32_MAX, nullptr},
      {'W', 1000000, nullptr},
  };
  for (const Case& c : cases) {
    // Both lists are emptied for each case, since a line left from the case before would make a
    // dropped code look written.
    handler->written.clear();
    handler->collected.clear();
    if (c.kind == 'E')
      handler->write_error(c.code, 1, 2, 3);
    else if (c.kind == 'W')
      handler->write_warning(c.code, 1, 2, 3, 4);
    else
      handler->write_info(c.code, 1, 2, 3);
    if (c.expected == nullptr) {
      EXPECT_TRUE(handler->written.empty()) << c.kind << c.code;
      EXPECT_TRUE(handler->collected.empty()) << c.kind << c.code;
    } else {
      EXPECT_EQ(handler->last(), c.expected) << c.kind << c.code;
    }
  }
}

// Even with a record in the catalogue, a code above the highest is dropped;
// through Error it is stored all the same.
TEST_F(ConverterErrorHandlerTest, HighestCodeOfEachKindIsWrittenAndTheNextIsDropped) {
  auto handler = std::make_unique<CapturingHandler>();
  auto catalogue = std::make_unique<TestCatalogue>();
  catalogue->load();
  // The handler takes over the catalogue through the moved pointer. It has to be loaded before
  // that, because the local pointer is empty afterwards.
  ASSERT_TRUE(handler->use_catalogue(std::move(catalogue)));
  const struct {
    char kind;
    int32_t code;
    const char* expected;
  } cases[] = {
      {'E', 36005, "E:E36005: last error\r\n"},   {'E', 36006, nullptr},
      {'W', 32004, "W:W32004: last warning\r\n"}, {'W', 32005, nullptr},
      {'I', 17003, "I:I17003: last info\r\n"},    {'I', 17004, nullptr},
  };
  for (const auto& c : cases) {
    handler->written.clear();
    // A new record for each case, so the stored code compared below can only come from this case.
    Error error;
    if (c.kind == 'E') {
      error.set_error(c.code);
      EXPECT_EQ(error.get_error(), c.code);
    } else if (c.kind == 'W') {
      error.set_warning(c.code);
      EXPECT_EQ(error.get_warning(), c.code);
    } else {
      error.set_info(c.code);
    }
    if (c.expected == nullptr)
      EXPECT_TRUE(handler->written.empty()) << c.kind << c.code;
    else
      EXPECT_EQ(handler->last(), c.expected) << c.kind << c.code;
  }
}

// ---- Names --------------------------------------------------------------------------

TEST_F(ConverterErrorHandlerTest, FullTableRecyclesShortSlotsRoundTheTable) {
  // The table has 400 slots, filled in order from 0 to 399. With no slot free, new short names
  // overwrite the oldest ones from slot 0 on, so after "next" and "after" slot 2 still holds "s2".
  auto handler = std::make_unique<CapturingHandler>();
  for (int i = 0; i < 400; ++i)
    ASSERT_EQ(handler->name(("s" + std::to_string(i)).c_str(), Error::PERSIST_SHORT),
              static_cast<uint32_t>(i));
  EXPECT_EQ(handler->name("next", Error::PERSIST_SHORT), 0u);
  EXPECT_EQ(handler->name("after", Error::PERSIST_SHORT), 1u);
  EXPECT_STREQ(handler->get_name(0), "next");
  EXPECT_STREQ(handler->get_name(2), "s2");
}

TEST_F(ConverterErrorHandlerTest, FullTableOfLongNamesUsesTheSecondCursor) {
  auto handler = std::make_unique<CapturingHandler>();
  // name() registers with a long life when no persistence is given. With only long names in the
  // table, these are recycled too, again starting at slot 0.
  for (int i = 0; i < 400; ++i) handler->name(("l" + std::to_string(i)).c_str());
  EXPECT_EQ(handler->name("a"), 0u);
  EXPECT_EQ(handler->name("b"), 1u);
  // A short name among long ones is recycled first, wherever it is.
  EXPECT_EQ(handler->register_name_internal("t", Error::PERSIST_SHORT, Error::PERSIST_LONG, 7), 7);
  // Slot 7 holds the only short name, so it is taken ahead of the long ones. "c" is itself
  // long-lived, so "d" finds no short slot and goes on at 2, after the slots 0 and 1 given to "a"
  // and "b".
  EXPECT_EQ(handler->name("c"), 7u);
  EXPECT_EQ(handler->name("d"), 2u);
}

// The names of one message are registered one after the other: with a
// single short slot among long ones, the second name must not take the
// first one's slot.
TEST_F(ConverterErrorHandlerTest, RecyclingSparesTheSlotsJustHandedOut) {
  auto handler = std::make_unique<CapturingHandler>();
  for (int i = 0; i < 400; ++i) handler->name(("l" + std::to_string(i)).c_str());
  EXPECT_EQ(handler->register_name_internal("t", Error::PERSIST_SHORT, Error::PERSIST_LONG, 7), 7);
  const uint32_t file = handler->name("s1.css", Error::PERSIST_SHORT);
  // Slot 7 is short-lived again after the line above and would be the first choice. Taking it
  // would make a message about "s1.css" print "max-width" in place of the file name, so a long
  // name's slot has to give way.
  const uint32_t property = handler->name("max-width", Error::PERSIST_SHORT);
  EXPECT_EQ(file, 7u);
  EXPECT_NE(property, file);
  EXPECT_STREQ(handler->get_name(file), "s1.css");
  EXPECT_STREQ(handler->get_name(property), "max-width");
}

// Registering a text that is already in the table returns its slot. The slot keeps the longer of
// the two lives, so a short name registered again as long is no longer among the first to be
// recycled.
TEST_F(ConverterErrorHandlerTest, SameTextKeepsOneSlotAndItsLongestLife) {
  auto handler = std::make_unique<CapturingHandler>();
  const uint32_t first = handler->name("ch1.html", Error::PERSIST_SHORT);
  EXPECT_EQ(handler->name("ch1.html", Error::PERSIST_SHORT), first);
  EXPECT_EQ(handler->name("ch1.html"), first);  // now long-lived
  EXPECT_NE(handler->name("ch2.html", Error::PERSIST_SHORT), first);
  // Filling the rest with short names and going round twice never takes it.
  for (int i = 0; i < 800; ++i)
    handler->name(("s" + std::to_string(i)).c_str(), Error::PERSIST_SHORT);
  EXPECT_STREQ(handler->get_name(first), "ch1.html");
}

TEST_F(ConverterErrorHandlerTest, TableWithoutRecyclableSlotGivesMinusOne) {
  auto handler = std::make_unique<CapturingHandler>();
  // Fills each slot directly with a persistence of 3. Unlike short and long names, such entries
  // are not recycled, so the next registration finds no place and gives -1.
  for (uint32_t slot = 0; slot < 400; ++slot)
    handler->register_name_internal("x", static_cast<Error::EIdPersistance>(3), Error::PERSIST_FREE,
                                    slot);
  EXPECT_EQ(handler->register_name(String("y", String::ENC_UTF8), Error::PERSIST_SHORT), -1);
}

TEST_F(ConverterErrorHandlerTest, GetNameAnswersOnlyForSlotsInUse) {
  auto handler = std::make_unique<CapturingHandler>();
  const uint32_t id = handler->name("a");
  EXPECT_STREQ(handler->get_name(id), "a");
  EXPECT_EQ(handler->get_name(id + 1), nullptr);
  // Valid slots run from 0 to 399, so 400 is the first number past the table. Both it and kNo must
  // be answered with null and not be used as an index.
  EXPECT_EQ(handler->get_name(400), nullptr);
  EXPECT_EQ(handler->get_name(kNo), nullptr);
  // Purging frees the slots, so an id handed out before it no longer leads to a name.
  handler->purge();
  EXPECT_EQ(handler->get_name(id), nullptr);
}

TEST_F(ConverterErrorHandlerTest, NamesAreCutAt299BytesOnACharacterBoundary) {
  auto handler = std::make_unique<CapturingHandler>();
  const std::string ascii(400, 'x');
  // Each ASCII character is one byte, so the cut falls at exactly 299. A longer character that
  // would cross that limit is left out whole, as the next case shows.
  EXPECT_EQ(std::string(handler->get_name(handler->name(ascii.c_str()))), std::string(299, 'x'));
  // 298 ASCII bytes then a two-byte character: it would end at byte 300.
  const std::string split = std::string(298, 'y') + "\xC3\xA9z";
  EXPECT_EQ(std::string(handler->get_name(handler->name(split.c_str()))), std::string(298, 'y'));
}

TEST_F(ConverterErrorHandlerTest, NamesInOtherCodePagesAreStoredAsUtf8) {
  auto handler = std::make_unique<CapturingHandler>();
  // Byte E9 in code page 1252 is U+00E9, which becomes the two bytes C3 A9 in UTF-8.
  const int id = handler->register_name(String("caf\xE9", 1252), Error::PERSIST_SHORT);
  ASSERT_GE(id, 0);
  EXPECT_STREQ(handler->get_name(static_cast<uint32_t>(id)), "caf\xC3\xA9");
  // Longer than the first 300-byte buffer once converted.
  const std::string long_text(250, '\xE9');
  const int long_id = handler->register_name(String(long_text.c_str(), 1252), Error::PERSIST_SHORT);
  ASSERT_GE(long_id, 0);
  // The 250 characters take 500 bytes as UTF-8. Cutting at 299 would split a character, so 149
  // whole ones remain, which is 298 bytes: the length limit applies after the conversion.
  EXPECT_EQ(std::strlen(handler->get_name(static_cast<uint32_t>(long_id))), 298u);
  // A text in a code page nobody knows cannot be converted.
  String unknown;
  unknown.disable_errors();
  unknown.copy("ab", 2, String::ST_SINGLE_BYTE, 99);
  // A text that cannot be converted gets no slot at all, so its raw bytes never reach a message.
  EXPECT_EQ(handler->register_name(unknown, Error::PERSIST_SHORT), -1);
}

TEST_F(ConverterErrorHandlerTest, AbsolutePathsAreShownRelativeToTheFirstBasePath) {
  auto handler = std::make_unique<CapturingHandler>();
  const char* base = "/books/a/x.opf";
  // The third argument tells that the path ends in a file name, which is dropped: the base becomes
  // "/books/a/". The last argument switches the use of base paths on.
  handler->set_message_base_path(base, static_cast<uint32_t>(std::strlen(base)), true, true);
  handler->set_message_base_path("/other/", 7, false, true);  // the first call wins
  EXPECT_STREQ(handler->get_name(handler->name("/books/a/b.html")), "b.html");
  // One folder has to be left to get from "/books/a/" to "/books/c/", hence a single "../". A name
  // that is already relative is stored as it is.
  EXPECT_STREQ(handler->get_name(handler->name("/books/c/d.html")), "../c/d.html");
  EXPECT_STREQ(handler->get_name(handler->name("text/e.html")), "text/e.html");
}

TEST_F(ConverterErrorHandlerTest, BasePathIsRefusedWhenDisabledOrTooLong) {
  auto handler = std::make_unique<CapturingHandler>();
  // The last argument is false, so this call has no effect. The next path is 301 bytes long and is
  // refused for its length.
  handler->set_message_base_path("/books/a/", 9, false, false);
  const std::string too_long = "/" + std::string(300, 'd');
  handler->set_message_base_path(too_long.c_str(), 301, false, true);
  EXPECT_STREQ(handler->get_name(handler->name("/books/a/b.html")), "/books/a/b.html");
  // Refused calls do not count as the first one, so a valid base can still be set here. It applies
  // to names registered from now on, and the same file is now stored as "b.html".
  handler->set_message_base_path("/books/a/", 9, false, true);
  EXPECT_STREQ(handler->get_name(handler->name("/books/a/b.html")), "b.html");
}

// ---- Handler chain and log file ---------------------------------------------------------

TEST_F(ConverterErrorHandlerTest, HandlersStackLastInFirstOut) {
  auto outer = std::make_unique<CapturingHandler>();
  EXPECT_EQ(f_get_error_handler(), outer.get());
  {
    // Constructing a handler makes it the current one. It lives in its own block so that its
    // destructor runs before the checks below, which expect the outer handler back in place.
    CapturingHandler inner;
    EXPECT_EQ(f_get_error_handler(), &inner);
    Error().set_error(30002);
    EXPECT_EQ(inner.written.size(), 1u);
  }
  EXPECT_EQ(f_get_error_handler(), outer.get());
  // The error went to the inner handler alone; messages are not passed on to the handlers beneath.
  EXPECT_TRUE(outer->written.empty());
}

// Gives each test a new folder for its logs. The base SetUp and TearDown are called explicitly,
// because overriding them would otherwise drop the check for a leftover handler.
class ConverterLogTest : public ConverterErrorHandlerTest {
 protected:
  void SetUp() override {
    ConverterErrorHandlerTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "convlog-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer it is given, so it needs writable characters;
    // afterwards pattern holds the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Runs after the test body, whose handlers are already destroyed and write no more to these
    // logs.
    fs::remove_all(dir_);
    ConverterErrorHandlerTest::TearDown();
  }
  fs::path dir_;
};

// The two bytes at the start of a log. They count towards its size limit, and the messages after
// them are UTF-8.
const std::string kMark = "\xFF\xFE";

TEST_F(ConverterLogTest, LogStartsWithTheMarkThenHoldsUtf8Messages) {
  const fs::path log = dir_ / "messages.log";
  {
    // The temporary stream closes the file at the end of this statement, so the handler meets a
    // complete old log, which it must empty on opening.
    std::ofstream(log) << "old content";
    CapturingHandler handler(log.string().c_str(), true, 100000);
    ASSERT_TRUE(handler.is_active());
    // Messages may still be buffered, so the log is flushed before it is read while the handler is
    // alive. The mark is already there before any message.
    handler.flush();
    EXPECT_EQ(read_file(log), kMark);
    const uint32_t id = handler.name("caf\xC3\xA9.html");
    handler.write_warning(14001, id, kNo, kNo, kNo);
    handler.flush();
  }
  EXPECT_EQ(read_file(log),
            kMark + "Warning(tavogen):W14001: Hyperlink not resolved:  caf\xC3\xA9.html\r\n");
}

TEST_F(ConverterLogTest, LogWithoutLoggingStaysEmpty) {
  const fs::path log = dir_ / "quiet.log";
  {
    std::ofstream(log) << "old content";
    // With logging off the file is still opened and loses its old content, but neither the mark
    // nor a message is written. The message itself is composed and delivered all the same, as the
    // count below shows.
    CapturingHandler handler(log.string().c_str(), false, 100000);
    handler.write_error(30002, kNo, kNo, kNo);
    EXPECT_EQ(handler.written.size(), 1u);
    // Purging has to leave the file empty too, without adding a mark that was never there.
    handler.purge();
  }
  EXPECT_EQ(read_file(log), "");
}

// The limit counts the mark; emptying does not write it again.
TEST_F(ConverterLogTest, LogAtItsLimitIsEmptiedBeforeTheNextMessage) {
  const fs::path log = dir_ / "limited.log";
  {
    // The size is compared with the limit before a message is written, not after. The mark is 2
    // bytes, below 10, so the first message goes in whole and the log grows to 54 bytes; the
    // second finds it over the limit and empties it first.
    CapturingHandler handler(log.string().c_str(), true, 10);
    handler.write_info(1041, 3, kNo, kNo);  // longer than the limit
    handler.flush();
    EXPECT_EQ(read_file(log), kMark + "Info(tavogen):I1041: The file format version is V3\r\n");
    handler.write_info(1041, 4, kNo, kNo);
    handler.flush();
    EXPECT_EQ(read_file(log), "Info(tavogen):I1041: The file format version is V4\r\n");
    // Without its mark the log is emptied, never lengthened, by purge.
    handler.purge();
    handler.flush();
    EXPECT_EQ(read_file(log), "");
  }
}

TEST_F(ConverterLogTest, PurgeCutsTheLogBackToTheMarkAndFreesTheNames) {
  const fs::path log = dir_ / "purged.log";
  {
    // The limit is far above what is written here, so any shortening of the log comes from purge.
    CapturingHandler handler(log.string().c_str(), true, 100000);
    const uint32_t id = handler.name("a");
    handler.write_error(30002, kNo, kNo, kNo);
    handler.purge();
    EXPECT_EQ(handler.get_name(id), nullptr);
    // Numbering starts again at slot 0, as the purge has emptied the whole table.
    EXPECT_EQ(handler.name("b"), 0u);
    // Must land directly behind the mark. If the write position stayed where the removed error
    // ended, a gap would appear between the two.
    handler.write_info(1041, 5, kNo, kNo);
    handler.flush();
    EXPECT_EQ(read_file(log), kMark + "Info(tavogen):I1041: The file format version is V5\r\n");
    handler.purge();
    handler.flush();
    EXPECT_EQ(read_file(log), kMark);
    // Not flushed here on purpose of the check after the block: destroying the handler has to
    // bring the last message into the file.
    handler.write_info(1041, 6, kNo, kNo);
  }
  EXPECT_EQ(read_file(log), kMark + "Info(tavogen):I1041: The file format version is V6\r\n");
}

TEST_F(ConverterLogTest, UnopenableLogLeavesAnInactiveCurrentHandler) {
  // The folder "missing" does not exist, so the log cannot be created. The handler still becomes
  // the current one, but it is inactive: it registers no names and writes nothing.
  CapturingHandler handler((dir_ / "missing" / "x.log").string().c_str(), true, 100);
  EXPECT_FALSE(handler.is_active());
  EXPECT_EQ(f_get_error_handler(), &handler);
  EXPECT_EQ(handler.register_name(String("a", String::ENC_UTF8), Error::PERSIST_SHORT), -1);
  EXPECT_EQ(handler.get_name(0), nullptr);
  Error error;
  error.set_error(30002);
  error.set_warning(14001);
  // Storing the code does not depend on the handler, so callers can still test the record when the
  // log could not be opened.
  EXPECT_EQ(error.get_error(), 30002);
  EXPECT_TRUE(handler.written.empty());
}

}  // namespace
