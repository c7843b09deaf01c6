// Shared helpers of the XSLT frame and FB2 import tests: a message log that
// shows registered texts, scratch folders, file helpers and FB2 fixtures.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"
#include "converter/importers/ImportText.h"

namespace fb2_test {

// Lets a test write an FB2 document into a temporary folder, import it and compare what was
// reported as plain text. A MessageLog takes the place of the current error handler for as long as
// it lives, so it must exist before the code under test runs. Texts registered with it come back
// as numbers, which later reports pass as parameters and the log turns into text again. The
// fixture builders return strings for the file helpers to store byte for byte, and the socket
// helper shows whether a connection was attempted.
inline String u8(const std::string& text) {
  return import_text::from_utf8(text);
}
inline std::string utf8(const String& s) {
  return import_text::utf8(s);
}

// Records every report as one line: "E36001 'file' 12 'text'", where a
// registered text is quoted, an absent value is "-" and a number is bare.
class MessageLog : public ErrorSink {
 public:
  // Numbers from here up stand for registered texts, which keeps them apart from small parameters:
  // 12 stays 12, while 1000000 means names_[0].
  static constexpr uint32_t kFirstName = 1000000;
  // Keeps the handler it replaces so that the destructor can put it back; nested logs must
  // therefore end in reverse order.
  MessageLog() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~MessageLog() override { f_set_error_handler(previous_); }
  // A copy would restore the handler a second time when destroyed.
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  void report_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override {
    add("E", code, {p1, p2, p3});
  }
  void report_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) override {
    add("W", code, {p1, p2, p3, p4});
  }
  void report_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override {
    add("I", code, {p1, p2, p3});
  }
  int register_name(const String& text, EIdPersistance) override {
    names_.push_back(utf8(text));
    return static_cast<int>(kFirstName + names_.size() - 1);
  }
  void flush() override {}

  // The kind and code of every line, joined by spaces.
  std::string codes() const {
    std::string out;
    for (const std::string& l : lines) {
      if (!out.empty()) out += ' ';
      // A line without parameters has no space; find then gives npos and substr takes the whole
      // line.
      out += l.substr(0, l.find(' '));
    }
    return out;
  }
  // The code includes the kind letter, as in "E36001".
  bool has(const std::string& code) const {
    for (const std::string& l : lines)
      if (l.substr(0, l.find(' ')) == code) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  // With "file" as the first registered text, kind "E", code 36001 and {1000000, 12, 0xFFFFFFFF}
  // become "E36001 'file' 12".
  void add(const char* kind, int32_t code, std::initializer_list<uint32_t> params) {
    std::string line = kind + std::to_string(code);
    std::vector<std::string> values;
    for (uint32_t p : params) {
      if (p == 0xFFFFFFFFu) {
        values.push_back("-");
      } else if (p >= kFirstName && p - kFirstName < names_.size()) {
        values.push_back("'" + names_[p - kFirstName] + "'");
      } else {
        values.push_back(std::to_string(p));
      }
    }
    while (!values.empty() && values.back() == "-") values.pop_back();
    // Absent values at the end are dropped by now, but one in the middle stays as "-" so that
    // later values keep their position.
    for (const std::string& v : values) line += " " + v;
    lines.push_back(line);
  }
  std::vector<std::string> names_;
  ErrorSink* previous_;
};

class Scratch {
 public:
  Scratch() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/fb2-test-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

inline std::string read_file(const std::string& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes can be read back on the
  // next line.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

// A small JPEG-typed binary: the bytes are not an image, which the import
// does not check.
inline const char* kCoverBase64 = "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDA==";

// An FB2 document: title-info extra children, then the bodies and binaries.
inline std::string fb2_document(const std::string& title_info_extra, const std::string& bodies,
                                const std::string& tail = std::string(),
                                const std::string& head = std::string()) {
  // The arguments are inserted without escaping and must be well-formed XML themselves. head lands
  // between the root's start tag and the description, tail after the bodies.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
         "xmlns:l=\"http://www.w3.org/1999/xlink\">\n" +
         head +
         "<description><title-info><genre>sf</genre>"
         "<author><first-name>Ada</first-name><middle-name>K</middle-name>"
         "<last-name>Lune</last-name></author>" +
         title_info_extra +
         "</title-info><document-info><author><nickname>maker</nickname></author>"
         "<date>2020</date><id>doc-1</id><version>1.0</version></document-info>"
         "<publish-info><isbn>978-3-16-148410-0</isbn></publish-info></description>\n" +
         bodies + tail + "</FictionBook>\n";
}

inline std::string simple_title_info() {
  return "<book-title>The Lamp</book-title><lang>en</lang>";
}

// A listening socket on the loopback address that counts the connections
// made to it.
class Listener {
 public:
  Listener() {
    // Non-blocking, so that accept in contacted() returns at once when nobody has connected.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, which lets the system choose a free one; getsockname then reads
    // it back for url().
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(fd_, 8);
  }
  ~Listener() { close(fd_); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }
  bool contacted() const {
    // Takes one waiting connection off the queue, so a single connection gives true once and false
    // on the next call.
    const int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return false;
    close(client);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace fb2_test
