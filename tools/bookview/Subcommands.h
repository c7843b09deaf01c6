// The subcommands of bookview; each returns the exit code (0 success, 1 a
// failure reported on standard error, 2 bad usage).
#pragma once

// These functions and the usage texts below sit in the global namespace, unlike the bookview
// helpers, so a definition placed inside namespace bookview would be a different function and fail
// to link. Each takes arguments in the shape of main's; parseVistrelBookArgs starts reading at
// argv[1], so a subcommand that passes its arguments on to it keeps argv[0] for something other
// than an argument.
int bookview_web_dom(int argc, char** argv);
int bookview_web_style(int argc, char** argv);
int bookview_web_script(int argc, char** argv);
int bookview_web_boxes(int argc, char** argv);
int bookview_web_render(int argc, char** argv);
int bookview_image(int argc, char** argv);
int bookview_pageindex(int argc, char** argv);
int bookview_checksettings(int argc, char** argv);
int bookview_open(int argc, char** argv);
int bookview_pages(int argc, char** argv);
int bookview_elements(int argc, char** argv);
int bookview_links(int argc, char** argv);
int bookview_text(int argc, char** argv);
int bookview_hooks_lang(int argc, char** argv);
int bookview_hooks_elements(int argc, char** argv);
int bookview_hooks_lines(int argc, char** argv);
int bookview_hooks_paginate(int argc, char** argv);
int bookview_render(int argc, char** argv);
int bookview_areas(int argc, char** argv);
int bookview_dict(int argc, char** argv);
int bookview_index(int argc, char** argv);
int bookview_v8toc(int argc, char** argv);
int bookview_v8words(int argc, char** argv);
int bookview_v8resource(int argc, char** argv);
int bookview_v8load(int argc, char** argv);
int bookview_v8page(int argc, char** argv);
int bookview_vistrel_render(int argc, char** argv);
int bookview_vistrel_assemble(int argc, char** argv);
int bookview_vistrel_elements(int argc, char** argv);
int bookview_vistrel_speech(int argc, char** argv);
int bookview_vistrel_svg(int argc, char** argv);
int bookview_vistrel_svgsize(int argc, char** argv);
int bookview_vistrel_book_render(int argc, char** argv);
int bookview_vistrel_dom(int argc, char** argv);
int bookview_viewer(int argc, char** argv);
int bookview_vistrel_paginate(int argc, char** argv);
int bookview_vistrel_walk(int argc, char** argv);
int bookview_vistrel_body(int argc, char** argv);
// A const pointer at namespace scope has internal linkage in C++ unless it is declared extern. The
// source that defines a usage text must therefore see this declaration, or say extern itself, or
// the other sources will not find it at link time. The same holds for each usage constant below.
extern const char* const kViewerUsage;

// The usage lines of the rendering framework's subcommands.
extern const char* const kImageUsage;
// The names pair up with the functions: kPageIndexUsage goes with bookview_pageindex, kV8TocUsage
// with bookview_v8toc. The bookview_web_ functions have no usage constant in this header.
extern const char* const kPageIndexUsage;
extern const char* const kCheckSettingsUsage;
// The usage lines of the document subcommands.
extern const char* const kOpenUsage;
extern const char* const kPagesUsage;
extern const char* const kElementsUsage;
extern const char* const kLinksUsage;
extern const char* const kTextUsage;
extern const char* const kHooksLangUsage;
extern const char* const kHooksElementsUsage;
extern const char* const kHooksLinesUsage;
extern const char* const kHooksPaginateUsage;
extern const char* const kRenderUsage;
extern const char* const kAreasUsage;
extern const char* const kDictUsage;
extern const char* const kIndexUsage;
extern const char* const kV8TocUsage;
extern const char* const kV8WordsUsage;
extern const char* const kV8ResourceUsage;
extern const char* const kV8LoadUsage;
extern const char* const kV8PageUsage;
// The order here differs from that of the functions above, so pair them by name and not by
// position.
extern const char* const kVistrelRenderUsage;
extern const char* const kVistrelAssembleUsage;
extern const char* const kVistrelElementsUsage;
extern const char* const kVistrelSpeechUsage;
extern const char* const kVistrelPaginateUsage;
extern const char* const kVistrelWalkUsage;
extern const char* const kVistrelBodyUsage;
extern const char* const kVistrelSvgUsage;
extern const char* const kVistrelSvgSizeUsage;
extern const char* const kVistrelBookRenderUsage;
extern const char* const kVistrelDomUsage;
