/*
 * Makes one generator call on the worker's thread between opening and closing a message pipe; the
 * version flag picks both the pipe and the opening message.
 */
#include "converter/driver/BuildWorker.h"

#include "converter/generator/TavoGen.h"

namespace {

constexpr uint32_t kVersion7Pipe = 1000;
constexpr uint32_t kVersion8Pipe = 1001;
// " Building TAVO file" and " Building enhanced TAVO file".
constexpr int32_t kInfoBuilding7 = 1015;
constexpr int32_t kInfoBuilding8 = 1016;

}  // namespace

void BuildWorker::run() {
  const uint32_t pipe = version8_ ? kVersion8Pipe : kVersion7Pipe;
  Error::open_pipe(pipe);
  set_info(version8_ ? kInfoBuilding8 : kInfoBuilding7);
  const int32_t result = generator_->generate(
      *output_path_, header_, media_, page_map_, sources_, compression_, document_type_, language_,
      code_page_, image_size_limit_kb_, version8_, position_map_, build_info_, true);
  // The result slot is optional, and it is filled before the pipe closes.
  if (result_ != nullptr) *result_ = result;
  Error::close_pipe(pipe);
}
