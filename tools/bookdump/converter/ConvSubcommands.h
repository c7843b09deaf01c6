// bookdump subcommands that read with the converter's build of the
// framework. They run in the companion program bookdump-conv, which
// bookdump starts for them (the two builds cannot share one program).
// Each takes the arguments after its own name and returns the exit code
// (0 success, 1 failure, 2 bad usage).
#pragma once

#include <string>
#include <string_view>

#include "../ToolField.h"

[[nodiscard]] int bookdump_opf(int argc, char** argv);
// image FILE and imgfit ... KB IN OUT: the image kit and the image fit. They
// use no framework; they run here so that bookdump itself starts without
// the image libraries.
[[nodiscard]] int bookdump_image(int argc, char** argv);
[[nodiscard]] int bookdump_imgfit(int argc, char** argv);
// greyimage IN OUT.bmp [options]: the server's grey page image of a picture.
[[nodiscard]] int bookdump_greyimage(int argc, char** argv);
[[nodiscard]] int bookdump_pagemap(int argc, char** argv);
// errline KIND CODE [A [B [C [D]]]]: bookdump errline --converter runs it.
[[nodiscard]] int bookdump_errline_converter(int argc, char** argv);
[[nodiscard]] int bookdump_css(int argc, char** argv);
[[nodiscard]] int bookdump_styles(int argc, char** argv);
[[nodiscard]] int bookdump_unpack(int argc, char** argv);
[[nodiscard]] int bookdump_nav(int argc, char** argv);
[[nodiscard]] int bookdump_ncxbuild(int argc, char** argv);
[[nodiscard]] int bookdump_exthplan(int argc, char** argv);
[[nodiscard]] int bookdump_make(int argc, char** argv);
[[nodiscard]] int bookdump_v8cut(int argc, char** argv);
// v7build [-body] [-scripts] [-special] [-cover PAGE IMAGE] [-index DB] OUT
// FILE...: the version-7 text stream builder over the files.
[[nodiscard]] int bookdump_v7build(int argc, char** argv);
[[nodiscard]] int bookdump_srcpack(int argc, char** argv);
[[nodiscard]] int bookdump_spineres(int argc, char** argv);
// svgconv OUTDIR FILE...: the SVG conversion of SVG files and of the inline
// svg of content files.
[[nodiscard]] int bookdump_svgconv(int argc, char** argv);
// gen [-v8] SCRIPT OUT: one build generated from a script of operations.
[[nodiscard]] int bookdump_gen(int argc, char** argv);
// clean [-plain] [-hyphenate LCID] FILE: the document as the HTML cleaner
// writes it.
[[nodiscard]] int bookdump_clean(int argc, char** argv);
// assemble [-v7] [-pagebreak] OUT ITEM...: one content assembler over the
// items (paths, or image:PATH for an image page).
[[nodiscard]] int bookdump_assemble(int argc, char** argv);
// imageonly [-tidy] PAGE IMAGE: 1 when the page shows only the image, else 0.
[[nodiscard]] int bookdump_imageonly(int argc, char** argv);

// tomeforge8 ARGUMENTS...: the converter's command line with the package
// build's version-8-only option (a plain version-8 container).
[[nodiscard]] int bookdump_tomeforge8(int argc, char** argv);
