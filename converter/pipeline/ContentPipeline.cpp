/*
 * Parses one source text step by step, lets a table of listeners rework the nodes of each step,
 * and passes the result to a fragmentor that cuts it into the output. process_file and
 * process_text prepare the parser and listeners, and both end in run_file, which holds the loop.
 * Parser, writer, listeners and fragmentor live as long as the pipeline, so per-file state has to
 * be set again before each run. The count of finished files numbers the next one.
 */
#include "converter/pipeline/ContentPipeline.h"

#include "Foundation/XmlParser.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/FullFragmentor.h"
#include "converter/pipeline/SimpleFragmentor.h"

namespace {

// Without a build the fragmentor's messages go to the pipeline's own error state.
Error& message_target(TavoGen* generator, Error& fallback) {
  return generator != nullptr ? static_cast<Error&>(*generator) : fallback;
}

}  // namespace

ContentPipeline::ContentPipeline(TavoGen* generator, TavoGenProvider* info,
                                 IndexCollection* indexes, MediaCollection* media,
                                 LinkResolver* links, int32_t fragmentation_mode,
                                 int32_t image_size_limit)
    : generator_(generator),
      media_(media, generator),
      css_(info),
      svg_(info, generator),
      links_(generator, links),
      index_(generator),
      region_(generator) {
  set_listeners();
  // Mode 1 cuts ordinary input; any other mode takes input pre-cut with
  // qlv:fragment elements.
  if (fragmentation_mode == 1)
    fragmentor_ = std::make_unique<FullFragmentor>(message_target(generator, *this), info, indexes,
                                                   writer_, links_, 0, media, image_size_limit);
  else
    fragmentor_ =
        std::make_unique<SimpleFragmentor>(message_target(generator, *this), info, indexes, writer_,
                                           links_, 0, media, image_size_limit);
}

ContentPipeline::~ContentPipeline() {
  // The fragmentor was built on writer_ and links_, so it is destroyed before them, whatever the
  // order of the fields.
  fragmentor_.reset();
}

void ContentPipeline::set_listeners() {
  listeners_[kUnsupported] = &unsupported_;
  listeners_[kTagTransformer] = &tag_transformer_;
  listeners_[kMetadata] = &metadata_;
  listeners_[kCss] = &css_;
  listeners_[kSvg] = &svg_;
  listeners_[kMedia] = &media_;
  listeners_[kIndex] = &index_;
  listeners_[kOrderedList] = &ordered_list_;
  listeners_[kCss7] = &css7_;
  listeners_[kRegion] = &region_;
}

// Puts a caller's listener into a slot, or the pipeline's own back when `listener` is null. The
// table holds plain pointers, so a caller's listener must stay alive while it is in a slot.
void ContentPipeline::set_listener(ESlot slot, Listener* listener) {
  if (slot >= kSlotCount) return;
  if (listener != nullptr) {
    listeners_[slot] = listener;
    return;
  }
  // Indexed by slot, so its order must match ESlot and agree with set_listeners; a new slot has to
  // be added in both places.
  Listener* own[kSlotCount] = {&unsupported_, &tag_transformer_, &metadata_,     &css_,  &svg_,
                               &media_,       &index_,           &ordered_list_, &css7_, &region_};
  listeners_[slot] = own[slot];
}

bool ContentPipeline::process_file(const String& path, const String& text, Writable& output,
                                   CSSParser* style_sheet, IndexCollection* indexes,
                                   int32_t code_page, uint32_t max_fragment_size,
                                   bool /*unused_flag*/) {
  path_ = path;
  media_.begin_file(path);
  svg_.set_document_path(path);
  links_.set_file_name(path);
  css_.begin_file(path);
  unsupported_.begin_file(path);
  css7_.set_engine(style_sheet);
  region_.begin_file(path);
  // The text outlives the call: the parser reads it in place.
  f_share_parse_document(parser_, path, text, code_page);
  declare_structured_tags();
  const bool cut = run_file(output, indexes, code_page, max_fragment_size);
  // Runs after success and failure alike, because the text belongs to the caller and the parser
  // must not go on referring to it.
  f_release_parse_text(parser_);
  return cut;
}

bool ContentPipeline::process_text(const String& path, const String& text, Writable& output,
                                   IndexCollection* indexes, uint32_t max_fragment_size,
                                   CSSParser* style_sheet) {
  f_set_parse_text(parser_, text);
  links_.set_file_name(path);
  declare_structured_tags();
  css7_.set_engine(style_sheet);
  return run_file(output, indexes, text.get_encoding(), max_fragment_size);
}

