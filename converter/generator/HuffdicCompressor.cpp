/*
 * Compresses a text with a dictionary of repeated pieces and a Huffman code over them. The text
 * goes through an ElimTree: candidates are built and thinned out, two preparatory passes choose
 * entries, and numbered passes then write records and trim the tree until the size stops falling.
 * The main function returns true when no compressed result is to be used and false on success;
 * some of the true cases leave just an information message instead of an error.
 */
#include "converter/generator/HuffdicCompressor.h"

#include <algorithm>

#include "Unicode/String.h"
#include "converter/generator/ElimTree.h"
#include "converter/generator/GeneratorMessages.h"

namespace {

constexpr uint32_t kRatio = 4;
constexpr uint32_t kPieces = 3;
constexpr uint32_t kTrimPercent = 20;
// Codes of 7 bits or fewer would let the zero bits that pad a record end
// in a code: Huffdic is not used then.
constexpr uint32_t kShortestLongestCode = 8;
constexpr uint32_t kLongestCode = 32;

}  // namespace

// A code that is too long is an error, while one that is too short is only an information: the
// text is then too small to gain from this method.
bool f_huffdic_codes_usable(uint32_t longest, Error& reporter) {
  if (longest > kLongestCode) {
    reporter.set_error(kErrHuffmanCodeTooLong);
    return false;
  }
  if (longest < kShortestLongestCode) {
    reporter.set_info(kInfoHuffdicTooSmall);
    return false;
  }
  return true;
}

// Works in whole units of 1024 bytes. An empty text gives 20, and 2048 units give (184320 + 20480)
// >> 10 = 200. The second formula carries on from there: 2049 units give 3800 / 19 = 200.
int32_t f_huffdic_penalty(uint32_t n) {
  const int64_t k = n >> 10;
  if (k <= 2048) return static_cast<int32_t>((90 * k + 20480) >> 10);
  return static_cast<int32_t>(((100 * k + 3686400) >> 10) / 19);
}

bool f_compress_huffdic(const uint8_t* text, uint32_t n, uint32_t record_size,
                        const String& temporary_folder, PalmDatabase* text_records,
                        PalmDatabase* dictionary, PalmDatabase* huff,
                        CombStorage<uint32_t>& lengths, Error& reporter) {
  ElimTree tree(text, n, reporter);
  if (!tree.set_record_size(record_size)) return true;
  tree.set_temporary_folder(temporary_folder);
  if (tree.build(record_size)) return true;
  tree.sort_siblings();
  tree.eliminate_substrings(kRatio);
  tree.eliminate_covered();
  const int32_t penalty = f_huffdic_penalty(n);
  if (tree.allocate_parse_tables()) return true;

  reporter.set_info(kInfoCompressionPass, 1);
  if (tree.first_parse(penalty, true)) return true;
  tree.build_child_index();
  tree.reset_short_uses();

  reporter.set_info(kInfoCompressionPass, 2);
  if (tree.parse_text(kPieces, true, false) || tree.collect_entries(kPieces, true, false)) {
    reporter.set_error(kErrHuffdicTempFile);
    return true;
  }
  ElimTree::SBuildResult result;
  // A trial without any output targets: it shows whether the code lengths are usable before a
  // piece file is opened or a record written.
  if (!tree.build_codes(false, nullptr, nullptr, nullptr, nullptr, result) ||
      !f_huffdic_codes_usable(result.longest, reporter))
    return true;
  tree.trim(kTrimPercent);

  uint32_t best = 0xFFFFFFFFu;
  uint32_t last = 0xFFFFFFFFu;
  for (uint32_t pass = 3;; ++pass) {
    if (reporter.get_error() == kErrCannotCreateTempFile) reporter.reset_ok();
    // Both start at the largest value, so the first measured pass normally counts as an
    // improvement.
    best = std::min(best, last);
    if (tree.open_piece_file()) {
      reporter.set_error(kErrHuffdicTempFile);
      return true;
    }
    reporter.set_info(kInfoCompressionPass, pass);
    const bool parsed =
        !tree.parse_text(kPieces, true, true) && !tree.collect_entries(kPieces, true, true);
    if (!parsed) {
      tree.close_piece_file();
      reporter.set_error(kErrHuffdicTempFile);
      return true;
    }
    const bool written = tree.build_codes(true, &lengths, text_records, dictionary, huff, result);
    // Tested before written, so an unusable code length is reported as such and not as a temporary
    // file error. From the successful open on, each way out closes the piece file.
    if (!f_huffdic_codes_usable(result.longest, reporter)) {
      tree.close_piece_file();
      return true;
    }
    if (!written) {
      tree.close_piece_file();
      reporter.set_error(kErrHuffdicTempFile);
      return true;
    }
    const float percent =
        n ? 100.0f * static_cast<float>(result.all_bytes) / static_cast<float>(n) : 0.0f;
    const uint32_t whole = percent > 0 ? static_cast<uint32_t>(percent) : 0;
    // The ratio is reported as two whole numbers: 37.25 percent gives 37 and 25.
    const float rest = (percent - static_cast<float>(whole)) * 100.0f;
    reporter.set_info(kInfoHuffdicRatio, whole, rest > 0 ? static_cast<uint32_t>(rest) : 0);
    reporter.set_info(kInfoHuffdicDictionary, result.table_bytes, result.entries);
    if (result.all_bytes < best) tree.trim(kTrimPercent);
    tree.close_piece_file();
    // Going on needs a strictly smaller size, so the loop must end. Sizes of 500, 450 and 460 stop
    // it after the third.
    if (result.all_bytes >= best) return false;
    last = result.all_bytes;
  }
}
