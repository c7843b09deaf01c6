// The hook registry, its providers, the hook objects of documents and the
// slots of the three hook interfaces.
#include <gtest/gtest.h>

#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/WebKitExtension.h"

namespace {

using namespace WebCore;

// Every slot of the three interfaces records its number when reached.
std::vector<int> g_reached;
// Counts the live hook objects of all three test types together. It is not reset between tests, so
// a test reads it first and compares against that baseline plus the objects it expects, not
// against an absolute number.
int g_alive = 0;

// The numbers recorded here jump from 2 to 5. No override records 3 or 4, so a full pass over this
// hook logs 0, 1, 2, 5, 6, 7.
struct TestDocumentHelper : DocumentHelper {
  TestDocumentHelper() { ++g_alive; }
  ~TestDocumentHelper() override { --g_alive; }
  void PreProcess() override { g_reached.push_back(0); }
  void Process() override { g_reached.push_back(1); }
  // The void pointer carries no type. It is made from a TestDocumentHelper, so a caller has to
  // cast it back to that same type, as the document lifetime test does.
  void* self() override {
    g_reached.push_back(2);
    return this;
  }
  // The reference parameters are unnamed and left untouched. That is why the slot test can hand in
  // the same variable for several of them.
  void RenderImagePrePaint(RenderObject*, int&, int&, bool&) override { g_reached.push_back(5); }
  void RenderLineBoxListPrePaint(InlineFlowBox*, int, int, bool&, bool&) override {
    g_reached.push_back(6);
  }
  void RenderBoxModelObjectPrePaint(RenderObject*, int&, int&, int&, int&, bool&, bool&, bool&,
                                    bool&, bool&, bool) override {
    g_reached.push_back(7);
  }
};

// The const overrides can still record because the log is a global and not a member. The numbers
// run from 0 to 13 without a gap, and one slot has a second value, 110, for a non-null argument.
struct TestFontHelper : FontHelper {
  TestFontHelper() { ++g_alive; }
  ~TestFontHelper() override { --g_alive; }
  void PreProcess() override { g_reached.push_back(0); }
  void Process() override { g_reached.push_back(1); }
  void* self() override {
    g_reached.push_back(2);
    return this;
  }
  // push_back returns void, so the comma operator records the slot first and then gives true as
  // the result. The other one-line overrides that return a value work the same way.
  bool CJKPreProcess(int) const override { return g_reached.push_back(3), true; }
  bool FontPreProcess(int) const override { return g_reached.push_back(4), true; }
  void ProcessExpansion(const UChar*, unsigned, unsigned, float, float&, bool&, float&,
                        GlyphBuffer*) const override {
    g_reached.push_back(5);
  }
  void FontGlyphsProcess(cairo_t*, const SimpleFontData*, cairo_glyph_t*, int) override {
    g_reached.push_back(6);
  }
  bool FontProcess(const SimpleFontData*, unsigned short, float&) override {
    return g_reached.push_back(7), true;
  }
  void SimpleFontDataPreProcess(const FontPlatformData&, cairo_text_extents_t*,
                                FontMetrics*) override {
    g_reached.push_back(8);
  }
  float SimpleFontDataWidth(const SimpleFontData*, int, unsigned short) const override {
    return g_reached.push_back(9), 0.f;
  }
  void SimpleFontDataProcess(SimpleFontData*, cairo_font_extents_t*) override {
    g_reached.push_back(10);
  }
  // Records 11 when the options pointer is null and 110 when it is not, so the log shows whether
  // the last argument arrived as well as that the slot was reached. The pointer is only tested,
  // not dereferenced.
  void ProcessCollapsing(WidthIterator*, int, int, unsigned, GlyphBuffer*, const SimpleFontData*,
                         float&, float&, const LanguageOptions* options) const override {
    g_reached.push_back(options ? 110 : 11);
  }
  float PaddingProcess(const SimpleFontData*) const override {
    return g_reached.push_back(12), 0.f;
  }
  void TextOrientationProcess(int, TextOrientation&) const override { g_reached.push_back(13); }
};

// Unlike the other two test hooks, this one keeps state: the document it was given. Its numbers
// run from 0 to 25 and then go on at 28 and 29, so an expected log must leave out 26 and 27.
struct TestRenderHelper : RenderHelper {
  TestRenderHelper() { ++g_alive; }
  ~TestRenderHelper() override { --g_alive; }
  // A plain pointer that is not owned; the destructor leaves it alone. It stays null until
  // setDocument is called.
  Document* document_ = nullptr;
  void PreProcess() override { g_reached.push_back(0); }
  void Process() override { g_reached.push_back(1); }
  void* self() override {
    g_reached.push_back(2);
    return this;
  }
  void RenderBlockFirstLetterProcess(StringImpl*, int, int, RenderStyle*) override {
    g_reached.push_back(3);
  }
  void RenderBlockLineLayoutPreProcess(const RenderBlock*, const BidiRun*, bool, float, float&,
                                       bool&) const override {
    g_reached.push_back(4);
  }
  void RenderBlockLineLayoutProcess(const BidiRun*, ETextAlign, bool&, std::vector<unsigned>&,
                                    unsigned&) override {
    g_reached.push_back(5);
  }
  bool RenderBlockLineLayoutPostProcess(BidiRun*, std::vector<unsigned>&, unsigned&, unsigned long&,
                                        const float&, float&) override {
    return g_reached.push_back(6), false;
  }
  void RenderBlockLineLayoutInlinePreProcess(RootInlineBox*, const bool&, BidiRun*, RenderStyle*,
                                             int&) override {
    g_reached.push_back(7);
  }
  void PreProcessPunctuation(const UChar&, const UChar&, unsigned, bool&, int&) const override {
    g_reached.push_back(8);
  }
  void NextLinePreProcess(float&, float&, float, bool&, bool&, bool, InlineIterator*,
                          RenderObject*) override {
    g_reached.push_back(9);
  }
  void NextLineProcess(UChar, bool&, bool&, bool&, bool, InlineIterator*, RenderObject*, int, int,
                       float, float) override {
    g_reached.push_back(10);
  }
  void NextLinePostProcess(float, bool, InlineIterator*, RenderObject*, int, int) override {
    g_reached.push_back(11);
  }
  void NextLineCheck(UChar, bool&) override { g_reached.push_back(12); }
  void NextLineTest(RenderObject*, float&, float&, InlineIterator*) override {
    g_reached.push_back(13);
  }
  void InlineTextBoxEmphasisOrigin(const RenderCombineText*, const FloatPoint&, const FloatRect&,
                                   const Font&, const FloatPoint&, FloatPoint&) override {
    g_reached.push_back(14);
  }
  void InlineTextBoxPaint(RenderStyle*, const Font&, FloatPoint&) override {
    g_reached.push_back(15);
  }
  void RenderRubyProcess(const RenderBox*, RenderBoxModelObject*, bool, bool,
                         TransformState&) override {
    g_reached.push_back(16);
  }
  bool RenderLineBoxContainerProcess(std::vector<IntRect>&, int, int, InlineFlowBox*,
                                     RenderStyle*) override {
    return g_reached.push_back(17), false;
  }
  void RenderTableRowOffsetFromContainer(const RenderTableRow*, RenderObject*, const IntPoint&,
                                         IntSize&) const override {
    g_reached.push_back(18);
  }
  void RenderTableCellOffsetFromContainer(const RenderTableCell*, IntSize&) const override {
    g_reached.push_back(19);
  }
  bool RenderTextDecorationProcess(const InlineTextBox*, int&, float&, FloatPoint&) override {
    return g_reached.push_back(20), false;
  }
  bool RenderTextDecorationCheck(const InlineTextBox*) override {
    return g_reached.push_back(21), false;
  }
  void RenderImageDecorationProcess(RenderBox*, GraphicsContext*, const FloatPoint&) override {
    g_reached.push_back(22);
  }
  void RenderAlignedDecoration(const InlineBox*, GraphicsContext*, const FloatPoint&,
                               const FloatSize&, ETextDecoration) override {
    g_reached.push_back(23);
  }
  // Records on every call, so merely asking for the document adds a 24 to the log.
  Document* document() override { return g_reached.push_back(24), document_; }
  // Has to store the pointer as well as record the call, because document() is overridden too and
  // answers from this member alone.
  void setDocument(Document* document) override {
    g_reached.push_back(25);
    document_ = document;
  }
  // Hands the colour back unchanged, as does the background slot below, so having this hook
  // installed does not alter a colour passed through it.
  Color PreprocessTextColor(const Color& c) const override { return g_reached.push_back(28), c; }
  Color PreprocessBackgroundColor(const Color& c) const override {
    return g_reached.push_back(29), c;
  }
};

using DocumentProvider = WebKitExtensionProvider<DocumentHelper, TestDocumentHelper>;
using FontProvider = WebKitExtensionProvider<FontHelper, TestFontHelper>;
using RenderProvider = WebKitExtensionProvider<RenderHelper, TestRenderHelper>;

// The registry is reached through a static accessor and would carry registrations from one test to
// the next. Releasing it on both sides gives each test an empty one and leaves none of its
// providers behind, which matters because one test registers a provider that lives on its own
// stack.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reached.clear();
    WebKitExtensionRegistry::Release();
  }
  void TearDown() override { WebKitExtensionRegistry::Release(); }
};

