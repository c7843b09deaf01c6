/*
 * Puts arguments into message templates and recovers them from finished messages. Both directions
 * recognise placeholders through placeholder_at. For matching, split cuts the template into pieces
 * and match_from recurses over them, trying the shortest text for a placeholder first; the
 * caller's outputs are written only after a full match.
 */
#include "messages/MessageTemplate.h"

#include <vector>

namespace {

// A template split at its placeholders: literal, slot, literal, slot, ...,
// literal (slots are -1 past the last literal).
struct Piece {
  std::string_view literal;
  int slot;  // placeholder number that follows the literal, or -1
};

// Other brace texts such as "{4}" or "{12}" count as literal text.
int placeholder_at(std::string_view text, std::size_t i) {
  if (i + 2 < text.size() && text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '3' &&
      text[i + 2] == '}')
    return text[i + 1] - '0';
  return -1;
}

// "In {0}: {1}" becomes {"In ", 0}, {": ", 1}, {"", -1}. The closing piece is added even when
// empty, so match_from can read pieces[k + 1] after any placeholder. Pieces are views into the
// template, which must outlive them.
std::vector<Piece> split(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int slot = placeholder_at(text, i);
    if (slot < 0) continue;
    pieces.push_back({text.substr(start, i - start), slot});
    i += 2;
    start = i + 1;
  }
  pieces.push_back({text.substr(start), -1});
  return pieces;
}

// Matches pieces[k..] against message[pos..]; backtracks over where each
// placeholder ends. The number of steps is bounded by `budget` so that a
// hostile message cannot make the search run long.
bool match_from(const std::vector<Piece>& pieces, std::size_t k, std::string_view message,
                std::size_t pos, TemplateArguments& args, std::array<bool, 4>& bound,
                std::size_t& budget) {
  // The budget is shared by all branches and never refilled; once it is spent, the message counts
  // as not matching.
  if (budget == 0) return false;
  --budget;
  const Piece& piece = pieces[k];
  if (message.substr(pos, piece.literal.size()) != piece.literal) return false;
  pos += piece.literal.size();
  if (piece.slot < 0) return pos == message.size();
  const auto slot = static_cast<std::size_t>(piece.slot);
  if (bound[slot]) {
    const std::string& value = args[slot];
    if (message.substr(pos, value.size()) != value) return false;
    return match_from(pieces, k + 1, message, pos + value.size(), args, bound, budget);
  }
  const std::string_view next = pieces[k + 1].literal;
  for (std::size_t end = pos; end <= message.size(); ++end) {
    // Only places where the next literal occurs can end this placeholder. "{0}: {1}" against "a:
    // b: c" gives "a" and "b: c".
    if (!next.empty()) {
      end = message.find(next, end);
      if (end == std::string_view::npos) return false;
    } else if (pieces[k + 1].slot < 0) {
      end = message.size();  // the last placeholder takes the rest
    }
    args[slot].assign(message.substr(pos, end - pos));
    bound[slot] = true;
    if (match_from(pieces, k + 1, message, end, args, bound, budget)) return true;
    // Without this, a later piece with the same slot would be compared with the rejected text on
    // the next try.
    bound[slot] = false;
  }
  return false;
}

}  // namespace

std::string fill_message_template(std::string_view text, std::span<const std::string> args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int slot = placeholder_at(text, i);
    if (slot >= 0 && static_cast<std::size_t>(slot) < args.size()) {
      // Inserted text is not scanned again, so a "{1}" inside an argument stays as it is.
      out += args[static_cast<std::size_t>(slot)];
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool match_message_template(std::string_view text, std::string_view message,
                            TemplateArguments* args, std::size_t* literal_size) {
  if (message.size() > kMaxTemplateMessage) return false;
  const std::vector<Piece> pieces = split(text);
  std::size_t literal = 0;
  for (const Piece& piece : pieces) literal += piece.literal.size();
  // A template such as "{0}" alone would otherwise match every message.
  if (literal == 0) return false;
  TemplateArguments found;
  std::array<bool, 4> bound{};
  std::size_t budget = 4096;
  if (!match_from(pieces, 0, message, 0, found, bound, budget)) return false;
  if (args) *args = std::move(found);
  if (literal_size) *literal_size = literal;
  return true;
}
