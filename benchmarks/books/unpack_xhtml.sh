#!/bin/sh
# Unpacks the XHTML files of a book into a folder, for lower_bound.sh.
# Usage: unpack_xhtml.sh BOOK.epub DIR
set -e
rm -rf "$2"
mkdir -p "$2"
unzip -qq -o "$1" '*.xhtml' '*.html' '*.htm' -d "$2" 2>/dev/null || [ -n "$(ls -A "$2")" ]
