// HtmlParser: framesets, sections and slave frames of the "qlv" prefix.
//
// Framesets and slave frames exist only in the main stream: a slave
// frame's own content (a file parsed by a sub-parser, or the element's
// children written while in_main_stream is off) may hold neither; a
// nested slave frame is dropped and a nested frameset is reported.
#include <unistd.h>

#include <string>

#include "Foundation/XmlOutput.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/FilenameString.h"
#include "Unicode/UrlString.h"
#include "converter/generator/TavoGen.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/NodeNames.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

constexpr int32_t kErrFrameNotAdded = 21001;
constexpr int32_t kErrEmptyFrameset = 22009;
constexpr int32_t kErrFramesetInFrame = 23016;

// "no" (ASCII case ignored, blanks around it trimmed).
bool is_no(const String& value) {
  String copy(value);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() != String::ENC_NONE)
    copy.convert(String::ENC_UTF8);
  std::string text;
  if (copy.get_buffer() != nullptr)
    text.assign(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  return text.size() == 2 && (text[0] == 'n' || text[0] == 'N') &&
         (text[1] == 'o' || text[1] == 'O');
}

}  // namespace

bool HtmlParser::on_frameset_start(RawFile* file, uint32_t node) {
  const bool frameset = named(node, "frameset", "qlv");
  if (!frameset && !named(node, "section", "qlv")) return true;
  const XmlNode& n = get_node(node);
  if (!in_main_stream) {
    if (frameset) set_error(kErrFramesetInFrame, n.line, source_parameter());
    return true;
  }
  if (n.self_closed) {
    set_error(kErrEmptyFrameset, n.line, source_parameter());
    return false;
  }
  String value;
  const bool crossable = !(find_attribute(node, String("crossable"), value, true) && is_no(value));
  const bool additive = !(find_attribute(node, String("additive"), value, true) && is_no(value));
  const uint32_t offset = stream_offset(file);
  if (generator_ != nullptr) generator_->begin_frameset(offset, crossable, additive);
  if (frame_observer != nullptr) frame_observer->on_frameset(true, offset, crossable, additive);
  return true;
}

void HtmlParser::on_frameset_end(Writable& sink, uint32_t node) {
  // An empty-element tag opened nothing (error 22009).
  if (!in_main_stream || node >= nb_nodes() || get_node(node).self_closed) return;
  // A lone end tag carries no namespace binding of its own: its written
  // name decides.
  const String& written = get_node(node).text;
  if (!named(node, "frameset", "qlv") && !named(node, "section", "qlv") &&
      !f_node_name_is(written, "qlv:frameset") && !f_node_name_is(written, "qlv:section"))
    return;
  const uint32_t offset = stream_offset(sink.get_file());
  if (generator_ != nullptr) generator_->end_frameset(offset);
  if (frame_observer != nullptr) frame_observer->on_frameset(false, offset, false, false);
  sink.init_clean_write(true);
}

bool HtmlParser::on_slave_frame(RawFile* file, uint32_t node) {
  if (!named(node, "slave-frame", "qlv")) return true;
  if (!in_main_stream) return false;
  const XmlNode& n = get_node(node);
  const uint32_t line = n.line;

  SlaveFrameTag frame;
  frame.position.offset = stream_offset(file);
  frame.name_encoding = n.text.get_encoding();
  frame.absolute = true;
  UrlString document(source_path);
  document.select_all();
  document.remove_anchor();
  frame.file = document;
  frame.file.select_all();

  auto attribute = [&](const char* name) {
    return get_attribute_or_text(node, String(name), false);
  };
  frame.name = attribute("name");
  frame.top_margin = attribute("topmargin");
  frame.left_margin = attribute("leftmargin");
  frame.right_margin = attribute("rightmargin");
  frame.bottom_margin = attribute("bottommargin");
  // A warning leaves its field at the default and the frame goes on.
  (void)frame.parse_display(attribute("display"), line);
  (void)frame.parse_device(attribute("device"), line);
  (void)frame.parse_scrolling(attribute("scrolling"), line);
  (void)frame.parse_breadth(attribute("breadth"), line);
  (void)frame.parse_user_selection(attribute("user-selection"), line);

  // The file before any "#", resolved against the document's folder.
  UrlString source(attribute("src"));
  source.select_all();
  source.remove_anchor();
  source.select_all();
  source.convert_to_system();
  source.select_all();
  if (source.is_empty()) {
    frame.has_file = false;
    frame.source.empty();
    frame.content_parser = this;
    frame.content_node = node;
  } else {
    // Against an absolute document path, so that the generator, which
    // resolves the source against the document again, gets it unchanged.
    String base(document);
    base.select_all();
    if (!base.starts_with("/")) {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd) != nullptr) {
        String absolute((std::string(cwd) + "/").c_str(), String::ENC_UTF8);
        absolute.convert(base.get_encoding() == String::ENC_NONE ? String::ENC_UTF8
                                                                 : base.get_encoding());
        absolute.concat(base);
        absolute.select_all();
        base = absolute;
        base.select_all();
      }
    }
    FilenameString resolved(source);
    resolved.select_all();
    FilenameString::absolutize(resolved, base, true);
    resolved.select_all();
    frame.source = resolved;
    frame.source.select_all();
    frame.has_file = true;
  }

  if (generator_ != nullptr && !generator_->add_slave_frame(frame))
    set_error(kErrFrameNotAdded, source_parameter());  // printed as the file
  if (frame_observer != nullptr) frame_observer->on_frame(frame);
  return false;
}
