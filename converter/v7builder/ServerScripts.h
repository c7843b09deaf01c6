// Server pages: running the "<%" ... "%>" blocks of a page into a stream.
#pragma once

class Error;
class RawFile;
class String;

// Checks and writes a server page into the stream: the first block must be
// the directive (Language=Javascript, optionally Codepage=); the script
// blocks are cleaned and compiled as a check, and the page (or, with
// write_compiled, its compiled form) is written. No result: success is
// the owner's Error state being clear (errors 22010, 22011, 21010, 23015;
// warnings 14206, 14210 with the page line).
void f_run_server_scripts(const String& page, RawFile& stream, bool write_compiled, Error& owner);
