// Unpacking EPUB files, zip archives and folders: the corpus books against
// Python's zipfile, hostile archives, the limits and the root-file rules.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/importers/CompressedFileType.h"
#include "converter/importers/EpubContainerParser.h"
#include "converter/importers/Import.h"
#include "converter/importers/ZipArchive.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::run_command;

// Works on a copy because select_all changes the string it is called on and s is const. An empty
// string returns early, so get_buffer is read only when there are bytes behind it.
std::string bytes_of(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.is_empty()) return std::string();
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

// The encoding is set even for empty text, so the result is a UTF-8 String in both cases. copy is
// called only when there are bytes to pass, and the whole string is left selected.
String u8(const std::string& text) {
  String out;
  out.set_encoding(String::ENC_UTF8);
  if (!text.empty()) out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Replaces the process-wide error handler for as long as it lives, so declare it before the code
// whose reports are wanted. Errors end up in one string such as "E21029 E21025 ", which lets a
// test compare the codes and their order at once. Recorders have to end in the reverse order of
// their creation, as locals do, or the wrong handler is put back.
class Recorder : public ErrorSink {
 public:
  // The old handler is fetched in the initializer, before the body installs this object; the other
  // way round the recorder would remember itself and the destructor could not restore anything.
  Recorder() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~Recorder() override { f_set_error_handler(previous_); }
  void report_error(int32_t c, uint32_t, uint32_t, uint32_t) override {
    codes += "E" + std::to_string(c) + " ";
  }
  // p1 is taken as an id handed out by register_name and turned back into the name: with names
  // {"a.txt"}, code 14228 and p1 0 give "W14228 a.txt". An id beyond the list leaves the name
  // empty instead of reading past the end.
  void report_warning(int32_t c, uint32_t p1, uint32_t, uint32_t, uint32_t) override {
    warnings.push_back("W" + std::to_string(c) + " " + (p1 < names.size() ? names[p1] : ""));
  }
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  // The id is the index in names. Names are not merged or removed, so an id stays valid for the
  // life of the recorder.
  int register_name(const String& name, EIdPersistance) override {
    names.push_back(bytes_of(name));
    return static_cast<int>(names.size() - 1);
  }
  void flush() override {}
  std::string codes;
  std::vector<std::string> warnings;
  std::vector<std::string> names;

 private:
  ErrorSink* previous_;
};

// A temporary folder that goes away with the object. Tests declare it ahead of the importer or
// archive that works inside it, so it is destroyed after them.
class Scratch {
 public:
  Scratch() {
    // This must be a writable array, not a pointer to a literal: mkdtemp overwrites the X
    // characters in place with the name it chose. If it fails, path stays empty.
    char name[] = "/tmp/unpack-test-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string path;
};

// A file that cannot be opened reads as an empty string, so comparing the result with non-empty
// text also proves that the file exists.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before a following command or read_file looks at it. Old content is replaced.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Uses lstat so that a symbolic link counts as present by itself, even when its target is gone.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Every path below folder (folders with a trailing "/"), sorted.
std::string tree(const std::string& folder) {
  // The paths are printed relative to the folder, and the folder itself is left out, so an empty
  // folder gives "". LC_ALL=C sorts by byte value, which keeps the expected strings independent of
  // the locale; capitals come before small letters.
  return run_command("cd '" + folder +
                     "' && find . -mindepth 1 \\( -type d -printf '%P/\\n' \\) -o -printf '%P\\n' "
                     "| LC_ALL=C sort")
      .out;
}

// Runs the Python script with the archive path, a file holding listing and
// then arguments; the listing and the script are removed afterwards.
void run_zip_script(const std::string& path, const std::string& listing, const std::string& script,
                    const std::string& arguments = "") {
  // Both helper files stand next to the archive, in the folder whose tree some tests compare as a
  // whole. That is why they have to be gone again before the function returns normally.
  const std::string listing_path = path + ".listing";
  write_file(listing_path, listing);
  const std::string script_path = path + ".py";
  write_file(script_path, script);
  const auto made = run_command("'" + std::string(PYTHON3_EXECUTABLE) + "' '" + script_path +
                                "' '" + path + "' '" + listing_path + "' " + arguments + " 2>&1");
  // A fatal assertion leaves only this helper. The calling test is marked as failed but runs on,
  // unless it checks for that itself.
  ASSERT_EQ(made.status, 0) << made.out;
  unlink(listing_path.c_str());
  unlink(script_path.c_str());
}

// A zip archive made with Python's zipfile from lines "NAME<TAB>DATA"; a
// name starting with "@" makes a symbolic-link entry whose target is DATA.
// "\\" in a name stays a backslash.
void make_zip(const std::string& path, const std::string& listing) {
  // A line is split at its first tab only, so DATA may hold further tabs but no newline, and empty
  // lines make no entry. The mode 0o120777 in the upper 16 bits of external_attr is how Unix zip
  // tools mark a symbolic link. Entries keep the order of the lines and repeated names are written
  // again, which the tests on duplicates depend on.
  const std::string script =
      "import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
      "for line in open(sys.argv[2],encoding='utf-8').read().split('\\n'):\n"
      "  if not line: continue\n"
      "  name,data=line.split('\\t',1)\n"
      "  info=zipfile.ZipInfo(name.lstrip('@'))\n"
      "  info.compress_type=zipfile.ZIP_DEFLATED\n"
      "  if name.startswith('@'): info.external_attr=0o120777<<16\n"
      "  z.writestr(info,data)\n"
      "z.close()\n";
  run_zip_script(path, listing, script);
}

// The text has no tab or newline, so it fits into the DATA part of one listing line, and no single
// quote, so it can be passed as a single-quoted shell argument.
const char* kContainer =
    "<?xml version=\"1.0\"?>"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"%s\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

// Replaces the two characters "%s" with the path as it is, without XML escaping; a path with "&"
// or "<" would give a malformed container. Backslashes are kept, which the root-file cases use.
std::string container_naming(const std::string& path) {
  std::string text = kContainer;
  text.replace(text.find("%s"), 2, path);
  return text;
}

// Runs an importer on source with the temporary base pointing into scratch.
struct Unpacked {
  bool ok = false;
  std::string root;  // relative to the work folder
  int32_t type = -1;
  // The regular files found before cleanup, one per line in byte order. Folders do not show here,
  // and the field stays empty when no work folder was made.
  std::string files;
  std::string codes;
  std::string output;  // the plain lines printed
};

// The recorder is declared before the importer, so it is still the error handler while the
// importer is destroyed. Whatever depends on the work folder is gathered before cleanup, which
// deletes it.
Unpacked unpack(const std::string& source, const std::string& temporary, bool dump = false) {
  Unpacked result;
  Recorder recorder;
  setenv("TMPDIR", temporary.c_str(), 1);
  OCFImport importer;
  importer.set_source_filename(u8(source), String::ENC_NONE);
  importer.set_dump(dump);
  // Google Test allows one capture of stdout at a time, so a caller must not have its own capture
  // open when it calls this helper.
  testing::internal::CaptureStdout();
  result.ok = importer.unpack();
  result.output = testing::internal::GetCapturedStdout();
  const std::string folder = bytes_of(importer.get_work_directory());
  result.root = bytes_of(importer.get_html_filename());
  // Cuts the work folder off the root path: folder "/tmp/s/tavo-1" and root
  // "/tmp/s/tavo-1/OEBPS/content.opf" give "OEBPS/content.opf". Comparing with the "/" included
  // keeps a sibling such as "tavo-12" from matching. A root outside the folder stays as it is and
  // so fails a comparison with a relative name.
  if (!folder.empty() && result.root.compare(0, folder.size() + 1, folder + "/") == 0)
    result.root = result.root.substr(folder.size() + 1);
  result.type = importer.get_zip_file_type();
  if (!folder.empty()) {
    result.files =
        run_command("cd '" + folder + "' && find . -type f -printf '%P\\n' | LC_ALL=C sort").out;
    // A dump folder is named after the source and lies beside it, so the temporary prefix is
    // expected only without dump.
    if (!dump) {
      EXPECT_EQ(folder.rfind(temporary + "/tavo-", 0), 0u) << folder;
    }
  }
  // Has to follow the listing above, since it removes the folder. The folder's name was saved
  // earlier so that its absence can still be checked.
  importer.cleanup();
  if (!folder.empty()) {
    EXPECT_FALSE(exists(folder)) << folder;
  }
  unsetenv("TMPDIR");
  // Copied last, so errors reported during cleanup are part of the result too.
  result.codes = recorder.codes;
  return result;
}

// ---- The corpus --------------------------------------------------------------------------------

TEST(Unpack, CorpusBooksGiveWhatZipfileExtracts) {
  const std::string corpus = std::string(CORPUS_DIR) + "/epub";
  // The glob stands outside the quotes so that the shell expands it. With no match the error text
  // is thrown away and the output is empty, which the next assertion reports as missing samples.
  const auto books = run_command("ls '" + corpus + "'/*.epub 2>/dev/null");
  ASSERT_FALSE(books.out.empty()) << "no sample books in " << corpus;
  Scratch temporary;
  int count = 0;
  size_t start = 0;
  // Takes one line per round. On a last line without a newline, end is npos, substr stops at the
  // end of the text and start is set to the size; with a newline, end + 1 equals the size and no
  // empty book name follows.
  while (start < books.out.size()) {
    const size_t end = books.out.find('\n', start);
    const std::string book = books.out.substr(start, end - start);
    start = end == std::string::npos ? books.out.size() : end + 1;
    const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
    // The exit status of this pipeline comes from grep, so a failing tool shows through its
    // output: the text must equal that of the Python script and must hold a "root" line, which
    // rules out two empty outputs passing as equal.
    const auto ours = run_command("TMPDIR='" + temporary.path + "' '" + tool + "' unpack '" + book +
                                  "' | grep -v '^message'");
    const auto theirs = run_command("'" + std::string(PYTHON3_EXECUTABLE) + "' '" +
                                    std::string(ORACLES_DIR) + "/unpack.py' '" + book + "'");
    ASSERT_EQ(theirs.status, 0) << book;
    EXPECT_EQ(ours.out, theirs.out) << book;
    EXPECT_NE(ours.out.find("root\t"), std::string::npos);
    ++count;
  }
  // A lower bound, so that a corpus that has shrunk to a few books does not pass unnoticed.
  EXPECT_GE(count, 10);
  // Every work folder was removed.
  EXPECT_EQ(tree(temporary.path), "");
}

// ---- Hostile archives ------------------------------------------------------------------------

TEST(Unpack, HostileEntriesWriteNothingOutsideTheWorkFolder) {
  Scratch scratch;
  const std::string zip = scratch.path + "/hostile.zip";
  // Linux file systems commonly limit one name to 255 bytes, so an entry of this name cannot be
  // created; the extraction is expected to pass over it and go on.
  const std::string long_name(2000, 'n');
  // Mixes entries that must be written with ones that climb out by "..", start at the root, carry
  // a drive letter, or name a folder through ".". The first and last entries are ordinary, which
  // shows that the ones between them do not stop the run. "link/through.txt" follows the link
  // entry on purpose: it would land in the scratch folder if a real link had been created.
  make_zip(zip,
           "before.txt\tB\n"
           "../x\tX\n"
           "/abs\tA\n"
           "a\\..\\..\\x\tY\n"
           "C:evil\tC\n" +
               long_name +
               "\tL\n"
               "@link\t" +
               scratch.path +
               "\n"
               "link/through.txt\tT\n"
               "sub/../../up\tU\n"
               "sub/ok.txt\tO\n"
               ".\tD\n"
               "sub/.\tD\n"
               "after.txt\tZ\n");
  // The work folder lies deep inside the scratch folder so that an escape would be seen: "../x"
  // would become a/b/x and "sub/../../up" would become a/b/up, and both would show in the tree
  // compared below.
  const std::string work = scratch.path + "/a/b/work";
  ASSERT_EQ(run_command("mkdir -p '" + work + "'").status, 0);
  ZipArchive archive;
  ASSERT_TRUE(archive.open_file(zip));
  testing::internal::CaptureStdout();
  // Entries passed over do not count as failures, so the result is still kDone.
  EXPECT_EQ(archive.extract_all(work, nullptr), ZipArchive::Result::kDone);
  const std::string printed = testing::internal::GetCapturedStdout();
  // Only the work folder changed; the link entry became a plain file, so
  // nothing was written through it.
  EXPECT_EQ(tree(scratch.path),
            "a/\na/b/\na/b/work/\na/b/work/after.txt\na/b/work/before.txt\na/b/work/link\n"
            "a/b/work/sub/\na/b/work/sub/ok.txt\nhostile.zip\n");
  EXPECT_EQ(read_file(work + "/before.txt"), "B");
  EXPECT_EQ(read_file(work + "/after.txt"), "Z");
  EXPECT_EQ(read_file(work + "/sub/ok.txt"), "O");
  // "link" already exists as a plain file when "link/through.txt" needs a folder of that name, so
  // that entry is reported and dropped.
  EXPECT_NE(printed.find("link exists, but not a directory!"), std::string::npos) << printed;
}

// open_file reads the archive whole: what is no archive (empty, other
// bytes, cut short, a folder) does not open, and an opened archive is
// extracted from what was read even when its file is gone meanwhile.
TEST(Unpack, ArchiveFileIsReadWholeWhenOpened) {
  Scratch scratch;
  const std::string zip = scratch.path + "/book.zip";
  make_zip(zip, "a.txt\tA\nsub/b.txt\tB\n");
  const std::string bytes = read_file(zip);
  ASSERT_GT(bytes.size(), 60u);
  // A zip is found through the end record at its tail. The first half of the file has lost that
  // record, although it still begins like a proper archive.
  const struct {
    const char* name;
    std::string content;
  } kRefused[] = {
      {"empty.zip", ""},
      {"text.zip", "not an archive at all, only text bytes\n"},
      {"cut.zip", bytes.substr(0, bytes.size() / 2)},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.name);
    write_file(scratch.path + "/" + c.name, c.content);
    ZipArchive archive;
    EXPECT_FALSE(archive.open_file(scratch.path + "/" + c.name));
    EXPECT_FALSE(archive.is_open());
  }
  ZipArchive folder;
  EXPECT_FALSE(folder.open_file(scratch.path));

  ZipArchive archive;
  ASSERT_TRUE(archive.open_file(zip));
  ASSERT_EQ(unlink(zip.c_str()), 0);
  const std::string work = scratch.path + "/work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  EXPECT_EQ(archive.extract_all(work, nullptr), ZipArchive::Result::kDone);
  EXPECT_EQ(read_file(work + "/a.txt"), "A");
  EXPECT_EQ(read_file(work + "/sub/b.txt"), "B");
}

// Entries left out are named: those that would land outside the folder,
// and a name met again (the first entry of the name is kept).
TEST(Unpack, EntriesLeftOutAreNamedInWarnings) {
  Scratch scratch;
  const std::string zip = scratch.path + "/named.zip";
  // The names are compared after backslashes have become slashes: "sub\b.txt" is written as
  // sub/b.txt, so the later "sub/b.txt" is the repeated one and gets W14228. The two names that
  // would leave the folder get W14227.
  make_zip(zip,
           "a.txt\tfirst\n../up.txt\tU\n/abs.txt\tA\na.txt\tsecond\nsub\\b.txt\tB\n"
           "sub/b.txt\tagain\n");
  const std::string work = scratch.path + "/work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  Recorder recorder;
  ZipArchive archive;
  ASSERT_TRUE(archive.open_file(zip));
  EXPECT_EQ(archive.extract_all(work, nullptr), ZipArchive::Result::kDone);
  // The order is checked as well: warnings are expected in the order of the entries in the
  // archive.
  EXPECT_EQ(recorder.warnings, (std::vector<std::string>{"W14227 ../up.txt", "W14227 /abs.txt",
                                                         "W14228 a.txt", "W14228 sub/b.txt"}));
  EXPECT_EQ(read_file(work + "/a.txt"), "first");
  EXPECT_EQ(read_file(work + "/sub/b.txt"), "B");
}

// Names without the UTF-8 flag: bytes that are no UTF-8 are code page 437;
// UTF-8 bytes stay as they are.
TEST(Unpack, NamesWithoutTheUtf8FlagAreCodePage437UnlessUtf8) {
  // In code page 437 the byte 0x82 is e with acute accent. The hex escapes end where they should
  // because "t" and "." are not hex digits.
  EXPECT_EQ(f_zip_name_from_cp437("\x82t\x82.xhtml"), "\u00e9t\u00e9.xhtml");
  EXPECT_EQ(f_zip_name_from_cp437("\xe1\xb0\xff"), "\u00df\u2591\u00a0");
  Scratch scratch;
  const std::string zip = scratch.path + "/names.zip";
  make_zip(zip, "QtQ.txt\tcp437\nR\u00e9.txt\tutf8\n");
  // The stand-in name becomes CP437 bytes; flag bit 11 stays clear. zipfile
  // flags the UTF-8 name, whose flag is cleared as well.
  std::string bytes = read_file(zip);
  // The new name is three bytes long like the old one, so the length fields and offsets in the
  // archive stay right, and the entry checksum covers the data, not the name. The loop is needed
  // because the name stands in both the local header and the central directory. A lone 0x82 cannot
  // start a UTF-8 sequence, so the result is not valid UTF-8.
  for (size_t at = bytes.find("QtQ"); at != std::string::npos; at = bytes.find("QtQ", at))
    bytes.replace(at, 3, "\x82t\x82");
  // The flags of a central directory header are the two bytes at offset 8, low byte first. Bit 11
  // (0x0800) is therefore 0x08 in the byte at offset 9.
  for (size_t at = bytes.find("PK\1\2"); at != std::string::npos; at = bytes.find("PK\1\2", at + 4))
    bytes[at + 9] = static_cast<char>(bytes[at + 9] & ~0x08);
  // In a local header the flags start at offset 6, so the same bit is in the byte at offset 7.
  // Both copies are cleared so that the two headers agree.
  for (size_t at = bytes.find("PK\3\4"); at != std::string::npos; at = bytes.find("PK\3\4", at + 4))
    bytes[at + 7] = static_cast<char>(bytes[at + 7] & ~0x08);
  write_file(zip, bytes);
  const std::string work = scratch.path + "/work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  ZipArchive archive;
  ASSERT_TRUE(archive.open_file(zip));
  EXPECT_EQ(archive.extract_all(work, nullptr), ZipArchive::Result::kDone);
  EXPECT_EQ(read_file(work + "/\u00e9t\u00e9.txt"), "cp437");
  EXPECT_EQ(read_file(work + "/R\u00e9.txt"), "utf8");
}

// An entry that cannot come out whole (checksum, method) fails the
// extraction, leaves no file behind, and fails the unpacking.
TEST(Unpack, AnEntryThatFailsLeavesNoFileAndFailsTheUnpacking) {
  Scratch scratch;
  for (const char* method : {"BZIP2", "LZMA", "CRC"}) {
    SCOPED_TRACE(method);
    const std::string epub = scratch.path + "/" + method + ".epub";
    // The checksum case stores the chapter uncompressed, because its text must be found literally
    // in the file to be changed below.
    const std::string compress = std::string(method) == "CRC" ? "STORED" : method;
    const std::string script = scratch.path + "/make.py";
    // The first two entries use the default method of ZipFile, which is stored, so only c1.xhtml
    // can fail. Being the last entry, it leaves the other two already written.
    write_file(script,
               "import sys,zipfile\n"
               "z=zipfile.ZipFile(sys.argv[1],'w')\n"
               "z.writestr('META-INF/container.xml',sys.argv[2])\n"
               "z.writestr('book.opf','<package/>')\n"
               "z.writestr('c1.xhtml','chapter text',zipfile.ZIP_" +
                   compress + ")\n");
    const auto made = run_command("'" + std::string(PYTHON3_EXECUTABLE) + "' '" + script + "' '" +
                                  epub + "' '" + container_naming("book.opf") + "' 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    if (compress == "STORED") {
      std::string bytes = read_file(epub);
      // Changes one letter of the stored data but not the recorded checksum. The length is the
      // same, so the archive still opens and the mismatch shows only when the entry is extracted.
      bytes[bytes.find("chapter text")] = 'C';
      write_file(epub, bytes);
    }
    const Unpacked result = unpack(epub, scratch.path);
    EXPECT_FALSE(result.ok);
    // The entries before the failing one remain until cleanup; the failing c1.xhtml must not be
    // there, not even in part.
    EXPECT_EQ(result.files, "META-INF/container.xml\nbook.opf\n");
    // The two failures are reported in different ways: a wrong checksum comes up when the entry is
    // closed, an unsupported method in a message that names the entry.
    EXPECT_NE(result.output.find(compress == "STORED" ? "unzCloseCurrentFile"
                                                      : "c1.xhtml uses compression method"),
              std::string::npos)
        << result.output;
  }
}

TEST(Unpack, ZipNameSafety) {
  // A name is unsafe if one of its parts is exactly "..", if it starts with a separator, or if it
  // starts with a letter and a colon; both slashes count as separators. Dots within a longer part
  // are harmless, as in "..a" or "...", and a digit before the colon is no drive. "a/../b" is
  // refused although it would resolve inside the folder: the parts are judged, not the resolved
  // path.
  const struct {
    const char* name;
    bool unsafe;
  } cases[] = {
      {"a/b.txt", false},    {"..", true},     {"../a", true}, {"a/../b", true}, {"a\\..\\b", true},
      {"/etc/passwd", true}, {"\\x", true},    {"c:/x", true}, {"Z:x", true},    {"..a/b..", false},
      {"a/.../b", false},    {"a/./b", false}, {"1:x", false}, {"a/..", true},
  };
  for (const auto& c : cases) EXPECT_EQ(f_zip_name_is_unsafe(c.name), c.unsafe) << c.name;
}

// A full flush ends the deflate block on a byte boundary and drops the history, so the same
// compressed bytes can be repeated. The size 1000<<20 is 1048576000, which fits the 32-bit size
// fields. Size and checksum are correct, so nothing but the limit gives a reason to refuse the
// entry.
TEST(Unpack, ABombIsRefusedWithinTheLimits) {
  Scratch scratch;
  const std::string zip = scratch.path + "/bomb.zip";
  // 1000 MiB of zeros as one deflated entry of about 1 MB: the same flushed
  // deflate block a thousand times, written out by hand.
  const auto made = run_command(
      "'" + std::string(PYTHON3_EXECUTABLE) +
      "' -c \"import struct,sys,zlib\n"
      "c=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
      "block=bytes(1<<20)\n"
      "data=(c.compress(block)+c.flush(zlib.Z_FULL_FLUSH))*1000+c.flush()\n"
      "crc=0\n"
      "for i in range(1000): crc=zlib.crc32(block,crc)\n"
      "files=[(b'container.opf',0,zlib.crc32(b'<package/>'),b'<package/>',10),"
      "(b'zeros.bin',8,crc,data,1000<<20)]\n"
      "out=bytearray(); central=bytearray()\n"
      "for name,method,crc,payload,size in files:\n"
      "  offset=len(out)\n"
      "  out+=struct.pack('<IHHHHHIIIHH',0x04034b50,20,0,method,0,0x21,crc,len(payload),size,"
      "len(name),0)+name+payload\n"
      "  central+=struct.pack('<IHHHHHHIIIHHHHHII',0x02014b50,20,20,0,method,0,0x21,crc,"
      "len(payload),size,len(name),0,0,0,0,0,offset)+name\n"
      "start=len(out); out+=central\n"
      "out+=struct.pack('<IHHHHIIH',0x06054b50,0,0,2,2,len(central),start,0)\n"
      "open(sys.argv[1],'wb').write(out)\" '" +
      zip + "' 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;
  const std::string epub = scratch.path + "/bomb.epub";
  // The importer picks its detector by the file name suffix, so the archive needs the name .epub
  // before it is unpacked.
  ASSERT_EQ(rename(zip.c_str(), epub.c_str()), 0);
  const Unpacked result = unpack(epub, scratch.path);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.output.find("ERROR: zip entry zeros.bin expands more than"), std::string::npos)
      << result.output;
  // The small package entry comes first and stays; nothing of zeros.bin may remain, although its
  // expansion had begun or been announced.
  EXPECT_EQ(result.files, "container.opf\n");
}

TEST(Unpack, MemoryArchiveAndDamagedArchives) {
  Scratch scratch;
  const std::string zip = scratch.path + "/m.zip";
  make_zip(zip, "x/y.txt\thello\nz.txt\tworld\n");
  const std::string bytes = read_file(zip);
  const std::string work = scratch.path + "/work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  {
    ZipArchive archive;
    ASSERT_TRUE(archive.open_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(archive.extract_all(work, nullptr), ZipArchive::Result::kDone);
    EXPECT_EQ(read_file(work + "/x/y.txt"), "hello");
    EXPECT_EQ(read_file(work + "/z.txt"), "world");
  }
  // Not an archive, and an archive cut short: nothing opens.
  ZipArchive archive;
  // The length 15 is the 14 characters plus the terminating zero. The bytes begin with the
  // signature of a local header, which alone must not be enough to open an archive.
  EXPECT_FALSE(archive.open_memory(reinterpret_cast<const uint8_t*>("PK\3\4 not a zip"), 15));
  EXPECT_FALSE(
      archive.open_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2));
  // A flipped byte in the data: the checksum fails the entry.
  std::string damaged = bytes;
  // The first match is the name in the local header. It is 7 bytes long and the entry's data
  // follows it directly, so data + 1 below is the second byte of the compressed stream.
  const size_t data = damaged.find("x/y.txt") + 7;
  damaged[data + 1] = static_cast<char>(damaged[data + 1] ^ 0x55);
  const std::string work2 = scratch.path + "/work2";
  ASSERT_EQ(mkdir(work2.c_str(), 0700), 0);
  // The same object refused two inputs just before, so this also shows that a failed open does not
  // keep it from opening a later archive. The damage lies in the data and not in the directory, so
  // opening succeeds.
  ASSERT_TRUE(
      archive.open_memory(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size()));
  testing::internal::CaptureStdout();
  EXPECT_EQ(archive.extract_all(work2, nullptr), ZipArchive::Result::kEntryFailed);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("ERROR: "), std::string::npos);
  // z.txt is intact but comes after the damaged entry, and extraction ends at the first failure.
  EXPECT_FALSE(exists(work2 + "/z.txt"));
  EXPECT_FALSE(exists(work2 + "/x/y.txt"));
}

