// What the stand-ins of the generator's build class (TavoGenStandIn.cpp)
// and of the version-7 builder (HtmlParserStandIn.cpp) record, for tests of
// the code that drives them while their own sources are not linked.
//
// The builder stand-in is scripted by the texts it is given:
//   load_source       reads the file's bytes (false when it cannot), labels
//                     them with the code page asked for (65001 for -1) and
//                     takes the kind from f_get_source_kind;
//   parse_to_stream   writes the text's bytes unchanged; a text holding
//                     "<!--error N-->" leaves error N on the parser, one
//                     holding "<!--fail-->" writes nothing and answers false;
//   write_children    writes the node's children as markup;
//   f_write_body_content writes the text up to the end of its body start
//                     tag (error 19001 on the text and false without one).
// The build stand-in: reset opens the text stream on a temporary file that
// is deleted when closed; parse_asp_file answers false for a text holding
// "<!--fail-->", else true with the stream numbers 1, 2, ...; the
// generation context numbers media files (readable ones only; fonts are
// never refused) in the order first asked from 0 and streams from 1 (blank
// text: -1; a name stored already gives its number), and answers "version 8"
// for a build of version index 1.
#pragma once

#include "support/fakes/CallLog.h"

namespace fakes {

// Every call to the two stand-ins, in order (see CallLog.h):
//   begin_source_file("PATH", no_anchor)
//   parse_asp_file("PATH")
//   load_source("PATH", code_page, clean, suppress, suppress_too)
//   set_source_file("PATH", kind)
//   parse_to_stream("PATH", code_page, body_start, keep_scripts, keep_special)
CallLog& build_calls();

}  // namespace fakes
