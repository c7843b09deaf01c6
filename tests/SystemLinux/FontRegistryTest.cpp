// Only faces that scripts/install-deps installs are relied on (DejaVu Sans
// and DejaVu Sans Mono, regular and bold); faces that may or may not be
// installed are checked both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Foundation/Memory.h"
#include "SystemLinux/FontRegistry.h"
#include "Unicode/CodePages.h"

namespace {

// Frees the font service's process-wide state when the program ends.
class FontServiceEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { platform::release_font_service(); }
};
// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment and deletes it, so the pointer is kept only to give the call a place to run.
[[maybe_unused]] ::testing::Environment* const kFontService =
    ::testing::AddGlobalTestEnvironment(new FontServiceEnvironment);

// A null text becomes "", since building a std::string from null is undefined. Callers therefore
// can't tell a null text from an empty one.
std::string text_of(String s) {
  const char* text = s.to_char();
  return text ? text : "";
}

// Asks for the name alone and loads no font here, so slots can be checked even when their faces
// are not installed. The size of 12 is just a positive filler.
std::string name_for(const FontRegistry& registry, uint8_t slot, uint8_t style) {
  SFontContext request;
  request.size = 12;
  request.style = style;
  request.face = slot;
  return text_of(registry.get_font_Name(request));
}

// Tells by loading the face at 12 points; a null result counts as not installed.
bool installed(const char* name) {
  return platform::Font::with_name(name, 12) != nullptr;
}

constexpr uint8_t kBold = SFontContext::kBold;
constexpr uint8_t kItalic = SFontContext::kItalic;
// The order is a contract with the name tables below: regular, bold, italic, bold italic.
// expect_names pairs the two by index.
constexpr uint8_t kStyles[4] = {0, kBold, kItalic, kBold | kItalic};

void expect_names(const FontRegistry& registry, uint8_t slot, const char* const (&names)[4]) {
  for (int i = 0; i < 4; ++i) {
    // The unary plus promotes uint8_t to int, so a failure prints a number and not a raw
    // character.
    EXPECT_EQ(name_for(registry, slot, kStyles[i]), names[i])
        << "slot " << +slot << " style " << +kStyles[i];
  }
}

// Georgia fills both slot 0 and slot 1 of a new registry, so this table serves for two slots.
const char* const kGeorgia[4] = {"Georgia", "Georgia-Bold", "Georgia-Italic", "Georgia-BoldItalic"};
const char* const kCourier[4] = {"Courier", "Courier-Bold", "Courier-Oblique",
                                 "Courier-BoldOblique"};