// ---- Extraction on several threads ----------------------------------------------------------

// A zip archive of the entries in listing, lines "NAME<TAB>METHOD<TAB>DATA"
// (METHOD: STORED, DEFLATED or BZIP2; a stored entry whose data holds
// "DAMAGED" has a byte of it changed afterwards, so that its checksum
// fails), after 192 KB of incompressible entries "pad/N.bin" when padded:
// enough for the extraction to share the entries among threads.
void make_listed_zip(const std::string& path, const std::string& listing, bool padded) {
  // The fixed random seed gives the same padding in every run, and 4 times 49152 bytes makes the
  // 192 KB. The last two lines change "DAMAGED" to "DAMAGEd" in the finished file: same length, so
  // offsets hold, and only where the text is stored uncompressed. Just the first match is changed.
  const std::string script =
      "import random,sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "if sys.argv[3]=='1':\n"
      "  r=random.Random(7)\n"
      "  for i in range(4): z.writestr('pad/%d.bin'%i,r.randbytes(49152),zipfile.ZIP_DEFLATED)\n"
      "for line in open(sys.argv[2],encoding='utf-8').read().split('\\n'):\n"
      "  if not line: continue\n"
      "  name,method,data=line.split('\\t',2)\n"
      "  z.writestr(name,data,getattr(zipfile,'ZIP_'+method))\n"
      "z.close()\n"
      "b=open(sys.argv[1],'rb').read()\n"
      "open(sys.argv[1],'wb').write(b.replace(b'DAMAGED',b'DAMAGEd',1))\n";
  run_zip_script(path, listing, script, padded ? "1" : "0");
}

