// The text form of a query request for bookdump query and the query fuzz
// target: the request's postfix elements as tokens separated by spaces:
//   LIKE:pattern     EQU:text        ANAGRAM:letters (?: joker, %n: unused)
//   ISNULL:tag       ISNOTNULL:tag   IN:record        KEYLIST:record:key:tag
//   EVERYTHING       NOTHING         AND   OR   NOT
// Texts are UTF-8 ('_' and '%' are the LIKE wildcards); records are the
// header records of other tables of the book.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class EmbeddedIndex;
class MSQLRequest;

// Opens the table whose header is record: a new reference, or null.
using QueryTableOpener = std::function<EmbeddedIndex*(uint16_t record)>;

// Pushes the tokens of text into request (whose main table is set). False
// with a reason in error for an unknown token, a bad number, a push that
// fails, or operators without their operands; the tokens before the fault
// stay pushed.
[[nodiscard]] bool f_build_query_request(MSQLRequest& request, const std::string& text,
                                         const QueryTableOpener& open, std::string& error);
