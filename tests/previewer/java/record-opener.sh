#!/bin/sh
# Stands in for the URL opener: appends its argument count and arguments,
# one a line, to the file named by OPENER_LOG.
printf '%s\n' "$#" "$@" >> "${OPENER_LOG:?}"