// What one extraction leaves behind, reduced to what must be equal between the plain and the
// padded archive of the same listing.
struct Extraction {
  ZipArchive::Result result = ZipArchive::Result::kDone;
  std::string printed;
  std::vector<std::string> warnings;
  std::string tree;       // the work folder, without "pad/"
  std::string extracted;  // the names listed, without "pad/"
};

Extraction extract_listed(const std::string& scratch, const std::string& listing, bool padded) {
  Extraction out;
  // Two base names let both variants live in one scratch folder without touching each other.
  const std::string name = scratch + (padded ? "/padded" : "/plain");
  make_listed_zip(name + ".zip", listing, padded);
  const std::string work = name + "-work";
  // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a value,
  // which a function with a result does not allow.
  EXPECT_EQ(mkdir(work.c_str(), 0700), 0);
  Recorder recorder;
  ZipArchive archive;
  EXPECT_TRUE(archive.open_file(name + ".zip"));
  testing::internal::CaptureStdout();
  out.result = archive.extract_all(work, nullptr);
  out.printed = testing::internal::GetCapturedStdout();
  size_t at = 0;
  // Messages hold paths that differ between the two runs. Both are brought to one form:
  // ".../plain-work/bad.txt" and ".../padded-work/bad.txt" become "WORK-work/bad.txt", and the
  // texts can be compared.
  while ((at = out.printed.find(name, at)) != std::string::npos)
    out.printed.replace(at, name.size(), "WORK");
  out.warnings = recorder.warnings;
  std::string lines = tree(work);
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    const std::string line = lines.substr(start, end - start);
    // rfind with position 0 tests for a prefix. The padding exists in one of the two archives
    // only, so its folder and files are left out of the comparison.
    if (line.rfind("pad/", 0) != 0) out.tree += line + "\n";
    start = end == std::string::npos ? lines.size() : end + 1;
  }
  // The order of the names is kept, so the later comparison also demands that entries finished on
  // several threads are listed in archive order.
  for (const std::string& listed : archive.extracted())
    if (listed.rfind("pad/", 0) != 0) out.extracted += listed + "\n";
  return out;
}

