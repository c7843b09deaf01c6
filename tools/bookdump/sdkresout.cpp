// bookdump sdkresout: writes a resource of a version-8 book, as the content
// SDK's content provider gives it for its "brevel:" name, into a file, so
// that a browser can be shown the book's markup with its sheets, images
// and fonts.
#include <cstdio>
#include <string>

#include "SdkSupport.h"
#include "Subcommands.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ContentProvider.h"
#include "tavo8sdk/Resource.h"

int bookdump_sdkresout(int argc, char** argv) {
  if (!sdktool::take_log_option(argc, argv) || argc < 3 || (argc - 1) % 2 != 0)
    return sdktool::usage("sdkresout [-log LEVEL] FILE NAME OUT [NAME OUT]...");
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager;
  int code = Tavo8SDK::BookManagerFactory::getBookManager(manager, argv[0]);
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  if (code == 0) code = manager->getContentProvider(content);
  if (code != 0) {
    std::printf("result\t%d\n", code);
    return 1;
  }
  int status = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> resource;
    code = content->getResource(resource, argv[i]);
    if (code != 0 || resource == nullptr) {
      sdktool::put_line("missing\t" + sdktool::field(argv[i], std::string(argv[i]).size()) + "\t" +
                        std::to_string(code));
      status = 1;
      continue;
    }
    FILE* out = std::fopen(argv[i + 1], "wb");
    const uint32_t length = resource->getContentLength();
    const bool written =
        out && (length == 0 || std::fwrite(resource->getContent(), 1, length, out) == length);
    if (out && std::fclose(out) != 0) status = 1;
    if (!written) {
      std::fprintf(stderr, "bookdump sdkresout: %s: cannot be written\n", argv[i + 1]);
      status = 1;
      continue;
    }
    const char* mime = resource->getMimeType();
    sdktool::put_line("resource\t" + sdktool::field(argv[i], std::string(argv[i]).size()) + "\t" +
                      std::to_string(length) + "\t" + (mime ? mime : "-"));
  }
  return status;
}
