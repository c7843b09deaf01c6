// A version-8 book opened into a reader view the way the viewer library is
// fed: the view made and initialised with the settings, then given a
// fragment loader over the book (tests/Vistrel/SdkFragmentLoader). The
// settings come from the command line as NAME=VALUE, NAME a field of the
// viewer's settings record ("width=600", "columnCount=2", "textColor=
// #000000", "defaultFontFace=DejaVu Serif"), matched without regard to
// case; "language=L" and "fixedLayout=0|1" give the view's other two
// creation arguments (default the language the book names, "en" without
// one, and 0). Values: integers and numbers
// in decimal, 0 or 1 for the switches, colours as #rrggbb, texts as they
// stand ("-" for none).
//
// Ownership: the view owns the loader; the loader stays valid while the
// view lives. Engine thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreRenderingSettings.h"

namespace vistrel_test {
class SdkFragmentLoader;
}

namespace bookview {

struct VistrelOptions {
  WebCoreRenderingSettings settings;
  std::string language;  // empty: the book's
  bool fixedLayout = false;
};

// Applies one NAME=VALUE; false, with the reason in error, for an unknown
// name or a value of the wrong form.
bool applyVistrelSetting(VistrelOptions& options, const char* argument, std::string& error);

// The names, for usage texts.
void printVistrelSettingNames(FILE* out);

struct ViewerBook {
  std::unique_ptr<ReaderView> view;
  vistrel_test::SdkFragmentLoader* loader = nullptr;  // owned by view
  // The first position of the book's first fragment, the first of the
  // last skeleton's first fragment, and the last of the book's last.
  long long firstPosition = 0, lastSkeletonPosition = 0, lastPosition = 0;
};

// Opens path with the options; false after a message on standard error
// naming the subcommand.
bool openViewerBook(const char* subcommand, const char* path, const VistrelOptions& options,
                    ViewerBook& out);

}  // namespace bookview
