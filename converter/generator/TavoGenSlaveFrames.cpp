// Slave frames: a frame's file (or inline content) parsed into a flow of
// its own, once per file, and the frame placed in the current layout.
#include "Foundation/ParsedString.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

using FramesetDesc = EBookFramesetBuilder::FramesetDesc;

// Frame flags of the frames of a made frameset.
constexpr uint16_t kMadeFrameFlags = 6;
// Bit 3 of a frame's flags: "auto" breadth.
constexpr uint16_t kAutoBreadth = 8;

}  // namespace

bool TavoGen::add_slave_frame(SlaveFrameTag& frame) {
  bool added = false;
  SlaveStream* stream = nullptr;
  String source;
  if (frame.has_file && !frame.source.is_empty()) {
    source = frame.source;
    source.select_all();
    source.convert(String::ENC_UTF8);
    source.select_all();
    String document(frame.file);
    document.select_all();
    document.convert(String::ENC_UTF8);
    document.select_all();
    if (!document.is_empty()) FilenameString::absolutize(source, document, true);
    source.select_all();
  }
  // A file outside the book's folder is refused (warning 14211) at every
  // frame that names it, not only at the first, and never read.
  bool inside = true;
  if (!source.is_empty()) {
    String relative;
    inside = resolve_source_path(source, relative);
  }
  if (source.is_empty()) {
    stream = find_or_add_stream(String(), &added);
  } else {
    stream = find_or_add_stream(source, &added);
  }
  const int32_t flow = stream->number;
  bool ok = inside;
  if (added) {
    const int32_t start = slave_stream_.Seek(0, RAWFILE_SEEK_END);
    slave_streams_[static_cast<size_t>(flow)].start = start < 0 ? 0 : static_cast<uint32_t>(start);
    if (!source.is_empty()) {
      ok = inside && parse_frame_file(source);
    } else if (frame.content_parser != nullptr) {
      String open;
      frame.make_body_open(open);
      open.select_all();
      slave_stream_.Write(open.get_buffer(), open.nb_bytes());
      const bool was_main = frame.content_parser->in_main_stream;
      frame.content_parser->in_main_stream = false;
      ok = frame.content_parser->write_children(slave_stream_, frame.content_node);
      frame.content_parser->in_main_stream = was_main;
      String close;
      frame.make_body_close(close);
      close.select_all();
      slave_stream_.Write(close.get_buffer(), close.nb_bytes());
      frame.content_parser->mark_children_skipped(frame.content_node);
    }
    const int32_t end = slave_stream_.Seek(0, RAWFILE_SEEK_END);
    slave_streams_[static_cast<size_t>(flow)].end = end < 0 ? 0 : static_cast<uint32_t>(end);
  }
  place_slave_frame(frame, flow);
  return ok;
}

bool TavoGen::parse_frame_file(const String& path) {
  // A frame file outside the book's folder is not read.
  String inside;
  if (!resolve_source_path(path, inside)) return false;
  set_info(kInfoParsingFile, f_message_name(path));
  HtmlParser parser(this, nullptr, link_resolver_);
  parser.in_main_stream = false;
  parser.source_path = path;
  String text;
  int32_t code_page = String::ENC_UTF8;
  const int32_t book_code_page = index_collection_
                                     ? static_cast<int32_t>(index_collection_->get_code_page())
                                     : String::ENC_UTF8;
  // Read into the book's code page but not cleaned: the cleaner would turn
  // a form's name into an id, and the forms index would lose the name.
  bool ok = parser.load_source(path, text, &code_page, book_code_page, false, false, false);
  if (ok) {
    ParsedString content(text);
    content.select_all();
    ok = parser.parse_to_stream(slave_stream_, content, book_code_page, true, false, false);
  }
  static const char kBodyEnd[] = "</body>";
  if (slave_stream_.Write(kBodyEnd, 7) != 7) ok = false;
  ++file_count;
  return ok;
}

void TavoGen::place_slave_frame(const SlaveFrameTag& frame, int32_t flow) {
  const uint16_t flags = frame.get_flags();
  if ((flags & kAutoBreadth) != 0) auto_breadth_ = true;
  if (stream_records_.empty()) append_stream_record(f_default_frameset_layout(), 0, false, false);
  FramesetDesc node =
      f_frame_node(frame.breadth_unit, static_cast<uint32_t>(frame.breadth), flags, flow);
  node.name = frame.name;
  node.name.select_all();
  const bool side = frame.is_side_frame();
  const bool first = frame.display < 2;
  // A layout that cannot grow would lose the frame unseen.
  const auto kept = [this](bool added) {
    if (!added) set_error(Error::kErrContainerMemory);
  };
  FramesetDesc* current = current_node();
  if (current != nullptr && (current->side_by_side != 0) == side) {
    if (first) {
      kept(current->add_child(std::move(node), current_child_));
      ++current_child_;
    } else {
      kept(current->add_child(std::move(node), current_child_ + 1));
    }
    return;
  }
  // A new frameset of the frame and a content frame.
  FramesetDesc made =
      f_frame_node(EBookFramesetBuilder::kUnitShare, current ? 1 : 0, kMadeFrameFlags, -1);
  kept(made.make_frameset());
  made.side_by_side = side ? 1 : 0;
  FramesetDesc content = f_frame_node(EBookFramesetBuilder::kUnitShare, 1, kMadeFrameFlags, 0);
  if (first) {
    kept(made.add_child(std::move(node)));
    kept(made.add_child(std::move(content)));
  } else {
    kept(made.add_child(std::move(content)));
    kept(made.add_child(std::move(node)));
  }
  const int32_t content_index = first ? 1 : 0;
  FramesetInfo& record = stream_records_.back();
  if (current != nullptr && current_child_ >= 0 &&
      static_cast<uint32_t>(current_child_) < current->child_count()) {
    current->child(static_cast<uint32_t>(current_child_)) = std::move(made);
    current_node_->push_back(static_cast<uint32_t>(current_child_));
  } else {
    made.entry_flags = record.layout.entry_flags;
    record.layout = std::move(made);
    current_node_ = std::vector<uint32_t>();
    record.has_frames = true;
  }
  current_child_ = content_index;
}