// A large archive is extracted on several threads, a small one entry after
// entry: the same entries give the same result, lines, warnings and files
// either way, also when the extraction stops at an entry (what the entries
// after it would have written is not left) and when a file and a folder
// share a name.
TEST(Unpack, LargeArchivesExtractAsEntryAfterEntry) {
  // The two cases with a shared name end differently. With the file "f" first, "f/inside.txt"
  // finds no folder and is passed over, so the result is kDone. With the folder "d" first, the
  // file "d" cannot be written at all, and that is a failure.
  const struct {
    const char* what;
    std::string listing;
    ZipArchive::Result result;
  } cases[] = {
      {"every entry written",
       "a.txt\tDEFLATED\tA\nsub/b.txt\tSTORED\tB\ndeep/er/c.txt\tDEFLATED\tC\n",
       ZipArchive::Result::kDone},
      {"a checksum fails midway",
       "a.txt\tDEFLATED\tA\nbad.txt\tSTORED\tDAMAGED data\nlater/c.txt\tDEFLATED\tC\n"
       "../up.txt\tDEFLATED\tU\nz.txt\tSTORED\tZ\n",
       ZipArchive::Result::kEntryFailed},
      {"a checksum fails before larger entries",
       "bad.txt\tSTORED\tDAMAGED\nlater/big.txt\tSTORED\t" + std::string(300, 'b') +
           "\nlater/deflated.txt\tDEFLATED\t" + std::string(3000, 'd') + "\n",
       ZipArchive::Result::kEntryFailed},
      {"a method that is not supported midway",
       "a.txt\tDEFLATED\tA\nb.txt\tBZIP2\tB\nlater/more/c.txt\tDEFLATED\tC\n",
       ZipArchive::Result::kEntryFailed},
      {"a file, then a folder of its name",
       "f\tDEFLATED\tfile\nf/inside.txt\tDEFLATED\tI\nz.txt\tDEFLATED\tZ\n",
       ZipArchive::Result::kDone},
      {"a folder, then a file of its name",
       "d/inside.txt\tDEFLATED\tI\nd\tDEFLATED\tfile\nnew/z.txt\tDEFLATED\tZ\n",
       ZipArchive::Result::kEntryFailed},
      {"names left out",
       "x.txt\tDEFLATED\tfirst\n/abs.txt\tSTORED\tA\nx.txt\tDEFLATED\tsecond\n"
       "a\\..\\..\\y\tDEFLATED\tY\n",
       ZipArchive::Result::kDone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The helper uses fixed names and expects to create its work folders, so a case needs a
    // scratch folder of its own.
    Scratch scratch;
    const Extraction plain = extract_listed(scratch.path, c.listing, false);
    const Extraction padded = extract_listed(scratch.path, c.listing, true);
    // The plain run is held against the table and the padded run against the plain one, so a
    // difference shows which of the two went wrong.
    EXPECT_EQ(plain.result, c.result);
    EXPECT_EQ(padded.result, plain.result);
    EXPECT_EQ(padded.printed, plain.printed);
    EXPECT_EQ(padded.warnings, plain.warnings);
    EXPECT_EQ(padded.tree, plain.tree);
    EXPECT_EQ(padded.extracted, plain.extracted);
    if (c.result != ZipArchive::Result::kDone) {
      EXPECT_NE(plain.printed.find("ERROR: "), std::string::npos);
    }
  }
  // The padding itself comes out whole.
  Scratch scratch;
  const Extraction padded = extract_listed(scratch.path, "a.txt\tSTORED\tA\n", true);
  EXPECT_EQ(padded.result, ZipArchive::Result::kDone);
  // extract_listed drops the padding from its result, so the sizes are read from the folder
  // itself, which still exists while scratch lives.
  const std::string sizes =
      run_command("cd '" + scratch.path + "/padded-work/pad' && stat -c '%n %s' * | LC_ALL=C sort")
          .out;
  EXPECT_EQ(sizes, "0.bin 49152\n1.bin 49152\n2.bin 49152\n3.bin 49152\n");
}

// ---- Root files ------------------------------------------------------------------------------

TEST(Unpack, RootFileRules) {
  struct Case {
    const char* what;
    const char* suffix;
    std::string listing;
    bool ok;
    const char* root;
    // In this table 1 goes with a main.xml root and 2 with an fb2 root; 0 stands where the root is
    // a package or none was settled on.
    int32_t type;
    // The codes in the order reported, with a space after each, as Recorder writes them.
    const char* codes;
  };
  const std::string opf = "<package/>";
  // In the first case other.opf is a second package, so only the container can settle the choice;
  // without a container two packages are an error, as a later case shows. Names are matched
  // without regard to case ("c.OPF", "Main.XML"), and ".hidden.opf" does not count as a package.
  const Case cases[] = {
      {"container names OEBPS\\content.opf", "epub",
       "META-INF/container.xml\t" + container_naming("OEBPS\\content.opf") +
           "\nOEBPS/content.opf\t" + opf + "\nother.opf\t" + opf + "\n",
       true, "OEBPS/content.opf", 0, ""},
      {"container names a missing file: the single package", "epub",
       "META-INF/container.xml\t" + container_naming("missing.opf") + "\nb/one.opf\t" + opf + "\n",
       true, "b/one.opf", 0, ""},
      {"container names an empty file: the single package", "epub",
       "META-INF/container.xml\t" + container_naming("empty.opf") + "\nempty.txt\t\nb/one.opf\t" +
           opf + "\n",
       true, "b/one.opf", 0, ""},
      {"container leaving the work folder is ignored", "epub",
       "META-INF/container.xml\t" + container_naming("../../../etc/x.opf") + "\nin/p.opf\t" + opf +
           "\n",
       true, "in/p.opf", 0, ""},
      {"two packages and no container", "epub", "a.opf\t" + opf + "\nb/c.OPF\t" + opf + "\n", false,
       "", 0, "E21027 "},
      {"no package", "epub", "a.xhtml\t<html/>\n.hidden.opf\t" + opf + "\n", false, "", 0, ""},
      {"Main.XML is an XMDF source", "zip", "doc/Main.XML\t<x/>\n", true, "doc/Main.XML", 1, ""},
      {"one fb2", "zip", "book.fb2\t<x/>\n", true, "book.fb2", 2, ""},
      // The emptied root file then reports that none was found.
      {"two fb2: stops at the second", "zip", "a.fb2\t<x/>\nb.FB2\t<x/>\nc.txt\tc\n", false, "", 0,
       "E21029 E21025 "},
      {"two main.xml", "zip", "main.xml\t<x/>\nsub/MAIN.xml\t<x/>\n", false, "", 0,
       "E21026 E21025 "},
      {"nothing known in a zip", "zip", "a.txt\ta\n", false, "", 0, "E21025 "},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    // The suffix is part of the case: it decides whether the rules for EPUB files or those for
    // plain zip archives apply.
    const std::string source = scratch.path + "/book." + c.suffix;
    make_zip(source, c.listing);
    const Unpacked result = unpack(source, scratch.path);
    EXPECT_EQ(result.ok, c.ok) << c.what;
    EXPECT_EQ(result.root, c.root) << c.what;
    EXPECT_EQ(result.type, c.type) << c.what;
    EXPECT_EQ(result.codes, c.codes) << c.what;
    // The word "stops" in the description switches on this extra check, so keep it when rewording
    // that case. The second fb2 file is still written, but c.txt after it is not.
    if (std::string(c.what).find("stops") != std::string::npos) {
      EXPECT_EQ(result.files, "a.fb2\nb.FB2\n") << c.what;
    }
  }
}

TEST(Unpack, NestedEntriesMakeTheirFolders) {
  Scratch scratch;
  const std::string source = scratch.path + "/n.epub";
  // The archive has no entries for the folders a and a/b themselves; they must be derived from the
  // file name.
  make_zip(source, "a/b/c.xhtml\t<html/>\np.opf\t<package/>\n");
  const Unpacked result = unpack(source, scratch.path);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.files, "a/b/c.xhtml\np.opf\n");
}

