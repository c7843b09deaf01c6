// Stand-in for TavoGen::add_anchor while the generator's build class is not
// written: the anchor is recorded (see TavoGenAnchors.h) and nothing else.
#include <string>

#include "support/fakes/TavoGenAnchors.h"

namespace fakes {

std::vector<RecordedAnchor>& recorded_anchors() {
  static std::vector<RecordedAnchor> anchors;
  return anchors;
}

std::mutex& anchor_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace fakes

void TavoGen::add_anchor(const String& reference, const SAnchorRecord& record) {
  String copy(reference);
  copy.select_all();
  std::string text;
  if (copy.get_buffer() != nullptr)
    text.assign(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  std::lock_guard<std::mutex> lock(fakes::anchor_lock());
  fakes::recorded_anchors().push_back({this, text, record});
}
