/*
 * Translates a postfix query, token by token, into pushes on an MSQLRequest. Operand tokens push a
 * condition and operators combine what was pushed before them. A local counter follows the depth
 * of the request's stack, so that an operator without enough operands is refused before it is
 * pushed. Tables named by a token come from the caller's opener and are released once their push
 * is done.
 */
#include "QueryText.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/MSQLRequest.h"

namespace {

// At most ten digits are taken, so strtoull cannot overflow before the test against limit. The
// digit check comes first because strtoull would also accept blanks and a sign. value is left
// alone on failure.
bool number_of(const std::string& text, uint32_t limit, uint32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (v > limit) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// getline yields no empty part after a final separator: "5:key:" gives two parts, "5::7" gives
// three with an empty middle, and an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

StrDescriptor descriptor(const std::string& text) {
  return StrDescriptor(text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

bool f_build_query_request(MSQLRequest& request, const std::string& text,
                           const QueryTableOpener& open, std::string& error) {
  std::istringstream tokens(text);
  std::string token;
  // For "LIKE:a% EQU:b OR NOT" the count runs 1, 2, 1, 1.
  uint32_t operands = 0;  // complete sub-requests on the stack
  while (tokens >> token) {
    // Only the first colon separates name from value, so "EQU:a:b" looks for "a:b". Without a
    // colon, find gives npos and the name is the whole token.
    const size_t colon = token.find(':');
    const std::string name = token.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : token.substr(colon + 1);
    bool failed = false;
    if (name == "AND" || name == "OR") {
      if (operands < 2) {
        error = token + ": needs two operands";
        return false;
      }
      failed = request.push_operator(name == "AND" ? MSQL_AND : MSQL_OR).failed();
      // Two operands go and their result takes their place, one fewer in all; NOT replaces one by
      // one and leaves the count alone.
      --operands;
    } else if (name == "NOT") {
      if (operands < 1) {
        error = "NOT: needs an operand";
        return false;
      }
      failed = request.push_operator(MSQL_NOT).failed();
    } else {
      if (name == "LIKE") {
        failed = request.push_primarykey_operand(descriptor(value), MSQL_LIKE, false).failed();
      } else if (name == "EQU") {
        failed = request.push_primarykey_operand(descriptor(value), MSQL_EQU, false).failed();
      } else if (name == "ANAGRAM") {
        failed = request.push_primarykey_operand(descriptor(value), MSQL_ANAGRAM, false).failed();
      } else if (name == "EVERYTHING" || name == "NOTHING") {
        failed = request.push_primarykey_operand_everything(name == "NOTHING").failed();
      } else if (name == "ISNULL" || name == "ISNOTNULL") {
        uint32_t tag = 0;
        if (!number_of(value, 255, tag)) {
          error = token + ": bad tag";
          return false;
        }
        failed = request.push_property_is_null_operand(tag, name == "ISNOTNULL").failed();
      } else if (name == "IN" || name == "KEYLIST") {
        const std::vector<std::string> parts = split(value, ':');
        uint32_t record = 0, tag = 0;
        // parts.empty() must be tested before parts[0] is read. KEYLIST needs exactly three parts,
        // so its key cannot contain a colon. The limit 0xFFFF makes the cast to uint16_t below
        // lossless.
        if (parts.empty() || !number_of(parts[0], 0xFFFF, record) ||
            (name == "KEYLIST" && (parts.size() != 3 || !number_of(parts[2], 0xFFFF, tag)))) {
          error = token + ": bad operand";
          return false;
        }
        EmbeddedIndex* table = open(static_cast<uint16_t>(record));
        if (table == nullptr) {
          error = token + ": no such table";
          return false;
        }
        if (name == "IN") {
          failed = request.push_tab_opearand(table, false).failed();
        } else {
          IndexState entry;
          // The search fills entry, which the push then takes along with the table and the tag.
          table->search(descriptor(parts[1]), entry, true);
          failed = request.push_key_operand(table, entry, tag, false).failed();
        }
        // Gives back the opener's reference whether or not the push failed; this is why failed is
        // examined only further down.
        table->release();
      } else {
        error = token + ": unknown token";
        return false;
      }
      ++operands;
    }
    if (failed) {
      error = token + ": cannot be pushed";
      return false;
    }
  }
  // An empty text leaves the count at 0 and is accepted with nothing pushed.
  if (operands > 1) {
    error = "operands left without operator";
    return false;
  }
  return true;
}
