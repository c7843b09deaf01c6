// The content SDK's logger in the server: level maps, the drop test, "%"
// in messages, and messages built by the SDK's own logging path.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/messages/FolioLensMessage.h"
#include "server/sdklog/Tavo8SDKLogger.h"
#include "support/CapturedStdout.h"
#include "tavo8sdk/Logging.h"

namespace {

using namespace Tavo8SDK;

// Raises the server's message level to 4 so that the server drops nothing itself, and an empty
// output in these tests is the SDK logger's own doing.
class AllMessages : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = foliolens_message_get_level();
    foliolens_message_set_level(4);
  }
  void TearDown() override {
    foliolens_message_set_level(saved_);
    // The installed factory is a local of the test body, so the global pointer to it is cleared
    // before another test can log through it.
    LoggerFactory::setLoggerFactory(nullptr);
  }

 private:
  int saved_ = 3;
};

// Values outside the known range go opposite ways: an SDK level of -1 becomes 4, the debug level,
// while a server level of 7 becomes LEVEL_ERROR.
TEST(Tavo8SDKLevels, BothMaps) {
  const std::pair<int, int> toServer[] = {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 4}, {-1, 4}};
  for (const auto& [sdk, server] : toServer) EXPECT_EQ(tavo8SDKLevelToMessageLevel(sdk), server);
  const std::pair<int, LoggingLevel> toSdk[] = {{4, LEVEL_DEBUG},   {3, LEVEL_INFO},
                                                {2, LEVEL_WARNING}, {1, LEVEL_ERROR},
                                                {0, LEVEL_ERROR},   {7, LEVEL_ERROR}};
  for (const auto& [server, sdk] : toSdk) EXPECT_EQ(messageLevelToTavo8SDKLevel(server), sdk);
}

TEST_F(AllMessages, LogMessageMapsLevelsAndDropsBelowItsLevel) {
  struct Case {
    LoggingLevel stored;
    LoggingLevel level;
    const char* expected;
  };
  // Errors are wrapped in the terminal code for red, warnings in yellow and info in green. Debug
  // and unknown levels get no opening code, but the closing reset is printed for them too.
  const Case cases[] = {
      {LEVEL_ERROR, LEVEL_ERROR, "logMessage: \33[31mm\33[0m\n"},
      {LEVEL_ERROR, LEVEL_WARNING, ""},
      {LEVEL_DEBUG, LEVEL_DEBUG, "logMessage: m\33[0m\n"},
      {LEVEL_DEBUG, LEVEL_INFO, "logMessage: \33[32mm\33[0m\n"},
      {LEVEL_DEBUG, LEVEL_WARNING, "logMessage: \33[33mm\33[0m\n"},
      {LEVEL_INFO, LEVEL_DEBUG, ""},
      {LEVEL_DEBUG, static_cast<LoggingLevel>(9), "logMessage: m\33[0m\n"},
  };
  for (const Case& c : cases) {
    Tavo8SDKLogger logger;
    EXPECT_EQ(logger.setLevel(c.stored), 0);
    // Starting at -1 shows that the 0 comes from the call; a dropped message also returns 0.
    int result = -1;
    EXPECT_EQ(testsupport::captured_stdout([&] { result = logger.logMessage("m", c.level); }),
              c.expected)
        << c.stored << " " << c.level;
    EXPECT_EQ(result, 0);
  }
  Tavo8SDKLogger logger;
  EXPECT_EQ(logger.level(), LEVEL_ERROR);
  EXPECT_EQ(
      testsupport::captured_stdout([&] { logger.logMessage("100% done, %s %d", LEVEL_ERROR); }),
      "logMessage: \33[31m100% done, %s %d\33[0m\n");
  // A null message prints as empty text between the colour codes.
  EXPECT_EQ(testsupport::captured_stdout([&] { logger.logMessage(nullptr, LEVEL_ERROR); }),
            "logMessage: \33[31m\33[0m\n");
}

TEST_F(AllMessages, SdkErrorsArriveThroughTheFactory) {
  Tavo8SDKLoggerFactory factory(LEVEL_ERROR);
  LoggerFactory::setLoggerFactory(&factory);
  ILogger* logger = LoggerFactory::getInstance("Tavo8SDK::TavoFile");
  // The factory hands out one logger whatever the name, so the level set below holds for every
  // user of it.
  EXPECT_EQ(logger, factory.getInstance("another"));
  EXPECT_EQ(testsupport::captured_stdout([&] {
              TAVO8_LOG(logger, LEVEL_ERROR, "getResource",
                        "Get resource id invoked with NULL resourceId");
            }),
            "logMessage: \33[31mGet resource id invoked with NULL resourceId, Function: "
            "getResource\33[0m\n");

  // At "debug" the SDK still builds only error messages: getLevel keeps
  // its base answer.
  logger->setLevel(messageLevelToTavo8SDKLevel(4));
  EXPECT_EQ(logger->getLevel(), LEVEL_ERROR);
  // The count of built messages tells a message that was never put together from one that was
  // built and then dropped; both would print nothing.
  const uint64_t built = LoggerUtils::builtMessages();
  EXPECT_EQ(
      testsupport::captured_stdout([&] { TAVO8_LOG(logger, LEVEL_INFO, "open", "info " << 3u); }),
      "");
  EXPECT_EQ(LoggerUtils::builtMessages(), built);
  EXPECT_EQ(
      testsupport::captured_stdout([&] { TAVO8_LOG(logger, LEVEL_ERROR, "open", "error " << 3u); }),
      "logMessage: \33[31merror 3, Function: open\33[0m\n");
}

}  // namespace
