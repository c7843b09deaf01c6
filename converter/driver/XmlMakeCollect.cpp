// Collect: the engine's requests, the ids of items and process
// descriptions, the plugins, the plugins' message sink, package queries and
// the cache folder.
#include <algorithm>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Foundation/XslRequest.h"
#include "SystemUnix/FileSystem.h"
#include "Unicode/FilenameString.h"
#include "converter/driver/XmlMake.h"
#include "converter/driver/XmlMakeAudioConvertPlugin.h"
#include "converter/driver/XmlMakeText.h"
#include "converter/driver/XmlMakeTocPlugin.h"

using xmlmake_text::from_utf8;
using xmlmake_text::lower;
using xmlmake_text::same;
using xmlmake_text::utf8;

namespace {

// The order must follow the Request enumeration, because text r is compiled as request r: index 3,
// "@href", is kReqItemFile. An entry inserted in the middle would shift every later request. The
// empty last text is kReqAltId, which compile_requests replaces by "@id".
const char* const kDefaultRequests[XmlMake::SMakeRequests::kCount] = {"/package/spine/itemref",
                                                                      "/package/manifest/item",
                                                                      "/package/manifest",
                                                                      "@href",
                                                                      "dependency|input",
                                                                      "product|output",
                                                                      "@plugin-id",
                                                                      "@id",
                                                                      "@type",
                                                                      "@media-type",
                                                                      "@idref",
                                                                      ""};
// These continue the numbering after the 12 replaceable texts, so request 13, kReqProcess, is
// entry 1 here. It matches both nested process elements and "process-id" attributes.
const char* const kFixedRequests[3] = {"process-description", "process|@process-id", "@*"};

// A node's text as a request match gives it: an attribute's value, an
// element's text content.
String match_text(const XmlParser& document, uint32_t node) {
  const XmlNode& n = document.get_node(node);
  String out;
  // For an element, text holds its name, so its content has to be gathered from the nodes below
  // it.
  if (n.is_attribute()) {
    out = n.text;
  } else {
    document.get_text_content(node, out, String::ENC_NONE, true);
  }
  out.select_all();
  return out;
}

// Compiles text into parser's store; the request's root index, -2 when it
// does not compile (the parser reports why, with the package as name_id).
int32_t compile_into(XslParser& parser, const String& text, int32_t name_id) {
  ParsedString parsed(text);
  parsed.select_all();
  parsed.set_name_id(name_id);
  return parser.parse_xsl_request(0, parsed, XmlParser::kNoNode);
}

}  // namespace

XmlMake::~XmlMake() = default;

// A text that cannot be registered gives a negative number; the code is then still reported, with
// no value as its parameter.
void XmlMake::report(int32_t code, const String& text) {
  const int id = Error::register_name(text, Error::PERSIST_SHORT);
  set_error(code, id >= 0 ? static_cast<uint32_t>(id) : Error::kNoValue);
}

void XmlMake::report(int32_t code, const String& first, const String& second) {
  const int a = Error::register_name(first, Error::PERSIST_SHORT);
  const int b = Error::register_name(second, Error::PERSIST_SHORT);
  set_error(code, a >= 0 ? static_cast<uint32_t>(a) : Error::kNoValue,
            b >= 0 ? static_cast<uint32_t>(b) : Error::kNoValue);
}

void XmlMake::init_requests(SMakeRequests& requests) {
  for (uint32_t i = 0; i < SMakeRequests::kCount; ++i)
    requests.texts[i] = String(kDefaultRequests[i], String::ENC_UTF8);
}

int32_t XmlMake::compile_request(const String& text) {
  const int32_t root = compile_into(request_parser_, text, package_name_id_);
  if (root == XslReqNode::kFailed) set_error(kErrRequest);
  return root;
}

bool XmlMake::compile_requests() {
  for (uint32_t r = 0; r < kRequestCount; ++r) {
    String text;
    if (r < SMakeRequests::kCount) {
      text = request_texts_.texts[r];
      // Only the alternative id has a fallback text; it then finds the same attribute as the
      // default id request.
      if (r == kReqAltId && text.is_empty()) text = String("@id", String::ENC_UTF8);
    } else {
      text = String(kFixedRequests[r - SMakeRequests::kCount], String::ENC_UTF8);
    }
    text.select_all();
    // Cleared before compiling so that no index from an earlier collect survives; it would point
    // into a request store that has been reset since.
    requests_[r] = XslReqNode::kNone;
    // The item file request may be left empty on purpose: it stays at -1, and run_request then
    // finds nothing for it.
    if (r == kReqItemFile && text.is_empty()) continue;
    // A failure does not end the loop, so every request that does not compile is reported in one
    // pass; the return below catches them through the error states.
    requests_[r] = compile_request(text);
  }
  // Comes after the last compile and before the first run, the same order query_package keeps for
  // its own parser.
  request_parser_.reset_requests();
  return request_parser_.is_ok() && is_ok();
}

