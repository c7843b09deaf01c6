// bookview: shows what the reading side builds from a book's content. The
// subcommands that drive the viewer library are bookview-vistrel's (see
// vistrel_main.cpp): bookview runs it for any subcommand not in its table.
#include <cstdio>
#include <cstring>

#include "SettingsArgs.h"
#include "SiblingProgram.h"
#include "Subcommands.h"

namespace {

// The program is a dispatcher: the first argument is looked up in a table, and the matching
// function runs with the arguments shifted by one. A name not in the table goes with the whole
// command line to bookview-vistrel. The usage text is put together from the table, that program's
// own usage lines and the setting names.
struct Subcommand {
  const char* name;
  const char* usage;
  // Called with argv[0] as the subcommand's name and its first argument in argv[1]. The result
  // becomes the exit code of the process.
  int (*run)(int argc, char** argv);
};

// The table is searched from the top by exact name, and its order is also the order of the usage
// text. A name listed here is never passed on to bookview-vistrel, so an entry added under one of
// its names would hide that one.
const Subcommand kSubcommands[] = {
    {"web-dom",
     "web-dom FILE [-start N] [-html]   the web engine's tree of an HTML file: per node in "
     "document order INDEX DEPTH NAME X Y MAP (tab-separated; X, Y the byte locations of the "
     "first and last source byte counted from N; MAP B:L,... for the characters whose source "
     "took more than one byte, or -), a text adding its TEXT (\\t \\n \\\\ escaped); -html "
     "prints the serialisation instead",
     bookview_web_dom},
    {"web-style",
     "web-style FILE [-root DIR] PROP...   the computed style of every element: per element "
     "in document order, and per ::before and ::after it generates, INDEX NAME PROP VALUE "
     "(tab-separated) for each PROP; -root serves DIR (the book's top folder) instead of "
     "FILE's folder",
     bookview_web_style},
    {"web-script",
     "web-script FILE [-root DIR] SCRIPT   runs SCRIPT in the document: result VALUE (or "
     "none), then the document's serialisation",
     bookview_web_script},
    {"web-boxes",
     "web-boxes FILE [-root DIR] [-w W] [-h H] [-zoom Z] [-lines] [-lang L]   the boxes the web "
     "engine lays "
     "out in a W x H "
     "page box (default 600 x 800, text zoom Z): per renderer with a node box INDEX NAME X Y W "
     "H (absolute, as the transforms of it and the boxes above show it, INDEX the node's "
     "pre-order number), per text box line INDEX START LEN X Y W H (likewise; START and LEN "
     "in the node's UTF-16 units); -lines adds ruby INDEX START LEN X Y W H "
     "per text box of a ruby annotation and mark INDEX START LEN X Y W H per text box with "
     "emphasis marks (the marks' row), both where layout put them; -root serves DIR instead of "
     "FILE's folder; -lang lays it "
     "out with the layout hooks and the language options of L",
     bookview_web_boxes},
    {"web-render",
     "web-render FILE [-w W] [-h H] [-scroll X,Y] [-zoom Z] [-script JS] -o OUT.png   paints an "
     "HTML file laid out by the web engine in a W x H page box (default 600 x 800, text zoom Z) "
     "at the scroll position X,Y into a W x H PNG, after running JS in the page",
     bookview_web_render},
    {"image", kImageUsage, bookview_image},
    {"pageindex", kPageIndexUsage, bookview_pageindex},
    {"checksettings", kCheckSettingsUsage, bookview_checksettings},
    {"hooks-lang", kHooksLangUsage, bookview_hooks_lang},
    {"hooks-elements", kHooksElementsUsage, bookview_hooks_elements},
    {"hooks-lines", kHooksLinesUsage, bookview_hooks_lines},
    {"hooks-paginate", kHooksPaginateUsage, bookview_hooks_paginate},
    {"render", kRenderUsage, bookview_render},
    {"dict", kDictUsage, bookview_dict},
    {"v8toc", kV8TocUsage, bookview_v8toc},
    {"v8words", kV8WordsUsage, bookview_v8words},
    {"v8resource", kV8ResourceUsage, bookview_v8resource},
    {"viewer", kViewerUsage, bookview_viewer},
};

// The stream decides the exit code: usage that was asked for goes to stdout and returns 0, usage
// shown for a mistake goes to stderr and returns 2.
int print_usage(FILE* out) {
  std::fprintf(out, "usage: bookview SUBCOMMAND ...\n");
  for (const Subcommand& subcommand : kSubcommands)
    std::fprintf(out, "  bookview %s\n", subcommand.usage);
  // The other program writes its lines to the same stream, between the table's lines and the
  // settings. Its result is not looked at, so the rest is printed even if it reports a failure.
  bookview::runSibling("bookview-vistrel", "--usage-lines", out);
  std::fprintf(out, "settings (NAME=VALUE, #rrggbb for colours, 0 or 1 for switches):");
  bookview::printSettingNames(out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return print_usage(stderr);
  // Only the first argument is tested for help. Further on, -h belongs to the subcommand, as in
  // "hooks-lines FILE -h 500", where it is the page height.
  if (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) return print_usage(stdout);
  // For "bookview hooks-lang ja", argc is 3 here and the function gets 2, with "hooks-lang" and
  // "ja".
  for (const Subcommand& subcommand : kSubcommands)
    if (!std::strcmp(argv[1], subcommand.name)) return subcommand.run(argc - 1, argv + 1);
  // bookview-vistrel runs it, or names it unknown and asks back for the usage.
  return bookview::execSibling("bookview-vistrel", argv);
}
