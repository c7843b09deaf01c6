// bookview-vistrel: bookview's subcommands that drive the viewer library
// (the documents' viewers and indexers of version-8 books among them),
// linked with the viewer's build of the layout hooks only. bookview runs it
// for them with the same arguments. The usage is bookview's, and any other
// subcommand is unknown here: bookview passed it on because it lacks it too.
#include <cstdio>
#include <cstring>

#include "SiblingProgram.h"
#include "Subcommands.h"

namespace {

struct ViewerSubcommand {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

const ViewerSubcommand kViewerSubcommands[] = {
    {"vistrel-render", kVistrelBookRenderUsage, bookview_vistrel_book_render},
    {"vistrel-assemble", kVistrelAssembleUsage, bookview_vistrel_assemble},
    {"vistrel-elements", kVistrelElementsUsage, bookview_vistrel_elements},
    {"vistrel-speech", kVistrelSpeechUsage, bookview_vistrel_speech},
    {"vistrel-paginate", kVistrelPaginateUsage, bookview_vistrel_paginate},
    {"vistrel-walk", kVistrelWalkUsage, bookview_vistrel_walk},
    {"vistrel-body", kVistrelBodyUsage, bookview_vistrel_body},
    {"vistrel-svg", kVistrelSvgUsage, bookview_vistrel_svg},
    {"vistrel-svgsize", kVistrelSvgSizeUsage, bookview_vistrel_svgsize},
    {"vistrel-dom", kVistrelDomUsage, bookview_vistrel_dom},
    {"open", kOpenUsage, bookview_open},
    {"pages", kPagesUsage, bookview_pages},
    {"elements", kElementsUsage, bookview_elements},
    {"links", kLinksUsage, bookview_links},
    {"text", kTextUsage, bookview_text},
    {"areas", kAreasUsage, bookview_areas},
    {"index", kIndexUsage, bookview_index},
    {"v8load", kV8LoadUsage, bookview_v8load},
    {"v8page", kV8PageUsage, bookview_v8page},
    {"v8nav", kV8NavUsage, bookview_v8nav},
    {"v8skeletons", kV8SkeletonsUsage, bookview_v8skeletons},
    {"render", kRenderDocumentUsage, bookview_render_document},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "--usage-lines")) {
    // bookview's usage lists these after its own.
    for (const ViewerSubcommand& subcommand : kViewerSubcommands)
      std::printf("  bookview %s\n", subcommand.usage);
    return 0;
  }
  if (argc >= 2) {
    for (const ViewerSubcommand& subcommand : kViewerSubcommands)
      if (!std::strcmp(argv[1], subcommand.name)) return subcommand.run(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "-h") && std::strcmp(argv[1], "--help")) {
      std::fprintf(stderr, "bookview: unknown subcommand %s\n", argv[1]);
      char* alone[] = {argv[0], nullptr};
      return bookview::execSibling("bookview", alone);  // the usage, as bad usage
    }
  }
  return bookview::execSibling("bookview", argv);
}
