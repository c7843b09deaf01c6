// Resolve, execute and clean: the plugins asked for every item's steps,
// the steps of the build order run, earlier products removed.
#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/driver/BuildParameters.h"
#include "converter/driver/XmlMake.h"
#include "converter/driver/XmlMakeText.h"
#include "converter/startup/Platform.h"

using xmlmake_text::from_utf8;
using xmlmake_text::lower;
using xmlmake_text::same;
using xmlmake_text::utf8;

namespace {

// The top-level elements of a work document: its steps.
std::vector<uint32_t> steps_of(const XmlParser& work) {
  // The index in this vector is the step's position, which differs from its node number. If the
  // root's children are text, element 5, text and element 9, the result is 5, 9, and node 9 has
  // position 1. The build record is keyed by that position.
  std::vector<uint32_t> steps;
  const XmlNode& root = work.get_node(0);
  for (uint32_t i = 0; i < root.nb_children(); ++i) {
    const uint32_t child = root.child(i);
    if (work.get_node(child).is_element()) steps.push_back(child);
  }
  return steps;
}

bool has_suffix_xsl(const String& path) {
  const std::string p = lower(utf8(path));
  // The length is tested first, as the subtraction would wrap around on a shorter path. "Book.XSL"
  // matches because the path is lowered first.
  return p.size() >= 4 && p.compare(p.size() - 4, 4, ".xsl") == 0;
}

}  // namespace

// The input points to work rather than copying it, so the document must outlive each use of the
// input.
XmlMakePluginInput XmlMake::make_input(XmlParser& work, uint32_t step) {
  XmlMakePluginInput input;
  input.document = &work;
  input.process = step;
  input.reserved = -1;
  input.package_path = package_path_;
  get_cache_folder(input.cache_folder);
  input.engine = this;
  return input;
}

// Fills list with the entries of all steps of one item. A false result does not stop resolve: it
// goes on to treat the item as a plain file, and real plugin failures are caught there through
// plugin_error_.
bool XmlMake::collect_item_steps(uint32_t item, CombStorage<SXMProductDependency>& list) {
  String item_id;
  get_request_text(kReqId, item, item_id);
  list.empty();
  XmlParser work;
  if (!build_work_document(item, work, 0, false)) return false;
  const SXMProductDependency* previous = nullptr;
  for (const uint32_t step : steps_of(work)) {
    XmlMakePlugin* plugin = find_plugin(step, work);
    if (plugin == nullptr) return false;
    const XmlMakePluginInput input = make_input(work, step);
    // previous points into list, so it has to be used before the plugin below appends to that
    // list, which may move the entries.
    if (!replace_previous_product(step, work, previous)) return false;
    const uint32_t first = list.get_count();
    if (!plugin->collect_products(input, list)) {
      report(kErrDependencies, item_id);
      return false;
    }
    // The end is fixed before includes are added, so this loop looks only at what the plugin
    // itself listed. The numbering loop further down reads the count afresh and so covers the
    // added entries too.
    const uint32_t end = list.get_count();
    for (uint32_t i = first; i < end; ++i) {
      const SXMProductDependency& entry = list[i];
      if (entry.kind == SXMProductDependency::kDependency && has_suffix_xsl(entry.href)) {
        // The path is copied because the next call is given the list that entry refers into.
        const String stylesheet(entry.href);
        // A stylesheet that cannot be read fails its step when the step runs.
        (void)include_graph_.add_with_includes(stylesheet, list, false);
      }
    }
    previous = nullptr;
    uint32_t products = 0;
    for (uint32_t i = first; i < list.get_count(); ++i) {
      list[i].step = static_cast<int32_t>(step);
      if (list[i].kind == SXMProductDependency::kProduct) {
        ++products;
        previous = &list[i];
      }
    }
    // Only a step with exactly one product passes it on to the following step. This is the same
    // rule get_step_product applies when the steps are run.
    if (products != 1) previous = nullptr;
  }
  bool other = false;
  bool dependency = false;
  for (uint32_t i = 0; i < list.get_count(); ++i) {
    list[i].item = static_cast<int32_t>(item);
    if (list[i].kind == SXMProductDependency::kDependency)
      dependency = true;
    else
      other = true;
  }
  // Inputs without a product leave nothing to build or to compare times with. An empty list is
  // accepted.
  if (dependency && !other) {
    report(kErrNoProduct, item_id);
    return false;
  }
  return true;
}

