// The media step of the generation and the hand-off to the resource
// container.
#include <string>

#include "TavoFormat/MediaTypes.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/ResourceContainerBuilder.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/MediaCollection.h"

namespace {

// Kind codes of the images a resource container takes: the embedded-object
// image types.
bool is_container_image(uint32_t kind) {
  // Both ends of each range belong to it: 37, 39, 50 and 98 pass, 40 and 49 do not.
  return (kind >= 50 && kind <= 98) || (kind >= 37 && kind <= 39);
}

}  // namespace

// Sets the cover, emits the items in number order and saves the media database last. The save also
// runs when media is switched off or there is no collection, and the return value is that of the
// save alone; a container failure is reported through set_error and does not stop the loop.
bool TavoGen::write_media(const String&, TavoAssembler& assembler, int32_t image_size_limit_kb,
                          bool threaded, bool version8) {
  if (!no_media && media_ != nullptr) {
    int32_t cover = -1;
    int32_t thumbnail = -1;
    bool fake = false;
    if (media_->add_cover(cover, thumbnail, fake))
      assembler.set_cover(cover, thumbnail, fake ? 1 : 0);
    const uint32_t count = media_->get_item_count();
    for (uint32_t n = 0; n < count; ++n) {
      media_->emit_media(assembler, n, image_size_limit_kb, true, threaded, version8);
      if (!resource_container_on_ || !resources_) continue;
      const SMediaReference item = media_->get_item(n);
      // An item with a nonzero width or height stays out of the container even when its kind fits;
      // the assembler has already been given it by then.
      if (!is_container_image(item.desc.kind) || item.width != 0 || item.height != 0) continue;
      FilenameString path(item.path);
      path.select_all();
      path.select_suffix(false);
      String extension(path);
      extension.crop();
      // The MIME type is looked up from the path's extension, not from the item's kind.
      const String mime = MediaFileUtils::get_property_in_all_types(
          MediaFileUtils::get_enum_in_all_types(extension, false), true);
      // An image the container cannot take would be left out unseen.
      if (!resources_->add_resource(static_cast<int32_t>(n), item.path, mime) &&
          item.path.nb_bytes() > 0)
        set_error(Error::kErrContainerMemory);
    }
  }
  return assembler.save_media_database();
}

// Takes a list such as "600x800:1200x1600". The container is switched on only when every part is
// well formed and accepted by the builder; the first bad part ends the loop.
void TavoGen::add_resolutions(const String& list) {
  if (list.is_empty()) return;
  String text(list);
  text.select_all();
  text.convert(String::ENC_UTF8);
  const std::string all(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  if (!resources_)
    resources_ = {new ResourceContainerBuilder(),
                  [](ResourceContainerBuilder* builder) { delete builder; }};
  size_t at = 0;
  bool every = true;
  // The comparison includes the size so that an empty last part is still checked: "600x800:" has 8
  // characters, the second round starts at 8, finds an empty part and refuses the list.
  while (at <= all.size()) {
    size_t colon = all.find(':', at);
    if (colon == std::string::npos) colon = all.size();
    const std::string part = all.substr(at, colon - at);
    const size_t x = part.find('x');
    bool two = x != std::string::npos && part.find('x', x + 1) == std::string::npos;
    int32_t width = 0;
    int32_t height = 0;
    if (two) {
      const std::string w = part.substr(0, x);
      const std::string h = part.substr(x + 1);
      // Digits only and at most nine of them: 999999999 still fits an int32_t, so std::stoi below
      // can neither overflow nor throw.
      two = !w.empty() && !h.empty() && w.find_first_not_of("0123456789") == std::string::npos &&
            h.find_first_not_of("0123456789") == std::string::npos && w.size() < 10 &&
            h.size() < 10;
      if (two) {
        width = std::stoi(w);
        height = std::stoi(h);
      }
    }
    if (!two || !resources_->add_resolution(width, height)) {
      every = false;
      break;
    }
    at = colon + 1;
  }
  if (every) resource_container_on_ = true;
}

ResourceContainerBuilder* TavoGen::prepare_resource_container(
    HeaderCollection* header, const String& container_id, uint16_t language, uint16_t input,
    uint16_t output, int32_t code_page, bool no_downscaling, uint32_t size_limit) {
  // The builder is created by add_resolutions before it checks the list, so a non-null result does
  // not tell that resource_container_on_ is set. The build keeps ownership of the returned
  // pointer.
  if (!resources_) return nullptr;
  resources_->set_parameters(header, container_id, language, input, output, code_page,
                             no_downscaling, size_limit);
  return resources_.get();
}
