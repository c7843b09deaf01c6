// bookdump css [-v7|-v8] [-fixed] [-edited OUT] FILE: what the CSS engine
// reads from a style sheet. FILE is loaded with CSSParser::parse_file
// (default encoding UTF-8, no target encoding), under a recording
// generation context of version 7 or 8 (none without a flag; -fixed makes
// the book fixed-layout). Tab-separated lines, "\t", "\n" and "\\" escaped:
//   rule N SELECTORS                     as rules files write them
//   decl N PROPERTY VALUE ORDER IMPORTANT   (IMPORTANT 0 or 1)
//   class NAME NUMBER                    the class-order map
//   stream N PATH                        streams the engine registered
//   media N PATH                         images and fonts it registered
//   message KIND CODE PARAMS...          its messages (KIND error, warning
//                                        or info; parameters as texts)
//   result 0|1                           what parse_file answered
// Rules are numbered from 0, media items from 0, streams from 1; an image
// file that does not exist is refused (0xFFFF), as a build refuses it. The
// current folder is the book's folder: paths the sheet names must stay
// inside it. With -edited the edited text of FILE is saved to OUT (UTF-8).
// Temporary files made from data: URIs are removed before the program
// ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "Foundation/ErrorSink.h"
#include "converter/css/CSSParser.h"
#include "converter/css/DebugDump.h"
#include "converter/generator/TavoGenProvider.h"

using bookdump_conv::RecordingContext;
using bookdump_conv::RecordingSink;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The text of the last section of a style dump whose name is name: the
// bytes between "NAME ___start___..." and "NAME\n___end".
bool last_section(const std::string& dump, const std::string& name, std::string& text) {
  const std::string rule(66, '_');
  const std::string start = "\n" + name + " ___start" + rule + "\n";
  const std::string end = name + "\n___end" + rule + "\n";
  const size_t at = dump.rfind(start);
  if (at == std::string::npos) return false;
  const size_t from = at + start.size();
  const size_t to = dump.rfind(end);
  if (to == std::string::npos || to < from) return false;
  text = dump.substr(from, to - from);
  return true;
}

}  // namespace

int bookdump_css(int argc, char** argv) {
  int version = 0;
  bool fixed_layout = false;
  const char* edited = nullptr;
  const char* file = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v7") == 0) {
      version = 7;
    } else if (std::strcmp(argv[i], "-v8") == 0) {
      version = 8;
    } else if (std::strcmp(argv[i], "-fixed") == 0) {
      fixed_layout = true;
    } else if (std::strcmp(argv[i], "-edited") == 0 && i + 1 < argc) {
      edited = argv[++i];
    } else if (argv[i][0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (file == nullptr) {
    std::fprintf(stderr, "usage: bookdump css [-v7|-v8] [-fixed] [-edited OUT] FILE\n");
    return 2;
  }

  // The edited text comes back through the style dump, written to a
  // folder of our own.
  char dump_folder[] = "/tmp/bookdump-css-XXXXXX";
  const bool dumping = edited != nullptr && ::mkdtemp(dump_folder) != nullptr;
  const std::string dump_base = std::string(dump_folder) + "/dump";
  // A dump that cannot be opened shows below as no edited text to save.
  if (dumping)
    (void)f_ensure_debug_dump().open(String(dump_base.c_str(), String::ENC_UTF8), true, true);

  RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  bool result = false;
  {
    RecordingContext context(version == 8, fixed_layout);
    CSSParser engine(0, version == 0 ? nullptr : &context, nullptr);
    engine.set_book_folder(String("./", String::ENC_UTF8));
    String path(file, String::ENC_UTF8);
    result = engine.parse_file(path, nullptr, String::ENC_UTF8, -1);

    Storage_d<CSSRule>& rules = engine.rules();
    for (uint32_t n = 0; n < rules.nb_elem(); ++n) {
      String selectors;
      rules[n].write_selectors(selectors);
      f_tool_line({"rule", std::to_string(n), f_tool_field(f_utf8_text(selectors))});
      Storage_d<CSSDeclaration>& declarations = rules[n].declarations();
      for (uint32_t k = 0; k < declarations.nb_elem(); ++k) {
        const CSSDeclaration& d = declarations[k];
        f_tool_line({"decl", std::to_string(n), f_tool_field(f_utf8_text(d.property)),
                     f_tool_field(f_utf8_text(d.value)), std::to_string(d.order),
                     d.important ? "1" : "0"});
      }
    }
    for (const auto& [name, number] : engine.class_order())
      f_tool_line({"class", f_tool_field(f_utf8_text(name)), std::to_string(number)});
    for (size_t i = 0; i < context.streams.size(); ++i)
      f_tool_line({"stream", std::to_string(i + 1), f_tool_field(context.streams[i])});
    for (size_t i = 0; i < context.media.size(); ++i)
      f_tool_line({"media", std::to_string(i), f_tool_field(context.media[i])});
  }
  f_set_error_handler(previous);
  for (const std::vector<std::string>& fields : sink.messages) {
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + f;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  f_tool_line({"result", result ? "1" : "0"});

  int status = 0;
  if (edited != nullptr) {
    std::string name(file);
    name = name.substr(name.rfind('/') + 1);
    std::string text;
    const std::string dump =
        read_file(dump_base + (version == 8 ? "_style_zq8.css" : "_style_t7.css"));
    const bool found = dumping && last_section(dump, name, text);
    std::ofstream out(edited, std::ios::binary);
    out << text;
    if (!found || !out) {
      std::fprintf(stderr, "bookdump css: %s: no edited text to save\n", edited);
      status = 1;
    }
  }
  if (dumping) {
    (void)f_ensure_debug_dump().open(String(), false, true);  // switching off cannot fail
    for (const char* suffix : {"_style_t7.css", "_style_zq8.css", "_Html_Cleaner_dump"})
      ::unlink((dump_base + suffix).c_str());
    ::rmdir(dump_folder);
  }
  return status;
}
