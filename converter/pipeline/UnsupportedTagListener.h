// The first listener of the version-8 chain: removes script event
// attributes and acts on HTML tags the reading devices do not support
// (removed, renamed, kept with a warning, or the file stopped).
//
// Messages (on the parser's Error, names registered): warning 27001 a tag
// removed, 27002 an event attribute removed, 27003 a tag renamed, 27004 a
// tag kept that should not be used; error 32001 a tag not tolerated, which
// stops the file (on_node false).
// An embed or object that carries an SVG image passes; its end tag, which
// carries no attributes, follows its start tag's fate.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

// One row of the tag table.
struct MetadataUT {
  String name;
  // Declared as a structured tag before each file: the stream parser
  // delivers the element with its content as one node.
  bool structured = false;
  // 0 remove, 1 rename to replacement, other values keep and warn.
  int32_t action = 0;
  // 0: not tolerated at all.
  int32_t allowed = 1;
  String replacement;
};

class UnsupportedTagListener : public Listener {
 public:
  static constexpr int32_t kWarnTagRemoved = 27001;
  static constexpr int32_t kWarnAttributeRemoved = 27002;
  static constexpr int32_t kWarnTagReplaced = 27003;
  static constexpr int32_t kWarnDoNotUse = 27004;
  static constexpr int32_t kErrNotSupported = 32001;

  // Builds the tag table and the event-attribute names.
  UnsupportedTagListener();
  ~UnsupportedTagListener() override = default;

  // The path the messages name; forgets the open embed and object
  // elements of the previous file.
  void begin_file(const String& path);
  // Declares the structured rows' names on the parser, in table order.
  void declare_structured(XmlParser& parser) const;
  // An audio or video element the converter marked as its own.
  static bool has_media_tag_mark(XmlParser& parser, uint32_t node);

  bool is_pending() const override { return false; }
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  void flush(XmlParser&) override {}

  const CombStorage<MetadataUT>& table() const { return table_; }

 private:
  // The first row for the node's name, skipping rows of embed and object
  // elements that carry an SVG image; null when none.
  const MetadataUT* find_row(XmlParser& parser, uint32_t index);
  void remove_event_attributes(XmlParser& parser, uint32_t index);

  // Per open embed and object element (innermost last): whether its start
  // tag passed, so that its end tag is treated alike.
  std::vector<bool> open_embeds_;
  std::vector<bool> open_objects_;
  String path_;
  CombStorage<MetadataUT> table_;
  // The table's row numbers in order by name (ASCII letters in lower case).
  std::unordered_map<std::string, std::vector<uint32_t>> rows_by_name_;
  CombStorage<String> event_attributes_;
};