// Registration is keyed by the name string. The second provider has the same type as the first but
// is another object, so its refusal comes from the name being taken.
TEST_F(Registry, FirstProviderOfANameIsKept) {
  WebKitExtensionRegistry* registry = WebKitExtensionRegistry::Instance();
  DocumentProvider other;
  EXPECT_TRUE(registry->RegisterExtensionProvider(DocumentProvider::Instance(), "DocumentHelper"));
  EXPECT_FALSE(registry->RegisterExtensionProvider(&other, "DocumentHelper"));
  // A bare nullptr gives the compiler nothing to deduce the template arguments from, so they are
  // spelled out. The extra parentheses keep the comma between them from splitting the macro's
  // argument. A refused null leaves the name without a provider.
  EXPECT_FALSE((registry->RegisterExtensionProvider<DocumentHelper, TestDocumentHelper>(
      nullptr, "RenderHelper")));
  EXPECT_EQ(registry->GetProvider("DocumentHelper"), DocumentProvider::Instance());
  EXPECT_EQ(registry->GetProvider("RenderHelper"), nullptr);
  EXPECT_EQ(DocumentProvider::Instance(), DocumentProvider::Instance());
  // Release forgets every registration.
  WebKitExtensionRegistry::Release();
  // Instance() is called again here because the pointer fetched at the top was obtained before
  // Release and must not be used after it.
  EXPECT_EQ(WebKitExtensionRegistry::Instance()->GetProvider("DocumentHelper"), nullptr);
}

