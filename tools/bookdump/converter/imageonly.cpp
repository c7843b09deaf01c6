// bookdump imageonly [-tidy] PAGE IMAGE: whether the page shows nothing but
// the image (as its one image element, or as the one background image of
// its styles). The page is cleaned by the converter's own loader, or by
// HTML Tidy with -tidy. Prints 1 or 0; the converter's message lines go to
// standard error. Exit 0, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ConvSubcommands.h"
#include "Unicode/String.h"
#include "converter/generator/ImageOnlyPage.h"
#include "converter/startup/TomeforgeErrorHandler.h"

int bookdump_imageonly(int argc, char** argv) {
  bool tidy = false;
  int i = 0;
  if (i < argc && std::strcmp(argv[i], "-tidy") == 0) {
    tidy = true;
    ++i;
  }
  if (argc - i != 2 || argv[i][0] == '-') {
    std::fprintf(stderr, "usage: bookdump imageonly [-tidy] PAGE IMAGE\n");
    return 2;
  }
  auto handler = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, stderr);
  const bool image_only = f_is_image_only_page(String(argv[i], String::ENC_UTF8),
                                               String(argv[i + 1], String::ENC_UTF8), !tidy);
  handler.reset();
  std::printf("%d\n", image_only ? 1 : 0);
  return 0;
}
