/*
 * Passes scripts to the viewer as UTF-16 and turns its answer back into UTF-8. Both methods stop
 * before the viewer is called when the script is null or its conversion yields nothing.
 */
#include "VLX/ReaderInternal/JavascriptInterpreterWebCore.h"

#include <memory>

#include "ZTM/FoundationInternal/StringConversion.h"

namespace VLX {
namespace ReaderInternal {

bool JavascriptInterpreterWebCore::execute(const char* script) {
  if (!script) return false;
  std::unique_ptr<unsigned short[]> utf16(ZTM::FoundationInternal::utf8ToUtf16(script));
  return utf16 && viewer->executeScript(utf16.get());
}

char* JavascriptInterpreterWebCore::evaluate(const char* script) {
  if (!script) return nullptr;
  std::unique_ptr<unsigned short[]> utf16(ZTM::FoundationInternal::utf8ToUtf16(script));
  if (!utf16) return nullptr;
  // The viewer's answer is owned here and released on return; the caller receives a separate UTF-8
  // buffer.
  std::unique_ptr<unsigned short[]> answer(viewer->evaluate(utf16.get()));
  if (!answer) return nullptr;
  return ZTM::FoundationInternal::utf16ToUtf8(answer.get());
}

}  // namespace ReaderInternal
}  // namespace VLX
