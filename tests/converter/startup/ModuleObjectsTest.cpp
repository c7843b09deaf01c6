// Start-up constants and process-wide locks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "CliTestSupport.h"
#include "converter/startup/ModuleObjects.h"

namespace {

using cli_test::to_std;

// The table stores addresses, so the checks read the shared objects themselves. A row pairs one
// constant with the bytes it must hold.
TEST(ModuleObjects, ConstantsHoldTheirExactBytesInUtf8) {
  struct {
    const String* constant;
    const char* bytes;
  } const kCases[] = {
      {&SCHEMA_SEPARATOR, ":"},
      {&BREVEL_SCHEMA, "brevel"},
      {&EMBED_SCHEMA, "embed"},
      {&FLOW_SCHEMA, "flow"},
      {&POSITION_SCHEMA, "pos"},
      {&FRAGMENT_SCHEMA, "fid"},
      {&OFFSET_SCHEMA, "off"},
      {&MIME_ATTRIBUTE, "mime"},
      {&URI_ATTRIBUTE_SEPARATOR, "&"},
      {&URI_ATTRIBUTE_START, "?"},
      {&URI_ATTRIBUTE_KEY_VALUE_SEPARATOR, "="},
      {&PLACE_HOLDER, "X"},
      {&containerSeparator, "|"},
      {&resSeparator, "x"},
      {&dashSeparator, "-"},
      {&colonSeparator, ":"},
      {&resourceStringSeparator, "|"},
      {&containerTypeImage, "application/image"},
      {&containerTypeFont, "application/font"},
      {&containerTypeAudio, "application/audio"},
      {&containerTypeVideo, "application/video"},
      {&containerTypeUnknown, "application/unknown"},
      {&ZIP_EXTENSION, "zip"},
      {&EPUB_EXTENSION, "epub"},
      {&NAV_ELEMENT, "nav"},
      {&EPUB_NAMESPACE_PREFIX, "epub"},
      {&TYPE_ATTRIBUTE, "type"},
      {&TABLE_ELEMENT, "table"},
      {&RUBY_ELEMENT, "ruby"},
      {&SVG_ELEMENT, "svg"},
      {&SVG_NAMESPACE_PREFIX, "svg"},
      {&AUDIO_ELEMENT, "audio"},
      {&VIDEO_ELEMENT, "video"},
  };
  for (const auto& c : kCases) {
    // The trace prints the expected bytes with a failure, since the line number alone would not
    // tell which row failed.
    SCOPED_TRACE(c.bytes);
    // Byte for byte: letter case matters here ("X", "x", "brevel").
    EXPECT_EQ(to_std(*c.constant), c.bytes);
    // The encoding needs its own check: these values are plain ASCII, whose bytes are the same in
    // UTF-8 and in code page 1252, so comparing bytes cannot reveal a wrong tag.
    EXPECT_EQ(c.constant->get_encoding(), String::ENC_UTF8);
  }
  EXPECT_STREQ(DIV_ELEMENT, "div");
}

// The first three checks compare addresses, not contents. Both separators in the last line hold
// "|", yet they must remain two objects.
TEST(ModuleObjects, EqualValuesKeepTheirOwnObjects) {
  EXPECT_NE(&containerSeparator, &resourceStringSeparator);
  EXPECT_NE(&colonSeparator, &SCHEMA_SEPARATOR);
  EXPECT_NE(&SVG_ELEMENT, &SVG_NAMESPACE_PREFIX);
  EXPECT_EQ(to_std(containerSeparator), to_std(resourceStringSeparator));
}

TEST(ModuleObjects, ConstantsCompose) {
  // "svg:svg" as the stream parser registers it; a containers-info entry.
  String prefixed(SVG_NAMESPACE_PREFIX);
  // The text grows in place from "svg" to "svg:" to "svg:svg", so the order of the calls is the
  // order of the parts.
  prefixed.concat(SCHEMA_SEPARATOR);
  prefixed.concat(SVG_ELEMENT);
  EXPECT_EQ(to_std(prefixed), "svg:svg");
  String entry("7");
  entry.concat(colonSeparator);
  entry.concat("12", 2, String::ENC_UTF8);
  entry.concat(dashSeparator);
  entry.concat("15", 2, String::ENC_UTF8);
  entry.concat(containerSeparator);
  EXPECT_EQ(to_std(entry), "7:12-15|");
}

TEST(ModuleObjects, ImageTempBaseStartsEmpty) {
  EXPECT_TRUE(gImageTempBase.is_empty());
}

TEST(ModuleObjects, RecursiveLocksAreReenteredByTheirHolderOnly) {
  for (std::recursive_mutex* lock :
       {&gHeaderCollectionLock, &gMediaCollectionLock, &gCssCacheLock}) {
    // The two guards take the same lock twice on this thread; with a non-recursive mutex the
    // second take would be undefined behaviour.
    std::lock_guard<std::recursive_mutex> outer(*lock);
    {
      std::lock_guard<std::recursive_mutex> inner(*lock);
      bool other_got_it = true;
      // The attempt has to come from another thread, because try_lock by the holder of a recursive
      // mutex can succeed. Joining before the flag is read makes the plain bool free of a data
      // race.
      std::thread([&] {
        other_got_it = lock->try_lock();
        if (other_got_it) lock->unlock();
      }).join();
      EXPECT_FALSE(other_got_it);
    }
    // The inner guard has released one of the two takes here, so the lock must still be refused to
    // others.
    bool other_got_it = true;
    std::thread([&] {
      other_got_it = lock->try_lock();
      if (other_got_it) lock->unlock();
    }).join();
    EXPECT_FALSE(other_got_it);  // still held once
  }
  // Free again after as many releases as takes.
  for (std::recursive_mutex* lock :
       {&gHeaderCollectionLock, &gMediaCollectionLock, &gCssCacheLock}) {
    // The flag now starts false, the opposite of the expected result, so a thread that never
    // stored its answer would fail the test.
    bool got_it = false;
    std::thread([&] {
      got_it = lock->try_lock();
      if (got_it) lock->unlock();
    }).join();
    EXPECT_TRUE(got_it);
  }
}

TEST(ModuleObjects, GenerationMutexExcludesOtherThreads) {
  std::lock_guard<std::mutex> guard(gGenerationMutex);
  bool other_got_it = true;
  // A second thread is required: calling try_lock on a std::mutex the caller already holds is
  // undefined behaviour.
  std::thread([&] {
    other_got_it = gGenerationMutex.try_lock();
    if (other_got_it) gGenerationMutex.unlock();
  }).join();
  EXPECT_FALSE(other_got_it);
}

}  // namespace
