// ICU word-break iterators kept per language and cloned.
#include "tavo8sdk/WordBreakRules.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tavo8SDK {

icu::BreakIterator* newWordBreakIterator(const char* tag, UErrorCode& status) {
  static std::mutex mutex;
  // Never destroyed, so that a thread still asking while the program exits
  // does not meet a destroyed table. Guarded by mutex.
  static auto* kept = new std::map<std::string, std::unique_ptr<icu::BreakIterator>>();
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = kept->find(tag);
  if (found == kept->end()) {
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createWordInstance(icu::Locale(tag), status));
    if (U_FAILURE(status) || !made) return nullptr;
    found = kept->emplace(tag, std::move(made)).first;
  }
  return found->second->clone();
}

}  // namespace Tavo8SDK