const char* const kArial[4] = {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"};

TEST(FontRegistryTest, StartsWithTheFourInitialSlots) {
  FontRegistry registry;
  ASSERT_EQ(registry.get_font_count(), 4u);
  expect_names(registry, 0, kGeorgia);
  expect_names(registry, 1, kGeorgia);
  expect_names(registry, 2, kCourier);
  expect_names(registry, 3, kArial);

  const FontRegistryBase& base = registry;
  // These are family names, while the tables above hold one face name for each style: slot 3
  // answers "Arial" here but "ArialMT" there.
  const char* const faces[] = {"Georgia", "Georgia", "Courier", "Arial"};
  for (uint32_t slot = 0; slot < 4; ++slot) {
    String face = base.get_face_name(slot);
    EXPECT_EQ(face.get_encoding(), f_get_system_encoding());
    EXPECT_EQ(text_of(face), faces[slot]);
  }
  // Slot 4 is the first one past the end, and 0xFFFFFFFF would turn negative if the index were
  // narrowed to a signed int. Both must give an empty name.
  EXPECT_TRUE(base.get_face_name(4).is_empty());
  EXPECT_TRUE(base.get_face_name(0xFFFFFFFFu).is_empty());
  EXPECT_STREQ(FontRegistry::getDefaultFontName(), "Georgia");
  EXPECT_TRUE(registry.setFallbackFont("DejaVu Sans"));
}

TEST(FontRegistryTest, MissingSlotsAndEmptyNamesFallBackToGeorgia) {
  FontRegistry registry;
  for (uint8_t style : kStyles) {
    // The fallback ignores the style: bold in a missing slot gives plain "Georgia", whereas bold
    // in slot 0 gives "Georgia-Bold".
    EXPECT_EQ(name_for(registry, 7, style), "Georgia");
    EXPECT_EQ(name_for(registry, 255, style), "Georgia");
  }
  // Adding a font with empty names still succeeds and takes slot 4; the fallback happens later,
  // when a name is looked up.
  ASSERT_TRUE(registry.add_font("Empty", "", "", "", ""));
  EXPECT_EQ(registry.get_font_count(), 5u);
  for (uint8_t style : kStyles) EXPECT_EQ(name_for(registry, 4, style), "Georgia");

  // The default font brings all four styled names, so slot 5 answers like slot 0 and not like the
  // style-blind fallback.
  ASSERT_TRUE(registry.add_default_font());
  EXPECT_EQ(registry.get_font_count(), 6u);
  expect_names(registry, 5, kGeorgia);
}

TEST(FontRegistryTest, InterfaceSlotsAnswerAsDocumented) {
  FontRegistry registry;
  FontRegistryBase& base = registry;
  FontRegistryBase::SFontDesc desc;
  EXPECT_FALSE(base.register_font_face(desc));
  const unsigned char bytes[4] = {1, 2, 3, 4};
  // The answer depends on the slot: the same four bytes are refused for 0 and accepted for 1. Slot
  // 200 is accepted too, though the registry has four slots and the data is null.
  EXPECT_FALSE(base.register_better_font(0, bytes, sizeof bytes));
  EXPECT_TRUE(base.register_better_font(1, bytes, sizeof bytes));
  EXPECT_TRUE(base.register_better_font(200, nullptr, 0));
}

TEST(FontRegistryTest, UnknownFamilyLeavesTheSlotAlone) {
  FontRegistry registry;
  // A family has to match by its full name. "DejaVu" is only the start of an installed family and
  // "sans-serif" a generic name, and neither may be swapped for a similar font.
  for (const char* family : {"No Such Family Xq7", "", "sans-serif", "DejaVu"}) {
    SCOPED_TRACE(family);
    EXPECT_FALSE(FontRegistry::isFontAvailable(family));
    EXPECT_FALSE(registry.setFont(3, family));
    // Checked after each refusal, so a setFont that cleared or partly filled the slot before
    // finding the family missing would show up here.
    expect_names(registry, 3, kArial);
    EXPECT_EQ(text_of(registry.get_face_name(3)), "Arial");
  }
  EXPECT_FALSE(FontRegistry::isFontAvailable(nullptr));
  EXPECT_FALSE(registry.setFont(3, nullptr));
  EXPECT_EQ(registry.get_font_count(), 4u);
}

TEST(FontRegistryTest, FindVariationsFallsBackWhereTheFamilyLacksAFace) {
  FontRegistry::FontNames names;
  ASSERT_TRUE(FontRegistry::findVariations("DejaVu Sans", names));
  EXPECT_EQ(text_of(names.name[0]), "DejaVuSans");
  EXPECT_EQ(text_of(names.name[1]), "DejaVuSans-Bold");
  // A missing slanted face falls back by weight: italic to regular, bold italic to bold. The
  // expected name depends on the machine, because the oblique faces may not be installed.
  EXPECT_EQ(text_of(names.name[2]),
            installed("DejaVuSans-Oblique") ? "DejaVuSans-Oblique" : "DejaVuSans");
  EXPECT_EQ(text_of(names.name[3]),
            installed("DejaVuSans-BoldOblique") ? "DejaVuSans-BoldOblique" : "DejaVuSans-Bold");
  EXPECT_TRUE(FontRegistry::isFontAvailable("DejaVu Sans Mono"));

  // An unknown family leaves out as it was.
  FontRegistry::FontNames kept;
  // The marker would be lost if the lookup cleared its output before knowing that the family
  // exists.
  kept.name[0] = String("keep", String::ENC_UTF8);
  EXPECT_FALSE(FontRegistry::findVariations("No Such Family Xq7", kept));
  EXPECT_EQ(text_of(kept.name[0]), "keep");
}

TEST(FontRegistryTest, SetFontReplacesOrAddsASlot) {
  FontRegistry registry;
  ASSERT_TRUE(registry.setFont(0, "DejaVu Sans"));
  EXPECT_EQ(text_of(registry.get_face_name(0)), "DejaVu Sans");
  EXPECT_EQ(name_for(registry, 0, 0), "DejaVuSans");
  EXPECT_EQ(name_for(registry, 0, kBold), "DejaVuSans-Bold");
  // Slot 1 began with the same names as slot 0, so this shows that replacing one slot leaves its
  // twin alone.
  expect_names(registry, 1, kGeorgia);

  SFontContext request;
  request.size = 12;
  request.style = kBold;
  request.face = 0;
  // Unlike a name lookup, this needs the face to be installed. Slot 0 passes the asked size
  // through unchanged, hence exactly 12 below.
  auto font = registry.get_font(request);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->name(), "DejaVuSans-Bold");
  EXPECT_EQ(font->size(), 12);

  // A slot past the end: the slots between are added empty.
  ASSERT_TRUE(registry.setFont(9, "DejaVu Sans Mono"));
  EXPECT_EQ(registry.get_font_count(), 10u);
  EXPECT_EQ(name_for(registry, 6, 0), "Georgia");
  EXPECT_TRUE(registry.get_face_name(6).is_empty());
  EXPECT_EQ(name_for(registry, 9, 0), "DejaVuSansMono");
  EXPECT_EQ(text_of(registry.get_face_name(9)), "DejaVu Sans Mono");
}

