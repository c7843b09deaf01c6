// The name in the header of a book's record database, made from the
// document identifier or the title.
#pragma once

#include <cstdint>

class String;

// Size of the record database's name field.
inline constexpr uint32_t kDatabaseNameSize = 32;

// Writes the name for a file of the given version into name (32 bytes,
// zero-terminated). Version above 2: every character of source in turn; a
// space becomes "_"; a character above 256 is first replaced by the
// capital letter at (code mod 26) in the alphabet; a letter, a digit, "-",
// "." and "_" are kept as their base letter (accents dropped), anything
// else is dropped; when 28 or more characters remain, the first 12, "-"
// and the last 14 are taken. Version 2 or lower: the first 31 bytes of
// source as they are. True when the name differs from source's bytes.
bool f_make_database_name(const String& source, uint32_t version, char* name);
