#!/bin/sh
# Lists what libVistrel exports that is not the viewer's own: the engine,
# the layout hooks and every other name must stay inside the library.
# Prints "only the viewer's names among N exports" when nothing else is
# exported.
set -eu
lib=$1
nm -DC --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' \
  > "${TMPDIR:-/tmp}/vistrel-exports.$$"
others=$(grep -Ev '^(vistrelFindMe\(\)|(Vistrel|IVistrelListener|WebCoreColor|WebCoreRenderingSettings|WebCorePageElement|TableInfo|ActiveRegionInfo|SVGViewer)::|readSVGImageProperties|(typeinfo|typeinfo name|vtable) for (Vistrel|IVistrelListener|TableInfo|ActiveRegionInfo|SVGViewer)$|_init$|_fini$|_edata$|_end$|__bss_start$)' \
  "${TMPDIR:-/tmp}/vistrel-exports.$$" || true)
count=$(wc -l < "${TMPDIR:-/tmp}/vistrel-exports.$$")
rm -f "${TMPDIR:-/tmp}/vistrel-exports.$$"
if [ -n "$others" ]; then
  echo "exported beside the viewer's names:"
  echo "$others" | head -20
  exit 1
fi
echo "only the viewer's names among $count exports"
