// The console handler: print once, filters, verbose, language switch,
// summary lines, banner, usage and release notes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "HandlerTestSupport.h"
#include "Unicode/String.h"
#include "converter/startup/TomeforgeErrorHandler.h"

using namespace handler_test;

namespace {

// Every test gets a fresh handler that writes to a temporary stream of its own, so the output can
// be compared byte for byte. SetUp and TearDown also check that no global handler is registered
// before or after a test, because a leftover one would receive the next test's messages.
class TomeforgeErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(f_get_error_handler(), nullptr);
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
    handler_ = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, out_);
  }
  void TearDown() override {
    // The handler goes before the stream is closed, because its destructor can still print held
    // messages to out_.
    handler_.reset();
    std::fclose(out_);
    EXPECT_EQ(f_get_error_handler(), nullptr);
  }

  std::string printed() { return read_stream(out_); }
  // Registers a text and returns its slot number, which the set_warning and set_info calls take as
  // a message argument. Registering the same text again may give another slot, and some tests rely
  // on that.
  uint32_t name(const char* text) {
    return static_cast<uint32_t>(
        handler_->register_name(String(text, String::ENC_UTF8), Error::PERSIST_SHORT));
  }
  // The default limit is the largest 32-bit value, so a caller that passes nothing gets the whole
  // summary. The result is built from the byte count and does not depend on a terminator.
  std::string collected(uint32_t limit = 0xFFFFFFFFu) {
    String out;
    handler_->get_collected_messages(out, limit);
    return std::string(reinterpret_cast<const char*>(out.to_bytes()), out.nb_bytes());
  }

  std::FILE* out_ = nullptr;
  std::unique_ptr<TomeforgeErrorHandler> handler_;
};

// Messages are compared by their finished text and not by code or slot: a.html in a second slot
// prints nothing, while b.html under the same code 14001 prints a new line.
TEST_F(TomeforgeErrorHandlerTest, EachDistinctMessageIsPrintedOnce) {
  Error error;
  const uint32_t a = name("a.html");
  error.set_warning(14001, a);
  error.set_warning(14001, name("a.html"));  // another slot, the same text
  EXPECT_EQ(printed(), "Warning(tavogen):W14001: Hyperlink not resolved:  a.html\r\n");
  error.set_warning(14001, name("b.html"));
  EXPECT_EQ(printed(),
            "Warning(tavogen):W14001: Hyperlink not resolved:  a.html\r\n"
            "Warning(tavogen):W14001: Hyperlink not resolved:  b.html\r\n");
  // The code is stored every time, printed or not.
  error.reset_ok();
  // This text has been printed already, so nothing more is written. The reset just before clears
  // the old code, so the check below can pass only if this call stores 14001 again.
  error.set_warning(14001, a);
  EXPECT_EQ(error.get_warning(), 14001);
}

TEST_F(TomeforgeErrorHandlerTest, UsageIsPrintedOnceAndWhole) {
  handler_->print_usage();
  const std::string once = printed();
  handler_->print_usage();
  EXPECT_EQ(printed(), once);
  const LanguageErrorMessages* catalogue = handler_->get_catalogue();
  std::string usage;
  // Usage lines may be missing from the catalogue, which gives null for them. Indexes 0 to 19 are
  // tried and the gaps skipped, so the expected text follows the catalogue.
  for (int line = 0; line < 20; ++line)
    if (const char* text = catalogue->usage_line(line)) usage += text;
  EXPECT_EQ(once, usage);
  EXPECT_EQ(once.rfind("Usage : tomeforge ", 0), 0u);
}

TEST_F(TomeforgeErrorHandlerTest, ReleaseNotesAreTheirTwoLines) {
  handler_->print_release_notes();
  const LanguageErrorMessages* catalogue = handler_->get_catalogue();
  EXPECT_EQ(printed(),
            std::string(catalogue->release_notes_line(0)) + catalogue->release_notes_line(1));
}

TEST_F(TomeforgeErrorHandlerTest, BannerPrintsTheVersionLineOfThisPlatform) {
  // The build is passed as text, so its leading zeros survive: 7, 3 and "0042" become "V7.3 build
  // 0042".
  handler_->print_banner(7, 3, "0042");
  const LanguageErrorMessages* catalogue = handler_->get_catalogue();
  const std::string stars = catalogue->banner_line(kBannerStars);
  const std::string closing = std::string(catalogue->banner_line(kBannerTitle)) +
                              catalogue->banner_line(kBannerRights) +
                              catalogue->banner_line(kBannerClosing);
  const std::string version = " Norvan tomeforge(Linux) V7.3 build 0042 \n";
  EXPECT_EQ(printed(), stars + version + closing);
  // Again: only the version line, which is not a message, comes twice.
  handler_->print_banner(7, 3, "0042");
  // The star, title, rights and closing lines are catalogue messages and fall under the print-once
  // rule, so the second call adds the version line alone.
  EXPECT_EQ(printed(), stars + version + closing + version);
}

// Without verbose, 1015 is printed while 1013 and 2003 are held back.
TEST_F(TomeforgeErrorHandlerTest, RoutineInfosNeedVerbose) {
  Error error;
  error.set_info(1015);
  error.set_info(1013, name("cover.jpg"));
  error.set_info(2003, 1, 2);
  EXPECT_EQ(printed(), "Info(tavogen):I1015: Building TAVO file\r\n");
  handler_->set_verbose(true);
  // The same text was filtered out a moment ago, yet it prints now. A message dropped by the
  // filter must therefore not be remembered as already printed.
  error.set_info(1013, name("cover.jpg"));
  EXPECT_NE(printed().find("I1013:"), std::string::npos);
}

