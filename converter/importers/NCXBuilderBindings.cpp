// The navigation readers bound to the build's own services: the link
// resolver, the index collection with its "$NCX" index and the generation's
// media lookup (the HTML file loader is bound in NCXBuilderFileLoader.cpp).
// Built once those are in the converter's libraries (CMakeLists.txt).
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/importers/NCXBuilder.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

// Holds only a reference, so the resolver has to outlive it; resolve_links keeps one on the stack
// for a single call.
class ResolverBinding : public NavLinkResolver {
 public:
  explicit ResolverBinding(LinkResolver& resolver) : resolver_(resolver) {}
  void resolve_hyperlinks(CombStorage<HyperlinkTag>& links) override {
    resolver_.resolve_hyperlinks(links);
  }

 private:
  LinkResolver& resolver_;
};

class IndexBinding : public NavIndexWriter {
 public:
  explicit IndexBinding(IndexCollection& collection) : collection_(collection) {}
  int32_t get_ncx_index() override { return collection_.get_ncx_index(); }
  // False can mean that the label made no new entry or that the index does not exist. A missing
  // index also sets entry to -1, so callers have to look at entry and not at the result alone.
  bool add_label(int32_t index, const uint8_t* label, uint32_t length, int32_t& entry,
                 bool duplicates) override {
    MemBuildIndex* built = collection_.get_named_index(index);
    if (!built) {
      entry = -1;
      return false;
    }
    return built->add_label(label, length, entry, duplicates);
  }
  bool add_position_info(const SIndexPosInfo& info) override {
    return collection_.add_position_info(info);
  }
  int32_t get_column_tag(const uint8_t* name, uint32_t length, int32_t index, int32_t kind,
                         uint32_t& tag, int32_t& property) override {
    return collection_.get_column_tag(name, length, index, kind, tag, property);
  }
  // The result is inverted against add_label: true means failure, so a missing index gives true.
  bool set_tag_value(int32_t index, int32_t entry, const uint32_t* values, uint32_t tag) override {
    MemBuildIndex* built = collection_.get_named_index(index);
    return !built || built->set_tag_value(entry, values, tag);
  }
  int32_t add_cncx_text(int32_t index, const String& text) override {
    MemBuildIndex* built = collection_.get_named_index(index);
    return built ? built->add_cncx_text(text) : -1;
  }
  int32_t get_code_page() override { return static_cast<int32_t>(collection_.get_code_page()); }

 private:
  IndexCollection& collection_;
};

class MediaBinding : public NavMediaLookup {
 public:
  explicit MediaBinding(TavoGenInfoProvider* provider) : provider_(provider) {}
  // Without a provider each path gets 0xFFFF, the interface's value for no media record, so the
  // index can still be written.
  uint16_t get_media_index(const String& path) override {
    return provider_ ? provider_->get_media_index(path) : 0xFFFF;
  }

 private:
  TavoGenInfoProvider* provider_;
};

}  // namespace

bool NCXBuilder::resolve_links(LinkResolver& resolver, uint32_t end_position,
                               const String& base_path) {
  // The argument's type selects the NavLinkResolver overload, which does the work; this is not a
  // recursion.
  ResolverBinding binding(resolver);
  return resolve_links(binding, end_position, base_path);
}

bool NCXBuilder::write_index(IndexCollection* collection, TavoGenInfoProvider* provider) {
  // The count is tested first: without navigation points the call succeeds even on a null
  // collection, and no "$NCX" index is asked for. With points present, a null collection is a
  // failure.
  if (points_.get_count() == 0) return true;
  if (!collection) return false;
  IndexBinding index(*collection);
  MediaBinding media(provider);
  return write_index(&index, &media);
}
