// Stream records, framesets and slave frames of the version-7 stream, and
// the frameset records made from them.
//
// Invariants: every stream record's layout is a frameset node; the current
// node, when set, is a path of child positions from the top node of the
// last stream record to a frameset node, and the current child index is the
// position of that frameset's content frame.
#include <string>

#include "Foundation/ParsedString.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/EBookFramesetBuilder.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

using FramesetDesc = EBookFramesetBuilder::FramesetDesc;

// Frame flags of the frames of a made frameset.
constexpr uint16_t kMadeFrameFlags = 6;
// Bit 3 of a frame's flags: "auto" breadth.
constexpr uint16_t kAutoBreadth = 8;

FramesetDesc frame_node(int32_t unit, uint32_t breadth, uint16_t flags, int32_t flow) {
  FramesetDesc node;
  node.breadth_unit = unit;
  node.breadth = breadth;
  node.flags = flags;
  node.flow = flow;
  return node;
}

// A frameset node (share unit) of one full-size frame showing flow 0.
FramesetDesc default_layout() {
  FramesetDesc top = frame_node(EBookFramesetBuilder::kUnitShare, 0, 0, -1);
  top.make_frameset();
  top.add_child(frame_node(EBookFramesetBuilder::kUnitShare, 1, 0, 0));
  return top;
}

FramesetDesc* follow(FramesetDesc& top, const std::vector<uint32_t>& path) {
  FramesetDesc* node = &top;
  for (uint32_t step : path) {
    if (step >= node->child_count()) return nullptr;
    node = &node->child(step);
  }
  return node;
}

// True when the stretch holds something other than spaces and closing
// tags.
bool holds_content(const uint8_t* text, uint32_t start, uint32_t end) {
  uint32_t i = start;
  while (i < end) {
    const uint8_t c = text[i];
    if (c == '<' && i + 1 < end && text[i + 1] == '/') {
      while (i < end && text[i] != '>') ++i;
      ++i;
      continue;
    }
    if (c != ' ') return true;
    ++i;
  }
  return false;
}

}  // namespace

void TavoGen::append_stream_record(const FramesetDesc& layout, uint32_t position, bool has_frames,
                                   bool keep) {
  FramesetInfo record;
  record.layout = layout;
  record.position = position;
  record.has_frames = has_frames;
  record.keep = keep;
  stream_records_.push_back(std::move(record));
}

FramesetDesc* TavoGen::current_node() {
  if (!current_node_ || stream_records_.empty()) return nullptr;
  return follow(stream_records_.back().layout, *current_node_);
}

void TavoGen::begin_source_file(const String& path, bool no_anchor) {
  append_stream_record(default_layout(), 0, false, false);
  current_node_.reset();
  current_child_ = -1;
  if (path.is_empty() || no_anchor || link_resolver_ == nullptr) return;
  Tag anchor;
  anchor.file = path;
  anchor.file.select_all();
  anchor.file.convert(String::ENC_UTF8);
  anchor.file.select_all();
  const std::string text(reinterpret_cast<const char*>(anchor.file.get_buffer()),
                         anchor.file.nb_bytes());
  const size_t hash = text.find('#');
  if (hash != std::string::npos) {
    anchor.file.copy(text.data(), static_cast<uint32_t>(hash), String::ENC_UTF8);
    anchor.file.select_all();
  }
  const int32_t length = text_stream_.Seek(0, RAWFILE_SEEK_END);
  anchor.position.offset = length < 0 ? 0 : static_cast<uint32_t>(length);
  link_resolver_->add_anchor(anchor);
}

void TavoGen::begin_frameset(uint32_t position, bool no_page_break, bool inherit) {
  if (stream_records_.empty()) append_stream_record(default_layout(), 0, false, false);
  FramesetInfo& last = stream_records_.back();
  if (last.position == position) {
    last.keep = false;
    last.has_frames = false;
  }
  const uint32_t pushed = static_cast<uint32_t>(stream_records_.size() - 1);
  frameset_stack_.push_back({pushed, current_node_, current_child_});
  if (inherit) {
    // The copy keeps the tree's shape, so the current node's path names
    // its counterpart.
    const FramesetDesc layout = stream_records_[pushed].layout;
    append_stream_record(layout, position, stream_records_[pushed].has_frames, true);
  } else {
    append_stream_record(default_layout(), position, false, true);
    current_node_.reset();
  }
  FramesetInfo& record = stream_records_.back();
  record.layout.entry_flags = 0;
  if (!no_page_break) {
    add_page_break(position, 1);
    record.layout.entry_flags |= 1;
  }
}

