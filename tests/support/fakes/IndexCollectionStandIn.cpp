// Stand-in for the index collection operations the version-8 cutter calls,
// while the generator's library does not hold them
// (converter/pipeline/CMakeLists.txt links it only then): the collection
// makes no built-in index, so no entry is written.
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"

int32_t IndexCollection::get_fragment_index() {
  return -1;
}

int32_t IndexCollection::get_skeleton_index() {
  return -1;
}

MemBuildIndex* IndexCollection::get_named_index(int32_t) {
  return nullptr;
}

bool MemBuildIndex::add_label(const uint8_t*, uint32_t, int32_t& node, bool) {
  node = -1;
  return false;
}

bool MemBuildIndex::set_tag_value(int32_t, const uint32_t*, uint32_t) {
  return true;
}

int32_t MemBuildIndex::add_cncx_text(const String&) {
  return -1;
}

// The destructors carry the classes' type information, which the
// sanitizers' checks of calls through these classes look up.
IndexCollection::~IndexCollection() = default;
MemBuildIndex::~MemBuildIndex() = default;
