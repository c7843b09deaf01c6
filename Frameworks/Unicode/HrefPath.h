// Turning an href, as a book writes it, into the path it names.
//
// Hrefs of packages, navigation documents, page lists and content files
// escape bytes as "%" and two hexadecimal digits; they are never form
// data, so "+" is a plus sign, not a blank ("a+b.html" names that file).
// Every reader of a book decodes its hrefs with this one function before it
// resolves them against the book's folder: decoding after the containment
// test would let "..%2F" climb out of the folder.
//
// Thread safety: no state; each String is used by one thread at a time.
#pragma once

#include "Unicode/String.h"

// Decodes the href's UTF-8 form: each "%" followed by two hexadecimal
// digits (either case) becomes the byte of that value; every other
// character, "+" and a "%" without two hexadecimal digits after it
// included, is copied as it is. A fragment ("#...") gets no special
// treatment: callers cut it off first. The decoded bytes are read as UTF-8
// and out is labelled with the href's encoding, wholly selected. href and
// out may be the same String.
//
// True on success. False, with out emptied, when the href has no encoding,
// when the decoded bytes are not well-formed UTF-8 (overlong forms,
// surrogates and values above U+10FFFF are refused, so no escaped spelling
// can stand for "/" or "."), when they hold a zero byte (which would cut a
// path short), when the result cannot be written in the href's encoding
// without loss, or when memory runs out.
[[nodiscard]] bool f_href_to_path(const String& href, String& out);
