// A reader view of the viewer library over a version-8 book read through
// the content SDK, laid out with rendering settings given as NAME=VALUE on
// the command line, for the vistrel- subcommands that look at book pages.
//
// The settings become the viewer's as the version-8 viewer converts them:
// the text area is the page less both margins, one column for nothing but
// the settings' count; fixed-layout books are not handled here.
#pragma once

#include <memory>
#include <string>

#include "VLX/Reader/RenderingSettings.h"
#include "Vistrel/ReaderView.h"

namespace bookview {

// The language the book's metadata names, "en" without one.
std::string bookLanguageOf(const std::string& path);

// The viewer's settings from the framework's; false when the text area
// would be below 1 px.
bool toViewerSettings(const VLX::Reader::IRenderingSettings& in, WebCoreRenderingSettings& out);

class VistrelBook {
 public:
  // Opens the book (its language from the book's metadata, "en" without
  // one) in a view with those settings; false with the reason in error.
  bool open(const std::string& path, const WebCoreRenderingSettings& settings, std::string& error);
  // Shows page n (1-based) of the book's first skeleton onwards, turning
  // forward from the first page, and lays the page's elements out anew;
  // false with the reason when the book has fewer pages.
  bool gotoPage(int n, std::string& error);
  ReaderView& view() { return *view_; }

 private:
  std::unique_ptr<ReaderView> view_;
};

// Parses BOOK [NAME=VALUE...] [-page N]: true when the arguments have that
// form (the error names what is wrong otherwise).
struct VistrelBookArgs {
  std::string book;
  VLX::Reader::RenderingSettings settings;
  int page = 1;
};
bool parseVistrelBookArgs(int argc, char** argv, VistrelBookArgs& args, std::string& error);

}  // namespace bookview
