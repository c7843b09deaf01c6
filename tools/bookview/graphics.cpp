// bookview image, pageindex and checksettings: what the rendering framework
// makes of images, page indexes and settings. Output is tab-separated, one
// record per line, "-" standing for none.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SettingsArgs.h"
#include "Subcommands.h"
#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "VLX/ReaderInternal/DocumentIndex.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/RenderingSettingsHelper.h"
#include "ZTM/Foundation/Buffer.h"
#include "platform/fonts/Font.h"

namespace {

// Reports on standard error, so standard output holds records only, and returns the exit code 1
// for the caller to pass on.
int fail(const char* subcommand, const char* file, const char* what) {
  std::fprintf(stderr, "bookview %s: %s: %s\n", subcommand, file, what);
  return 1;
}

// The type is an index into the table: 3 gives JPEG, while 0 and anything outside 0 to 5 give "-".
// The upper bound is written out, so a new name needs both the table and the test changed.
const char* typeName(int type) {
  static const char* const kNames[] = {"-", "BMP", "GIF", "JPEG", "SVG", "PNG"};
  return type >= 0 && type <= 5 ? kNames[type] : "-";
}

int image(int argc, char** argv) {
  if (argc != 1) return 2;
  std::ifstream in(argv[0], std::ios::binary);
  if (!in) return fail("image", argv[0], "cannot be read");
  // The extra parentheses keep this from being read as a function declaration.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (in.bad()) return fail("image", argv[0], "cannot be read");
  // The buffer object is handed to createImageBuffer and not deleted here. The bytes are declared
  // before the image made from them and so outlive it.
  auto* data = new ZTM::Foundation::Buffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size());
  std::unique_ptr<VLX::GraphicsInternal::ImageBuffer> buffer(
      VLX::GraphicsInternal::ImageBuffer::createImageBuffer(data, nullptr));
  // An unrecognised image is a valid answer, not a failure: it prints dashes and returns 0, while
  // a file that cannot be opened returns 1.
  if (!buffer) {
    std::printf("image\t-\t-\t-\n");
    return 0;
  }
  std::printf("image\t%s\t%d\t%d\n", typeName(buffer->getType()), buffer->getWidth(),
              buffer->getHeight());
  return 0;
}

int pageindex(int argc, char** argv) {
  if (argc != 1) return 2;
  // The index is built from the file by name and owned here, so it is freed on return.
  std::unique_ptr<VLX::ReaderInternal::DocumentIndex> index(
      VLX::ReaderInternal::DocumentIndex::deserialize(argv[0]));
  if (!index) return fail("pageindex", argv[0], "not a readable page-index file");
  // One line sums up the index: three flags as 1 or 0, then the last loaded position as a number.
  // The settings record and the pages follow it.
  std::printf("index\t%d\t%d\t%d\t%lld\n", index->isCompleteIndex() ? 1 : 0,
              index->isIndexedFromBeginning() ? 1 : 0, index->isFixedLayout() ? 1 : 0,
              index->getLastLoadedPosition().getData().getInt64());
  bookview::printLayoutRecord(stdout, index->getSettings());
  // Page numbers start at 1, so the count itself is the last page asked for.
  for (int page = 1; page <= index->getPageCount(); ++page) {
    VLX::Reader::Position start;
    // A page for which the index gives no position is left out, so the printed numbers can have
    // gaps; each line carries its own number for that reason.
    if (index->getPositionFromPage(page, start))
      std::printf("page\t%d\t%lld\n", page, start.getData().getInt64());
  }
  return 0;
}

