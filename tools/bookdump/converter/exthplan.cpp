// bookdump exthplan FILE.opf [0|1|2]: what the package build's metadata and
// guide steps make of a package, run over the recording seam.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ConvSubcommands.h"
#include "Foundation/ErrorSink.h"
#include "converter/driver/GuidePreparation.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"
#include "converter/driver/PackageMetadata.h"
#include "converter/driver/RecordingTargets.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/startup/ConversionOptions.h"

namespace {

// Every message reported while it is the current sink joins the
// recorder's messages, in order.
class MessageSink : public ErrorSink {
 public:
  // Takes over as the current sink on construction, keeping the earlier one so that the destructor
  // can put it back. The member list reads the old handler before the body installs this object.
  // The recorder is held by reference, so it must outlive the sink.
  explicit MessageSink(RecordingTargets& targets)
      : targets_(targets), previous_(f_get_error_handler()) {
    f_set_error_handler(this);
  }
  ~MessageSink() override { f_set_error_handler(previous_); }
  void report_error(int32_t code, uint32_t, uint32_t, uint32_t) override {
    targets_.add_message('E', code);
  }
  void report_warning(int32_t code, uint32_t, uint32_t, uint32_t, uint32_t) override {
    targets_.add_message('W', code);
  }
  void report_info(int32_t code, uint32_t, uint32_t, uint32_t) override {
    targets_.add_message('I', code);
  }
  int register_name(const String&, EIdPersistance) override { return -1; }
  void flush() override {}

 private:
  RecordingTargets& targets_;
  ErrorSink* previous_;
};

// Writes by length rather than as a C string, so a zero byte inside a field does not cut the line
// short.
void line(const std::string& kind, const std::string& rest) {
  const std::string out = kind + "\t" + rest + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Each tab-separated field of a recorded line written as a tool field.
std::string fields(const std::string& recorded) {
  // Each piece is passed to f_tool_field on its own, so the separating tabs are never handed to
  // it. Empty pieces are kept: "a\t\tb" gives three fields, the middle one empty.
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t tab = recorded.find('\t', start);
    out += f_tool_field(recorded.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return out;
    out += '\t';
    start = tab + 1;
  }
}

// Two lowercase digits per byte, high half first: the bytes 0x0a 0xf1 give "0af1". A null buffer
// gives an empty string.
std::string hex(const String& s) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const unsigned char* b = s.get_buffer();
  for (uint32_t i = 0; b && i < s.nb_bytes(); ++i) {
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 15];
  }
  return out;
}

}  // namespace

int bookdump_exthplan(int argc, char** argv) {
  // argv[1] is read only when there are exactly two arguments; with any other count the "2" stands
  // in, and the count test below then decides.
  const std::string versions_arg = argc == 2 ? argv[1] : "2";
  if ((argc != 1 && argc != 2) ||
      (versions_arg != "0" && versions_arg != "1" && versions_arg != "2")) {
    std::fprintf(stderr, "usage: bookdump exthplan FILE.opf [0|1|2]\n");
    return 2;
  }
  RecordingTargets targets;
  MessageSink sink(targets);
  OPFParser package;
  if (!package.load(String(argv[0]))) {
    std::fprintf(stderr, "bookdump exthplan: %s: cannot read the package (error %d)\n", argv[0],
                 static_cast<int>(package.get_error()));
    return 1;
  }
  // Paths inside the package's folder are shown relative to it.
  char* real = realpath(argv[0], nullptr);
  // When the path cannot be resolved, no display base is set. The cut keeps the last slash:
  // "/b/x/a.opf" gives "/b/x/".
  if (real) {
    const std::string path(real);
    std::free(real);
    targets.set_display_base(path.substr(0, path.rfind('/') + 1));
  }
  ConversionOptions options;
  options.output_versions = versions_arg[0] - '0';
  // Each flag is off only for the other version's "only" value, so the remaining choice builds
  // both.
  const bool build7 = options.output_versions != kOutputVersion8Only;
  const bool build8 = options.output_versions != kOutputVersion7Only;
  const int32_t code_page = String::ENC_UTF8;
  // Kept from before the metadata step, which is handed the options, so that a changed limit can
  // be told apart and printed below.
  const int32_t limit = options.image_size_limit;
  HeaderCollection header;
  PackageMetadata metadata;
  int32_t result = f_package_metadata_to_exth(package, options, code_page, build7, build8, false,
                                              header, targets, metadata);
  bool start_found = false;
  // Runs only after the metadata step succeeds, since it needs the fixed_layout value that step
  // fills in.
  if (result == 0)
    result = f_prepare_guide_items(package, code_page, build7, build8, true, metadata.fixed_layout,
                                   targets, start_found);
  if (header.get_title().nb_bytes() > 0)
    line("title", f_tool_field(opf_text::utf8(header.get_title())));
  if (header.get_database_name().nb_bytes() > 0)
    line("dbname", f_tool_field(opf_text::utf8(header.get_database_name())));
  for (uint32_t i = 0; i < header.nb_text_items(); ++i)
    line("exth", std::to_string(header.get_text_type(i)) + "\t" + hex(header.get_text_item(i)));
  for (const std::string& s : targets.sets) line("set", fields(s));
  if (options.image_size_limit != limit)
    line("set", "image_size_limit\t" + std::to_string(options.image_size_limit));
  if (metadata.plain_html_cleaning) line("set", "plain_html_cleaning\t1");
  for (const std::string& g : targets.guides) line("guide", fields(g));
  for (const std::string& m : targets.messages) line("message", m);
  line("result", std::to_string(result));
  // A failing step still exits with 0: its code is in the result line, after whatever was recorded
  // up to then.
  return 0;
}