void ContentPipeline::declare_structured_tags() {
  parser_.declare_structured_tag(String("svg", String::ENC_UTF8));
  parser_.declare_structured_tag(String("svg", String::ENC_UTF8), String("svg", String::ENC_UTF8));
  parser_.declare_structured_tag(String("style", String::ENC_UTF8));
  parser_.declare_structured_tag(String("audio", String::ENC_UTF8));
  parser_.declare_structured_tag(String("video", String::ENC_UTF8));
  unsupported_.declare_structured(parser_);
}

// Sets up writer and fragmentor for one file, then repeats parse, listeners, optional tap and cut
// until the input or the fragmentor ends it. A false result leaves file_count_ as it was.
bool ContentPipeline::run_file(Writable& output, IndexCollection* indexes, int32_t code_page,
                               uint32_t max_fragment_size) {
  fragmentor_->set_max_fragment_size(max_fragment_size);
  fragmentor_->set_index_collection(indexes);
  writer_.set_stream(output);
  writer_.begin(indexes);
  fragmentor_->reset();
  fragmentor_->set_file_name(path_);
  // Numbers count from 0 and advance on success: after four finished files this one is number 4,
  // and if it fails the next file gets 4 again.
  fragmentor_->set_file_number(file_count_);
  fragmentor_->begin_file(code_page);
  writer_.begin(indexes);
  css_.clear_stylesheet_links();
  svg_.set_style_source(&css_);
  // The failure mark outlives a file and is read in process_document, so a mark left from the
  // previous file would fail this one.
  ordered_list_.clear_failure();
  while (f_parse_next_node(parser_)) {
    // Listeners run before the cut, so the fragmentor, and the tap when set, see the reworked
    // nodes.
    if (!process_document(parser_)) return false;
    if (tap_ != nullptr) f_write_document(parser_, *tap_);
    const bool more = fragmentor_->on_node(parser_, path_);
    // Checked before `more`, because a false `more` by itself is a normal end and still leads to
    // end_file.
    if (fragmentor_->failed()) return false;
    // The next parse step empties the store first.
    if (!more) break;
  }
  fragmentor_->end_file(parser_);
  // end_file can fail too, so the file is counted after this test.
  if (fragmentor_->failed()) return false;
  ++file_count_;
  return true;
}

bool ContentPipeline::process_document(XmlParser& parser) {
  if (!walk_nodes(parser, 0)) return false;
  // Not the order of the walk: SVG is flushed before the tag transformer here, and the unsupported
  // and index slots are left out.
  const ESlot flush_order[] = {kSvg, kTagTransformer, kMedia, kMetadata,
                               kCss, kOrderedList,    kCss7,  kRegion};
  for (const ESlot slot : flush_order) {
    if (listeners_[slot]->is_pending()) listeners_[slot]->flush(parser);
  }
  // Flushing gives no result that is used here, so a failure of the ordered list is picked up from
  // its mark.
  return !ordered_list_.failed();
}

// Offers the direct children of `node`, one level deep, to the listeners in a fixed order. The
// list sits in the member children_, so a second walk started from a listener would overwrite it.
bool ContentPipeline::walk_nodes(XmlParser& parser, uint32_t node) {
  static constexpr ESlot kNodeOrder[] = {
      kUnsupported, kTagTransformer, kSvg,         kMedia, kMetadata,
      kCss,         kIndex,          kOrderedList, kCss7,  kRegion};
  // The children as they were when the walk began: a listener that deletes
  // or adds nodes does not change which nodes are offered.
  const XmlNode& parent = static_cast<const XmlParser&>(parser).get_node(node);
  const uint32_t count = parent.nb_children();
  if (count == 0) return true;
  children_.resize(count);
  for (uint32_t i = 0; i < count; ++i) children_[i] = parent.child(i);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t child = children_[i];
    // Listeners may have shrunk the store since the list was copied: with 5 nodes left, a listed
    // index 7 is skipped.
    if (child >= parser.nb_nodes()) continue;
    // One flag per child, shared by the whole row: what one listener sets the following ones can
    // see, and the loop goes on regardless.
    bool removed = false;
    for (const ESlot slot : kNodeOrder) {
      // Fetched again for each listener, since the one before may have added nodes and a reference
      // held across the call could be stale.
      XmlNode& current = parser.get_node(child);
      if (!listeners_[slot]->on_node(parser, current, child, &removed)) return false;
    }
  }
  return true;
}
