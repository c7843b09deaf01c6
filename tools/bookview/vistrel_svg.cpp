// bookview vistrel-svg and vistrel-svgsize: the viewer library's SVG viewer
// and size probe over an SVG file, its "brevel:/PATH" resources served from
// the file's folder.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BookFolder.h"
#include "FolderResourceProvider.h"
#include "RgbxPng.h"
#include "RunWithUsage.h"
#include "Subcommands.h"
#include "Vistrel/SVGViewer.h"
#include "platform/webengine/EngineLimits.h"

// Both usage texts go to runWithUsage together with the function that does the work. The commands
// themselves print no usage: they return 2 for wrong arguments, 1 for a failure they have already
// reported on stderr, and 0 on success.
const char* const kVistrelSvgUsage =
    "vistrel-svg FILE [-ref W,H] [-target W,H] [-src X,Y] -o OUT.png   draws an SVG image with "
    "the viewer library's SVG viewer: scaled by target / reference (both default to the "
    "image's size), the window from X,Y (reference units, default 0,0) into a white TARGET-sized "
    "PNG";
const char* const kVistrelSvgSizeUsage =
    "vistrel-svgsize FILE   the viewer library's size probe: svg<TAB>W<TAB>H, or not-svg";

namespace {

// Bounds both numbers of -ref and -target, and -src in either direction. It also caps a target
// size taken from the image itself.
constexpr int kMaxSide = 16384;

// The file's bytes and a provider over its folder; false after saying why.
bool readSvgFile(const char* command, const std::string& file, std::string& bytes,
                 std::unique_ptr<FolderResourceProvider>& provider) {
  // On failure the provider stays as the caller made it (null in both callers), so nothing may use
  // it unless this function returned true.
  if (!f_read_file(file, bytes, WebCore::kMaxSVGMarkupBytes)) {
    std::fprintf(stderr, "bookview %s: %s: cannot be read\n", command, file.c_str());
    return false;
  }
  // The folder keeps its trailing slash: "art/pic.svg" gives "art/", "/pic.svg" gives "/", and a
  // bare "pic.svg" gives "./".
  const size_t slash = file.rfind('/');
  provider = std::make_unique<FolderResourceProvider>(
      slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1));
  return true;
}

}  // namespace

namespace {

int svgSize(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') return 2;
  std::string bytes;
  std::unique_ptr<FolderResourceProvider> provider;
  if (!readSvgFile("vistrel-svgsize", argv[1], bytes, provider)) return 1;
  int width = 0, height = 0;
  // A file that is not SVG is an answer here, not an error: it prints not-svg and the command
  // still returns 0. Only an unreadable file gives 1.
  if (readSVGImageProperties(reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()), width, height, provider.get()))
    std::printf("svg\t%d\t%d\n", width, height);
  else
    std::printf("not-svg\n");
  return 0;
}

int svgRender(int argc, char** argv) {
  std::string file, out;
  // -1 marks a size that was not given. The parser accepts sizes from 1 up, so a negative value
  // cannot come from the command line.
  int refW = -1, refH = -1, targetW = -1, targetH = -1, srcX = 0, srcY = 0;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "-ref") && hasValue) {
      if (!f_parse_int_pair(argv[++i], 1, kMaxSide, refW, refH)) return 2;
    } else if (!std::strcmp(argv[i], "-target") && hasValue) {
      if (!f_parse_int_pair(argv[++i], 1, kMaxSide, targetW, targetH)) return 2;
    } else if (!std::strcmp(argv[i], "-src") && hasValue) {
      // The window's corner may be negative, which starts the window left of or above the
      // picture's origin.
      if (!f_parse_int_pair(argv[++i], -kMaxSide, kMaxSide, srcX, srcY)) return 2;
    } else if (!std::strcmp(argv[i], "-o") && hasValue) {
      out = argv[++i];
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      return 2;
    }
  }
  if (file.empty() || out.empty()) return 2;
  std::string bytes;
  std::unique_ptr<FolderResourceProvider> provider;
  if (!readSvgFile("vistrel-svg", file, bytes, provider)) return 1;
  // Points into bytes, which must stay unchanged while data is in use. Both bytes and provider are
  // declared before the viewer, so they are destroyed after it.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0;
  // The probe runs before the viewer is made because its width and height are the defaults for the
  // reference size.
  if (!readSVGImageProperties(data, length, width, height, provider.get())) {
    std::fprintf(stderr, "bookview vistrel-svg: %s: not an SVG image\n", file.c_str());
    return 1;
  }
  std::unique_ptr<SVGViewer> viewer(SVGViewer::create(data, length, provider.get()));
  if (!viewer) {
    std::fprintf(stderr, "bookview vistrel-svg: %s: the SVG viewer refused it\n", file.c_str());
    return 1;
  }
  // The order matters: the target copies the reference after that has taken its own default. For a
  // 300 x 200 image, -target 600,400 alone draws at scale 2, while -ref 150,100 alone gives a 150
  // x 100 PNG at scale 1.
  if (refW < 0) refW = width, refH = height;
  if (targetW < 0) targetW = refW, targetH = refH;
  // Given sizes were range-checked when parsed, so this catches sizes that came from the image: an
  // empty one, or a 20000-wide one with no -target. A large reference is accepted as long as the
  // target fits.
  if (refW < 1 || refH < 1 || targetW < 1 || targetH < 1 || targetW > kMaxSide ||
      targetH > kMaxSide) {
    std::fprintf(stderr, "bookview vistrel-svg: %s: the image is %d x %d, give -ref and -target\n",
                 file.c_str(), width, height);
    return 1;
  }
  // Four bytes a pixel, all 0xFF, so whatever the picture leaves unpainted stays white. The
  // largest target, 16384 x 16384, takes 1 GiB.
  std::vector<unsigned char> pixels(size_t(targetW) * size_t(targetH) * 4, 0xFF);
  VLX::Graphics::EColorByteOrder order;
  if (!viewer->render(pixels.data(), targetW, targetH, srcX, srcY, refW, refH, 0, 0, targetW,
                      targetH, order)) {
    std::fprintf(stderr, "bookview vistrel-svg: %s: cannot be drawn at that scale\n", file.c_str());
    return 1;
  }
  if (!f_write_rgbx_png(pixels.data(), targetW, targetH, out)) {
    std::fprintf(stderr, "bookview vistrel-svg: %s: cannot be written\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int bookview_vistrel_svgsize(int argc, char** argv) {
  return bookview::runWithUsage(svgSize, kVistrelSvgSizeUsage, argc, argv);
}

int bookview_vistrel_svg(int argc, char** argv) {
  return bookview::runWithUsage(svgRender, kVistrelSvgUsage, argc, argv);
}
