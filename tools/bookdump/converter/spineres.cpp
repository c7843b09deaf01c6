// bookdump spineres OPF OUT [IDREF=N ...]: the version-8 spine resource of
// a package document, each IDREF marked with skeleton number N in the
// order given: writes the block (description and padding) to OUT and
// prints its header text. Exit 0 when written, 1 otherwise, 2 on bad
// usage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "Foundation/XmlParser.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/SpineResource.h"

int bookdump_spineres(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bookdump spineres OPF OUT [IDREF=N ...]\n");
    return 2;
  }
  bookdump_conv::RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  XmlParser package;
  package.load(media_internal::from_utf8(argv[0]), XmlParser::PARSE_XML, -1);
  SpineResource resource(1);
  bool ok = resource.add_metadata(nullptr, package);
  for (int i = 2; i < argc && ok; ++i) {
    const std::string pair(argv[i]);
    const size_t equals = pair.rfind('=');
    if (equals == std::string::npos) {
      f_set_error_handler(previous);
      std::fprintf(stderr, "usage: bookdump spineres OPF OUT [IDREF=N ...]\n");
      return 2;
    }
    resource.add_itemref(media_internal::from_utf8(pair.substr(0, equals)),
                         std::atoi(pair.c_str() + equals + 1));
  }
  f_set_error_handler(previous);
  if (!ok) {
    std::fprintf(stderr, "bookdump spineres: %s has no package metadata\n", argv[0]);
    return 1;
  }
  resource.build();
  String text;
  resource.get_text(text);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  if (text.get_buffer() != nullptr)
    out.write(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  if (!out.flush()) {
    std::fprintf(stderr, "bookdump spineres: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", media_internal::utf8(resource.header()).c_str());
  return 0;
}