// The filter picks single codes and not a range: 3004, 3006 and 3009 stay silent, while 3005,
// which lies between them, is printed.
TEST_F(TomeforgeErrorHandlerTest, ConsoleFiltersReplaceTheBaseOnes) {
  Error error;
  error.set_warning(3004);
  error.set_warning(3006);
  error.set_warning(3009);
  EXPECT_EQ(printed(), "");
  error.set_warning(3005);
  EXPECT_EQ(printed(), "Warning(parser):W3005: Found an unsupported text encoding.\r\n");
  // Filtering affects the output alone. The error object must still hold 3011, or callers would
  // take a failed step for a good one.
  error.set_error(3011);
  EXPECT_EQ(error.get_error(), 3011);
  EXPECT_EQ(printed().find("E3011"), std::string::npos);
  // The base handler's filters no longer apply.
  error.set_warning(6001);
  error.set_error(12008);
  EXPECT_NE(printed().find("W6001:"), std::string::npos);
  EXPECT_NE(printed().find("E12008:"), std::string::npos);
}

TEST_F(TomeforgeErrorHandlerTest, LocaleCodesPickTheirLanguage) {
  // Codes match without regard to case. A successful change also reaches the two global message
  // languages, which both become 8 here.
  EXPECT_TRUE(handler_->set_locale(String("JP", String::ENC_UTF8)));
  EXPECT_EQ(handler_->get_language(), kLanguageJapaneseAlt);
  EXPECT_EQ(g_cleaner_message_language, 8);
  EXPECT_EQ(g_xml_message_language, 8);
  // A three-letter code and an empty one are refused, and the language chosen before stays in
  // force.
  EXPECT_FALSE(handler_->set_locale(String("jpn", String::ENC_UTF8)));
  EXPECT_FALSE(handler_->set_locale(String("", String::ENC_UTF8)));
  EXPECT_EQ(handler_->get_language(), kLanguageJapaneseAlt);
  EXPECT_TRUE(handler_->set_locale(String("de", String::ENC_UTF8)));
  EXPECT_EQ(handler_->get_language(), kLanguageGerman);
  EXPECT_TRUE(handler_->set_locale(String(u"Ru")));  // a UTF-16 text
  EXPECT_EQ(handler_->get_language(), kLanguageRussian);
  handler_->set_language(11);  // not a language: nothing changes
  EXPECT_EQ(handler_->get_language(), kLanguageRussian);
  EXPECT_NE(handler_->get_catalogue(), nullptr);
  handler_->set_language(kLanguageEnglish);
  EXPECT_EQ(g_xml_message_language, 0);
}

TEST_F(TomeforgeErrorHandlerTest, SummaryStripsFoldersAndKeepsEachLineOnce) {
  Error error;
  error.set_warning(14001, name("../text/ch1.html"));
  error.set_warning(14001, name("other/ch1.html"));  // the same summary line
  error.set_info(4007, 1, 2);
  error.set_error(30002);  // errors are not collected
  EXPECT_EQ(handler_->get_collected_count(), 2u);
  EXPECT_EQ(collected(),
            "Warning(tavogen):W14001: Hyperlink not resolved:  ch1.html\r\n\n"
            "compress):I4007: Compression dictionary statistics:  000000001 bytes "
            "000000002 entries \r\n\n");
}

// A line goes in whole or not at all. Collected lines gain one newline, so a limit of the text
// size plus 1 just holds the first line, and one byte less than the text gives an empty result.
TEST_F(TomeforgeErrorHandlerTest, CollectedMessagesStopAtTheLimit) {
  Error error;
  error.set_info(1041, 3);
  error.set_info(1041, 4);
  const std::string first = "Info(tavogen):I1041: The file format version is V3\r\n";
  EXPECT_EQ(collected(static_cast<uint32_t>(first.size()) - 1), "");
  EXPECT_EQ(collected(static_cast<uint32_t>(first.size()) + 1), first + "\n");
  // What the output already holds counts against the limit.
  String out("0123456789", String::ENC_UTF8);
  // The output already holds 10 bytes. With the first line it would need more than the line's size
  // plus 5, so nothing is appended and the length stays 10.
  handler_->get_collected_messages(out, static_cast<uint32_t>(first.size()) + 5);
  EXPECT_EQ(out.nb_bytes(), 10u);
}

// While the two workers have pipes 10 and 11 open, the message set on the second thread is held
// and does not reach the stream.
TEST_F(TomeforgeErrorHandlerTest, HeldMessagesArePrintedWhenTheHandlerGoes) {
  WorkerThread a, b;
  a.run([] { Error::open_pipe(10); });
  b.run([&] {
    Error::open_pipe(11);
    Error().set_info(1041, 6);
  });
  EXPECT_EQ(printed(), "");
  // The workers are stopped after this, so the text can come only from the handler's destruction
  // and not from a thread ending.
  handler_.reset();
  EXPECT_EQ(printed(), "Info(tavogen):I1041: The file format version is V6\r\n");
  a.stop();
  b.stop();
}

}  // namespace
