// bookdump gen [-v8] SCRIPT OUT
//
// Runs one build of one version from a script and generates OUT. One
// operation per line, fields separated by tabs; paths are relative to the
// script's folder (the book's folder); "\n" in a text is a line feed:
//   title T                         the book title
//   file PATH                       a source file starts (its stream record and anchor)
//   text TEXT                       TEXT appended to the text stream
//   anchor REF KIND VALUE START END an anchor record
//   extanchor NAME                  an external anchor at the current position
//   pagebreak                       an uncrossable break before the current position
//   frameset CROSSABLE ADDITIVE     a frameset opens at the current position
//   endframeset                     the innermost frameset closes there
//   frame NAME DISPLAY BREADTH UNIT TEXT   a slave frame whose file is TEXT
//   form NAME / widget NAME / endform      a form, its widgets, its end
//   guide TITLE TYPE HREF           a guide reference
//   start REF                       the start-reading reference
//   media PATH                      an image of the book's media
//   stream TEXT                     a style sheet's text as a flow of its own
// Prints the build's messages ("message KIND CODE PARAMS", tab-separated)
// and "result 0|1|2".
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/startup/Platform.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

using bookdump_conv::RecordingSink;

String u8(std::string_view text) {
  String out;
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// The tab-separated fields of a line (views into it).
std::vector<std::string_view> fields_of(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (true) {
    const size_t tab = text.find('\t', at);
    fields.push_back(
        text.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) break;
    at = tab + 1;
  }
  return fields;
}

// "\n" and "\t" as a line feed and a tab; a text without a backslash is
// taken as it is (a long text is not copied character by character).
std::string unescape(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
      out += text[i + 1] == 'n' ? '\n' : '\t';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int32_t number(std::string_view text) {
  return static_cast<int32_t>(std::stol(std::string(text)));
}

// One script run: the build, its collaborators and the script's folder.
class GenScript {
 public:
  GenScript(bool version8, const std::string& folder)
      : build_(version8 ? 1 : 0, &links_, nullptr), folder_(folder) {}

  bool start() {
    build_.source_path = u8(folder_ + "/book.opf");
    media_.book_folder = u8(folder_);
    build_.get_info_provider()->set_media_collection(&media_);
    return build_.reset() && build_.reset_indexes(65001, 9, String(), String());
  }

  // False for a line that names no operation or lacks its fields.
  bool run(const std::vector<std::string_view>& f) {
    const std::string_view op = f[0];
    auto path = [&](std::string_view p) {
      return p.empty() || p[0] == '/' ? std::string(p) : folder_ + "/" + std::string(p);
    };
    if (op == "title" && f.size() == 2) {
      header_.set_title(u8(f[1]));
    } else if (op == "file" && f.size() == 2) {
      build_.begin_source_file(u8(path(f[1])), false);
    } else if (op == "text" && f.size() == 2) {
      const std::string text = unescape(f[1]);
      build_.get_text_stream().Write(text.data(), static_cast<uint32_t>(text.size()));
    } else if (op == "stream" && f.size() == 2) {
      build_.add_stream_record(u8(unescape(f[1])), String(), 65001);
    } else if (op == "anchor" && f.size() == 6) {
      SAnchorRecord record;
      record.kind = number(f[2]);
      record.value = number(f[3]);
      record.start = number(f[4]);
      record.end = number(f[5]);
      build_.add_anchor(u8(f[1]), record);
    } else if (op == "extanchor" && f.size() == 2) {
      Tag anchor;
      anchor.name = u8(f[1]);
      anchor.file = u8("script");
      anchor.position.offset = length();
      build_.add_external_anchor(anchor);
    } else if (op == "pagebreak" && f.size() == 1) {
      if (build_.add_page_break(length() > 0 ? length() - 1 : 0, 0).failed())
        build_.set_error(Error::kErrContainerMemory);
    } else if (op == "frameset" && f.size() == 3) {
      build_.begin_frameset(length(), f[1] != "no", f[2] != "no");
    } else if (op == "endframeset" && f.size() == 1) {
      build_.end_frameset(length());
    } else if (op == "frame" && f.size() == 6) {
      SlaveFrameTag frame;
      frame.name = u8(f[1]);
      frame.display = number(f[2]);
      frame.breadth = number(f[3]);
      frame.breadth_unit = number(f[4]);
      frame.source = u8(path(f[5]));
      frame.file = u8(folder_ + "/script.html");
      (void)build_.add_slave_frame(frame);  // the build's messages show a refusal
    } else if (op == "form" && f.size() == 2) {
      FormTag form;
      form.name = u8(f[1]);
      form.position.offset = length();
      build_.begin_form(form);
    } else if (op == "widget" && f.size() == 2) {
      WidgetTag widget;
      widget.name = u8(f[1]);
      widget.position.offset = length();
      build_.add_form_widget(widget);
    } else if (op == "endform" && f.size() == 1) {
      build_.end_form(length());
    } else if (op == "guide" && f.size() == 4) {
      build_.add_guide_item(u8(f[1]), u8(f[2]), u8(f[3]), String(), 65001);
    } else if (op == "start" && f.size() == 2) {
      build_.start_reading_anchor = u8(f[1]);
    } else if (op == "media" && f.size() == 2) {
      build_.get_info_provider()->get_media_index(u8(path(f[1])));
    } else {
      return false;
    }
    return true;
  }

  int32_t generate(const std::string& out, bool version8) {
    return build_.generate(u8(out), &header_, &media_, nullptr, nullptr, 2, 2, 9, 65001, 128,
                           version8, false, false, false);
  }

 private:
  uint32_t length() {
    const int32_t n = build_.get_text_stream().Seek(0, RAWFILE_SEEK_END);
    return n < 0 ? 0 : static_cast<uint32_t>(n);
  }

  LinkResolver links_;
  TavoGen build_;
  HeaderCollection header_;
  MediaCollection media_{nullptr, true, nullptr, true, false, false};
  std::string folder_;
};

}  // namespace

int bookdump_gen(int argc, char** argv) {
  bool version8 = false;
  int i = 0;
  if (i < argc && std::string(argv[i]) == "-v8") {
    version8 = true;
    ++i;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: bookdump gen [-v8] SCRIPT OUT\n");
    return 2;
  }
  const std::string script = argv[i];
  const std::string out = argv[i + 1];
  std::ifstream in(script, std::ios::binary);
  const std::string script_text((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (!in && script_text.empty()) {
    std::fprintf(stderr, "bookdump gen: cannot read %s\n", script.c_str());
    return 1;
  }
  std::string folder =
      script.substr(0, script.rfind('/') == std::string::npos ? 0 : script.rfind('/'));
  if (folder.empty()) folder = ".";
  String absolute = u8(folder);
  (void)f_resolve_real_path(absolute);  // unresolved: the folder as given
  folder = f_utf8_text(absolute);

  RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  int32_t result = 2;
  {
    GenScript run(version8, folder);
    bool ok = run.start();
    uint32_t number_of_line = 0;
    size_t at = 0;
    while (ok && at < script_text.size()) {
      size_t end = script_text.find('\n', at);
      if (end == std::string::npos) end = script_text.size();
      const std::string_view text(script_text.data() + at, end - at);
      at = end + 1;
      ++number_of_line;
      if (text.empty() || text[0] == '#') continue;
      const std::vector<std::string_view> f = fields_of(text);
      if (f.empty() || !run.run(f)) {
        std::fprintf(stderr, "bookdump gen: line %u: bad operation\n", number_of_line);
        ok = false;
      }
    }
    if (ok) result = run.generate(out, version8);
  }
  f_set_error_handler(previous);
  for (const std::vector<std::string>& m : sink.messages) {
    std::string joined;
    for (const std::string& field : m) joined += (joined.empty() ? "" : "\t") + field;
    std::printf("%s\n", joined.c_str());
  }
  f_tool_line({"result", std::to_string(result)});
  return result == 2 ? 1 : 0;
}