// The list is cleared before any test, so a caller that ignores the result, as load_plugins does,
// loops over nothing when the request is not compiled. Both -1 and -2 count as not compiled. The
// package must be set even when another document is searched.
bool XmlMake::run_request(uint32_t request, uint32_t context, Storage_s<unsigned int>& list,
                          const XmlParser* document) {
  XslParser::clear_list(list);
  if (package_ == nullptr || request >= kRequestCount || requests_[request] < 0) return false;
  // Run errors land on the engine itself.
  request_parser_.run_xsl_request(*this, Error::kNoValue, 0,
                                  document != nullptr ? *document : *package_,
                                  static_cast<uint32_t>(requests_[request]), context, list,
                                  XmlParser::kNoNode, XslReqNode::SELECT_CHILDREN);
  // The list keeps its own failure state; it is turned into an engine error here, since its
  // matches may be incomplete.
  if (!list.is_ok()) {
    set_error(kErrStorage);
    return false;
  }
  return true;
}

bool XmlMake::run_request_nonempty(uint32_t request, uint32_t context, const XmlParser* document) {
  Storage_s<unsigned int> list;
  return run_request(request, context, list, document) && list.nb_elem() != 0;
}

// On false, out is left as it was. Callers therefore pass a fresh String and can read an absent
// attribute as an empty one.
bool XmlMake::get_request_text(uint32_t request, uint32_t context, String& out,
                               const XmlParser* document) {
  Storage_s<unsigned int> list;
  if (!run_request(request, context, list, document) || list.nb_elem() == 0) return false;
  if (list.nb_elem() > 1) {
    set_error(kErrSeveralTexts);
    return false;
  }
  out = match_text(document != nullptr ? *document : *package_, list[0]);
  return true;
}

bool XmlMake::collect(XmlParser* package, const SMakeRequests& requests,
                      const String& package_path) {
  reset_ok();
  request_parser_.reset();
  request_parser_.reset_ok();
  // The package may record errors of its own (a missing title, say) that
  // concern none of the nodes the requests read.
  request_parser_.set_read_data_in_error(true);
  package_ = package;
  request_texts_ = requests;
  package_path_ = package_path;
  package_path_.select_all();
  // Must precede compile_requests, which hands this number to the parser for its messages. It is
  // registered for long use because query_package passes it again after collect has ended.
  package_name_id_ = Error::register_name(package_path_, Error::PERSIST_LONG);
  node_ids_.clear();
  if (package_ == nullptr || !compile_requests()) return false;
  // The first named node that is neither text nor attribute decides the package's encoding; the
  // rest of the document is not looked at.
  for (uint32_t n = 0; n < package_->nb_nodes(); ++n) {
    const XmlNode& node = package_->get_node(n);
    if (!node.text.is_empty() && !node.is_text() && !node.is_attribute()) {
      package_encoding_ = node.text.get_encoding();
      break;
    }
  }
  Storage_s<unsigned int> items;
  // Items are registered before process descriptions, in one shared id table, so a description
  // that repeats an item's id is refused as a duplicate.
  if (!run_request(kReqManifestItems, 0, items) || !register_nodes(items)) return false;
  Storage_s<unsigned int> manifests;
  if (!run_request(kReqManifest, 0, manifests)) return false;
  // The description request is relative, unlike the default item and manifest paths, so it is run
  // from each manifest found.
  for (uint32_t i = 0; i < manifests.nb_elem(); ++i) {
    Storage_s<unsigned int> descriptions;
    if (!run_request(kReqProcessDescription, manifests[i], descriptions) ||
        !register_nodes(descriptions))
      return false;
  }
  return true;
}

// An id already present keeps its first node: after "Intro", registering "intro" fails, since both
// are stored as "intro".
bool XmlMake::register_node_id(const String& id, uint32_t node) {
  if (!node_ids_.emplace(lower(utf8(id)), node).second) {
    report(kErrDuplicateId, id);
    return false;
  }
  return true;
}

