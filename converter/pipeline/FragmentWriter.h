// What the cutter writes through: the version-8 text stream of the build
// and the "$SKEL" and "$FRAG" entries of its index collection.
//
// "$SKEL", one entry per file (added when the file ends): label "SKEL" and
// the file number in 10 decimal digits; tag 6 (code 518) start offset and
// skeleton length; tag 1 (code 257) fragment count; then label, tag 6 and
// tag 1 again (the label finds the same entry).
// "$FRAG", one entry per fragment, calls in this order: the selector
// stored in the index's string table; label = insert position in 10
// digits; tag 6 (518) offset in the file's fragment text and length; tag 2
// (258) the selector reference; tag 3 (259) file number; tag 4 (260)
// sequence number.
//
// A FragmentIndexSink, when set, takes the entries in place of the index
// collection (tools and tests read the entries through it).
// Ownership: the stream, the collection and the sink are not owned.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <string>

#include "Unicode/String.h"

class IndexCollection;
class Writable;
class XmlParser;

class FragmentIndexSink {
 public:
  virtual ~FragmentIndexSink() = default;
  virtual void add_skeleton_entry(int64_t start, int64_t length, const String& label,
                                  int64_t fragment_count) = 0;
  virtual void add_fragment_entry(const String& selector, const String& label, int64_t offset,
                                  int64_t length, int64_t file_number, int64_t sequence) = 0;
};

// Writes the entries into the collection's built-in indexes in the order
// above; nothing without a collection or when an index cannot be made.
void f_add_skeleton_index_entry(IndexCollection* indexes, int64_t start, int64_t length,
                                const String& label, int64_t fragment_count);
void f_add_fragment_index_entry(IndexCollection* indexes, const String& selector,
                                const String& label, int64_t offset, int64_t length,
                                int64_t file_number, int64_t sequence);

class FragmentWriter {
 public:
  FragmentWriter() = default;
  FragmentWriter(const FragmentWriter&) = delete;
  FragmentWriter& operator=(const FragmentWriter&) = delete;

  void set_stream(Writable& stream) { stream_ = &stream; }
  // Stores the collection and takes the stream's offset as the file's
  // start offset.
  void begin(IndexCollection* indexes);
  int64_t start_offset() const { return start_; }
  // The stream's current byte offset: the file's offset, or the bytes a
  // string stream holds; -1 without a stream.
  int64_t tell() const;

  // Writes the text, converted to the stream's encoding when it differs.
  void write(const String& text);
  // Writes bytes already in the stream's encoding.
  void write_bytes(const std::string& bytes);
  void write_bytes(const char* bytes, size_t count);
  // Writes the parser's whole node store from the root.
  void write_node(XmlParser& parser);

  void add_skeleton_entry(int64_t start, int64_t length, const String& label,
                          int64_t fragment_count);
  void add_fragment_entry(const String& selector, const String& label, int64_t offset,
                          int64_t length, int64_t file_number, int64_t sequence);

  void set_index_sink(FragmentIndexSink* sink) { sink_ = sink; }
  IndexCollection* index_collection() const { return indexes_; }

 private:
  Writable* stream_ = nullptr;
  IndexCollection* indexes_ = nullptr;
  int64_t start_ = 0;
  FragmentIndexSink* sink_ = nullptr;
};
