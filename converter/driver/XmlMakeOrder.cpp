// The make table's tables and the build order.
//
// Invariants after a successful order_steps: every make-table entry has a
// file number (-1: a dependency on a file no step makes) in entry_files_;
// every step of the table appears once in steps_, numbered by first
// appearance; build_order_ holds the keys of the steps that are not plain
// items, each after every step that makes one of its inputs.
#include <sys/stat.h>

#include <ctime>
#include <set>

#include "converter/driver/XmlMake.h"
#include "converter/driver/XmlMakeText.h"

namespace {

std::string bytes_of(const String& text) {
  return xmlmake_text::utf8(text);
}

// Ids go through lower before they are used as map keys, so "Main" and "main" name the same entry.
// File paths use bytes_of instead and must match byte for byte.
std::string id_key(const String& id) {
  return xmlmake_text::lower(xmlmake_text::utf8(id));
}

// The file's last modification, in seconds; false when it has none.
bool last_update_time(const String& path, int64_t& seconds) {
  struct stat info {};
  const std::string name = bytes_of(path);
  // The empty name is turned away before stat is called. A failed stat leaves seconds untouched,
  // so callers must look at the result first.
  if (name.empty() || ::stat(name.c_str(), &info) != 0) return false;
  seconds = static_cast<int64_t>(info.st_mtime);
  return true;
}

}  // namespace

// Reports a failure only through set_error, since it returns nothing. An entry added after
// order_steps makes the table's count differ from entry_ids_count_, which sends find_entry_by_id
// back to its linear scan.
void XmlMake::add_dependency(int32_t item, const String& id, const String& href) {
  SXMProductDependency* entry = make_table_.new_top();
  if (entry == nullptr) {
    set_error(kErrMemory);
    return;
  }
  *entry = SXMProductDependency();
  entry->kind = SXMProductDependency::kDependency;
  entry->item = item;
  entry->step = -1;
  entry->id = id;
  entry->href = href;
}

// Drops everything derived from the make table but not the table itself. entry_files_ is resized
// to the table here and filled with -1, so the later passes can assign by entry index without
// growing it.
void XmlMake::clear_order() {
  file_numbers_.clear();
  files_.clear();
  id_files_.clear();
  entry_files_.assign(make_table_.get_count(), -1);
  steps_.clear();
  step_numbers_.clear();
  build_order_.clear();
  entry_ids_.clear();
  entry_ids_count_ = 0;
}