bool XmlMake::register_nodes(const Storage_s<unsigned int>& nodes) {
  for (uint32_t i = 0; i < nodes.nb_elem(); ++i) {
    String id;
    get_request_text(kReqId, nodes[i], id);
    // A node without an id is no error: it cannot be found by id later, but its plugins are still
    // loaded.
    if (!id.is_empty() && !register_node_id(id, nodes[i])) return false;
    if (!load_plugins(nodes[i], 0)) return false;
  }
  return true;
}

int32_t XmlMake::find_node_by_id(const String& id) const {
  const auto found = node_ids_.find(lower(utf8(id)));
  return found == node_ids_.end() ? -1 : static_cast<int32_t>(found->second);
}

// Loads the node's own plugin, then goes down into the processes found from it. The caller starts
// at depth 0; a node at depth 64 still gets its own plugin, but nothing below it is visited and
// the result is true.
bool XmlMake::load_plugins(uint32_t node, uint32_t depth) {
  if (!load_plugin(node)) return false;
  // Nested processes only: references are not followed here.
  if (depth >= kMaxChainDepth) return true;
  Storage_s<unsigned int> found;
  // A description named by "process-id" needs no visit from here, because collect passes every
  // description to register_nodes, which loads its plugins.
  run_request(kReqProcess, node, found);
  for (uint32_t i = 0; i < found.nb_elem(); ++i)
    if (!load_plugins(found[i], depth + 1)) return false;
  return true;
}

// True also means that there was nothing to load: no plugin id, an empty one, or "xmlmake". One
// plugin object serves all nodes that name the same id, so "TOC" and "toc" share one.
bool XmlMake::load_plugin(uint32_t node) {
  String id;
  if (!get_request_text(kReqPluginId, node, id) || id.is_empty() || same(id, "xmlmake"))
    return true;
  for (const SIdentifiedPlugin& loaded : plugins_)
    if (same(loaded.plugin_id, id)) return true;
  std::unique_ptr<XmlMakePlugin> plugin;
  if (same(id, "toc")) {
    plugin = std::make_unique<XmlMakeTocPlugin>();
  } else if (same(id, "audio-convert")) {
    plugin = std::make_unique<XmlMakeAudioConvertPlugin>();
  } else {
    // Command-line plugins ("cmd:") and every other id: nothing here runs
    // an outside program.
    set_error(kErrUnsupported);
    return false;
  }
  // The sink is set before load so that the plugin can already report while loading.
  plugin->set_info_sink(this);
  if (!plugin->load()) {
    report(kErrPluginLoad, id);
    return false;
  }
  // Stored only after load succeeded, so find_plugin cannot return a plugin that failed to load; a
  // failed one is destroyed with the local pointer.
  plugins_.push_back(SIdentifiedPlugin{std::move(plugin), id});
  return true;
}

// The document is a parameter because steps live in work documents, with node numbers of their
// own. The engine keeps ownership of the result. Growing plugins_ moves the owning pointers but
// not the plugins, so a returned pointer stays valid. For "xmlmake" the result is null, as
// load_plugin never stores one.
XmlMakePlugin* XmlMake::find_plugin(uint32_t node, const XmlParser& document) {
  String id;
  if (!get_request_text(kReqPluginId, node, id, &document) || id.is_empty()) return nullptr;
  for (SIdentifiedPlugin& loaded : plugins_)
    if (same(loaded.plugin_id, id)) return loaded.plugin.get();
  return nullptr;
}

void XmlMake::report_message(XmlMakePlugin* plugin, const XmlMakePluginInput* input, int32_t kind,
                             const String& text) {
  std::string plugin_id;
  for (const SIdentifiedPlugin& loaded : plugins_)
    if (loaded.plugin.get() == plugin) plugin_id = utf8(loaded.plugin_id);
  std::string item_id = "none";
  if (input != nullptr && input->document != nullptr) {
    String value;
    input->document->find_attribute(input->process, String("id", String::ENC_UTF8), value, true);
    item_id = utf8(value);
    // The step's own attribute wins over the id found through the plugin pointer. A step with id
    // "a1" and plugin id "toc" gives the prefix "plugin(toc), item(a1): ".
    if (input->document->find_attribute(input->process, String("plugin-id", String::ENC_UTF8),
                                        value, true))
      plugin_id = utf8(value);
  }
  if (plugin_id.empty()) plugin_id = "none";
  String prefix = from_utf8("plugin(" + plugin_id + "), item(" + item_id + "): ");
  String message(text);
  message.select_all();
  prefix.convert(String::ENC_UTF16);
  message.convert(String::ENC_UTF16);
  const int p1 = Error::register_name(prefix, Error::PERSIST_SHORT);
  const int p2 = Error::register_name(message, Error::PERSIST_SHORT);
  const uint32_t a = p1 >= 0 ? static_cast<uint32_t>(p1) : Error::kNoValue;
  const uint32_t b = p2 >= 0 ? static_cast<uint32_t>(p2) : Error::kNoValue;
  switch (kind) {
    case 0:
      set_info(kInfoPlugin, a, b);
      break;
    case 1:
      set_warning(kWarnPlugin, a, b);
      break;
    case 2:
      set_error(kErrPlugin, a, b);
      // Kept apart from the error state, so a failure reported by a plugin can be told from the
      // engine's own errors.
      plugin_error_ = true;
      break;
    default:
      break;
  }
}

