// The media collection's last step: every item handed to the record
// assembler of a container version.
#include <mutex>

#include "converter/generator/TavoAssembler.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/startup/ModuleObjects.h"

namespace {

constexpr int32_t kInfoImage = 1013;
constexpr int32_t kInfoMedia = 1014;
constexpr uint32_t kFlagAudio = 0x100;
constexpr uint32_t kFlagVideo = 0x200;

}  // namespace

void MediaCollection::emit_media(TavoAssembler& assembler, uint32_t n, int32_t image_size_limit_kb,
                                 bool emitted, bool flag_a, bool flag_b) {
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  if (n >= items_.get_count()) return;
  SMediaReference& item = items_[n];
  item.item = n;
  if (static_cast<int32_t>(item.desc.record) == -1) return;
  const int32_t kind = static_cast<int32_t>(item.desc.kind);
  Error& target = message_target_ != nullptr ? *message_target_ : *this;
  const uint32_t id = item.path.is_empty()
                          ? kNoValue
                          : static_cast<uint32_t>(register_name(item.path, PERSIST_SHORT));
  target.set_info(kind == kMediaImage ? kInfoImage : kInfoMedia, id);
  if (kind == kMediaAudio) assembler.add_header_flags(kFlagAudio);
  if (kind == kMediaVideo) assembler.add_header_flags(kFlagVideo);
  if (!(flag_a && flag_b)) assembler.add_media_record(item, image_size_limit_kb);
  item.desc.emitted = emitted ? 1 : 0;
  // An entry that cannot be kept would leave its record without a place.
  if (!assembler.add_media_entry(item.desc)) assembler.set_error(Error::kErrContainerMemory);
}
