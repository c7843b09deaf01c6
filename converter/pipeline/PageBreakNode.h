// The version-8 page break.
#pragma once

class XmlParser;

// Adds to the root (node 0) a new element "div" with one attribute
// data-NrvnPageBreak="always": its last child when at_end is true, its
// first child otherwise (ahead of the other nodes of the parse step).
void f_insert_page_break_node(XmlParser& parser, bool at_end);
