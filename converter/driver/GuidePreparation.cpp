// The guide step: package guide or landmarks, cover candidate, cover-page
// suppression, then the guide items of both versions.
#include "converter/driver/GuidePreparation.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "converter/driver/MetadataTargets.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"

using namespace opf_text;

namespace {

// Cover-like reference types, in the order they are tested.
constexpr const char* kCoverTypes[] = {"other.ms-coverimage-standard",
                                       "other.ms-coverimage",
                                       "other.ms-thumbimage-standard",
                                       "other.ms-thumbimage",
                                       "other.ms-titleimage-standard",
                                       "other.ms-titleimage",
                                       "cover"};

bool is_cover_like(const std::string& type) {
  for (const char* t : kCoverTypes)
    if (equals_nocase(type, t)) return true;
  return false;
}

// The suffix of a path after its last "." (in its file name).
std::string suffix(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

struct Candidate {
  std::string path;
  uint64_t size = 0;
  bool jpeg = false;
};

// The entries of the guide: the package's references, or the landmarks.
class Entries {
 public:
  Entries(OPFParser& package, std::vector<GuideEntry> landmarks, String nav_path)
      : package_(package), landmarks_(std::move(landmarks)), nav_path_(std::move(nav_path)) {}
  bool landmarks() const { return !landmarks_.empty(); }
  uint32_t count() const {
    return landmarks_.empty() ? static_cast<uint32_t>(package_.count_guide_references())
                              : static_cast<uint32_t>(landmarks_.size());
  }
  // Entry i and its href made a path inside the book (fragment kept);
  // false when there is no such entry or its href leaves the book.
  bool get(uint32_t i, GuideEntry& entry, String& resolved) {
    if (landmarks_.empty()) {
      entry = GuideEntry();
      if (!package_.get_guide_reference_at(i, entry.title, entry.href, entry.type, entry.script))
        return false;
    } else {
      if (i >= landmarks_.size()) return false;
      entry = landmarks_[i];
    }
    const String* base = landmarks_.empty() ? nullptr : &nav_path_;
    const std::string href = utf8(entry.href);
    const size_t hash = href.find('#');
    const std::string path = href.substr(0, hash);
    String absolute;
    if (path.empty()) {
      absolute = base ? *base : package_.get_package_path();
    } else if (!package_.resolve_href(from_utf8(path), absolute, base)) {
      return false;  // warning 14211 from the reader
    }
    std::string whole = utf8(absolute);
    if (hash != std::string::npos) whole += href.substr(hash);
    resolved = from_utf8(whole);
    return true;
  }

 private:
  OPFParser& package_;
  std::vector<GuideEntry> landmarks_;
  String nav_path_;
};

// Offers an image reference as the cover candidate: a JPEG image wins over
// a smaller one and over any other image; another image only over a
// smaller non-JPEG one. Equal sizes keep the earlier candidate.
void offer_cover(Candidate& candidate, const String& resolved) {
  std::string path = utf8(resolved);
  path = path.substr(0, path.find('#'));
  const std::string ext = suffix(path);
  const bool jpeg = equals_nocase(ext, "jpg") || equals_nocase(ext, "jpeg");
  const bool image =
      jpeg || equals_nocase(ext, "gif") || equals_nocase(ext, "bmp") || equals_nocase(ext, "png");
  struct stat st;
  if (!image || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const bool replaces = jpeg ? (size > candidate.size || !candidate.jpeg)
                             : (size > candidate.size && !candidate.jpeg);
  if (replaces) candidate = Candidate{path, size, jpeg};
}

}  // namespace

int32_t f_prepare_guide_items(OPFParser& package, int32_t code_page, bool build7, bool build8,
                              bool preload_html, const String& fixed_layout,
                              MetadataTargets& targets, bool& start_found) {
  Error messages;
  std::vector<GuideEntry> landmarks;
  String nav_href;
  String nav_path;
  if (package.get_nav_href(nav_href) && package.resolve_href(nav_href, nav_path)) {
    nav_path.convert_to_system();
    const int32_t code = targets.read_landmarks(nav_path, code_page, landmarks);
    if (code != 0) {
      messages.set_error(code == MetadataTargets::kErrLandmarks ? kErrLandmarksTree
                                                                : kErrNavigationDocument);
      return 2;
    }
  }
  Entries entries(package, std::move(landmarks), nav_path);
  const uint32_t count = entries.count();
  std::vector<bool> keep(count, false);
  Candidate candidate;
  String cover_page;
  String text_page;
  for (uint32_t i = 0; i < count; ++i) {
    GuideEntry entry;
    String resolved;
    if (!entries.get(i, entry, resolved)) continue;
    const std::string type = utf8(entry.type);
    if (equals_nocase(type, "start")) {
      targets.add_flag_bits(8);
      start_found = true;
    }
    if (equals_nocase(type, "toc")) targets.set_generator_text(MetadataTargets::kTocHref, resolved);
    if (is_cover_like(type)) {
      if (equals_nocase(type, "cover")) cover_page = resolved;
      offer_cover(candidate, resolved);
    }
    if (equals_nocase(type, "text")) text_page = resolved;
    keep[i] = !is_cover_like(type);
  }
  String cover_path = targets.get_media(MetadataTargets::kCoverPath);
  if (cover_path.is_empty() && !candidate.path.empty()) {
    cover_path = from_utf8(candidate.path);
    targets.set_media(MetadataTargets::kCoverPath, cover_path);
  }
  if (!cover_path.is_empty() && package.count_spine_items() > 1) {
    const bool not_fixed = !equals_nocase(utf8(fixed_layout), "true");
    targets.suppress_cover_page(cover_page, not_fixed, text_page, preload_html);
  }
  const String removed = targets.get_media(MetadataTargets::kRemovedCoverPage);
  for (uint32_t i = 0; i < count; ++i) {
    GuideEntry entry;
    String resolved;
    if (!keep[i] || !entries.get(i, entry, resolved)) continue;
    if (!removed.is_empty() && utf8(removed) == utf8(resolved)) continue;
    // The href as the entry gives it: a landmark's is already a path.
    if (equals_nocase(utf8(entry.type), "text"))
      targets.set_generator_text(MetadataTargets::kTextHref,
                                 entries.landmarks() ? resolved : entry.href);
    // An item without a title or type is left out with a warning.
    if (build7)
      (void)targets.add_guide_item(7, entry.title, entry.type, resolved, entry.script, code_page);
    if (build8)
      (void)targets.add_guide_item(8, entry.title, entry.type, resolved, entry.script, code_page);
  }
  return 0;
}
