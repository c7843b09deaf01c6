// The "$SKEL" and "$FRAG" entries in the build's index collection.
#include "Unicode/String.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/pipeline/FragmentWriter.h"

namespace {

// The part above the low byte is how many values the tag carries, and the low byte is the tag
// number. The arrays passed with these codes below are sized to match: two values for 518, one for
// each of the others.
constexpr uint32_t kTagStartLength = 2 * 256 + 6;  // 518
constexpr uint32_t kTagCount = 256 + 1;            // 257
constexpr uint32_t kTagSelector = 256 + 2;         // 258
constexpr uint32_t kTagFile = 256 + 3;             // 259
constexpr uint32_t kTagSequence = 256 + 4;         // 260

// Returns null both without a collection and when the collection answers a negative index number.
// The callers take null as nothing to do, not as a failure.
MemBuildIndex* built_in(IndexCollection* indexes, bool skeleton) {
  if (indexes == nullptr) return nullptr;
  const int32_t n = skeleton ? indexes->get_skeleton_index() : indexes->get_fragment_index();
  return n < 0 ? nullptr : indexes->get_named_index(n);
}

// Keeps the low 32 bits, the width of a tag value, so -1 becomes 4294967295.
uint32_t u32(int64_t value) {
  return static_cast<uint32_t>(value);
}

// Success is read from entry alone, so the caller has to set it to a negative number first.
bool add_label(MemBuildIndex& index, const String& label, int32_t& entry) {
  index.add_label(label.get_buffer(), label.nb_bytes(), entry, false);
  return entry >= 0;
}

// An entry or value that could not be stored: the index would be written
// without it, so the build fails with a memory error instead.
void lost(IndexCollection& indexes) {
  indexes.set_error(Error::kErrContainerMemory);
}

}  // namespace

void f_add_skeleton_index_entry(IndexCollection* indexes, int64_t start, int64_t length,
                                const String& label, int64_t fragment_count) {
  MemBuildIndex* index = built_in(indexes, true);
  if (index == nullptr) return;
  const uint32_t place[2] = {u32(start), u32(length)};
  const uint32_t count[1] = {u32(fragment_count)};
  for (int pass = 0; pass < 2; ++pass) {
    // Starts at -1 again in each pass, so that a failed second lookup is not hidden by the number
    // found in the first.
    int32_t entry = -1;
    if (!add_label(*index, label, entry) || index->set_tag_value(entry, place, kTagStartLength) ||
        index->set_tag_value(entry, count, kTagCount))
      return lost(*indexes);
  }
}

void f_add_fragment_index_entry(IndexCollection* indexes, const String& selector,
                                const String& label, int64_t offset, int64_t length,
                                int64_t file_number, int64_t sequence) {
  MemBuildIndex* index = built_in(indexes, false);
  if (index == nullptr) return;
  // The selector is stored first because tag 2 needs its reference. A negative reference ends the
  // call before a label is added.
  const int32_t reference = index->add_cncx_text(selector);
  int32_t entry = -1;
  if (reference < 0 || !add_label(*index, label, entry)) return lost(*indexes);
  const uint32_t place[2] = {u32(offset), u32(length)};
  const uint32_t selector_ref[1] = {static_cast<uint32_t>(reference)};
  const uint32_t file[1] = {u32(file_number)};
  const uint32_t seq[1] = {u32(sequence)};
  // A nonzero answer means failure, and the chain stops at the first one.
  if (index->set_tag_value(entry, place, kTagStartLength) ||
      index->set_tag_value(entry, selector_ref, kTagSelector) ||
      index->set_tag_value(entry, file, kTagFile) || index->set_tag_value(entry, seq, kTagSequence))
    lost(*indexes);
}
