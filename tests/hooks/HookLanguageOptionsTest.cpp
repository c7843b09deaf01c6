// The neutral options a hook publishes while the host has published none,
// who deletes what, and which options a hook applies.
#include <gtest/gtest.h>

#include <memory>

#include "hooks/CJKLanguageOptions.h"
#include "hooks/HookLanguageOptions.h"
#include "platform/webengine/Frame.h"

namespace {

using WebCore::Frame;

class HookLanguageOptionsTest : public testing::Test {
 protected:
  void SetUp() override { Frame::languageOptions = nullptr; }
  void TearDown() override { Frame::languageOptions = nullptr; }
};

TEST_F(HookLanguageOptionsTest, EmptySlotGetsNeutralOptionsBackOnDestruction) {
  {
    PublishedNeutralOptions hook;
    ASSERT_TRUE(Frame::languageOptions);
    EXPECT_EQ(Frame::languageOptions, hook.published());
    EXPECT_STREQ(Frame::languageOptions->getLanguage(), "");
    EXPECT_FALSE(Frame::languageOptions->isEnglish());
  }
  EXPECT_EQ(Frame::languageOptions, nullptr);
}

// The reader's options are the reader's: a hook leaves them in the slot
// and does not free them (the reader deletes them itself afterwards; under
// the address sanitizer a second free would fail the test).
TEST_F(HookLanguageOptionsTest, ReaderOptionsSurviveTheHooks) {
  auto reader = std::unique_ptr<LanguageOptions>(LanguageOptions::getOptionsFor("ja"));
  Frame::languageOptions = reader.get();
  {
    PublishedNeutralOptions fontHook;
    PublishedNeutralOptions renderHook;
    EXPECT_EQ(fontHook.published(), nullptr);
    EXPECT_EQ(renderHook.published(), nullptr);
  }
  EXPECT_EQ(Frame::languageOptions, reader.get());
  EXPECT_TRUE(Frame::languageOptions->isJapanese());
}

// A reader that publishes its options after the hook installed the neutral
// ones: the hook frees its own, leaves the reader's in place.
TEST_F(HookLanguageOptionsTest, ReplacedDefaultIsStillFreedByItsHook) {
  auto reader = std::unique_ptr<LanguageOptions>(LanguageOptions::getOptionsFor("zh"));
  {
    PublishedNeutralOptions hook;
    ASSERT_NE(hook.published(), nullptr);
    Frame::languageOptions = reader.get();
  }
  EXPECT_EQ(Frame::languageOptions, reader.get());
}

// Two hooks: the first installs the default, the second finds the slot
// taken; the slot empties when the one that installed it goes, whatever the
// order.
TEST_F(HookLanguageOptionsTest, OnlyTheInstallingHookEmptiesTheSlot) {
  auto first = std::make_unique<PublishedNeutralOptions>();
  auto second = std::make_unique<PublishedNeutralOptions>();
  const LanguageOptions* published = Frame::languageOptions;
  EXPECT_EQ(published, first->published());
  EXPECT_EQ(second->published(), nullptr);
  second.reset();
  EXPECT_EQ(Frame::languageOptions, published);
  first.reset();
  EXPECT_EQ(Frame::languageOptions, nullptr);
}

TEST_F(HookLanguageOptionsTest, HooksApplyPassedThenDocumentThenPublishedThenNeutral) {
  JapaneseLanguageOptions passed("ja");
  ChineseLanguageOptions document("zh");
  EnglishLanguageOptions published("en");
  EXPECT_EQ(&hookLanguageOptions(&passed, &document), &passed);
  EXPECT_EQ(&hookLanguageOptions(nullptr, &document), &document);
  Frame::languageOptions = &published;
  EXPECT_EQ(&hookLanguageOptions(nullptr, nullptr), &published);
  EXPECT_EQ(&hookLanguageOptions(&passed), &passed);
  Frame::languageOptions = nullptr;
  const LanguageOptions& neutral = hookLanguageOptions();
  EXPECT_FALSE(neutral.isEnglish() || neutral.isJapanese() || neutral.isChinese());
  EXPECT_FLOAT_EQ(neutral.justificationThresholdPercent(), 1.0f);
  EXPECT_EQ(&hookLanguageOptions(), &neutral);
}

}  // namespace