// Follows ownership by counting. Objects from GetExtension belong to the caller, while the one
// given to SetStaticExtensionImpl belongs to the provider, which deletes it when another value is
// set.
TEST_F(Registry, ExtensionsAreNewPerCallAndTheStaticOneIsReplaced) {
  const int alive = g_alive;
  FontProvider provider;
  std::unique_ptr<FontHelper> a(provider.GetExtension()), b(provider.GetExtension());
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(g_alive, alive + 2);
  // The two GetExtension calls above did not fill the static slot; it stays null until something
  // is set.
  EXPECT_EQ(provider.GetVoidStaticExtension(), nullptr);
  auto* first = new TestFontHelper;
  provider.SetStaticExtensionImpl(first);
  EXPECT_EQ(provider.GetVoidStaticExtension(), first);
  provider.SetStaticExtensionImpl(new TestFontHelper);  // deletes the first
  // The three are a, b and the second static object. Had the first not been deleted, the count
  // would be four.
  EXPECT_EQ(g_alive, alive + 3);
  // Setting null deletes the current object and leaves the slot empty, so only a and b remain.
  provider.SetStaticExtensionImpl(nullptr);
  EXPECT_EQ(g_alive, alive + 2);
  // The engine's static font hook is made once from the registered provider.
  EXPECT_EQ(staticFontHelper(), nullptr);
  ASSERT_TRUE(
      WebKitExtensionRegistry::Instance()->RegisterExtensionProvider(&provider, "FontHelper"));
  // The earlier call returned null with no provider registered, and that result is not remembered:
  // once the provider is there, this call yields a hook.
  FontHelper* font = staticFontHelper();
  ASSERT_TRUE(font);
  EXPECT_EQ(staticFontHelper(), font);
  // a, b and one static hook make three. A hook made anew on each staticFontHelper() call would
  // have raised the count further.
  EXPECT_EQ(g_alive, alive + 3);
}