// Rebuilds the make table from the manifest and then orders it. execute and clean work from what
// this leaves behind, so it has to come first.
bool XmlMake::resolve() {
  Storage_s<unsigned int> items;
  if (package_ == nullptr || !run_request(kReqManifestItems, 0, items)) return false;
  plugin_error_ = false;
  make_table_.empty();
  // The id lookup holds indexes into the table just emptied, so it is dropped with it; a count of
  // 0 keeps find_entry_by_id on its scan until order_steps fills the lookup again.
  entry_ids_.clear();
  entry_ids_count_ = 0;
  for (uint32_t i = 0; i < items.nb_elem(); ++i) {
    const uint32_t item = items[i];
    String plugin_id;
    if (get_request_text(kReqPluginId, item, plugin_id) && same(plugin_id, "xmlmake")) continue;
    CombStorage<SXMProductDependency> list;
    if (collect_item_steps(item, list)) {
      for (uint32_t e = 0; e < list.get_count(); ++e) {
        if (make_table_.push(list[e]) == CombStorage<SXMProductDependency>::kNoIndex) {
          set_error(kErrMemory);
          return false;
        }
      }
      continue;
    }
    // No steps: the item is a file of the package as it stands.
    String href;
    if (!get_request_text(kReqItemFile, item, href) || href.is_empty()) return false;
    SXMProductDependency entry;
    get_request_text(kReqId, item, entry.id);
    // An item without an id stays out of the table, so it alone gives a dependency on its path no
    // file number.
    if (entry.id.is_empty()) continue;
    entry.kind = SXMProductDependency::kPlainItem;
    entry.item = static_cast<int32_t>(item);
    entry.step = -1;
    if (!f_url_string_code(href, entry.href, false)) entry.href = href;
    entry.href.select_all();
    get_request_text(kReqMediaType, item, entry.media_type);
    if (make_table_.push(entry) == CombStorage<SXMProductDependency>::kNoIndex) {
      set_error(kErrMemory);
      return false;
    }
  }
  // Looked at only after the loop, because a failed collect_item_steps falls through to the
  // plain-item branch and the remaining items are still asked.
  if (plugin_error_) return false;
  return order_steps();
}

void XmlMake::get_build_parameters_path(String& out) {
  String folder;
  get_cache_folder(folder);
  out = from_utf8(utf8(folder) + "/build_parameters.xml");
}

bool XmlMake::load_build_parameters(BuildParameters& record) {
  String path;
  get_build_parameters_path(path);
  return record.load(path);
}

// Turns a step's node number into its position among the item's steps, the number execute uses for
// its record. Returns -1 for a plain item, whose step is -1, and for a node that is not a step.
int32_t XmlMake::get_step_position(const XmlMakeStepKey& key) {
  if (package_ == nullptr || key.step < 0 || key.item < 0) return -1;
  XmlParser work;
  if (!build_work_document(static_cast<uint32_t>(key.item), work, 0, false)) return -1;
  const std::vector<uint32_t> steps = steps_of(work);
  for (size_t k = 0; k < steps.size(); ++k)
    if (static_cast<int32_t>(steps[k]) == key.step) return static_cast<int32_t>(k);
  return -1;
}

String XmlMake::get_item_id(int32_t item) {
  String id;
  if (package_ != nullptr && item >= 0) get_request_text(kReqId, static_cast<uint32_t>(item), id);
  return id;
}