TEST(FontRegistryTest, RequestsWithoutAPositiveSizeGiveNoFont) {
  FontRegistry registry;
  ASSERT_TRUE(registry.setFont(0, "DejaVu Sans"));
  SFontContext request;
  // The size is a signed byte, so negative values can reach the registry; -128 is the lowest and
  // has no positive counterpart in that type.
  for (int8_t size : {int8_t{0}, int8_t{-1}, int8_t{-128}}) {
    request.size = size;
    EXPECT_EQ(registry.get_font(request), nullptr) << +size;
  }
}

TEST(FontRegistryTest, FixedWidthSlotMakesASpaceAWholeNumberOfPoints) {
  FontRegistry registry;
  // Slot 2 with bold and italic names the bold oblique face; it is sized
  // like every face of that slot.
  EXPECT_EQ(name_for(registry, 2, kBold | kItalic), "Courier-BoldOblique");

  // One family is monospaced and the other proportional: the sizing rule belongs to slot 2, not to
  // the kind of font. Slot 0 gets the same family, so a difference between the two comes from the
  // slot alone.
  for (const char* family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
    ASSERT_TRUE(registry.setFont(2, family));
    ASSERT_TRUE(registry.setFont(0, family));
    for (uint8_t style : kStyles) {
      for (int8_t size : {int8_t{1}, int8_t{7}, int8_t{10}, int8_t{13}, int8_t{127}}) {
        SCOPED_TRACE(std::string(family) + " style " + std::to_string(style) + " size " +
                     std::to_string(size));
        SFontContext request;
        request.size = size;
        request.style = style;
        request.face = 2;
        auto font = registry.get_font(request);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->name(), name_for(registry, 2, style));

        // The same face at the asked size serves as the yardstick for the space width.
        auto plain = platform::Font::with_name(font->name(), size);
        ASSERT_NE(plain, nullptr);
        const double space = plain->text_width(" ");
        // The width is rounded to whole points but never below 1. If a space were 0.4 points wide
        // at size 1, rounding would give 0, and a size of 0 with it; the floor makes it 1.
        const double whole = std::max(1.0, std::round(space));
        // Assumes that width grows in proportion to size. With a space of 6.2 points at size 10,
        // the whole width is 6 and the font size 6 * 10 / 6.2, about 9.68.
        EXPECT_NEAR(font->size(), whole * size / space, 1e-9);
        EXPECT_NEAR(font->text_width(" "), whole, 1e-9);

        // Other slots keep the asked size.
        request.face = 0;
        auto other = registry.get_font(request);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->size(), size);
      }
    }
  }
}

TEST(FontRegistryTest, AddFontSurvivesAllocationFailure) {
  // Tries a larger n on each pass until the call succeeds, so the failure moves through the
  // allocations of add_font one after another.
  for (long n = 0;; ++n) {
    FontRegistry registry;
    bool added;
    {
      // The registry is built before this scope and the checks run after it, so the failure hits
      // add_font alone and not the setup or GoogleTest's own allocations.
      AllocationFailureScope fail(n);
      added = registry.add_font("Face", "Face-R", "Face-B", "Face-I", "Face-BI");
    }
    if (!added) {
      // A failed add must leave no half-built slot: the count stays 4 and slot 4 still answers as
      // missing.
      EXPECT_EQ(registry.get_font_count(), 4u) << n;
      EXPECT_EQ(name_for(registry, 4, 0), "Georgia");
      continue;
    }
    ASSERT_EQ(registry.get_font_count(), 5u);
    const char* const names[4] = {"Face-R", "Face-B", "Face-I", "Face-BI"};
    expect_names(registry, 4, names);
    EXPECT_EQ(text_of(registry.get_face_name(4)), "Face");
    // At least one pass must have failed; success at n = 0 would mean that no failure path was
    // exercised.
    EXPECT_GT(n, 0);
    break;
  }
}

TEST(FontRegistryTest, SetFontSurvivesAllocationFailure) {
  for (long n = 0;; ++n) {
    FontRegistry registry;
    bool set;
    {
      AllocationFailureScope fail(n);
      // Slot 17 needs slots 4 to 16 added empty before it, so a failure can strike while the
      // registry is growing. It must then return to four slots, not keep some of the fillers.
      set = registry.setFont(17, "DejaVu Sans");
    }
    if (!set) {
      EXPECT_EQ(registry.get_font_count(), 4u) << n;
      expect_names(registry, 3, kArial);
      continue;
    }
    EXPECT_EQ(registry.get_font_count(), 18u);
    EXPECT_EQ(name_for(registry, 17, kBold), "DejaVuSans-Bold");
    EXPECT_EQ(text_of(registry.get_face_name(17)), "DejaVu Sans");
    EXPECT_GT(n, 0);
    break;
  }
}

}  // namespace
