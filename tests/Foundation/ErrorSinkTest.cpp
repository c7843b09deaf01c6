// Error reports through the current sink, in the numbering of the build the
// test links: this file compiles once and runs against both builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Unicode/String.h"

namespace {

// Records every call as one line.
class RecordingSink : public ErrorSink {
 public:
  // The initializer saves the old sink before the body replaces it. Sinks must be destroyed in
  // reverse order of creation for the restoring to work.
  RecordingSink() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~RecordingSink() override { f_set_error_handler(previous_); }

  void report_error(int32_t code, uint32_t p1, uint32_t, uint32_t) override {
    log.push_back("E" + std::to_string(code) + " " + std::to_string(p1));
  }
  // Unlike the other reports this one also logs p4, so a value passed in the last place can be
  // seen to arrive there.
  void report_warning(int32_t code, uint32_t p1, uint32_t, uint32_t, uint32_t p4) override {
    log.push_back("W" + std::to_string(code) + " " + std::to_string(p1) + " " + std::to_string(p4));
  }
  void report_info(int32_t code, uint32_t p1, uint32_t, uint32_t) override {
    log.push_back("I" + std::to_string(code) + " " + std::to_string(p1));
  }
  int register_name(const String&, EIdPersistance) override {
    log.push_back("name");
    // A recognisable id that differs from the -1 returned when there is no sink.
    return 7;
  }
  void flush() override { log.push_back("flush"); }
  void open_pipe(uint32_t id) override { log.push_back("open " + std::to_string(id)); }
  void close_pipe(uint32_t id) override { log.push_back("close " + std::to_string(id)); }
  void close_thread_pipe() override { log.push_back("close thread"); }

  std::vector<std::string> log;

 private:
  ErrorSink* previous_;
};

TEST(ErrorSinkTest, CodesReadAsTheLinkedBuildsNumbers) {
  // One code carries both numbers, and converting it to an integer picks the one of the linked
  // build.
  const Error::Code code = String::kErrMemory;
  EXPECT_EQ(code.reader, 3);
  EXPECT_EQ(code.converter, 1001);
  EXPECT_EQ(static_cast<int32_t>(code), kgConverterBuild ? 1001 : 3);

  Error error;
  error.set_error(String::kErrMemory);
  EXPECT_EQ(error.get_error(), String::kErrMemory);
  EXPECT_EQ(error.get_error(), kgConverterBuild ? 1001 : 3);
}

TEST(ErrorSinkTest, EveryReportReachesTheCurrentSink) {
  RecordingSink sink;
  Error error;
  error.set_error(5, 1);
  // The two kNoValue arguments fill the middle places so that 9 lands in p4, giving the line "W6 2
  // 9".
  error.set_warning(6, 2, Error::kNoValue, Error::kNoValue, 9);
  error.set_info(7, 3);
  error.set_warning(Error::kWarnEndOfData);  // stored, never reported
  EXPECT_EQ(error.get_warning(), Error::kWarnEndOfData);
  EXPECT_EQ(Error::register_name(String(), Error::PERSIST_SHORT), 7);
  Error::flush();
  Error::open_pipe(4);
  Error::close_pipe(4);
  Error::close_thread_pipe();
  // The whole log is compared in order, so a report of the end-of-data warning would show up as an
  // extra line between "I7 3" and "name".
  EXPECT_EQ(sink.log, (std::vector<std::string>{"E5 1", "W6 2 9", "I7 3", "name", "flush", "open 4",
                                                "close 4", "close thread"}));
}

TEST(ErrorSinkTest, WithoutASinkCodesAreOnlyStored) {
  // The test means nothing with a sink installed, so it stops here if an earlier test left one
  // behind.
  ASSERT_EQ(f_get_error_handler(), nullptr);
  Error error;
  error.set_error(5);
  EXPECT_EQ(error.get_error(), 5);
  EXPECT_EQ(Error::register_name(String(), Error::PERSIST_SHORT), -1);
}

// A disabled Error reports nothing; the reader's build still keeps the
// warning and info codes, the converter's keeps nothing.
TEST(ErrorSinkTest, DisabledErrorsKeepWhatTheBuildKeeps) {
  // Installed although nothing should arrive: an empty log proves silence only when a sink is
  // there to listen.
  RecordingSink sink;
  Error error;
  error.disable_errors();
  error.set_error(5);
  error.set_warning(6);
  error.set_info(7);
  EXPECT_TRUE(sink.log.empty());
  // The error code is dropped in both builds; only warning and info codes differ.
  EXPECT_EQ(error.get_error(), 0);
  EXPECT_EQ(error.get_warning(), kgConverterBuild ? 0 : 6);
  EXPECT_EQ(error.get_info(), kgConverterBuild ? 0 : 7);
}

}  // namespace
