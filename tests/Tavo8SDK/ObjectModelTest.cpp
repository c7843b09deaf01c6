// ManagedPtr's reference counting and the SDK's logging: a recording
// logger factory gets the exact texts, levels and function names; without
// one no text is built.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ExthBlock.h"
#include "RecordingLogger.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"

using namespace Tavo8SDK;
using sdktest::RecordingFactory;
using sdktest::RecordingLogger;

namespace {

struct Counted : ManagedObject {
  explicit Counted(std::vector<std::string>* deaths, std::string name,
                   ManagedPtr<Counted> held = {})
      : deaths_(deaths), name_(std::move(name)), held_(held) {}
  ~Counted() override { deaths_->push_back(name_); }
  std::vector<std::string>* deaths_;
  std::string name_;
  ManagedPtr<Counted> held_;
};

TEST(ManagedPtr, CopiesShareAndTheLastHolderDestroys) {
  std::vector<std::string> deaths;
  ManagedPtr<Counted> a = new Counted(&deaths, "a");
  EXPECT_EQ(a->getRefCount(), 1);
  {
    ManagedPtr<Counted> copy(a);
    EXPECT_EQ(a->getRefCount(), 2);
  }
  EXPECT_EQ(a->getRefCount(), 1);
  a = a.get();  // assigning the object held keeps it alive
  a = a;
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_TRUE(deaths.empty());
  a = nullptr;
  EXPECT_TRUE(a == nullptr);
  EXPECT_EQ(deaths, std::vector<std::string>{"a"});
}

TEST(ManagedPtr, AHolderOfTheLastReferenceDiesFirst) {
  std::vector<std::string> deaths;
  ManagedPtr<Counted> storage = new Counted(&deaths, "storage");
  ManagedPtr<Counted> provider = new Counted(&deaths, "provider", storage);
  storage = nullptr;
  EXPECT_TRUE(deaths.empty());
  provider = nullptr;
  EXPECT_EQ(deaths, (std::vector<std::string>{"provider", "storage"}));
}

class KeepsDefaultLevel : public ILogger {
 public:
  int setLevel(LoggingLevel) override { return 0; }
  int logMessage(const char* text, LoggingLevel level) override {
    messages.emplace_back(level, text);
    return 0;
  }
  std::vector<std::pair<LoggingLevel, std::string>> messages;
};

class SdkLogging : public ::testing::Test {
 protected:
  void SetUp() override { forget(); }
  void TearDown() override {
    LoggerFactory::setLoggerFactory(nullptr);
    forget();
  }
  static void forget() {
    BookMetadata::logger = nullptr;
    LoggerUtils::defaultLogger = nullptr;
  }
};

TEST_F(SdkLogging, WithoutAFactoryNoTextIsBuilt) {
  const uint64_t before = LoggerUtils::builtMessages();
  const std::vector<uint8_t> b = sdktest::exth_block({{115, std::string(5, '\1')}});
  uint32_t value = 0;
  EXPECT_EQ(TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, 115, b.data(), b.size(), 1),
            0);
  EXPECT_EQ(TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, 116, b.data(), b.size(), 1),
            21);
  EXPECT_EQ(LoggerUtils::builtMessages(), before);
  EXPECT_EQ(LoggerUtils::defaultLogger, nullptr);
}

TEST_F(SdkLogging, ARecordingLoggerGetsExactTextsAndLevels) {
  RecordingLogger logger(LEVEL_DEBUG);
  RecordingFactory factory(&logger);
  LoggerFactory::setLoggerFactory(&factory);
  const std::vector<uint8_t> b =
      sdktest::exth_block({{115, std::string(5, '\1')}, {201, std::string("\0\7", 2)}});
  uint32_t value = 0;
  EXPECT_EQ(TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, 115, b.data(), b.size(), 2),
            0);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_EQ(TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, 202, b.data(), b.size(), 2),
            21);
  unsigned char* bytes = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(TavoBookMetaDataUtils::getExtraHeaderValueAsBinaryResource(bytes, length, 201, b.data(),
                                                                       b.size(), 2),
            0);
  f_free(bytes);
  const std::vector<std::pair<LoggingLevel, std::string>> expected = {
      {LEVEL_ERROR,
       "Extra header metadata is not 4 bytes long for key 115, Function: "
       "getExtraHeaderValuesAsUINT32"},
      {LEVEL_INFO, "Extra header metadata not found for key 202, Function: getExtraHeaderValue"},
      {LEVEL_DEBUG,
       "Extra header metadata found for key 201, Function: getExtraHeaderValueAsBinaryResource"},
  };
  EXPECT_EQ(logger.messages, expected);
  EXPECT_EQ(factory.names, std::vector<std::string>{"default_logger"});
}

TEST_F(SdkLogging, TheDefaultLevelAdmitsOnlyErrorsAndBuildsNothingElse) {
  KeepsDefaultLevel logger;
  RecordingFactory factory(&logger);
  LoggerFactory::setLoggerFactory(&factory);
  const std::vector<uint8_t> b = sdktest::exth_block({{115, std::string(5, '\1')}});
  uint32_t value = 0;
  const uint64_t before = LoggerUtils::builtMessages();
  EXPECT_EQ(TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, 116, b.data(), b.size(), 1),
            21);
  EXPECT_EQ(LoggerUtils::builtMessages(), before);  // the info message was not built
  EXPECT_EQ(TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, 115, b.data(), b.size(), 1),
            0);
  ASSERT_EQ(logger.messages.size(), 1u);
  EXPECT_EQ(logger.messages[0].first, LEVEL_ERROR);
  EXPECT_EQ(logger.messages[0].second,
            "Extra header metadata is not 4 bytes long for key 115, Function: "
            "getExtraHeaderValuesAsUINT32");
}

TEST_F(SdkLogging, AClassLoggerIsCachedAndANullOneAskedAgain) {
  RecordingFactory nothing(nullptr);
  LoggerFactory::setLoggerFactory(&nothing);
  LoggerUtils::fetchLogger(BookMetadata::logger, BookMetadata::loggerName);
  LoggerUtils::fetchLogger(BookMetadata::logger, BookMetadata::loggerName);
  EXPECT_EQ(BookMetadata::logger, nullptr);
  EXPECT_EQ(nothing.names.size(), 2u);
  RecordingLogger first(LEVEL_DEBUG);
  RecordingLogger second(LEVEL_DEBUG);
  RecordingFactory factory1(&first);
  RecordingFactory factory2(&second);
  LoggerFactory::setLoggerFactory(&factory1);
  LoggerUtils::fetchLogger(BookMetadata::logger, BookMetadata::loggerName);
  LoggerFactory::setLoggerFactory(&factory2);
  LoggerUtils::fetchLogger(BookMetadata::logger, BookMetadata::loggerName);
  EXPECT_EQ(BookMetadata::logger, &first);
  EXPECT_EQ(factory1.names, std::vector<std::string>{"Tavo8SDK::BookMetadata"});
  EXPECT_TRUE(factory2.names.empty());
}

}  // namespace
