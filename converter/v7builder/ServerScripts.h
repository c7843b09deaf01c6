// Server pages: running the "<%" ... "%>" blocks of a page into a stream.
#pragma once

class Error;
class RawFile;
class String;

// Checks and writes a server page into the stream: the first block must be
// the directive (Language=Javascript, optionally Codepage=); the script
// blocks are cleaned and compiled as a check, and the page (or, with
// write_compiled, its compiled form) is written. No result: success is
// the owner's Error state being clear (errors 22010, 22011, 21010, 23015,
// and 29001 from the block cleaning; warnings 14206, 14210 with the page
// line). The page is compiled in its own code page (its String's label;
// unknown or ASCII stands for 1252), and the compiled form's strings are
// UTF-8. A refused page (22010, 22011) writes nothing; a page that does not
// compile stays in the stream as text.
void f_run_server_scripts(const String& page, RawFile& stream, bool write_compiled, Error& owner);