bool XmlMake::order_steps() {
  clear_order();
  const uint32_t count = make_table_.get_count();
  if (count == 0) return true;

  // The lookup table of find_entry_by_id: the first entry of each id that
  // is not a dependency.
  for (uint32_t i = 0; i < count; ++i) {
    const SXMProductDependency& entry = make_table_[i];
    // emplace keeps the value already there, so a repeated id stays bound to its lowest index.
    // That is the same entry the linear scan in find_entry_by_id would reach first.
    if (entry.kind != SXMProductDependency::kDependency) entry_ids_.emplace(id_key(entry.id), i);
  }
  entry_ids_count_ = count;

  // Files and ids that entries make.
  for (uint32_t i = 0; i < count; ++i) {
    // Dependencies are skipped here because they may name a file or id that a later entry makes;
    // they are resolved in a pass of their own once both maps are complete.
    const SXMProductDependency& entry = make_table_[i];
    if (entry.kind == SXMProductDependency::kDependency) continue;
    const std::string path = bytes_of(entry.href);
    const auto found = file_numbers_.find(path);
    int32_t file = 0;
    if (found == file_numbers_.end()) {
      // A file number is the index of the path in files_, so the number must be taken before the
      // push_back. The first path gets 0, the next new one 1.
      file = static_cast<int32_t>(files_.size());
      file_numbers_.emplace(path, file);
      files_.push_back(entry.href);
    } else if (entry.kind == SXMProductDependency::kProduct) {
      report(kErrSameProduct, entry.href);
      return false;
    } else {
      file = found->second;
    }
    if (!entry.id.is_empty()) {
      // Ids are unique across products and plain items together, because a dependency that gives
      // only an id must lead to exactly one file. Entries without an id are reachable by path
      // alone.
      if (!id_files_.emplace(id_key(entry.id), file).second) {
        report(kErrSameProduct, entry.id);
        return false;
      }
    }
    entry_files_[i] = file;
  }

  // Steps, by first appearance.
  for (uint32_t i = 0; i < count; ++i) {
    // Entries with the same item and step form one step. Entries keyed (4,7), (4,9), (4,7) give
    // step 0 with entries 0 and 2, and step 1 with entry 1.
    const XmlMakeStepKey key{make_table_[i].item, make_table_[i].step};
    const auto found = step_numbers_.find(key);
    if (found == step_numbers_.end()) {
      step_numbers_.emplace(key, static_cast<uint32_t>(steps_.size()));
      steps_.push_back(Step{key, {i}});
    } else {
      steps_[found->second].entries.push_back(i);
    }
  }

  // What each dependency waits for.
  for (uint32_t i = 0; i < count; ++i) {
    const SXMProductDependency& entry = make_table_[i];
    if (entry.kind != SXMProductDependency::kDependency) continue;
    // A path takes precedence over an id. An unknown path is accepted as -1, a file from outside
    // the table, while an unknown id is an error because it leaves no file to look for.
    if (!entry.href.is_empty()) {
      const auto found = file_numbers_.find(bytes_of(entry.href));
      entry_files_[i] = found == file_numbers_.end() ? -1 : found->second;
      continue;
    }
    const auto found = id_files_.find(id_key(entry.id));
    if (found == id_files_.end()) {
      report(kErrBadDependency, entry.id);
      return false;
    }
    entry_files_[i] = found->second;
  }

  // Waves: a step is ready when every file it needs is made by an earlier
  // wave (or by no step at all).
  std::vector<bool> file_done(files_.size(), false);
  std::vector<bool> step_done(steps_.size(), false);
  size_t steps_left = steps_.size();
  while (steps_left != 0) {
    // The whole wave is gathered before any of its files is marked done, so a step never counts on
    // another step of the same wave. If A makes a, B turns a into b and C needs b, the waves are
    // A, then B, then C. Inside a wave, steps keep their order of first appearance.
    std::vector<uint32_t> ready;
    for (uint32_t s = 0; s < steps_.size(); ++s) {
      if (step_done[s]) continue;
      bool waits = false;
      for (const uint32_t i : steps_[s].entries) {
        if (make_table_[i].kind != SXMProductDependency::kDependency) continue;
        const int32_t file = entry_files_[i];
        if (file >= 0 && !file_done[static_cast<size_t>(file)]) waits = true;
      }
      if (!waits) ready.push_back(s);
    }
    if (ready.empty()) {
      // No step can proceed, so each unfinished file is reported once, under the id of the first
      // entry that refers to it, or its path if that entry has no id. Files that merely depend on
      // the cycle are reported along with those inside it.
      std::set<int32_t> reported;
      for (uint32_t i = 0; i < count; ++i) {
        const SXMProductDependency& entry = make_table_[i];
        if (entry.kind == SXMProductDependency::kPlainItem) continue;
        const int32_t file = entry_files_[i];
        if (file < 0 || file_done[static_cast<size_t>(file)]) continue;
        if (!reported.insert(file).second) continue;
        report(kErrCycle, entry.id.is_empty() ? files_[static_cast<size_t>(file)] : entry.id);
      }
      return false;
    }
    for (const uint32_t s : ready) {
      const Step& step = steps_[s];
      // A plain item marks its file as done like any other step but gets no key in build_order_,
      // as there is nothing to run for it.
      if (make_table_[step.entries.front()].kind != SXMProductDependency::kPlainItem)
        build_order_.push_back(step.key);
      step_done[s] = true;
      --steps_left;
      for (const uint32_t i : step.entries) {
        if (make_table_[i].kind != SXMProductDependency::kDependency)
          file_done[static_cast<size_t>(entry_files_[i])] = true;
      }
    }
  }
  return true;
}

