// One version-8 content file through the stream parser, the chain of ten
// listeners and the cutter: the file's skeleton and fragments are written
// to the output and their entries to the index collection.
//
// Per file: the listeners are told of the file, the parser reads one step
// at a time, every node of the step goes to the ten listeners in the node
// order (unsupported, tag transformer, svg, media, metadata, css, index,
// ordered list, css7, region), the pending listeners flush in the flush
// order (svg, tag transformer, media, metadata, css, ordered list, css7,
// region), then the fragmentor takes the step.
//
// Failure: a listener that answers false stops the file: nothing more is
// read, no flush runs, the fragmentor does not end the file, the file
// count does not rise and process_file answers false (the listener has
// reported why). So does a list of the ordered-list listener or of the
// fragmentor that cannot grow (memory error).
// Ownership: the generator, the info provider, the collections and the
// link resolver are the caller's; the pipeline owns its parser, listeners,
// writer and fragmentor.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/css/CSSTransformer.h"
#include "converter/css/CSSTransformerTavo7.h"
#include "converter/pipeline/FragmentWriter.h"
#include "converter/pipeline/Fragmentor.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/IndexListener.h"
#include "converter/pipeline/LinkListener.h"
#include "converter/pipeline/MediaTransformer.h"
#include "converter/pipeline/MetadataListener.h"
#include "converter/pipeline/OrderedListTransformer.h"
#include "converter/pipeline/RegionMagnificationListener.h"
#include "converter/pipeline/SVGListener.h"
#include "converter/pipeline/TagTransformer.h"
#include "converter/pipeline/UnsupportedTagListener.h"

class CSSParser;
class IndexCollection;
class LinkResolver;
class MediaCollection;
class TavoGen;
class TavoGenProvider;
class Writable;

class ContentPipeline : public Error {
 public:
  // The slots of the listener table, in declared order.
  enum ESlot : uint32_t {
    kUnsupported = 0,
    kTagTransformer,
    kMetadata,
    kCss,
    kSvg,
    kMedia,
    kIndex,
    kOrderedList,
    kCss7,
    kRegion,
    kSlotCount,
  };

  // generator: the build written into, the target of the cutter's
  // messages (null: this pipeline's own Error). info: the build's
  // generation context, never null. fragmentation_mode 1 cuts ordinary
  // input; any other mode cuts input pre-cut with qlv:fragment elements.
  ContentPipeline(TavoGen* generator, TavoGenProvider* info, IndexCollection* indexes,
                  MediaCollection* media, LinkResolver* links, int32_t fragmentation_mode,
                  int32_t image_size_limit);
  ~ContentPipeline() override;
  ContentPipeline(const ContentPipeline&) = delete;
  ContentPipeline& operator=(const ContentPipeline&) = delete;

  // One content file (text with its selection, in code_page); the flag is
  // accepted and not used. True when the file was cut.
  [[nodiscard]] bool process_file(const String& path, const String& text, Writable& output,
                                  CSSParser* style_sheet, IndexCollection* indexes,
                                  int32_t code_page, uint32_t max_fragment_size, bool unused_flag);
  // A generated text (an image page): the parser's document path and the
  // other listeners keep the previous file's values.
  [[nodiscard]] bool process_text(const String& path, const String& text, Writable& output,
                                  IndexCollection* indexes, uint32_t max_fragment_size,
                                  CSSParser* style_sheet);
  // As the version-8 parse ends: anchors still waiting for a fragment go
  // to the end of the book's last fragment.
  void finish_links() { links_.place_remaining_anchors(); }
  // One listener pass over the nodes of the last parse step.
  [[nodiscard]] bool process_document(XmlParser& parser);
  // Files cut so far: the number the next file gets.
  uint32_t file_count() const { return file_count_; }

  // ---- Seams for tools and tests ----
  // Puts listener in a slot of the table (null: the pipeline's own).
  void set_listener(ESlot slot, Listener* listener);
  // Receives the markup of every step after the listeners (the uncut
  // chain output); null: none.
  void set_chain_tap(Writable* tap) { tap_ = tap; }
  FragmentWriter& writer() { return writer_; }
  Fragmentor& fragmentor() { return *fragmentor_; }
  HTMLStreamParser& parser() { return parser_; }
  TavoGen* generator() const { return generator_; }

 private:
  void set_listeners();
  void declare_structured_tags();
  [[nodiscard]] bool run_file(Writable& output, IndexCollection* indexes, int32_t code_page,
                              uint32_t max_fragment_size);
  [[nodiscard]] bool walk_nodes(XmlParser& parser, uint32_t node);

  Listener* listeners_[kSlotCount] = {};
  TavoGen* generator_;
  HTMLStreamParser parser_;
  std::unique_ptr<Fragmentor> fragmentor_;
  FragmentWriter writer_;
  String path_;
  UnsupportedTagListener unsupported_;
  TagTransformer tag_transformer_;
  MediaTransformer media_;
  MetadataListener metadata_;
  CSSTransformer css_;
  CSSTransformerTavo7 css7_;
  SVGListener svg_;
  LinkListener links_;
  IndexListener index_;
  OrderedListTransformer ordered_list_;
  RegionMagnificationListener region_;
  uint32_t file_count_ = 0;
  Writable* tap_ = nullptr;
  // The children of the step being walked.
  std::vector<uint32_t> children_;
};
