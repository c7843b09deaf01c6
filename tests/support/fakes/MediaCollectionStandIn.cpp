// Stand-in for the construction and destruction of the version-8
// pipeline's MediaCollection while that library does not hold them yet
// (tests/converter/css links it only then), so that tests can hand the
// CSS engine a collection with a book folder and a data-URI tree. The
// destructor removes the registered temporary files, as the real one does.
#include <unistd.h>

#include <string>
#include <vector>

#include "converter/pipeline/MediaCollection.h"

namespace {

std::vector<std::string>& temp_files() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

MediaCollection::MediaCollection(Error* /*message_target*/, bool /*jpeg*/, SourceAdder* /*sources*/,
                                 bool /*enabled*/, bool /*keep_transparent_gif*/,
                                 bool /*keep_small_png*/) {}

MediaCollection::~MediaCollection() {
  for (const std::string& path : temp_files()) ::unlink(path.c_str());
  temp_files().clear();
}

void MediaCollection::add_temp_file(const String& path) {
  if (path.nb_bytes() == 0) return;
  String copy(path);
  copy.select_all();
  temp_files().emplace_back(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}