void TavoGen::end_frameset(uint32_t position) {
  if (frameset_stack_.empty()) return;
  // No break in front of position 0.
  if (!stream_records_.empty() && (stream_records_.back().layout.entry_flags & 1) != 0 &&
      position > 0)
    add_page_break(position - 1, 0);
  const SFramesetLevel level = frameset_stack_.back();
  frameset_stack_.pop_back();
  const FramesetInfo& popped = stream_records_[level.record];
  const FramesetDesc layout = popped.layout;
  const bool has_frames = popped.has_frames;
  append_stream_record(layout, position, has_frames, false);
  current_node_ = level.node;
  current_child_ = level.node ? level.child : 0;
}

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
  if (source.is_empty()) {
    stream = find_or_add_stream(String(), &added);
  } else {
    stream = find_or_add_stream(source, &added);
  }
  const int32_t flow = stream->number;
  bool ok = true;
  if (added) {
    const int32_t start = slave_stream_.Seek(0, RAWFILE_SEEK_END);
    slave_streams_[static_cast<size_t>(flow)].start = start < 0 ? 0 : static_cast<uint32_t>(start);
    if (!source.is_empty()) {
      ok = parse_frame_file(source);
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
  bool ok = parser.load_source(path, text, &code_page, book_code_page, true, false, false);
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
  if (stream_records_.empty()) append_stream_record(default_layout(), 0, false, false);
  FramesetDesc node =
      frame_node(frame.breadth_unit, static_cast<uint32_t>(frame.breadth), flags, flow);
  node.name = frame.name;
  node.name.select_all();
  const bool side = frame.is_side_frame();
  const bool first = frame.display < 2;
  FramesetDesc* current = current_node();
  if (current != nullptr && (current->side_by_side != 0) == side) {
    if (first) {
      current->add_child(std::move(node), current_child_);
      ++current_child_;
    } else {
      current->add_child(std::move(node), current_child_ + 1);
    }
    return;
  }
  // A new frameset of the frame and a content frame.
  FramesetDesc made =
      frame_node(EBookFramesetBuilder::kUnitShare, current ? 1 : 0, kMadeFrameFlags, -1);
  made.make_frameset();
  made.side_by_side = side ? 1 : 0;
  FramesetDesc content = frame_node(EBookFramesetBuilder::kUnitShare, 1, kMadeFrameFlags, 0);
  if (first) {
    made.add_child(std::move(node));
    made.add_child(std::move(content));
  } else {
    made.add_child(std::move(content));
    made.add_child(std::move(node));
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

void TavoGen::fill_frameset_builder(EBookFramesetBuilder& builder, const uint8_t* text,
                                    uint32_t length) {
  if (stream_records_.empty()) return;
  const uint32_t flow0_end = slave_streams_.empty() ? length : slave_streams_[0].end;
  builder.set_flow(0, 0, flow0_end);
  for (size_t i = 1; i < slave_streams_.size(); ++i)
    builder.set_flow(static_cast<int32_t>(i), slave_streams_[i].start + flow0_end,
                     slave_streams_[i].end + flow0_end);
  stream_records_.front().keep = true;
  for (size_t i = 0; i < stream_records_.size(); ++i) {
    FramesetInfo& record = stream_records_[i];
    uint32_t end = i + 1 < stream_records_.size() ? stream_records_[i + 1].position : flow0_end;
    end = std::min(end, std::min(flow0_end, length));
    const bool content = record.position < end && holds_content(text, record.position, end);
    if (record.has_frames || record.keep || content)
      builder.add_index_entry(record.layout, record.position);
  }
  const uint32_t flow0_start = slave_streams_.empty() ? 0 : slave_streams_[0].start;
  builder.set_main_text_length(flow0_end - flow0_start);
  builder.set_text_length(length);
  stream_records_.clear();
  slave_streams_.clear();
  current_node_.reset();
}

void TavoGen::write_frameset_records(TavoAssembler& assembler, const uint8_t* text,
                                     uint32_t length) {
  EBookFramesetBuilder builder;
  builder.set_code_page(book_code_page_);
  fill_frameset_builder(builder, text, length);
  assembler.write_frameset_records(builder);
}
