#!/bin/sh
# The lower bound that a conversion is measured against: the work any
# converter must do to read a book, as plain tools do it. It tests the
# archive (every entry decompressed and checked), parses each XHTML file
# without fetching anything, and compresses their concatenation.
#
# Usage: lower_bound.sh BOOK.epub XHTML_DIR
# XHTML_DIR holds the book's XHTML files, unpacked beforehand (see
# unpack_xhtml.sh) so that the bound holds no extraction of its own.
set -e
book=$1
dir=$2
unzip -tqq "$book"
find "$dir" -type f \( -name '*.xhtml' -o -name '*.html' -o -name '*.htm' \) -print0 |
  sort -z | xargs -0 -r xmllint --noout --nonet
find "$dir" -type f \( -name '*.xhtml' -o -name '*.html' -o -name '*.htm' \) -print0 |
  sort -z | xargs -0 -r cat | gzip -9 > /dev/null
