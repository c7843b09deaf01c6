#include "converter/importers/FileResolver.h"

namespace {

// The loader's "cannot be read" code; the caller reports it.
constexpr int32_t kErrCannotRead = 3011;

}  // namespace

int32_t DefaultFileResolver::load(const FilenameString& path, String& text) {
  // The caller reports the failure with its own code: the String stays
  // quiet meanwhile.
  const bool was_disabled = text.errors_disabled();
  text.disable_errors();
  const bool ok = text.load(path);
  if (!was_disabled) text.enable_errors();
  if (!ok) return kErrCannotRead;
  text.select_all();
  return 0;
}