// The first document is parsed and asked for its hook before any provider is registered, which
// covers the null case. The baseline is read after that, so only the hooks of the two later
// documents count.
TEST_F(Registry, DocumentsGetTheirOwnHooksForTheirLifetime) {
  auto bare = webengine_test::parse("<p>");
  EXPECT_EQ(bare->documentHelper(), nullptr);  // no provider, no hook
  WebKitExtensionRegistry* registry = WebKitExtensionRegistry::Instance();
  ASSERT_TRUE(registry->RegisterExtensionProvider(DocumentProvider::Instance(), "DocumentHelper"));
  ASSERT_TRUE(registry->RegisterExtensionProvider(RenderProvider::Instance(), "RenderHelper"));
  const int alive = g_alive;
  {
    auto one = webengine_test::parse("<p>");
    auto two = webengine_test::parse("<p>");
    DocumentHelper* helper = one->documentHelper();
    ASSERT_TRUE(helper);
    EXPECT_EQ(one->documentHelper(), helper);
    EXPECT_NE(two->documentHelper(), helper);
    // TestDocumentHelper does not override document(), so this answer comes from the base class,
    // which already knows the document the hook belongs to.
    EXPECT_EQ(helper->document(), one.get());
    EXPECT_EQ(static_cast<TestDocumentHelper*>(helper->self()), helper);
    ASSERT_TRUE(one->renderHelper());
    // Three, not four: a document hook for each of the two documents and a render hook for the
    // first. The second document's render hook was never asked for and does not exist, so hooks
    // are made on demand.
    EXPECT_EQ(g_alive, alive + 3);
    g_reached.clear();
    // document_ starts out null in TestRenderHelper, so this match means setDocument was called
    // with the owning document when the hook was set up.
    EXPECT_EQ(one->renderHelper()->document(), one.get());
  }
  EXPECT_EQ(g_alive, alive);  // the hooks went with their documents
}

