// Stream records, framesets and slave frames of the version-7 stream, and
// the frameset records made from them.
//
// Invariants: every stream record's layout is a frameset node; the current
// node, when set, is a path of child positions from the top node of the
// last stream record to a frameset node, and the current child index is the
// position of that frameset's content frame.
#include <string>

#include "Unicode/FilenameString.h"
#include "converter/generator/EBookFramesetBuilder.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

using FramesetDesc = EBookFramesetBuilder::FramesetDesc;

FramesetDesc default_layout() {
  return f_default_frameset_layout();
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

FramesetDesc f_frame_node(int32_t unit, uint32_t breadth, uint16_t flags, int32_t flow) {
  FramesetDesc node;
  node.breadth_unit = unit;
  node.breadth = breadth;
  node.flags = flags;
  node.flow = flow;
  return node;
}

FramesetDesc f_default_frameset_layout() {
  FramesetDesc top = f_frame_node(EBookFramesetBuilder::kUnitShare, 0, 0, -1);
  // Without memory for its child the layout stays a frame of no flow,
  // which the records' writing refuses.
  if (!top.make_frameset() ||
      !top.add_child(f_frame_node(EBookFramesetBuilder::kUnitShare, 1, 0, 0)))
    top.children.reset();
  return top;
}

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
    if (add_page_break(position, 1).failed()) set_error(Error::kErrContainerMemory);
    record.layout.entry_flags |= 1;
  }
}

void TavoGen::end_frameset(uint32_t position) {
  if (frameset_stack_.empty()) return;
  // No break in front of position 0.
  if (!stream_records_.empty() && (stream_records_.back().layout.entry_flags & 1) != 0 &&
      position > 0)
    if (add_page_break(position - 1, 0).failed()) set_error(Error::kErrContainerMemory);
  const SFramesetLevel level = frameset_stack_.back();
  frameset_stack_.pop_back();
  const FramesetInfo& popped = stream_records_[level.record];
  const FramesetDesc layout = popped.layout;
  const bool has_frames = popped.has_frames;
  append_stream_record(layout, position, has_frames, false);
  current_node_ = level.node;
  current_child_ = level.node ? level.child : 0;
}

void TavoGen::fill_frameset_builder(EBookFramesetBuilder& builder, const uint8_t* text,
                                    uint32_t length) {
  if (stream_records_.empty()) return;
  const uint32_t flow0_end = slave_streams_.empty() ? length : slave_streams_[0].end;
  // A flow that cannot be set stays unset, which the records' writing
  // refuses with its error.
  (void)builder.set_flow(0, 0, flow0_end);
  for (size_t i = 1; i < slave_streams_.size(); ++i)
    (void)builder.set_flow(static_cast<int32_t>(i), slave_streams_[i].start + flow0_end,
                           slave_streams_[i].end + flow0_end);
  stream_records_.front().keep = true;
  for (size_t i = 0; i < stream_records_.size(); ++i) {
    FramesetInfo& record = stream_records_[i];
    uint32_t end = i + 1 < stream_records_.size() ? stream_records_[i + 1].position : flow0_end;
    end = std::min(end, std::min(flow0_end, length));
    const bool content = record.position < end && holds_content(text, record.position, end);
    if ((record.has_frames || record.keep || content) &&
        !builder.add_index_entry(record.layout, record.position))
      set_error(Error::kErrContainerMemory);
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
