/*
 * Turns an unpacked XMDF source into a finished package on disk, in two steps. The first writes
 * the package document; the second walks that document's spine and loads each item through a file
 * resolver for its side effect, the ".htm" file the load stores, while the returned HTML is
 * dropped. The second step reads what the first wrote, so it runs only after success.
 */
#include "converter/importers/XMDFPackage.h"

#include <string>

#include "converter/css/DebugDump.h"
#include "converter/driver/XOPFBuilder.h"
#include "converter/importers/ImportText.h"
#include "converter/importers/XMDFProcessor.h"
#include "converter/startup/Platform.h"

namespace {

constexpr int32_t kInfoIntermediateDone = 16002;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int f_convert_xmdf_package(const String& source_path, IImport* importer) {
  // With keep set, the processor's destructor leaves the folder that holds the results.
  XMDFProcessor processor(importer, true);
  String opf_path;
  if (!processor.convert(source_path, opf_path)) return 2;
  const int result = f_convert_xmdf_spine_items(opf_path);
  if (result == 0) {
    Error info;
    info.set_info(kInfoIntermediateDone);
  }
  return result;
}

int f_convert_xmdf_spine_items(const String& opf_path) {
  XOPFBuilder package;
  if (!package.load(opf_path)) return 2;
  const std::string folder = folder_of(import_text::utf8(opf_path));
  XMDF_FileResolver resolver;
  resolver.set_base_dir(import_text::from_utf8(folder));

  uint32_t pos = 0;
  String href;
  String media_type;
  while (package.get_next_spine_item(pos, href, media_type, nullptr, nullptr)) {
    std::string item = import_text::utf8(href);
    // With folder "/b", "t/a.htm" becomes "/b/t/a.htm"; an absolute href goes unchanged to the
    // resolver, which refuses it outside the folder.
    if (item.empty() || item[0] != '/') item = folder + "/" + item;
    String text;
    const int32_t status = resolver.load(FilenameString(import_text::from_utf8(item)), text);
    if (status != 0) {
      // Reported as the package build reports a file it cannot load.
      Error report;
      const int id = Error::register_name(import_text::from_utf8(item), Error::PERSIST_SHORT);
      // A negative id must not reach the cast, which would turn it into a huge unsigned value.
      report.set_error(status, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
      return 2;
    }
  }
  const DebugDump* dump = f_get_debug_dump();
  if (dump == nullptr || !dump->is_enabled())
    f_discard_file(import_text::from_utf8(folder + "/defaultstyle.xml"));
  return 0;
}
