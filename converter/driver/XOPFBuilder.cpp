/*
 * Presents a package and the products of its make as one manifest. Loading reads the package
 * first, then lets the make collect and resolve against it. Afterwards package items take the low
 * indexes and products follow, while lookups by id ask the make first.
 */
#include "converter/driver/XOPFBuilder.h"

#include "converter/driver/XmlMake.h"

XOPFBuilder::XOPFBuilder() : make_(std::make_unique<XmlMake>()) {}

XOPFBuilder::~XOPFBuilder() = default;

bool XOPFBuilder::load(const String& path) {
  // Back to uncached, so queries made while loading, or after a failed load, count the package's
  // items afresh.
  package_item_count_ = -1;
  if (!OPFParser::load(path)) return false;
  XmlMake::SMakeRequests requests;
  XmlMake::init_requests(requests);
  if (!make_->collect(this, requests, path) || !make_->resolve() || !check_spine()) return false;
  add_unlisted_documents();
  (void)index_manifest();
  // Filled here, on the driver's thread, so that the workers' manifest
  // queries only read.
  package_item_count_ = OPFParser::count_items();
  return true;
}

bool XOPFBuilder::needs_build() {
  return make_->has_build_order();
}

bool XOPFBuilder::build(bool clean) {
  if (clean) make_->clean();
  return make_->execute();
}

bool XOPFBuilder::has_layout_record() {
  return make_->has_layout_record();
}

bool XOPFBuilder::get_item_by_id(const String& id, String& href, String& media_type) {
  if (make_->find_entry_by_id(id, href, media_type)) return true;
  return OPFParser::get_item_by_id(id, href, media_type);
}

bool XOPFBuilder::get_item_at(uint32_t n, String& id, String& href, String& media_type) {
  const int32_t own = package_item_count_ >= 0 ? package_item_count_ : OPFParser::count_items();
  // With 5 package items, n = 4 is the last of them and n = 6 is product 1. A negative count is
  // taken as 0.
  if (n >= static_cast<uint32_t>(own < 0 ? 0 : own))
    return make_->get_product(n - static_cast<uint32_t>(own < 0 ? 0 : own), id, href, media_type);
  if (!OPFParser::get_item_at(n, id, href, media_type)) return false;
  // Looked up again by id, so that the make's entry replaces the package's href and type.
  return get_item_by_id(id, href, media_type);
}

int32_t XOPFBuilder::count_items() {
  const int32_t own = package_item_count_ >= 0 ? package_item_count_ : OPFParser::count_items();
  return own + static_cast<int32_t>(make_->count_products());
}

XmlMake& XOPFBuilder::get_make() {
  return *make_;
}
