// The message sink of the XSLT importers: XSLT problems, XML parse errors
// and the stylesheets' own set_error, set_warning and set_info calls become
// converter messages, numbered by the importer's sink.
//
// Thread safety: a sink belongs to one transformer and its thread.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Unicode/String.h"

struct VXMMessage {
  int32_t kind = 0;  // 0 information, 1 warning, 2 error
  int32_t code = 0;
  int32_t line_no = 0;  // 0: none
  String file_name;     // may be empty
  String message1;      // may be empty
  String message2;      // may be empty; dropped when message1 is empty
};

class VXMMessaging {
 public:
  static constexpr int32_t kKindInfo = 0;
  static constexpr int32_t kKindWarning = 1;
  static constexpr int32_t kKindError = 2;

  VXMMessaging() = default;
  VXMMessaging(const VXMMessaging&) = delete;
  VXMMessaging& operator=(const VXMMessaging&) = delete;
  virtual ~VXMMessaging() = default;

  // The converter code of a message kind.
  virtual int32_t codeFor(int32_t kind) const = 0;
  virtual int32_t codeForKind(int32_t kind) const = 0;
  // Reports the message through the sink's Error; always true.
  virtual bool report(const VXMMessage& message);

  Error& error() { return error_; }

 private:
  Error error_;
};

// The FB2 importer's sink: warnings 32001, errors 36001, anything else 17001.
class FB2Messaging : public VXMMessaging {
 public:
  int32_t codeFor(int32_t kind) const override;
  int32_t codeForKind(int32_t kind) const override { return codeFor(kind); }
};
