// The font registry: a DejaVu file added by path and from memory, checked
// against fontconfig's own list of fonts; names registered twice, unknown
// names, bytes that are no font, and the private copies left behind.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VLX/GraphicsInternal/FontRegistry.h"
#include "platform/fonts/Font.h"
#include "support/ScratchFolder.h"

namespace {

using VLX::Graphics::FontRegistry;
using VLX::GraphicsInternal::FontRegistryInternal;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kFamily = "DejaVu Sans";

// A font configuration without fonts, and a folder of its own for the
// registry's private copies (TMPDIR), set before fontconfig starts.
class NoFontsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::ofstream(folder.file("fonts.conf"))
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
           "<fontconfig><cachedir>"
        << folder.file("cache") << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", folder.file("fonts.conf").c_str(), 1);
    std::filesystem::create_directory(folder.file("tmp"));
    setenv("TMPDIR", folder.file("tmp").c_str(), 1);
  }
  void TearDown() override { platform::release_font_service(); }
  testsupport::ScratchFolder folder{"vlx-fonts"};
};
NoFontsEnvironment* const kEnvironment =
    static_cast<NoFontsEnvironment*>(::testing::AddGlobalTestEnvironment(new NoFontsEnvironment));

// Whether fontconfig lists a face of the family.
bool fontconfigLists(const char* family) {
  FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  const bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The registry's private copies: the entries of its TMPDIR.
size_t privateCopies() {
  const std::string tmp = kEnvironment->folder.file("tmp");
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(tmp),
                                           std::filesystem::directory_iterator()));
}

std::vector<char> fontBytes() {
  std::ifstream in(kDejaVu, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class FontRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
    ASSERT_FALSE(fontconfigLists(kFamily)) << "the test configuration installs fonts";
  }
  // isValidFontFace and fontconfig agree, and both say `present`.
  static void expectFamily(bool present) {
    EXPECT_EQ(fontconfigLists(kFamily), present);
    EXPECT_EQ(FontRegistry::isValidFontFace(kFamily), present);
    EXPECT_EQ(FontRegistryInternal::isValidFontFaceTavo8(kFamily), present);
    EXPECT_EQ(FontRegistryInternal::isValidFontFaceTavo7(kFamily), present);
  }
};

TEST_F(FontRegistryTest, NamesWithoutFonts) {
  EXPECT_TRUE(FontRegistry::isValidFontFace(""));
  EXPECT_TRUE(FontRegistry::isValidFontFace(nullptr));
  EXPECT_FALSE(FontRegistry::isValidFontFace("No Such Face"));
  EXPECT_FALSE(FontRegistry::unregisterCustomFontForName("No Such Face"));
  EXPECT_FALSE(FontRegistry::unloadCustomFont(kDejaVu));
  EXPECT_FALSE(FontRegistry::loadCustomFont("/nonexistent/font.ttf"));
  EXPECT_FALSE(FontRegistry::loadCustomFont(nullptr));
}

TEST_F(FontRegistryTest, ByPath) {
  expectFamily(false);
  ASSERT_TRUE(FontRegistry::loadCustomFont(kDejaVu));
  expectFamily(true);
  ASSERT_TRUE(FontRegistry::unloadCustomFont(kDejaVu));
  expectFamily(false);
  EXPECT_FALSE(FontRegistry::unloadCustomFont(kDejaVu));
  EXPECT_EQ(privateCopies(), 0u);
}

TEST_F(FontRegistryTest, FromMemory) {
  std::vector<char> bytes = fontBytes();
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(FontRegistry::registerCustomFontFromMemory(bytes.data(), bytes.size(), "Mem Face"));
  EXPECT_EQ(privateCopies(), 1u);
  expectFamily(true);
  EXPECT_TRUE(FontRegistry::isValidFontFace("Mem Face"));
  EXPECT_FALSE(FontRegistry::isValidFontFace("mem face"));  // names compare byte-wise

  // A second registration of the name is refused and changes nothing.
  EXPECT_FALSE(FontRegistry::registerCustomFontFromMemory(bytes.data(), bytes.size(), "Mem Face"));
  EXPECT_EQ(privateCopies(), 1u);
  expectFamily(true);

  // A file loaded beside it survives the rebuild when the memory font goes.
  ASSERT_TRUE(FontRegistry::loadCustomFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
  ASSERT_TRUE(FontRegistry::unregisterCustomFontForName("Mem Face"));
  EXPECT_FALSE(FontRegistry::unregisterCustomFontForName("Mem Face"));
  expectFamily(false);
  EXPECT_FALSE(FontRegistry::isValidFontFace("Mem Face"));
  EXPECT_TRUE(fontconfigLists("DejaVu Serif"));
  EXPECT_TRUE(FontRegistry::unloadCustomFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
  EXPECT_FALSE(fontconfigLists("DejaVu Serif"));
  EXPECT_EQ(privateCopies(), 0u);
}

TEST_F(FontRegistryTest, BytesThatAreNoFont) {
  char garbage[64] = "this is no font at all";
  EXPECT_FALSE(FontRegistry::registerCustomFontFromMemory(garbage, sizeof garbage, "Garbage"));
  EXPECT_FALSE(FontRegistry::isValidFontFace("Garbage"));
  EXPECT_FALSE(FontRegistry::registerCustomFontFromMemory(garbage, 0, "Empty"));
  EXPECT_FALSE(FontRegistry::registerCustomFontFromMemory(nullptr, 10, "Null"));
  EXPECT_EQ(privateCopies(), 0u);
}

}  // namespace