// A step is stale as soon as its newest input is at least as new as its oldest product; equal
// times count as stale. With a product at 200, an input at 150 leaves the step current and one at
// 200 does not. The test is repeated after either bound moves, so products and inputs may come in
// mixed order. An unknown key or an unreadable product also means stale.
bool XmlMake::is_step_out_of_date(const XmlMakeStepKey& key) const {
  const auto found = step_numbers_.find(key);
  if (found == step_numbers_.end()) return true;
  int64_t oldest_product = static_cast<int64_t>(std::time(nullptr));
  int64_t newest_input = 0;
  for (const uint32_t i : steps_[found->second].entries) {
    const SXMProductDependency& entry = make_table_[i];
    String path = entry.href;
    if (path.is_empty()) {
      // A dependency given by id has no path of its own, so it borrows the path of the file number
      // that order_steps found for it.
      const int32_t file = i < entry_files_.size() ? entry_files_[i] : -1;
      if (file < 0) return true;
      path = files_[static_cast<size_t>(file)];
    }
    int64_t time = 0;
    const bool known = last_update_time(absolute_path(path), time);
    if (entry.kind == SXMProductDependency::kDependency) {
      // An input whose time cannot be read cannot prove anything stale.
      if (!known) return false;
      if (time > newest_input) {
        newest_input = time;
        if (newest_input >= oldest_product) return true;
      }
    } else {
      if (!known) return true;
      if (time < oldest_product) {
        oldest_product = time;
        if (newest_input >= oldest_product) return true;
      }
    }
  }
  return false;
}

uint32_t XmlMake::count_products() const {
  uint32_t n = 0;
  for (uint32_t i = 0; i < make_table_.get_count(); ++i)
    if (make_table_[i].kind == SXMProductDependency::kProduct) ++n;
  return n;
}

// n counts products only, from 0 to count_products() - 1; a larger n returns false and leaves the
// outputs alone.
bool XmlMake::get_product(uint32_t n, String& id, String& href, String& media_type) const {
  for (uint32_t i = 0; i < make_table_.get_count(); ++i) {
    const SXMProductDependency& entry = make_table_[i];
    if (entry.kind != SXMProductDependency::kProduct) continue;
    // The old value of n is tested and then lowered. With n = 1 the first product lowers it to 0
    // and is passed over, and the second one is returned.
    if (n-- != 0) continue;
    id = entry.id;
    href = entry.href;
    media_type = entry.media_type;
    return true;
  }
  return false;
}

bool XmlMake::find_entry_by_id(const String& id, String& href, String& media_type) const {
  if (id.is_empty()) return false;
  const std::string key = id_key(id);
  // The map holds indexes into the table, so it is used only while the table has the count it had
  // when the map was built. Otherwise the scan below gives the answer from the current entries.
  if (entry_ids_count_ != 0 && entry_ids_count_ == make_table_.get_count()) {
    const auto found = entry_ids_.find(key);
    if (found == entry_ids_.end()) return false;
    href = make_table_[found->second].href;
    media_type = make_table_[found->second].media_type;
    return true;
  }
  for (uint32_t i = 0; i < make_table_.get_count(); ++i) {
    const SXMProductDependency& entry = make_table_[i];
    if (entry.kind == SXMProductDependency::kDependency || id_key(entry.id) != key) continue;
    href = entry.href;
    media_type = entry.media_type;
    return true;
  }
  return false;
}

// Returns a product only when the step makes exactly one; with none or several there is no single
// file to hand to the next step. The pointer leads into make_table_, so it must not be kept across
// a change of the table.
const SXMProductDependency* XmlMake::get_step_product(const XmlMakeStepKey& key) const {
  const auto found = step_numbers_.find(key);
  if (found == step_numbers_.end()) return nullptr;
  const SXMProductDependency* product = nullptr;
  for (const uint32_t i : steps_[found->second].entries) {
    if (make_table_[i].kind != SXMProductDependency::kProduct) continue;
    if (product != nullptr) return nullptr;
    product = &make_table_[i];
  }
  return product;
}
