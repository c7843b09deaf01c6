// One file per data URI (see DataUriFile.h).
#include "converter/pipeline/DataUriFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/Md5.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/startup/ModuleObjects.h"
#include "converter/startup/Platform.h"

namespace {

// Works on a copy, so the caller's selection and encoding stay as they were. Text marked ASCII,
// system or without an encoding is passed on byte for byte; a conversion that fails gives an empty
// string, which as an extension is then refused.
std::string utf8_of(const String& s) {
  String copy(s);
  copy.select_all();
  const String::EEncoding enc = copy.get_encoding();
  if (enc != String::ENC_UTF8 && enc != String::ENC_ASCII7 && enc != String::ENC_NONE &&
      enc != String::ENC_SYSTEM && !copy.convert(String::ENC_UTF8))
    return std::string();
  if (copy.get_buffer() == nullptr) return std::string();
  return std::string(copy.to_charnz(), copy.nb_bytes());
}

// The folder new files go to, as for the converter's other temporary
// names.
std::string temporary_folder() {
  char folder[kTemporaryPathBytes];
  f_get_temporary_folder(folder);
  return std::string(folder);
}

// write may take fewer bytes than asked, so the loop moves on by what was taken. An interrupted
// call is repeated; a result of zero counts as failure, which keeps the loop from spinning.
bool write_all(int fd, const uint8_t* bytes, uint32_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<uint32_t>(n);
  }
  return true;
}

// Creates folder/wqt-XXXXXX.extension exclusively (mode 0600, recorded)
// and writes the bytes; the new path, or empty (no file left) on failure.
std::string write_new_file(const std::string& extension, const uint8_t* bytes, uint32_t count) {
  const std::string name = temporary_folder() + "/wqt-XXXXXX." + extension;
  std::vector<char> text(name.begin(), name.end());
  text.push_back('\0');
  // The call fills in the name in place, hence the writable, zero-terminated buffer. The suffix
  // length counts the dot: for png it is 4, which leaves the six X characters just before it.
  const int fd = f_make_tracked_temporary_file(text.data(), static_cast<int>(extension.size() + 1));
  if (fd < 0) return std::string();
  const bool written = write_all(fd, bytes, count);
  // close can report a write error that write did not, so its result counts too.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(text.data());
    f_untrack_temporary(text.data());
    return std::string();
  }
  return std::string(text.data());
}

}  // namespace

// Keeps slashes and dots out of the file name: jpeg passes, svg+xml fails at the plus sign.
bool f_is_data_uri_extension(std::string_view extension) {
  if (extension.empty() || extension.size() > 8) return false;
  for (const char c : extension) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

bool f_data_uri_file(MediaCollection* media, Error& report, const String& uri,
                     const String& resource_name, String& path) {
  path.empty();
  if (media == nullptr) return false;
  const std::string text = utf8_of(uri);
  DataUriHashNode key;
  // The digest covers the whole text, so URIs that differ in a single character get separate files
  // even if their data is equal.
  Md5::digest(text.data(), text.size(), key.digest);

  // Lookup, writing and insertion under one hold of the lock: one file per
  // data URI even when several parse threads meet it together.
  std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
  const uint32_t found = media->data_uri_tree.find(key);
  if (found != BinTree<DataUriHashNode>::kNoNode) {
    path = media->data_uri_tree.get_record(found).path;
    path.select_all();
    return !path.is_empty();
  }

  DataUriBytes bytes;
  uint32_t count = 0;
  String extension;
  // A failure leaves no entry in the tree, so the same URI is decoded again at the next call.
  if (f_decode_data_uri(report, uri, resource_name, bytes, count, extension) != 0 || !bytes ||
      count == 0)
    return false;
  const std::string suffix = utf8_of(extension);
  if (!f_is_data_uri_extension(suffix)) {
    report.set_warning(kWarnBadDataUri, static_cast<uint32_t>(Error::register_name(
                                            resource_name, Error::PERSIST_LONG)));
    return false;
  }
  const std::string file = write_new_file(suffix, bytes.get(), count);
  if (file.empty()) return false;
  String made;
  if (!made.copy(file.data(), static_cast<uint32_t>(file.size()), String::ENC_UTF8)) {
    ::unlink(file.c_str());
    return false;
  }
  made.select_all();
  media->add_temp_file(made);
  // The digest was set for the lookup. The node goes in last, so an entry found later names a file
  // that was written completely.
  key.path = made;
  media->data_uri_tree.insert(key);
  path = made;
  path.select_all();
  return true;
}
