/*
 * Passes the cutter's output on to two places: text and nodes go to the build's stream, index
 * entries to the sink or, without one, to the index collection. The stream has to be set before
 * begin, which reads the start offset from it. Writes without a stream do nothing.
 */
#include "converter/pipeline/FragmentWriter.h"

#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"

void FragmentWriter::begin(IndexCollection* indexes) {
  indexes_ = indexes;
  start_ = tell();
}

// The skeleton length is a later answer of this method minus the one begin stored, so both must
// come from the same stream.
int64_t FragmentWriter::tell() const {
  if (stream_ == nullptr) return -1;
  if (stream_->get_file() != nullptr) return stream_->get_offset();
  if (stream_->get_target() != nullptr) return stream_->get_target()->nb_bytes();
  return stream_->get_byte_count();
}

void FragmentWriter::write(const String& text) {
  if (stream_ == nullptr || text.nb_bytes() == 0) return;
  stream_->clean_write(text, false);
}

void FragmentWriter::write_bytes(const std::string& bytes) {
  write_bytes(bytes.data(), bytes.size());
}

void FragmentWriter::write_bytes(const char* bytes, size_t count) {
  if (stream_ == nullptr || count == 0) return;
  stream_->clean_write(reinterpret_cast<const uint8_t*>(bytes), static_cast<uint32_t>(count),
                       false);
}

void FragmentWriter::write_node(XmlParser& parser) {
  if (stream_ == nullptr) return;
  parser.write_node(*stream_, 0);
}

void FragmentWriter::add_skeleton_entry(int64_t start, int64_t length, const String& label,
                                        int64_t fragment_count) {
  // The sink gets the values in their full 64 bits; the index functions narrow them to 32.
  if (sink_ != nullptr) {
    sink_->add_skeleton_entry(start, length, label, fragment_count);
    return;
  }
  f_add_skeleton_index_entry(indexes_, start, length, label, fragment_count);
}

void FragmentWriter::add_fragment_entry(const String& selector, const String& label, int64_t offset,
                                        int64_t length, int64_t file_number, int64_t sequence) {
  if (sink_ != nullptr) {
    sink_->add_fragment_entry(selector, label, offset, length, file_number, sequence);
    return;
  }
  f_add_fragment_index_entry(indexes_, selector, label, offset, length, file_number, sequence);
}
