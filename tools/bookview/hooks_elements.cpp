// bookview hooks-elements and hooks-lines: what the render-tree walker
// makes of an HTML file laid out in a W x H page box with the layout hooks
// and the language options of a locale: one line per page element, then
// one per magnifiable region; or the number of text line boxes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BookFolder.h"
#include "HookedLanguage.h"
#include "Subcommands.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"

// Both subcommands here share one option parser and one loader, and differ in what they ask of the
// laid-out frame. Arguments are checked first, then LaidOutFile parses the file, installs the
// language hooks and builds a frame and view of the requested size. The walker reads that frame
// and yields either elements and regions, printed as tab-separated rows, or a line count. Bad
// usage returns 2, a file that does not load returns 1, and a finished run returns 0.
const char* const kHooksElementsUsage =
    "hooks-elements FILE [-w W] [-h H] [-lang L] [-behaviour N] [-debug]";
const char* const kHooksLinesUsage = "hooks-lines FILE [-w W] [-h H] [-lang L]";

namespace {

struct Arguments {
  std::string file;
  int width = 600, height = 800;
  std::string lang = "en";
  unsigned behaviour = 0;
  bool debug = false;
};

// The whole text must be one decimal number from low to high: "600" passes, "600px" fails because
// strtol stops at the p, and "" fails because nothing is consumed. out is written even on failure,
// so it may be used only after a true result.
bool parseInt(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && !*end && out >= low && out <= high;
}

// False for bad usage (after printing it).
bool parseArguments(int argc, char** argv, bool elements, Arguments& args) {
  // An option whose value is absent or out of range matches no branch of its own, and its leading
  // dash keeps it from being taken as the file, so "-w 0" ends in the last branch as bad usage.
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    long value = 0;
    if (!std::strcmp(argv[i], "-w") && hasValue && parseInt(argv[i + 1], 1, 100000, value)) {
      args.width = static_cast<int>(value), ++i;
    } else if (!std::strcmp(argv[i], "-h") && hasValue && parseInt(argv[i + 1], 1, 100000, value)) {
      args.height = static_cast<int>(value), ++i;
    } else if (!std::strcmp(argv[i], "-lang") && hasValue) {
      args.lang = argv[++i];
    } else if (elements && !std::strcmp(argv[i], "-behaviour") && hasValue &&
               parseInt(argv[i + 1], 0, 3, value)) {
      args.behaviour = static_cast<unsigned>(value), ++i;
    } else if (elements && !std::strcmp(argv[i], "-debug")) {
      args.debug = true;
    } else if (args.file.empty() && argv[i][0] != '-') {
      args.file = argv[i];
    } else {
      // Clearing the name makes the test after the loop fail, so a bad argument, a second file
      // name and a missing file all end in the same usage message.
      args.file.clear();
      break;
    }
  }
  if (!args.file.empty()) return true;
  std::fprintf(stderr, "usage: bookview %s\n", elements ? kHooksElementsUsage : kHooksLinesUsage);
  return false;
}

// The file laid out in a frame of its own with the hooks and the options.
struct LaidOutFile {
  HookedLanguage hooked;
  WebCore::RefPtr<WebCore::Frame> frame;

  // The document is detached while both members still exist. Members are destroyed in reverse
  // order, so the frame goes first and hooked, which holds the options, goes last. The frame is
  // null when load failed.
  ~LaidOutFile() {
    if (frame) frame->setDocument(nullptr);
  }
  // The hooks are installed before the document reaches the frame, so that layout there runs with
  // them. The destructor relies on frame staying null when the document cannot be loaded.
  bool load(const char* command, const Arguments& args) {
    WebCore::RefPtr<WebCore::Document> document = f_load_web_document(command, args.file, "");
    if (!document) return false;
    hooked.install(*document, args.lang.c_str());
    frame = WebCore::Frame::create(nullptr, nullptr, nullptr);
    frame->setPageWidth(args.width);
    frame->setPageHeight(args.height);
    frame->setDocument(document);
    // The view gets the same size as the page, and scrollbars are locked off in both directions so
    // that none takes room from the box.
    frame->createView(args.width, args.height, WebCore::Color(0xFFFFFFFF), false,
                      WebCore::ScrollbarAlwaysOff, true, WebCore::ScrollbarAlwaysOff, true);
    return true;
  }
};

// Tabs, line ends and backslashes escaped.
std::string field(const WebCore::String& text) {
  std::string out;
  // The loop works on UTF-8 bytes. Those of a multi-byte character are all 0x80 or above, so none
  // can be mistaken for a character that needs escaping.
  for (char c : WebCore::toUTF8(text)) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

}  // namespace

int bookview_hooks_elements(int argc, char** argv) {
  Arguments args;
  if (!parseArguments(argc, argv, true, args)) return 2;
  LaidOutFile laid;
  if (!laid.load("hooks-elements", args)) return 1;
  std::vector<WebCore::BElement> elements;
  std::vector<WebCore::ActiveRegion> regions;
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(
      laid.frame.get(), elements, regions, laid.hooked.options(), args.debug, args.behaviour);
  std::string out;
  for (const WebCore::BElement& e : elements) {
    out += std::to_string(e.type()) + "\t" + std::to_string(e.x()) + "\t" + std::to_string(e.y()) +
           "\t" + std::to_string(e.width()) + "\t" + std::to_string(e.height()) + "\t" +
           std::to_string(e.startPos()) + "\t" + std::to_string(e.endPos()) + "\t" +
           std::to_string(e.writingMode()) + "\t" + (e.isSplitWord() ? "1" : "0") + "\t" +
           field(e.strTxt()) + "\t" + field(e.strLnk()) + "\t" + field(e.debugId()) + "\t" +
           field(e.strSrc());
    // The debug column comes after the thirteen fixed ones, so their positions are the same with
    // and without -debug.
    if (args.debug) out += "\t" + e.debugInfo();
    out += "\n";
  }
  // These rows start with the word region where element rows start with a numeric type, which
  // tells the two apart in one stream.
  for (const WebCore::ActiveRegion& r : regions)
    out += "region\t" + field(r.targetId()) + "\t" + field(r.sourceId()) + "\t" +
           std::to_string(r.ordinalId()) + "\t" + std::to_string(r.startByteOffset()) + "\t" +
           std::to_string(r.endByteOffset()) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int bookview_hooks_lines(int argc, char** argv) {
  Arguments args;
  // With false for elements, -behaviour and -debug are refused and the other usage line is shown.
  if (!parseArguments(argc, argv, false, args)) return 2;
  LaidOutFile laid;
  if (!laid.load("hooks-lines", args)) return 1;
  std::printf("lines\t%d\n", WebCore::RenderTreeAsBElementImpl::countLines(laid.frame.get()));
  return 0;
}
