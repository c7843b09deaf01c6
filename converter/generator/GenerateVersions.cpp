// The two-version build and the join of its outputs.
#include "converter/generator/GenerateVersions.h"

#include <sys/stat.h>

#include <cerrno>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "SystemUnix/FileSystem.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "converter/driver/BuildWorker.h"
#include "converter/generator/BoundaryJoinWriter.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/generator/ResourceContainerBuilder.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PositionMap.h"
#include "converter/startup/Platform.h"

namespace {

constexpr Error::EInfoCode kInfoBuildingVersion8 = 1016;  // " Building enhanced TAVO file"
constexpr Error::EInfoCode kInfoBuiltSuccessfully = 1036;
constexpr Error::EInfoCode kInfoBuiltWithWarnings = 1037;
constexpr Error::EInfoCode kInfoNotGenerated = 1038;
constexpr Error::EInfoCode kInfoVersion7Size = 15000;
constexpr Error::EInfoCode kInfoVersion8Size = 15001;
constexpr Error::EErrorCode kErrTempFile = 21010;
constexpr int32_t kFailed = 2;
constexpr uint32_t kVersion7Pipe = 1000;  // BuildWorker's pipe of the version-7 build

// The UTF-8 bytes of a path.
std::string utf8_path(const String& path) {
  String copy(path);
  copy.select_all();
  if (copy.nb_bytes() > 0 && copy.get_encoding() != String::ENC_UTF8)
    copy.convert(String::ENC_UTF8);
  const unsigned char* bytes = copy.get_buffer();
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), copy.nb_bytes()) : std::string();
}

// The output replaces only a regular file. A link at its name would be
// followed by the writers and its target overwritten; a folder, a FIFO or a
// device is not a book either. Either is refused before anything is written.
bool output_name_is_usable(const String& output_path) {
  const std::string name = utf8_path(output_path);
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

// Creates an empty file beside output_path, with a unique name, for the
// threaded version-8 build: a name derived by rule could be a file of the
// user's. Empty when it cannot be created.
String make_version8_path(const String& output_path) {
  std::string name = utf8_path(output_path) + ".v8-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  if (name.size() <= 10 || !f_create_temporary_filename(buffer.data())) return String();
  String path;
  path.copy(buffer.data(), static_cast<uint32_t>(name.size()), String::ENC_UTF8);
  path.select_all();
  return path;
}

uint32_t file_size_or_zero(const String& path) {
  uint32_t size = 0;
  return f_get_file_size(path, size) ? size : 0;
}

uint32_t less(uint32_t value, uint32_t amount) {
  return value > amount ? value - amount : 0;
}

// The version-7 build's resource container, when it was built and holds
// something: its work path and containers-info string; false otherwise.
bool take_resource_container(const TavoGen& build, String& path, String& info) {
  path.delete_content();
  info.delete_content();
  const ResourceContainerBuilder* container = build.get_resource_container();
  if (!build.is_resource_container_on() || container == nullptr ||
      container->get_error() != ResourceContainerBuilder::kBuilt || !container->has_resources())
    return false;
  container->get_output(path, info);
  if (info.is_empty()) {
    path.delete_content();
    return false;
  }
  return true;
}

// Sizes, join and the end of the file; kFailed or 0.
int32_t join_outputs(Error& messages, TavoGen& version7, TavoGen& version8,
                     const String& output_path, const String& version8_path) {
  const uint32_t size7 = file_size_or_zero(output_path);
  const uint32_t size8 = file_size_or_zero(version8_path);
  messages.set_info(kInfoVersion7Size, less(size7, version7.excluded_bytes));
  messages.set_info(kInfoVersion8Size, less(size8, version8.excluded_bytes) + version7.media_bytes);

  String container_path;
  String container_info;
  take_resource_container(version7, container_path, container_info);

  // The joined file is put together first and written once.
  BoundaryJoinWriter join;
  if (!join.join_versions(output_path, version8_path)) {
    messages.set_error(kErrFinalBuildFailed);
    return kFailed;
  }
  bool ended = join.append_resource_container(container_path, container_info);
  if (!ended) {
    // The book is still finished, without the HD images.
    messages.set_warning(kWarnHdImagesDropped);
    if (!container_path.is_empty()) f_discard_file(container_path);
    ended = join.append_eof_record();
  }
  if (ended && join.save()) return 0;
  messages.set_error(kErrFinalBuildFailed);
  return kFailed;
}

}  // namespace

