// Decoding one text record of a book into an output record: PalmDOC
// (token format in Foundation/PalmDocCompression.h) and Huffdic (decoder
// and table layout in Foundation/HuffdicDecoder.h). The HUFF and CDIC
// records and the length tables are loaded by EBookPDB::load_pdb_cached_data.
//
// HUFF record (offsets from its first byte):
//   offset  size  type     meaning
//   0       4     char[4]  "HUFF"
//   16      4     u32 BE   offset of the code table (256 x u32 little-endian)
//   20      4     u32 BE   offset of the limit table (32 x 2 x u32 little-endian)
// CDIC records (the records after the HUFF record):
//   offset  size  type     meaning
//   0       4     char[4]  "CDIC" (every record is checked)
//   4       4     u32 BE   header length: the dictionary data starts here
//   12      4     u32 BE   index bits B (first record): 2^B entries per record
//
// Both decoders report failure rather than success with cut text: a
// record whose tokens or codes are damaged, or whose output does not fit,
// gives false.
//
// Thread safety: none; the decoder and the records belong to one book.
#pragma once

#include <cstdint>

class HuffDicDecoder;
class PalmRecord;

// Decodes a PalmDOC record into output from offset 0 (the record's size is
// the capacity). True with the decoded length; false with the bytes
// written before the fault when a token is cut off or reaches before the
// output, or when the output would not fit.
[[nodiscard]] bool docstd_uncompress(const uint8_t* input, uint32_t length, PalmRecord* output,
                                     uint32_t& out_length);

// Decodes a Huffdic record into output from offset 0 through decoder,
// whose tables are installed. True with the decoded length; false with the
// bytes produced before the fault (see HuffDicDecoder::get_status).
[[nodiscard]] bool huffdic_uncompress(const uint8_t* input, uint32_t length,
                                      HuffDicDecoder& decoder, PalmRecord* output,
                                      uint32_t& out_length);
