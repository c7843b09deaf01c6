// What the content SDK's subcommands share (sdk.cpp, sdkcontent.cpp):
// fields that may hold any byte, the "-log LEVEL" option, opening a book,
// numbers on the command line and the MD5 digest of a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tavo8sdk/TavoFile.h"

namespace sdktool {

// Tab, line feed and backslash written \t, \n and \\.
std::string field(const char* text, size_t n);
std::string field(const Tavo8SDK::UTF8EncodedString& text);
// Writes a line whose fields may hold any byte.
void put_line(const std::string& line);
// Takes "-log LEVEL" off the front of the arguments and installs a logger
// that writes "LEVEL TEXT" lines to standard error; false on bad usage.
bool take_log_option(int& argc, char**& argv);
// Opens the book; prints "result CODE" and gives false when it fails.
bool open_book(const char* path, Tavo8SDK::ManagedPtr<Tavo8SDK::TavoFile>& book);
// A whole decimal argument that fits in 32 bits.
bool number(const char* text, uint32_t& value);
// Lower-case hex MD5 of the bytes.
std::string md5_hex(const unsigned char* bytes, uint32_t length);
int usage(const char* text);

}  // namespace sdktool