TEST(Unpack, DumpFolderIsNamedAfterTheSourceAndReused) {
  Scratch scratch;
  ASSERT_EQ(mkdir((scratch.path + "/in").c_str(), 0700), 0);
  const std::string source = scratch.path + "/in/book.zip";
  make_zip(source, "main.xml\t<x/>\n");
  // The dump folder is the source path with "_dump" added. It is made beforehand with a file
  // inside to show that an existing folder is accepted and not emptied first.
  ASSERT_EQ(mkdir((source + "_dump").c_str(), 0700), 0);
  write_file(source + "_dump/kept.txt", "k");
  const Unpacked result = unpack(source, scratch.path, true);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.root, "main.xml");
  EXPECT_EQ(result.type, 1);
  EXPECT_EQ(result.files, "kept.txt\nmain.xml\n");
  EXPECT_FALSE(exists(source + "_dump"));  // cleanup removed it
}

TEST(Unpack, FolderSourcesCopyFilesAndFoldersOnly) {
  Scratch scratch;
  const std::string source = scratch.path + "/src";
  // The commands are joined with &&, so the one status checked covers the whole setup. The two
  // links point to a folder and a file outside the source.
  ASSERT_EQ(run_command("mkdir -p '" + source + "/d' '" + scratch.path + "/outside' && echo x > '" +
                        source + "/d/main.xml' && echo y > '" + source +
                        "/book.fb2' && echo s > '" + scratch.path + "/outside/secret' && ln -s '" +
                        scratch.path + "/outside' '" + source + "/dirlink' && ln -s '" +
                        scratch.path + "/outside/secret' '" + source + "/filelink'")
                .status,
            0);
  const Unpacked result = unpack(source, scratch.path);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.type, 1);  // only main.xml counts for folders
  // The list holds regular files, so a link that had been followed would appear as
  // "dirlink/secret" or "filelink".
  EXPECT_EQ(result.files, "book.fb2\nd/main.xml\n");
  EXPECT_EQ(result.root, "d/main.xml");
  // Checked after unpack has run its cleanup, so neither the copying nor the removal touched the
  // target of the links.
  EXPECT_TRUE(exists(scratch.path + "/outside/secret"));

  // A folder holding only an fb2 file is not recognised.
  const std::string fb2 = scratch.path + "/fb2only";
  ASSERT_EQ(run_command("mkdir -p '" + fb2 + "' && echo y > '" + fb2 + "/book.fb2'").status, 0);
  const Unpacked none = unpack(fb2, scratch.path);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.type, 0);
  EXPECT_EQ(none.codes, "E21025 ");

  // A second main.xml ends the listing, as in a zip: a third one does not
  // become the root file.
  const std::string three = scratch.path + "/three";
  ASSERT_EQ(run_command("mkdir -p '" + three + "/a' '" + three + "/b' '" + three +
                        "/c' && echo x > '" + three + "/a/main.xml' && echo x > '" + three +
                        "/b/main.xml' && echo x > '" + three + "/c/main.xml'")
                .status,
            0);
  const Unpacked several = unpack(three, scratch.path);
  EXPECT_FALSE(several.ok);
  // The second main.xml empties the root already found, which is why the general "none found" code
  // follows the specific one.
  EXPECT_EQ(several.root, "");
  EXPECT_EQ(several.codes, "E21026 E21025 ");
}

