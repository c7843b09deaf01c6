// Opening a version-8 book in a reader view for the vistrel- subcommands.
#include "VistrelBook.h"

#include <cstdlib>
#include <cstring>

#include "SettingsArgs.h"
#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/SdkFragmentLoader.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/MetadataProvider.h"

namespace bookview {

namespace {

// The EXTH item that names the book's language.
constexpr uint32_t kExthLanguage = 524;

// The viewer's record holds texts as plain char pointers, so each one gets its own new[] copy,
// terminator included. Null and empty both become null, which is how the record says "no text".
char* viewerTextCopy(const char* text) {
  if (!text || !*text) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

// The colour string is rebuilt after the three channels are set, since toViewerSettings reads it
// for the link colour.
void viewerColorFrom(const VLX::Graphics::IColor& in, WebCoreColor& out) {
  out.red = in.getRed();
  out.green = in.getGreen();
  out.blue = in.getBlue();
  out.createColorString();
}

}  // namespace

// The calls run left to right and stop at the first that fails, as each needs the object the one
// before it filled in. A book that cannot be opened thus gives "en" just like one that names no
// language.
std::string bookLanguageOf(const std::string& path) {
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadata;
  std::string language;
  if (Tavo8SDK::BookManagerFactory::getBookManager(manager, path.c_str()) != 0 ||
      manager->getMetadataProvider(metadata) != 0 ||
      metadata->getExtraHeaderValueAsString(language, kExthLanguage) != 0 || language.empty())
    return "en";
  return language;
}

bool toViewerSettings(const VLX::Reader::IRenderingSettings& in, WebCoreRenderingSettings& out) {
  // A 600 px page with a horizontal margin of 40 leaves 600 - 2 * 40 = 520 px for text.
  const int width = in.getWidth() - 2 * in.getHorizontalMargin();
  const int height = in.getHeight() - 2 * in.getVerticalMargin();
  if (width < 1 || height < 1) return false;
  // Filled apart from out, which stays untouched when the area is too small.
  WebCoreRenderingSettings s;
  s.width = width;
  s.height = height;
  s.pageAlignmentEnforced = in.isPageAlignmentEnforced();
  viewerColorFrom(in.getBackgroundColor(), s.backgroundColor);
  viewerColorFrom(in.getTextColor(), s.textColor);
  // The record keeps the link colour as text, unlike the other two colours, so it passes through a
  // temporary colour for its string.
  WebCoreColor link;
  viewerColorFrom(in.getLinkColor(), link);
  s.linkColor = viewerTextCopy(link.colorString);
  const int mode = static_cast<int>(in.getColorMode());
  s.colorMode = mode == 0 || mode == 1 ? mode : 2;
  s.fontSize = static_cast<int>(in.getFontSize());
  s.additionalLineSpacing = in.getAdditionalLineSpacing();
  s.columnCount = in.getColumnCount();
  s.spaceBetweenColumns = in.getSpaceBetweenColumns();
  s.defaultFontFace = viewerTextCopy(in.getDefaultFontFace());
  s.defaultSansSerifFontFace = viewerTextCopy(in.getDefaultSansSerifFontFace());
  s.defaultMonospaceFontFace = viewerTextCopy(in.getDefaultMonospaceFontFace());
  s.defaultFallbackFontFace = viewerTextCopy(in.getDefaultFallbackFontFace());
  const int alignment = static_cast<int>(in.getTextAlignment());
  // Values 0 to 4 pass through and others become 2, so 7 turns into 2.
  s.textAlignment = alignment >= 0 && alignment <= 4 ? alignment : 2;
  s.fontConfigurationFile = viewerTextCopy(in.getFontConfigurationFile());
  s.fallbackFontConfigurationFile = viewerTextCopy(in.getFallbackFontConfigurationFile());
  out = s;
  return true;
}

bool VistrelBook::open(const std::string& path, const WebCoreRenderingSettings& settings,
                       std::string& error) {
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  // The book is opened before the view is made, so a failure here leaves an earlier view in place;
  // a failure at the first page leaves the new one.
  if (!vistrel_test::SdkFragmentLoader::openBook(path.c_str(), content, error)) return false;
  view_ = std::make_unique<ReaderView>();
  view_->init(settings, false, bookLanguageOf(path).c_str());
  view_->setFragmentLoader(new vistrel_test::SdkFragmentLoader(view_->createDOMUpdater(), content));
  if (!view_->gotoFirstPage()) {
    error = path + ": the first page cannot be laid out";
    return false;
  }
  return true;
}

// Counts from 1 wherever the view stands, so call it while the first page is shown, as open leaves
// it. Asking for page 5 of a 3-page book turns twice, finds no next page with page at 3, and
// reports 3 pages.
bool VistrelBook::gotoPage(int n, std::string& error) {
  bool notFirst = false;
  for (int page = 1; page < n; ++page) {
    if (!view_->hasNextPage() || !view_->nextPage(notFirst)) {
      error = "the book has " + std::to_string(page) + " pages";
      return false;
    }
  }
  view_->onLoaded();
  return true;
}

bool parseVistrelBookArgs(int argc, char** argv, VistrelBookArgs& args, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-page") && i + 1 < argc) {
      char* end = nullptr;
      const long page = std::strtol(argv[++i], &end, 10);
      // Rejects text without digits, trailing characters as in "3x", and numbers out of range. An
      // overflowing number comes back from strtol as the largest or smallest long, so the range
      // test catches it too.
      if (end == argv[i] || *end || page < 1 || page > 100000) {
        error = std::string("bad page number ") + argv[i];
        return false;
      }
      args.page = static_cast<int>(page);
    } else if (args.book.empty() && argv[i][0] != '-') {
      // The first argument without a leading dash is the book even when it holds an equals sign,
      // so settings have to follow the book.
      args.book = argv[i];
    } else if (std::strchr(argv[i], '=') && argv[i][0] != '-') {
      if (!applySetting(args.settings, argv[i], error)) return false;
    } else {
      error = std::string("unexpected argument ") + argv[i];
      return false;
    }
  }
  if (args.book.empty()) error = "no book given";
  return !args.book.empty();
}

}  // namespace bookview
