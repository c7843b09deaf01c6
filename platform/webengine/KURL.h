// URLs as the engine holds them: the text, its scheme, and resolution of a
// reference against a base.
#pragma once

#include <string>
#include <string_view>

namespace WebCore {

class KURL {
 public:
  KURL() = default;
  // Takes text that is already a whole URL; valid when it starts with a
  // scheme (a letter, then letters, digits, '+', '-' or '.', then ':').
  explicit KURL(std::string_view text);
  // Resolves a reference against base: an absolute reference stands alone;
  // a relative one is resolved (RFC 3986) when base is hierarchical (its
  // text after the scheme starts with '/'), else the result is invalid.
  KURL(const KURL& base, std::string_view reference);

  bool isValid() const { return valid_; }
  bool isEmpty() const { return text_.empty(); }
  const std::string& string() const { return text_; }
  // The text as shown to people; the same text here.
  const std::string& prettyURL() const { return text_; }
  // The scheme in lower case, without ':'; empty when invalid.
  const std::string& protocol() const { return scheme_; }
  bool protocolIs(std::string_view scheme) const;
  // The text after the first '?' up to a '#', or empty.
  std::string query() const;

  friend bool operator==(const KURL& a, const KURL& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
  std::string scheme_;
  bool valid_ = false;
};

}  // namespace WebCore