TEST(Unpack, RemovalNeverFollowsLinks) {
  Scratch scratch;
  const std::string work = scratch.path + "/work";
  // The link sits in a subfolder, so the removal meets it while descending. Its target lies beside
  // the work folder and holds a file whose loss would be noticed.
  ASSERT_EQ(run_command("mkdir -p '" + work + "/sub' '" + scratch.path + "/keep' && echo k > '" +
                        scratch.path + "/keep/file' && ln -s '" + scratch.path + "/keep' '" + work +
                        "/sub/link'")
                .status,
            0);
  EXPECT_TRUE(f_remove_work_tree(work.c_str()));
  EXPECT_FALSE(exists(work));
  EXPECT_EQ(read_file(scratch.path + "/keep/file"), "k\n");
}

// A folder of many files is emptied by several threads: every file goes,
// links among them are removed as links, and nested folders go too.
TEST(Unpack, RemovalEmptiesLargeAndNestedFolders) {
  Scratch scratch;
  const std::string work = scratch.path + "/work";
  ASSERT_EQ(run_command("mkdir -p '" + work + "/OEBPS' '" + work + "/a/b/c' '" + scratch.path +
                        "/keep' && echo k > '" + scratch.path + "/keep/file'")
                .status,
            0);
  // Puts 700 files into one folder, while a/b/c stays nested and nearly empty, so both shapes are
  // removed in the same call.
  for (int i = 0; i < 700; ++i) write_file(work + "/OEBPS/c" + std::to_string(i) + ".xhtml", "x");
  write_file(work + "/a/b/c/deep", "d");
  write_file(work + "/a/top", "t");
  // One link to a folder lies among the many files and one to a file lies in the nested part. Both
  // targets are outside the work folder and are read again after the removal.
  ASSERT_EQ(symlink((scratch.path + "/keep").c_str(), (work + "/OEBPS/zlink").c_str()), 0);
  ASSERT_EQ(symlink((scratch.path + "/keep/file").c_str(), (work + "/a/b/flink").c_str()), 0);
  EXPECT_TRUE(f_remove_work_tree(work.c_str()));
  EXPECT_FALSE(exists(work));
  EXPECT_EQ(read_file(scratch.path + "/keep/file"), "k\n");
  // A path that is no folder counts as removed and is left alone.
  EXPECT_TRUE(f_remove_work_tree((scratch.path + "/keep/file").c_str()));
  EXPECT_TRUE(f_remove_work_tree((scratch.path + "/absent").c_str()));
  EXPECT_EQ(read_file(scratch.path + "/keep/file"), "k\n");
}