// Runs the steps in build order, skips the current ones and stops at the first failure, since
// later steps may need the missing product. built_steps_ ends up with only the steps that were
// really built in this run.
bool XmlMake::execute() {
  built_steps_.clear();
  if (build_order_.empty()) return true;
  plugin_error_ = false;
  BuildParameters record;
  (void)load_build_parameters(record);  // unreadable: every step runs
  XmlParser work;
  bool ok = true;
  for (const XmlMakeStepKey& key : build_order_) {
    String item_id;
    get_request_text(kReqId, static_cast<uint32_t>(key.item), item_id);
    work.reset();
    if (!build_work_document(static_cast<uint32_t>(key.item), work, 0, true)) {
      ok = false;
      break;
    }
    const std::vector<uint32_t> steps = steps_of(work);
    // k is needed besides the node number: it finds the step before this one and keys the build
    // record. A key whose node is no longer among the steps ends the run.
    uint32_t k = 0;
    while (k < steps.size() && static_cast<int32_t>(steps[k]) != key.step) ++k;
    if (k == steps.size()) {
      ok = false;
      break;
    }
    const uint32_t step = steps[k];
    const SXMProductDependency* previous =
        k == 0 ? nullptr : get_step_product({key.item, static_cast<int32_t>(steps[k - 1])});
    // Done before the markup is taken, so whatever this changes in the step is part of the text
    // compared and handed to the plugin.
    if (!replace_previous_product(step, work, previous)) {
      ok = false;
      break;
    }
    String markup;
    work.get_full_content(step, markup, true, package_encoding_);
    String recorded;
    record.get_step(item_id, k, recorded);
    // Both tests must pass for a step to be skipped. Unchanged markup with a deleted product still
    // runs, and so does a changed attribute with files that are all up to date.
    if (utf8(markup) == utf8(recorded) && !is_step_out_of_date(key)) continue;

    XmlMakePlugin* plugin = find_plugin(step, work);
    if (plugin == nullptr) {
      ok = false;
      break;
    }
    const XmlMakePluginInput input = make_input(work, step);
    String step_id;
    get_request_text(kReqId, step, step_id, &work);
    const bool built = plugin->build(input);
    // An error raised through plugin_error_ counts as a failure even if build returned true. The
    // step is then neither recorded nor listed as built, so the old record cannot hide it.
    if (!built || plugin_error_) {
      report(kErrBuild, step_id);
      ok = false;
      break;
    }
    String plugin_id;
    get_request_text(kReqPluginId, step, plugin_id, &work);
    report_info_built(step_id, plugin_id);
    (void)record.record_step(item_id, k, work, step);  // unrecorded: runs again next time
    built_steps_.push_back(key);
  }
  // Reached after a break as well, so the steps finished before a failure are kept in the record
  // and can be skipped next time.
  record.save();
  return ok;
}

void XmlMake::report_info_built(const String& step_id, const String& plugin_id) {
  const int a = Error::register_name(step_id, Error::PERSIST_SHORT);
  const int b = Error::register_name(plugin_id, Error::PERSIST_SHORT);
  set_info(kInfoBuilt, a >= 0 ? static_cast<uint32_t>(a) : Error::kNoValue,
           b >= 0 ? static_cast<uint32_t>(b) : Error::kNoValue);
}

String XmlMake::absolute_path(const String& path) const {
  String out(path);
  out.select_all();
  FilenameString::absolutize(out, package_path_, true);
  out.select_all();
  return out;
}

std::string XmlMake::xmlmake_text_folder(const String& folder) {
  return utf8(folder);
}

// An explicitly set book folder wins; otherwise the folder is taken from the package path.
std::string XmlMake::book_folder() const {
  return book_folder_.empty() ? xmlmake_text::folder_of(utf8(package_path_)) : book_folder_;
}

// Goes through the products of the current make table only, so plain items and dependencies are
// not removed on their own account. Results of the removals are ignored, so a file that is already
// gone does not fail the call.
bool XmlMake::clean() {
  const std::string folder = book_folder();
  for (uint32_t i = 0; i < make_table_.get_count(); ++i) {
    const SXMProductDependency& entry = make_table_[i];
    if (entry.kind != SXMProductDependency::kProduct) continue;
    const String path = absolute_path(entry.href);
    // Only what lies in the book's folder is the make's to remove.
    if (xmlmake_text::inside_folder(path, folder)) (void)f_remove_file(path);
  }
  // The build record goes as well; without it no markup matches and the next execute runs every
  // step.
  String record;
  get_build_parameters_path(record);
  (void)f_remove_file(record);
  return true;
}
