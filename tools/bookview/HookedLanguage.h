// The layout hooks registered and a locale's language options published to
// one document and to the frames, for the subcommands that lay a file out
// as the reader does.
#pragma once

#include <memory>

#include "hooks/LanguageOptions.h"

namespace WebCore {
class Document;
}

class HookedLanguage {
 public:
  HookedLanguage() = default;
  // Takes the options back out of the frames' slot; declare it before the
  // page so that the document is gone first.
  ~HookedLanguage();
  HookedLanguage(const HookedLanguage&) = delete;
  HookedLanguage& operator=(const HookedLanguage&) = delete;

  // Registers the hooks and gives document the options of lang.
  void install(WebCore::Document& document, const char* lang);
  LanguageOptions* options() const { return options_.get(); }

 private:
  std::unique_ptr<LanguageOptions> options_;
};