TEST(Unpack, NoWorkFolderNoUnpacking) {
  Scratch scratch;
  const std::string source = scratch.path + "/b.epub";
  make_zip(source, "p.opf\t<package/>\n");
  Recorder recorder;
  // The base folder does not exist, so creating the work folder in it must fail. The importer is
  // driven directly here, because its state has to be looked at between unpack and cleanup.
  setenv("TMPDIR", (scratch.path + "/missing").c_str(), 1);
  OCFImport importer;
  importer.set_source_filename(u8(source), String::ENC_NONE);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(importer.unpack());
  const std::string printed = testing::internal::GetCapturedStdout();
  unsetenv("TMPDIR");
  EXPECT_NE(printed.find("ERROR: -1 Creating subdir: " + scratch.path + "/missing/tavo-"),
            std::string::npos)
      << printed;
  // With an empty work directory the cleanup that follows has nothing to delete; the tree below
  // confirms that the source is still there and nothing was added.
  EXPECT_TRUE(importer.get_work_directory().is_empty());
  importer.cleanup();
  EXPECT_EQ(tree(scratch.path), "b.epub\n");
}

TEST(Unpack, OutputNamesInTheWorkFolder) {
  Scratch scratch;
  setenv("TMPDIR", scratch.path.c_str(), 1);
  OCFImport importer;
  // This path serves only as a name: the outputs are built from "Tale" and no file is read.
  importer.set_source_filename(u8("/books/Tale.fb2"), String::ENC_NONE);
  importer.set_sub_source_name(u8("part2"));
  ASSERT_TRUE(importer.make_output_names(u8(".opf")));
  unsetenv("TMPDIR");
  const std::string folder = bytes_of(importer.get_work_directory());
  // The folder made for output names has another prefix than the "tavo-" one made for unpacking.
  EXPECT_EQ(folder.rfind(scratch.path + "/TAVO_TMP-", 0), 0u) << folder;
  // The name is the source without its suffix, a hyphen, the sub-source name and the given suffix:
  // "Tale" + "-" + "part2" + ".opf". The second output differs only in ending in ".xml".
  EXPECT_EQ(bytes_of(importer.get_html_filename()), folder + "/Tale-part2.opf");
  EXPECT_EQ(bytes_of(importer.get_second_output()), folder + "/Tale-part2.xml");
  // An existing output is deleted first.
  write_file(folder + "/Tale-part2.opf", "old");
  ASSERT_TRUE(importer.make_output_names(u8(".opf")));
  EXPECT_FALSE(exists(folder + "/Tale-part2.opf"));
  // With from-source, the source is the root file and its folder the work
  // folder.
  Import& base = importer;
  // From here the importer no longer names the temporary folder made earlier. That folder lies
  // inside scratch and is removed with it.
  ASSERT_TRUE(base.set_work_directory(String(), true));
  EXPECT_EQ(bytes_of(importer.get_html_filename()), "/books/Tale.fb2");
  EXPECT_EQ(bytes_of(importer.get_work_directory()), "/books");
}

TEST(Unpack, SourcesOfOtherKindsHaveNoDetector) {
  // The kind is told from the suffix, in any mix of capitals. A null result means that the source
  // is neither an EPUB file nor a zip archive by name.
  EXPECT_EQ(f_make_file_type_detector(u8("/x/book.txt"), u8("/w")), nullptr);
  // The detector returned is a temporary that lives until the end of the statement, so the pointer
  // from get may be compared here but must not be kept.
  EXPECT_NE(dynamic_cast<EPUBFileType*>(f_make_file_type_detector(u8("/x/b.EPUB"), u8("/w")).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<ZipFileType*>(f_make_file_type_detector(u8("/x/b.Zip"), u8("/w")).get()),
            nullptr);
}

}  // namespace
