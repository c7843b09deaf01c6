// Server-page sources: each runs once into a slave stream of its own.
#include "Unicode/FilenameString.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/v7builder/ServerScripts.h"

bool TavoGen::parse_asp_file(const String& path, const String& text, int32_t& stream) {
  bool added = false;
  SlaveStream* descriptor = find_or_add_stream(path, &added);
  if (descriptor == nullptr) return false;
  if (!added) return true;
  // The entry is reached through its number from here on, which stays valid even if the scripts
  // add streams and the table moves its entries.
  const int32_t number = descriptor->number;
  stream = number;
  String shown(path);
  shown.select_all();
  const String base = get_base_directory();
  if (!base.is_empty()) FilenameString::relativize(shown, base, false, true);
  shown.select_all();
  set_info(kInfoParsingFile, f_message_name(shown));
  // Seeking to the end makes the page append to the shared slave stream, and the same seek after
  // the run gives the end, so start and end enclose what the scripts wrote. A failed seek is
  // recorded as 0.
  const int32_t start = slave_stream_.Seek(0, RAWFILE_SEEK_END);
  slave_streams_[static_cast<size_t>(number)].start = start < 0 ? 0 : static_cast<uint32_t>(start);
  f_run_server_scripts(text, slave_stream_, false, *this);
  if (!is_ok()) return false;
  const int32_t end = slave_stream_.Seek(0, RAWFILE_SEEK_END);
  slave_streams_[static_cast<size_t>(number)].end = end < 0 ? 0 : static_cast<uint32_t>(end);
  return true;
}
