// Stand-in for the generator's construction and the parse-time calls of
// the version-7 builder while the generator's build class is not written:
// the build has no generation context, and the page breaks and external
// anchors handed to it are recorded (TavoGenParseCalls.h).
#include <string>

#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/pipeline/Tag.h"
#include "support/fakes/TavoGenParseCalls.h"

namespace fakes {

std::vector<RecordedPageBreak>& recorded_page_breaks() {
  static std::vector<RecordedPageBreak> breaks;
  return breaks;
}

std::vector<RecordedExternalAnchor>& recorded_external_anchors() {
  static std::vector<RecordedExternalAnchor> anchors;
  return anchors;
}

}  // namespace fakes

TavoGen::TavoGen(int32_t version_index, LinkResolver* links, OPFParser*)
    : version_index_(version_index), link_resolver_(links) {}

TavoGen::~TavoGen() = default;

bool TavoGen::add_page_break(uint32_t position, uint8_t flag) {
  fakes::recorded_page_breaks().push_back({this, position, flag});
  return false;
}

void TavoGen::add_external_anchor(Tag& anchor) {
  String name(anchor.name);
  name.select_all();
  name.convert(String::ENC_UTF8);
  std::string text;
  if (name.get_buffer() != nullptr)
    text.assign(reinterpret_cast<const char*>(name.get_buffer()), name.nb_bytes());
  fakes::recorded_external_anchors().push_back({this, anchor.position.offset, text});
}