// Limitations that let every setting change; font faces are checked
// against the platform's fonts.
class AllowEverything : public virtual VLX::Reader::ISettingsLimitations {
 public:
  // Every permission is granted, so these answers give the summary no ground to object that a
  // setting may not be changed. What it can still object to are the values themselves.
  bool canChangeTextAlignment() const override { return true; }
  bool canChangeHorizontalMargin() const override { return true; }
  bool canChangeVerticalMargin() const override { return true; }
  bool canChangeAdditionalLineSpacing() const override { return true; }
  bool canChangeFontSize() const override { return true; }
  bool canChangeFontFace() const override { return true; }
  bool canChangeSansSerifFontFace() const override { return true; }
  bool canChangeMonospaceFontFace() const override { return true; }
  bool canChangeFallbackFontFace() const override { return true; }
  bool canChangeTextColor() const override { return true; }
  bool canChangeBackgroundColor() const override { return true; }
  bool canChangeLinkColor() const override { return true; }
  bool canChangeColorMode() const override { return true; }
  bool canChangeEnforcePageAlignment() const override { return true; }
  bool canChangeWidth() const override { return true; }
  bool canChangeHeight() const override { return true; }
  bool canChangeColumnCount() const override { return true; }
  bool canChangeSpaceBetweenColumns() const override { return true; }
  bool canChangeAudioControlMinHeight() const override { return true; }
  bool canChangeAudioControlMinWidth() const override { return true; }
  bool canChangeVideoControlMinHeight() const override { return true; }
  bool canChangeVideoControlMinWidth() const override { return true; }
  bool canHandleAudioContent() const override { return true; }
  bool canHandleVideoContent() const override { return true; }
  bool canChangeSubpixelRendering() const override { return true; }
  bool canChangeBackingScaleFactor() const override { return true; }
  bool canChangeFontConfigurationFile() const override { return true; }
  bool canChangeFallbackFontConfigurationFile() const override { return true; }
  bool canChangeCachePath() const override { return true; }
  bool canChangeMaxNumCaches() const override { return true; }
  // The one answer that depends on its input: a made-up font name can still be turned down even
  // though changing the font is allowed.
  bool isValidFontFace(const char* name) const override {
    return VLX::Reader::RenderingSettingsHelper::isValidFontFace(name);
  }
};

int checksettings(int argc, char** argv) {
  VLX::Reader::RenderingSettings settings;
  // Without arguments the loop does nothing and the default settings themselves are checked. A
  // setting that cannot be applied stops the run with 2 before any summary is made.
  for (int i = 0; i < argc; ++i) {
    std::string error;
    if (!bookview::applySetting(settings, argv[i], error)) {
      std::fprintf(stderr, "bookview checksettings: %s\n", error.c_str());
      return 2;
    }
  }
  const AllowEverything limitations;
  std::unique_ptr<char[]> summary(
      VLX::Reader::RenderingSettingsHelper::createSettingsSummary(settings, limitations));
  // No file is involved, so "-" takes the place of its name in the message.
  if (!summary) return fail("checksettings", "-", "no memory left");
  std::printf("%s\n", summary.get());
  // The whole summary has to equal this text. Any further or different text means a check had
  // something to report and gives exit code 1, after the summary has been printed.
  return std::strcmp(summary.get(), "Settings:OK;") == 0 ? 0 : 1;
}

}  // namespace

namespace {

// Runs one of the subcommands above on the arguments after its name; bad
// usage repeats the subcommand's usage line. The font service keeps
// process-wide state that leak checkers would report: it is released.
int run(int (*subcommand)(int, char**), const char* usage, int argc, char** argv) {
  // The subcommand has returned and its local images, indexes and settings are destroyed before
  // the font service is released, so the order of these two calls matters. The code is kept in a
  // variable to survive the release.
  const int code = subcommand(argc - 1, argv + 1);
  platform::release_font_service();
  // Only code 2 brings the usage line. For a refused setting it follows the message checksettings
  // has already printed.
  if (code == 2) std::fprintf(stderr, "usage: bookview %s\n", usage);
  return code;
}

}  // namespace

const char* const kImageUsage =
    "image FILE                      an image's recognised type and size: image TYPE WIDTH "
    "HEIGHT (TYPE BMP, GIF, JPEG, SVG or PNG; - - - when not recognised)";
const char* const kPageIndexUsage =
    "pageindex FILE                  a page-index file: index COMPLETE FROMSTART FIXED LAST, "
    "setting NAME VALUE per field of its settings record, page N START per page";
const char* const kCheckSettingsUsage =
    "checksettings NAME=VALUE...     the checks' summary of default settings changed by "
    "the arguments, every change allowed (exit 1 when a check fails)";

// The name is still in argv[0] here; run removes it before calling the subcommand.
int bookview_image(int argc, char** argv) {
  return run(image, kImageUsage, argc, argv);
}
int bookview_pageindex(int argc, char** argv) {
  return run(pageindex, kPageIndexUsage, argc, argv);
}
int bookview_checksettings(int argc, char** argv) {
  return run(checksettings, kCheckSettingsUsage, argc, argv);
}