// Pairs are appended to list, which is not cleared first; those added before a failure stay.
bool XmlMake::query_package(const String& request_text, const String& label_request,
                            CombStorage<XmlMakeIdLabelPair>& list) {
  if (package_ == nullptr) return false;
  std::map<std::string, int32_t> spine;
  Storage_s<unsigned int> itemrefs;
  run_request(kReqSpineItemrefs, 0, itemrefs);
  for (uint32_t n = 0; n < itemrefs.nb_elem(); ++n) {
    String idref;
    get_request_text(kReqIdref, itemrefs[n], idref);
    // An item listed twice in the spine keeps its first place: at positions 0 and 3 its order is
    // 0.
    spine.emplace(lower(utf8(idref)), static_cast<int32_t>(n));
  }
  // The query and its label request are the caller's: compiled in a
  // parser of their own, so that the engine's request store does not grow
  // with every query.
  XslParser queries;
  queries.set_read_data_in_error(true);
  const int32_t query = compile_into(queries, request_text, package_name_id_);
  // -1 stands for "no labels wanted" and must stay distinct from the failure value, which ends the
  // query below.
  int32_t labels = XslReqNode::kNone;
  if (query != XslReqNode::kFailed && !label_request.is_empty())
    labels = compile_into(queries, label_request, package_name_id_);
  if (query == XslReqNode::kFailed || labels == XslReqNode::kFailed) {
    set_error(kErrRequest);
    return false;
  }
  queries.reset_requests();
  Storage_s<unsigned int> nodes;
  if (query >= 0)
    queries.run_xsl_request(*this, Error::kNoValue, 0, *package_, static_cast<uint32_t>(query), 0,
                            nodes, XmlParser::kNoNode, XslReqNode::SELECT_CHILDREN);
  for (uint32_t n = 0; n < nodes.nb_elem(); ++n) {
    const uint32_t node = nodes[n];
    XmlMakeIdLabelPair pair;
    get_request_text(kReqId, node, pair.id);
    if (labels >= 0) {
      Storage_s<unsigned int> found;
      // The label request runs from each found node, whereas the query itself runs from node 0.
      queries.run_xsl_request(*this, Error::kNoValue, 0, *package_, static_cast<uint32_t>(labels),
                              node, found, XmlParser::kNoNode, XslReqNode::SELECT_CHILDREN);
      // Several labels set an error, but the pair is still added with an empty label and the loop
      // goes on; the result stays true, so only the error state tells.
      if (found.nb_elem() > 1)
        set_error(kErrSeveralTexts);
      else if (found.nb_elem() == 1)
        pair.label = match_text(*package_, found[0]);
    }
    const auto at = spine.find(lower(utf8(pair.id)));
    pair.order = at == spine.end() ? -1 : at->second;
    if (list.push(pair) == CombStorage<XmlMakeIdLabelPair>::kNoIndex) {
      set_error(kErrMemory);
      return false;
    }
  }
  return true;
}

// Call it after collect has set the package path, because the name is worked out once and then
// kept.
void XmlMake::get_cache_folder(String& out) {
  if (cache_folder_.is_empty()) {
    std::string path = utf8(package_path_);
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot counts as the start of a suffix only after the last slash: "/books/x.opf" gives
    // "/books/x_opfcache", while "/a.b/book" keeps its folder name whole and gives
    // "/a.b/book_opfcache".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    cache_folder_ = from_utf8(path + "_opfcache");
    (void)f_create_directory(cache_folder_);  // it may exist already
  }
  out = cache_folder_;
  out.select_all();
}
