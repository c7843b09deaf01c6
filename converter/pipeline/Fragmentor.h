// The cutter at the end of the version-8 pipeline: every content file
// becomes one skeleton (its markup with the bulk of the body taken out)
// followed by fragments of about the fragment size, which a reader puts
// back at the places their selectors name.
//
// Positions: the assembled position is the offset a piece has in the text
// with every fragment put back, files one after another; it runs on across
// files. The stream offset is the offset in the written stream (per file
// the skeleton, then the file's fragments).
//
// Per file the pipeline calls: set_max_fragment_size, set_index_collection,
// reset, set_file_name, set_file_number, begin_file, on_node for each
// node after the listener chain until it answers false or the text ends,
// end_file.
// Failure: a list that cannot grow sets the memory error on the message
// target, failed() becomes true and on_node answers false; the pipeline
// then fails the file.
// Ownership: the writer, the link listener, the collection and the
// message target are not owned.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

class Error;
class FragmentWriter;
class IndexCollection;
class LinkListener;
class XmlParser;

// One pending piece of the current block, in document order.
struct FragmentNode {
  static constexpr int32_t kStartTag = 0;
  static constexpr int32_t kEndTag = 1;
  static constexpr int32_t kText = 2;

  int32_t kind = kText;
  // The markup or text: bytes [start, start + length) of the fragmentor's
  // pending text, in the file's code page. Pending pieces lie one after
  // another there, so joining pieces copies nothing.
  size_t start = 0;
  size_t length = 0;
  // The aid of a start tag; empty otherwise.
  std::string aid;
  // Element name of a start or end tag (as written).
  std::string name;
  // Assembled position of the first byte.
  int64_t position = 0;
  int64_t weight = 0;
};

// One element of the skeleton stack, innermost last.
struct SkeletonNode {
  std::string aid;
  std::string name;
  // The aid of the most recent child element that went into the skeleton.
  std::string last_child;
};

class Fragmentor {
 public:
  static constexpr uint32_t kDefaultFragmentSize = 8192;
  // No body start tag in a file (on the message target).
  static constexpr int32_t kErrNoBody = 21002;
  // The file's fragment text stays in memory up to this many bytes; the
  // rest goes to an unnamed temporary file until the file ends, so that the
  // memory a file needs does not grow with its size.
  static constexpr size_t kHeldFragmentBytes = 4u << 20;

  Fragmentor(Error& messages, IndexCollection* indexes, FragmentWriter& writer,
             LinkListener& links);
  virtual ~Fragmentor();
  Fragmentor(const Fragmentor&) = delete;
  Fragmentor& operator=(const Fragmentor&) = delete;

  // Takes the nodes the parser holds; false ends the file.
  [[nodiscard]] virtual bool on_node(XmlParser& parser, const String& file_path) = 0;
  virtual void begin_file(int32_t code_page) = 0;
  virtual void end_file(XmlParser& parser) = 0;
  // 0 means the default, 8192.
  virtual void set_max_fragment_size(uint32_t bytes) = 0;
  // Empties the pending pieces, the skeleton stack and the fragment text,
  // zeroes the file's counts and clears the body-seen flag; the assembled
  // position and the sequence number stay.
  virtual void reset();

  void set_index_collection(IndexCollection* indexes) { indexes_ = indexes; }
  void set_file_number(int64_t number) { file_number_ = number; }
  void set_file_name(const String& name) { file_name_ = name; }

  uint32_t fragment_size() const { return fragment_size_; }
  int64_t assembled_position() const { return assembled_; }
  int64_t sequence_number() const { return sequence_; }
  bool failed() const { return failed_; }
  // How much fragment text stays in memory (tests set it small to reach the
  // temporary file).
  void set_held_text_limit(size_t bytes) { held_limit_ = bytes; }

 protected:
  // Marks the file failed with the memory error.
  void fail_memory();
  // Appends to the fragment text (the text is taken over, not copied).
  void add_fragment_text(std::string&& text);
  // Writes the fragment text to the writer and forgets it.
  void write_fragment_text();
  // Forgets the fragment text (the temporary file is closed and so gone);
  // its length stays.
  void clear_fragment_text();

  LinkListener& links_;
  CombStorage<FragmentNode> pieces_;
  CombStorage<SkeletonNode> skeleton_;
  int32_t code_page_ = String::ENC_UTF8;
  Error& messages_;
  FragmentWriter& writer_;
  uint32_t fragment_size_ = kDefaultFragmentSize;
  int64_t assembled_ = 0;
  int64_t skeleton_bytes_ = 0;
  int64_t sequence_ = 0;
  // The file's fragments one after another: those held in memory, and,
  // once they pass the limit, all of them in the temporary file (unlinked
  // at once, so it disappears when closed); the text's length.
  std::vector<std::string> held_text_;
  size_t held_bytes_ = 0;
  size_t held_limit_ = kHeldFragmentBytes;
  std::FILE* spill_ = nullptr;
  bool spill_refused_ = false;
  int64_t fragment_text_size_ = 0;
  int64_t fragment_count_ = 0;
  int64_t file_number_ = 0;
  IndexCollection* indexes_;
  String file_name_;
  bool body_seen_ = false;
  bool failed_ = false;
};
