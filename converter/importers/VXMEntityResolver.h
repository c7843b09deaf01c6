// The entity resolver of the XSLT importers: stylesheets, schemas and other
// documents the parser or the XSLT processor asks for are served by name
// from the program's embedded texts.
//
// Nothing else is read from outside: a name the embedded table does not
// know is served from the work folder when the system identifier names a
// regular file inside it (symbolic links resolved first), and any other
// identifier (another folder, a network address) gets an empty input, never
// the parser's own resolution.
//
// Thread safety: a resolver belongs to one transformer and its thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/InputSource.hpp>

// One embedded text: a file name and its zero-terminated UTF-8 text.
struct VXMEmbeddedText {
  const char* name;
  const char* text;
};

// A read-only stream buffer over bytes that stay in place.
class VXMMemoryStreamBuf : public std::streambuf {
 public:
  VXMMemoryStreamBuf(const char* bytes, std::size_t length) {
    char* begin = const_cast<char*>(bytes);
    setg(begin, begin, begin + length);
  }
};

class VXMEntityResolver : public xercesc::EntityResolver {
 public:
  static constexpr uint32_t kMaxKept = 200;

  VXMEntityResolver() = default;
  VXMEntityResolver(const VXMEntityResolver&) = delete;
  VXMEntityResolver& operator=(const VXMEntityResolver&) = delete;
  ~VXMEntityResolver() override;

  // The embedded text, the work folder's file or an empty input (see the
  // top of this file); the caller owns the source. Never null.
  xercesc::InputSource* resolveEntity(const XMLCh* const public_id,
                                      const XMLCh* const system_id) override;
  // The embedded text of a file name (ASCII case ignored); null with length
  // 0 when unknown.
  virtual const char* findText(const std::string& name, std::size_t& length) const = 0;
  // The first entry of table whose name equals name, ASCII case ignored.
  static const char* findInTable(const VXMEmbeddedText* table, std::size_t count,
                                 const std::string& name, std::size_t& length);

  // The folder whose files unknown names may be served from (UTF-8); empty
  // serves none.
  void set_work_directory(const std::string& folder) { work_directory_ = folder; }
  // Streams kept for the embedded inputs handed out (at most kMaxKept).
  uint32_t kept_count() const { return kept_streams_; }

  // The last path component of a system identifier ("/" and "\\" both
  // separate).
  static std::string last_component(const std::string& system_id);
  // The regular file inside folder that system_id names (a path, relative
  // to folder, or a "file:" URL), resolved and canonical; empty when it
  // names nothing there.
  static std::string file_inside(const std::string& folder, const std::string& system_id);

 private:
  std::string work_directory_;
  std::istream* streams_[kMaxKept] = {};
  xercesc::InputSource* sources_[kMaxKept] = {};
  VXMMemoryStreamBuf* buffers_[kMaxKept] = {};
  uint32_t kept_streams_ = 0;
  uint32_t kept_sources_ = 0;
};
