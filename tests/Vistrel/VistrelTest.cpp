// The exported viewer class: creation (the library's folder as the Unicode
// data directory), UTF-16 scripts, and forwarding to the view.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unicode/putil.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFragmentLoader.h"
#include "Vistrel/LibraryFolder.h"
#include "Vistrel/Vistrel.h"
#include "Vistrel/WebCoreDOMUpdater.h"

namespace vistrel_facade_test {
namespace {

TEST(LibraryFolder, IsTheTextBeforeTheLastSlash) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"/opt/app/lib/libVistrel.so", "/opt/app/lib"},
      {"/opt/app/lib/", "/opt/app/lib"},
      {"lib/libVistrel.so", "lib"},
      {"libVistrel.so", "."},
      {"", "."},
      {nullptr, "."},
      {"/libVistrel.so", "/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(libraryFolderOf(c.path), c.folder) << (c.path ? c.path : "(null)");
}

// Restores the process's Unicode data directory after a test moved it.
struct DataDirectoryKeeper {
  std::string saved = u_getDataDirectory();
  ~DataDirectoryKeeper() { u_setDataDirectory(saved.c_str()); }
};

WebCoreRenderingSettings pageSettings() {
  WebCoreRenderingSettings s;
  s.width = 300;
  s.height = 400;
  s.fontSize = 16;
  return s;
}

std::unique_ptr<Vistrel> makeViewer() {
  return std::unique_ptr<Vistrel>(Vistrel::create(pageSettings(), false, "en"));
}

TEST(VistrelCreate, PointsTheUnicodeDataAtTheCodesFolderAndCopiesTheSettings) {
  DataDirectoryKeeper keeper;
  u_setDataDirectory("/nowhere");
  std::unique_ptr<Vistrel> viewer = makeViewer();
  ASSERT_TRUE(viewer);
  // The code lies in this test program: its folder, without a slash.
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  Dl_info info{};
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&Vistrel::create), &info));
  const std::string named = info.dli_fname;
  const std::string expected =
      named.find('/') == std::string::npos ? "." : named.substr(0, named.rfind('/'));
  EXPECT_EQ(std::string(u_getDataDirectory()), expected);
  EXPECT_NE(std::string(u_getDataDirectory()).back(), '/');
  if (named[0] == '/') {
    EXPECT_EQ(expected, std::string(self).substr(0, std::string(self).rfind('/')));
  }
  EXPECT_EQ(viewer->getSettings()->width, 300);
  EXPECT_EQ(viewer->getSettings()->height, 400);
}

std::vector<unsigned short> utf16(const std::u16string& text) {
  std::vector<unsigned short> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// The evaluated text up to its terminator, or "(null)" for no result.
std::u16string evaluated(Vistrel& viewer, const std::u16string& script, size_t* length = nullptr) {
  std::unique_ptr<unsigned short[]> result(viewer.evaluate(utf16(script).data()));
  if (!result) return u"(null)";
  std::u16string out;
  for (const unsigned short* p = result.get(); *p; ++p) out.push_back(char16_t(*p));
  if (length) *length = out.size();
  return out;
}

TEST(VistrelScripts, EvaluateHandsBackTerminatedUTF16) {
  std::unique_ptr<Vistrel> viewer = makeViewer();
  ASSERT_TRUE(viewer);
  struct Case {
    std::u16string script, result;
  };
  const Case cases[] = {
      {u"''", u""},
      {u"'ab' + 'c'", u"abc"},
      {u"1 + 1", u"2"},
      {u"'\u00e9\u65e5\U0001F600'", u"\u00e9\u65e5\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluated(*viewer, c.script), c.result);
  // An empty result is one element: the terminator.
  std::unique_ptr<unsigned short[]> empty(viewer->evaluate(utf16(u"''").data()));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(viewer->evaluate(nullptr), nullptr);
  EXPECT_FALSE(viewer->executeScript(nullptr));
  EXPECT_TRUE(viewer->executeScript(utf16(u"var kept = 41; kept").data()));
  EXPECT_EQ(evaluated(*viewer, u"kept + 1"), u"42") << "scripts share the page's state";
}

// Two viewers over the same table of skeletons: the one-argument jump
// lands where the jump with no table states does.
TEST(VistrelNavigation, GotoPositionWithoutTablesIsTheNullTablesJump) {
  std::unique_ptr<Vistrel> one = makeViewer(), two = makeViewer();
  ASSERT_TRUE(one && two);
  for (Vistrel* v : {one.get(), two.get()}) {
    auto* updater = dynamic_cast<WebCoreDOMUpdater*>(v->createDOMUpdater());
    ASSERT_TRUE(updater);
    v->setFragmentLoader(new vistrel_test::TestFragmentLoader(updater, {4, 3}, 12));
  }
  for (unsigned position : {0u, 3100u, 12500u}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(one->gotoPosition(position), two->gotoPosition(position, nullptr));
    EXPECT_EQ(one->getPageNumber(), two->getPageNumber());
    EXPECT_EQ(one->getPageTopByteLocation(), two->getPageTopByteLocation());
    EXPECT_EQ(one->getPageBottomByteLocation(), two->getPageBottomByteLocation());
  }
  EXPECT_FALSE(one->synchronizeViewer(nullptr));
  EXPECT_TRUE(one->getFragmentLoader());
}

// The element queries reach the view: the page's elements are there, and
// past the end (or before the start) there is none.
TEST(VistrelElements, ElementsAndSpeechBreakersComeFromTheView) {
  std::unique_ptr<Vistrel> viewer = makeViewer();
  ASSERT_TRUE(viewer);
  auto* updater = dynamic_cast<WebCoreDOMUpdater*>(viewer->createDOMUpdater());
  ASSERT_TRUE(updater);
  viewer->setFragmentLoader(new vistrel_test::TestFragmentLoader(updater, {2}, 3));
  ASSERT_TRUE(viewer->gotoFirstPage());
  ASSERT_NE(viewer->getElement(0), nullptr);
  int count = 0;
  while (viewer->getElement(count)) ++count;
  EXPECT_EQ(viewer->getElement(-1), nullptr);
  EXPECT_EQ(viewer->getElement(count), nullptr);
  viewer->getSpeechBreakers();
  EXPECT_EQ(viewer->getSpeechBreaker(-1), nullptr);
  viewer->toggleActiveRegion("none", "nothing", true);  // no such region: nothing happens
  viewer->shiftTable(123456, 1);                        // no such table: nothing happens
  EXPECT_NE(viewer->getElement(0), nullptr);
}

}  // namespace
}  // namespace vistrel_facade_test