int32_t f_generate_versions(const String& output_path, TavoGen* version7, TavoGen* version8,
                            HeaderCollection* header, MediaCollection* media,
                            PageMapBuilder* page_map, SourceAdder* sources, int32_t compression,
                            int32_t document_type, uint16_t language, int32_t code_page,
                            int32_t image_size_limit_kb, bool build7, bool build8,
                            bool position_map) {
  // Messages go to the version-7 build; a caller without one still gets
  // them reported.
  Error fallback;
  Error& messages = version7 != nullptr ? static_cast<Error&>(*version7) : fallback;
  if ((build7 && version7 == nullptr) || (build8 && version8 == nullptr) ||
      ((build7 || build8) && header == nullptr)) {
    messages.set_info(kInfoNotGenerated);
    return kFailed;
  }
  if ((build7 || build8) && !output_name_is_usable(output_path)) {
    const int id = Error::register_name(output_path, Error::PERSIST_SHORT);
    messages.set_error(kErrCannotWriteOutputFile,
                       id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
    messages.set_info(kInfoNotGenerated);
    return kFailed;
  }

  int32_t result7 = 0;
  int32_t result8 = 0;
  int32_t join_result = 0;
  const bool both = build7 && build8;
  String version8_path;
  if (both) {
    version8_path = make_version8_path(output_path);
    if (version8_path.is_empty()) {
      messages.set_error(kErrTempFile);
      result8 = kFailed;
    }
  }

  // Both outputs of a joined build are parts the join reads and rewrites:
  // only the joined book waits for the disk.
  if (version7 != nullptr) version7->output_joined = both;
  if (version8 != nullptr) version8->output_joined = both;

  if (build7 && result8 != kFailed) {
    // The version-8 build works on its own copy of the metadata, so that
    // items one build adds never reach the other.
    HeaderCollection header8;
    header8 = *header;
    BuildWorker worker7(version7, &output_path, header, media, page_map, sources, compression,
                        document_type, language, code_page, image_size_limit_kb, position_map, true,
                        &result7, false);
    BuildWorker worker8(version8, &version8_path, &header8, media, page_map, nullptr, compression,
                        document_type, language, code_page, image_size_limit_kb, false, false,
                        &result8, true);
    std::vector<std::thread> threads;
    // The version-7 thread takes its message pipe before the version-8
    // thread starts: the lower pipe is then the one shown, and the
    // version-8 messages wait whole behind it instead of being cut in two
    // when pipe 1000 opens late.
    std::promise<void> pipe7_open;
    std::future<void> pipe7_ready = pipe7_open.get_future();
    // A build whose thread cannot be started (the process's threads or
    // memory are at their limit) fails with the memory error instead of
    // ending the program.
    bool started7 = false;
    bool started8 = !both;
    try {
      threads.emplace_back([&worker7, &pipe7_open] {
        Error::open_pipe(kVersion7Pipe);
        pipe7_open.set_value();
        worker7();
      });
      started7 = true;
      pipe7_ready.wait();
      if (both) {
        threads.emplace_back([&worker8] { worker8(); });
        started8 = true;
      }
    } catch (const std::system_error&) {
      messages.set_error(Error::kErrContainerMemory);
    }
    for (std::thread& thread : threads) thread.join();
    // A worker whose thread failed inside the threading library reports
    // on its own state; the build counts as failed.
    if (!started7 || !worker7.is_ok()) result7 = kFailed;
    if (!started8 || (both && !worker8.is_ok())) result8 = kFailed;
  } else if (build8 && !build7) {
    messages.set_info(kInfoBuildingVersion8);
    result8 = version8->generate(output_path, header, media, page_map, sources, compression,
                                 document_type, language, code_page, image_size_limit_kb, true,
                                 false, false, false);
  }

  if (both && result7 != kFailed && result8 != kFailed)
    join_result = join_outputs(messages, *version7, *version8, output_path, version8_path);

  PositionMap::instance().clear();

  if (result7 == kFailed || result8 == kFailed || join_result == kFailed) {
    if (!version8_path.is_empty()) f_discard_file(version8_path);
    f_discard_file(output_path);
    messages.set_info(kInfoNotGenerated);
    return kFailed;
  }
  // A joined build leaves only the output; the version-8 file is gone.
  if (!version8_path.is_empty()) f_discard_file(version8_path);
  // The joined book is whole: the version-7 part's build recorded the file
  // as a temporary while it was a part.
  if (both) {
    String name;
    name.copy(output_path);
    name.select_all();
    if (name.get_error() == 0) f_untrack_temporary(name.to_char());
  }
  if (result7 == 1 || result8 == 1) {
    messages.set_info(kInfoBuiltWithWarnings);
    return 1;
  }
  messages.set_info(kInfoBuiltSuccessfully);
  return 0;
}