// Calls go through references to the interfaces, so a number reaches the log only if the virtual
// call lands in the test's override. The log is compared as a whole, which makes the order of the
// calls part of the check: a slot added to a hook needs its call and its expected number in the
// same position.
TEST_F(Registry, EverySlotIsReachedThroughItsInterface) {
  int i = 0, j = 0;
  bool flag = false;
  float f = 0;
  unsigned u = 0;
  unsigned long ul = 0;
  UChar c = 0;
  std::vector<unsigned> opportunities;
  std::vector<IntRect> rects;
  TextOrientation orientation = TextOrientationUpright;

  TestDocumentHelper documentImpl;
  DocumentHelper& document = documentImpl;
  document.PreProcess();
  document.Process();
  document.self();
  document.RenderImagePrePaint(nullptr, i, j, flag);
  document.RenderLineBoxListPrePaint(nullptr, 0, 0, flag, flag);
  document.RenderBoxModelObjectPrePaint(nullptr, i, i, i, i, flag, flag, flag, flag, flag, false);
  EXPECT_EQ(g_reached, (std::vector<int>{0, 1, 2, 5, 6, 7}));

  // The log is shared by the three passes, so it is emptied before each new one. Constructing a
  // hook only changes the live count and records nothing.
  g_reached.clear();
  TestFontHelper fontImpl;
  FontHelper& font = fontImpl;
  font.PreProcess();
  font.Process();
  font.self();
  font.CJKPreProcess(0x4EBA);
  font.FontPreProcess(0x3001);
  font.ProcessExpansion(&c, 0, 1, 1.f, f, flag, f, nullptr);
  font.FontGlyphsProcess(nullptr, nullptr, nullptr, 0);
  font.FontProcess(nullptr, 0, f);
  // This parameter is a reference and cannot be passed as null, so aligned zeroed bytes take the
  // object's place. No FontPlatformData is ever constructed in them, so this works only while the
  // override leaves the argument unread.
  alignas(16) static unsigned char platformData[64] = {};
  font.SimpleFontDataPreProcess(*reinterpret_cast<const FontPlatformData*>(platformData), nullptr,
                                nullptr);
  font.SimpleFontDataWidth(nullptr, 0, 0);
  font.SimpleFontDataProcess(nullptr, nullptr);
  font.ProcessCollapsing(nullptr, 0, 0, 1, nullptr, nullptr, f, f, nullptr);
  // Second call to the same slot, now with a non-null last argument, which logs 110 after the 11.
  // The address of fontImpl serves only as a non-null value and must not be read as
  // LanguageOptions.
  font.ProcessCollapsing(nullptr, 0, 0, 1, nullptr, nullptr, f, f,
                         reinterpret_cast<const LanguageOptions*>(&fontImpl));
  font.PaddingProcess(nullptr);
  font.TextOrientationProcess(0x00A7, orientation);
  EXPECT_EQ(g_reached, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 110, 12, 13}));

  g_reached.clear();
  TestRenderHelper renderImpl;
  RenderHelper& render = renderImpl;
  // The geometry arguments are only passed on: the test hands references to
  // storage the hooks never read.
  alignas(16) static unsigned char storage[256] = {};
  // One address is recast below for each geometry, font and transform reference. The const is
  // added only by this pointer, and the underlying array is writable, so the later const_casts
  // merely take it off again.
  const auto* point = reinterpret_cast<const FloatPoint*>(storage);
  render.PreProcess();
  render.Process();
  render.self();
  render.RenderBlockFirstLetterProcess(nullptr, 0, 0, nullptr);
  render.RenderBlockLineLayoutPreProcess(nullptr, nullptr, false, 0, f, flag);
  render.RenderBlockLineLayoutProcess(nullptr, JUSTIFY, flag, opportunities, u);
  render.RenderBlockLineLayoutPostProcess(nullptr, opportunities, u, ul, f, f);
  render.RenderBlockLineLayoutInlinePreProcess(nullptr, flag, nullptr, nullptr, i);
  render.PreProcessPunctuation(c, c, 0, flag, i);
  render.NextLinePreProcess(f, f, 0, flag, flag, false, nullptr, nullptr);
  render.NextLineProcess(c, flag, flag, flag, false, nullptr, nullptr, 0, 0, 0, 0);
  render.NextLinePostProcess(0, false, nullptr, nullptr, 0, 0);
  render.NextLineCheck(c, flag);
  render.NextLineTest(nullptr, f, f, nullptr);
  render.InlineTextBoxEmphasisOrigin(nullptr, *point, *reinterpret_cast<const FloatRect*>(point),
                                     *reinterpret_cast<const Font*>(point), *point,
                                     *const_cast<FloatPoint*>(point));
  render.InlineTextBoxPaint(nullptr, *reinterpret_cast<const Font*>(point),
                            *const_cast<FloatPoint*>(point));
  render.RenderRubyProcess(nullptr, nullptr, false, false,
                           *reinterpret_cast<TransformState*>(const_cast<FloatPoint*>(point)));
  render.RenderLineBoxContainerProcess(rects, 0, 0, nullptr, nullptr);
  IntPoint at;
  render.RenderTableRowOffsetFromContainer(nullptr, nullptr, at, *reinterpret_cast<IntSize*>(&at));
  render.RenderTableCellOffsetFromContainer(nullptr, *reinterpret_cast<IntSize*>(&at));
  render.RenderTextDecorationProcess(nullptr, i, f, *const_cast<FloatPoint*>(point));
  render.RenderTextDecorationCheck(nullptr);
  render.RenderImageDecorationProcess(nullptr, nullptr, *point);
  render.RenderAlignedDecoration(nullptr, nullptr, *point,
                                 *reinterpret_cast<const FloatSize*>(point), UNDERLINE);
  // Setting comes before getting, so 25 precedes 24 in the log. Swapping these two calls would
  // break the comparison at the end.
  render.setDocument(nullptr);
  render.document();
  render.PreprocessTextColor(Color(0xFF000000));
  render.PreprocessBackgroundColor(Color());
  std::vector<int> expected;
  for (int slot = 0; slot <= 23; ++slot) expected.push_back(slot);
  // The loop supplies 0 to 23, and these four follow in call order rather than numeric order,
  // giving 28 entries in all.
  expected.insert(expected.end(), {25, 24, 28, 29});
  EXPECT_EQ(g_reached, expected);
}

}  // namespace
