// Stand-in for the generator's construction and generate while the
// generator library does not hold them: generate records its arguments and
// answers the result the test set.
#include "TavoGenStandIn.h"

#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"

namespace phasetest {

// The log is built on the first call and the same object comes back on later ones, so a test and
// the generate below share it. It is handed out by reference; read or change calls under its mutex
// while generate may run on another thread.
GenerateLog& generate_log() {
  static GenerateLog log;
  return log;
}

}  // namespace phasetest

TavoGen::TavoGen(int32_t version_index, LinkResolver* links, OPFParser*)
    : version_index_(version_index), link_resolver_(links) {}

TavoGen::~TavoGen() = default;

// Each call adds one line: output path, version index, then marks for the arguments it tracks.
// Version index 0 with both pointers set, compression 2 and version8 on gives "out v0 header
// sources c2 l9 p65001 i0 v8". The unnamed parameters leave no trace.
int32_t TavoGen::generate(const String& output_path, HeaderCollection* header, MediaCollection*,
                          PageMapBuilder*, SourceAdder* sources, int32_t compression, int32_t,
                          uint16_t language, int32_t code_page, int32_t image_size_limit_kb,
                          bool version8, bool position_map, bool build_info, bool threaded) {
  phasetest::GenerateLog& log = phasetest::generate_log();
  // Held to the return, so result is read under the lock too.
  std::lock_guard<std::mutex> hold(log.mutex);
  log.calls.push_back(phasetest::utf8(output_path) + " v" + std::to_string(version_index_) +
                      (header != nullptr ? " header" : "") +
                      (sources != nullptr ? " sources" : "") + " c" + std::to_string(compression) +
                      " l" + std::to_string(language) + " p" + std::to_string(code_page) + " i" +
                      std::to_string(image_size_limit_kb) + (version8 ? " v8" : "") +
                      (position_map ? " map" : "") + (build_info ? " info" : "") +
                      (threaded ? " threaded" : ""));
  return log.result;
}
