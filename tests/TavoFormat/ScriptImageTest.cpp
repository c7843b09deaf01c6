// The compiled text and its image: compile-side operations and labels,
// dump / load / dump byte for byte, loads cut at every byte, the malformed
// images (one per kind of fault), the counts checked against a known image
// length, allocation failure while loading, and the independent reader
// tests/oracles/jsimage.py against `bookdump jsc -load`.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptListing.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

using Bytes = std::vector<unsigned char>;

const char* const kFixtures[] = {"program.js", "utf8.js", "empty.js"};

// Binary mode keeps the bytes as they are, line ends included, since the tests compare results
// derived from them.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/scripts/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// Two texts are compared through their listings, which gives a readable difference when a test
// fails.
std::string listing(const QLVInterpretText& text) {
  std::string out;
  f_list_interpret_text(text, out);
  return out;
}

// The engine is gone when this returns, so the text must own all it needs. The error details are
// dropped because callers only ask whether the script compiled.
bool compile(const std::string& source, QLVInterpretText& text) {
  ParseError error;
  QLVJavaScript engine;
  return engine.parse_text(d(source), text, error, nullptr);
}

// Code page 65001 is UTF-8. A vector without elements may have a null data pointer, hence the test
// before reading.
Bytes dump(const QLVInterpretText& text) {
  QLVStream stream;
  EXPECT_TRUE(text.dump(stream, 65001));
  Bytes out(stream.get_length());
  if (!out.empty()) stream.read(out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

// Loads the image in chunks of the given sizes (the rest in one last
// chunk); the load result, with 18 for an image that ends early.
int32_t load(const Bytes& image, QLVInterpretText& text, const std::vector<uint32_t>& cuts = {},
             uint32_t known_length = SLoadState::kUnknownLength) {
  // One state lives across all calls: it remembers where the last chunk stopped, even in the
  // middle of a number, so the next call can go on from there.
  SLoadState state;
  state.image_length = known_length;
  uint32_t at = 0;
  for (uint32_t cut : cuts) {
    // A cut larger than what is left is clipped, so at never passes the end of the image and
    // further cuts just give empty chunks.
    const uint32_t n = std::min<uint32_t>(cut, static_cast<uint32_t>(image.size()) - at);
    const int32_t r = text.load_binary(image.data() + at, n, 65001, state);
    if (r != 0) return r;
    at += n;
  }
  // This call is made even when no bytes are left, so the loader also has to accept an empty chunk
  // after a complete image.
  const int32_t r =
      text.load_binary(image.data() + at, static_cast<uint32_t>(image.size()) - at, 65001, state);
  if (r != 0) return r;
  // The loader answers 0 when it merely waits for more data, and only the state tells a finished
  // image from a short one. Using 18 here lets truncated images share a table with malformed ones.
  return state.is_complete() ? 0 : 18;
}

// Builds images by hand, field by field.
struct ImageWriter {
  Bytes b;
  // Most significant byte first: 1 is written as 00 00 00 01.
  ImageWriter& u32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<unsigned char>(v >> shift));
    return *this;
  }
  // Seven bits per byte, lowest group first, and the high bit marks the last byte, the reverse of
  // the usual LEB128 convention. 300 is written as 2C 82: its low seven bits are 2C, and the
  // remaining 2 gets the end mark. Zero takes the single byte 80.
  ImageWriter& sb(uint32_t v) {
    while (v >= 0x80) {
      b.push_back(static_cast<unsigned char>(v & 0x7F));
      v >>= 7;
    }
    b.push_back(static_cast<unsigned char>(v | 0x80));
    return *this;
  }
  // Only the version is a fixed 32-bit word; the rest are compact numbers. total is the sum of all
  // string bytes, without their length prefixes. The code page is written before it, although the
  // parameters come in the other order.
  ImageWriter& header(uint32_t decls, uint32_t funcs, uint32_t code, uint32_t strings,
                      uint32_t total = 0, uint32_t code_page = 65001) {
    return u32(1).sb(decls).sb(funcs).sb(code).sb(strings).sb(code_page).sb(total);
  }
  ImageWriter& text(const std::string& s) {
    sb(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

// Stands for no owner and no function. As a compact number it takes five bytes, 7F 7F 7F 7F 8F,
// the largest value that fits 32 bits.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// The operand count sits in the top byte and the opcode in the low bits, so opcode 1 with one
// operand is 0x01000001.
uint32_t head(uint32_t opcode, uint32_t operands) {
  return opcode | (operands << 24);
}

// ---- Compile side --------------------------------------------------------------

TEST(ScriptImage, LabelsResolveAtTheEnd) {
  QLVInterpretText text;
  uint32_t forward = 0;
  text.reserve_label(forward);
  text.start_instr(SQLVInstrOpCode(INSTR_JUMP, 1));
  // Until finalize_labels runs, the operand holds the label's number. Afterwards it holds a word
  // position.
  text.append_coded_arg(forward);
  text.start_instr(SQLVInstrOpCode(INSTR_RETURN, 1));
  text.append_coded_arg(0);
  text.set_label(forward);
  text.finalize_labels();
  ASSERT_FALSE(text.has_failed());
  // Two instructions of two words each precede the label, so it resolves to 4, one past the last
  // word. The end of the code is a valid jump target.
  EXPECT_EQ(text.code_word(1), 4u);

  // A jump to a label never set fails the text; so does a number beyond
  // the table.
  for (uint32_t bad : {0u, 5u}) {
    QLVInterpretText unset;
    uint32_t label = 0;
    unset.reserve_label(label);
    unset.start_instr(SQLVInstrOpCode(INSTR_JUMP_IF_FALSE, 1));
    unset.append_coded_arg(bad);
    unset.finalize_labels();
    EXPECT_TRUE(unset.has_failed()) << bad;
    // A failed text must refuse to dump and leave the stream untouched, so that no partial image
    // can be taken for a good one.
    QLVStream stream;
    EXPECT_FALSE(unset.dump(stream, 65001));
    EXPECT_EQ(stream.get_length(), 0u);
  }

  // Without labels the code is not walked: a jump keeps its operand.
  QLVInterpretText plain;
  plain.start_instr(SQLVInstrOpCode(INSTR_JUMP, 1));
  plain.append_coded_arg(99);
  plain.finalize_labels();
  EXPECT_FALSE(plain.has_failed());
  // 99 matches no label, so walking the code would have failed this text.
  EXPECT_EQ(plain.code_word(1), 99u);
}

TEST(ScriptImage, StringsAndDeclarations) {
  QLVInterpretText text;
  EXPECT_EQ(text.store_string(d("a"), false, true), 0u);
  EXPECT_EQ(text.store_string(d("a"), false, true), 0u);
  // The second argument is part of the match: the same text with the other flag gets an entry of
  // its own.
  EXPECT_EQ(text.store_string(d("a"), true, true), 1u);
  EXPECT_EQ(text.store_string(d("b"), false, false), 2u);
  EXPECT_EQ(text.store_string(d("c"), false, true), 3u);
  EXPECT_EQ(text.store_string(d("d"), false, true), 4u);
  // "a" (index 1) has left the window of the last three.
  EXPECT_EQ(text.store_string(d("a"), false, true), 5u);
  // Stored strings are copies: the caller's bytes may go away.
  std::string scratch = "transient";
  const uint32_t index = text.store_string(d(scratch), false, false);
  // Overwriting with the same length reuses the buffer, so a borrowed pointer would now read as a
  // row of x.
  scratch.assign(scratch.size(), 'x');
  EXPECT_EQ(text.string_at(index).cpp_str(), "transient");

  uint32_t function = 0;
  // The declaration reserves the function's index before its body is known, so inner declarations
  // can name it as their owner. The definition is stored under that index later.
  text.declare_object(SDeclaration{kNone, DECL_FUNCTION, 0, kNone}, &function);
  text.declare_object(SDeclaration{function, DECL_VARIABLE, 2, kNone}, nullptr);
  text.store_function_definition(function, SFunctionDesc{0, 0});
  ASSERT_EQ(text.declaration_count(), 2u);
  EXPECT_EQ(text.declaration(0).function, function);
  EXPECT_EQ(text.function_count(), 1u);
}

TEST(ScriptImage, CompileSurvivesAllocationFailure) {
  const std::string source = read_fixture("program.js");
  QLVInterpretText reference;
  ASSERT_TRUE(compile(source, reference));
  const std::string expected = listing(reference);
  const StrDescriptor bytes = d(source);
  // The loop has no upper bound and ends at the first count where the whole compile succeeds.
  for (long n = 0;; ++n) {
    QLVInterpretText text;
    ParseError error;
    QLVJavaScript engine;
    bool ok;
    {
      AllocationFailureScope failure(n);
      ok = engine.parse_text(bytes, text, error, nullptr);
    }
    if (ok) {
      // Success alone is not enough. If the compiler ignored a failed allocation, it would report
      // success with something missing, and this comparison would show it.
      EXPECT_EQ(listing(text), expected) << n;
      break;
    }
    // A failure must be reported as lack of memory, not as a syntax error in a correct script.
    EXPECT_EQ(error.code, ParseError::PE_MEMORY) << n;
  }
}

// ---- Round trips -----------------------------------------------------------------

TEST(ScriptImage, DumpLoadDumpIsByteIdentical) {
  for (const char* name : kFixtures) {
    QLVInterpretText text;
    ASSERT_TRUE(compile(read_fixture(name), text)) << name;
    const Bytes image = dump(text);
    QLVInterpretText loaded;
    ASSERT_EQ(load(image, loaded), 0) << name;
    EXPECT_EQ(dump(loaded), image) << name;
    // Comparing the bytes alone would miss a field that dump never writes. The listing compares
    // the loaded text with the compiled one.
    EXPECT_EQ(listing(loaded), listing(text)) << name;
  }
}

TEST(ScriptImage, EveryCutLoadsTheSame) {
  for (const char* name : kFixtures) {
    QLVInterpretText text;
    ASSERT_TRUE(compile(read_fixture(name), text));
    const Bytes image = dump(text);
    const std::string expected = listing(text);
    // Both ends are included, so an empty first chunk and an empty last chunk are tried along with
    // every split inside a field.
    for (uint32_t cut = 0; cut <= image.size(); ++cut) {
      QLVInterpretText loaded;
      ASSERT_EQ(load(image, loaded, {cut}), 0) << name << " cut at " << cut;
      EXPECT_EQ(listing(loaded), expected) << name << " cut at " << cut;
    }
    // One byte at a time.
    QLVInterpretText bytewise;
    // Here every field longer than a byte is split at each of its bytes, so the loader must keep
    // partial numbers and strings between calls.
    ASSERT_EQ(load(image, bytewise, std::vector<uint32_t>(image.size(), 1)), 0) << name;
    EXPECT_EQ(listing(bytewise), expected) << name;
    // With the length known, as the server-page loader knows it.
    QLVInterpretText known;
    // A known length turns on the check of the counts, which must not refuse a correct image.
    ASSERT_EQ(load(image, known, {}, static_cast<uint32_t>(image.size())), 0) << name;
  }
}

TEST(ScriptImage, BodyEndingAtTheEndOfTheCodeLoads) {
  // function f() { return 1 } as the last thing: body [2, 4), code count 4;
  // and an empty body sitting at the very end.
  for (uint32_t start : {2u, 4u}) {
    ImageWriter w;
    // The function is given as start and length: 2 and 2 in the first round, 4 and 0 in the
    // second. A range check that demands a start below the code count would wrongly refuse the
    // empty body.
    w.header(1, 1, 4, 1, 1).sb(kNone).sb(DECL_FUNCTION).sb(0).sb(0).sb(start).sb(4 - start);
    w.u32(head(INSTR_JUMP, 1)).u32(4).u32(head(INSTR_RETURN, 1)).u32(0).text("f");
    QLVInterpretText text;
    EXPECT_EQ(load(w.b, text), 0) << start;
  }
}

TEST(ScriptImage, StringsInAnotherCodePageBecomeUtf8) {
  ImageWriter w;
  // The declared total of 4 counts bytes in the image's own code page. The converted text takes 5,
  // so storage for strings cannot be sized from the total alone.
  w.header(0, 0, 2, 1, 4, 1252).u32(head(INSTR_PUSH_STRING_LIT, 1)).u32(0);
  w.sb(4).b.insert(w.b.end(), {'c', 'a', 'f', 0xE9});
  QLVInterpretText text;
  ASSERT_EQ(load(w.b, text), 0);
  EXPECT_EQ(text.string_at(0).cpp_str(), "caf\xC3\xA9");
}

// ---- Malformed images ------------------------------------------------------------

struct BadImage {
  const char* name;
  Bytes image;
  int32_t code;
};

// Both the loader test and the comparison with the independent reader use this table, so a new row
// has to hold for both.
std::vector<BadImage> bad_images() {
  std::vector<BadImage> rows;
  auto add = [&](const char* name, const ImageWriter& w, int32_t code) {
    rows.push_back({name, w.b, code});
  };
  // RETURN with operand 0 is the smallest valid code used here, so that rows about other faults do
  // not fail because of their instructions.
  const uint32_t ret0[2] = {head(INSTR_RETURN, 1), 0};
  // Wraps plain code words in a correct header. Each string is the single letter "s", which is why
  // the count also serves as the total.
  auto code_image = [&](std::vector<uint32_t> code, uint32_t strings = 0) {
    ImageWriter w;
    w.header(0, 0, static_cast<uint32_t>(code.size()), strings, strings);
    for (uint32_t word : code) w.u32(word);
    for (uint32_t i = 0; i < strings; ++i) w.text("s");
    return w;
  };
  {
    ImageWriter w;
    // The header is written out by hand because header() always writes version 1. A wrong version
    // has its own code, 17, while the other faults give 18.
    w.u32(2).sb(0).sb(0).sb(0).sb(0).sb(65001).sb(0);
    add("version 2", w, 17);
  }
  {
    ImageWriter w;
    w.header(1, 0, 0, 1, 1).sb(kNone).sb(3).sb(0).sb(kNone).text("x");
    add("declaration kind 3", w, 18);
  }
  {
    ImageWriter w = code_image({ret0[0], ret0[1]});
    w.b.push_back(0);
    add("trailing byte", w, 18);
  }
  {
    ImageWriter w;
    w.header(1, 0, 0, 1, 1).sb(kNone).sb(DECL_VARIABLE).sb(1).sb(kNone).text("x");
    add("name beyond the strings", w, 18);
  }
  {
    ImageWriter w;
    w.header(1, 0, 0, 1, 1).sb(0).sb(DECL_VARIABLE).sb(0).sb(kNone).text("x");
    add("owner beyond the functions", w, 18);
  }
  {
    ImageWriter w;
    w.header(1, 1, 0, 1, 1).sb(kNone).sb(DECL_FUNCTION).sb(0).sb(1).sb(0).sb(0).text("x");
    add("function index beyond the functions", w, 18);
  }
  {
    ImageWriter w;
    // Start 1 plus length 2 ends at 3, past the two code words.
    w.header(0, 1, 2, 0).sb(1).sb(2).u32(ret0[0]).u32(ret0[1]);
    add("function beyond the code", w, 18);
  }
  {
    ImageWriter w;
    w.u32(1);
    // The value is only zero; the fault is the length, since five bytes are enough for any 32-bit
    // number.
    w.b.insert(w.b.end(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x80});
    add("six-byte number", w, 18);
  }
  {
    ImageWriter w;
    w.u32(1);
    // The fifth byte carries five bits on top of the 28 before it, which makes 33. With 8F in its
    // place the number would just fit.
    w.b.insert(w.b.end(), {0x7F, 0x7F, 0x7F, 0x7F, 0x9F});
    add("number beyond 32 bits", w, 18);
  }
  add("opcode 0", code_image({head(0, 0)}), 18);
  add("opcode 15", code_image({head(15, 1), 0}), 18);
  add("RESOLVE with an operand", code_image({head(INSTR_RESOLVE, 1), 0}), 18);
  add("DOUBLE with one operand", code_image({head(INSTR_PUSH_DOUBLE_LIT, 1), 0}), 18);
  add("call with operator 30", code_image({head(INSTR_OPERATOR, 2), 30, 1}), 18);
  add("operands past the end", code_image({head(INSTR_RETURN, 1)}), 18);
  // Target 3 is the operand of the second instruction, which starts at word 2. Checking the target
  // against the code length alone would let it pass.
  add("jump into an instruction",
      code_image({head(INSTR_JUMP, 1), 3, head(INSTR_PUSH_INT_LIT, 1), 7}), 18);
  // With two words of code, target 2 would be the permitted end and 3 is the first bad one.
  add("jump past the end", code_image({head(INSTR_JUMP, 1), 3}), 18);
  add("string operand outside the table", code_image({head(INSTR_PUSH_STRING_LIT, 1), 1}, 1), 18);
  add("identifier operand outside the table", code_image({head(INSTR_PUSH_IDENT_LIT, 1), 0}), 18);
  {
    // A function body [2, 6) whose jump leaves it for the top level.
    ImageWriter w;
    // The body covers words 2 to 5. The jump at word 0 goes to 6, the end of the code, which is
    // allowed; the one at word 2 goes to 0, which is in the code but outside the body.
    w.header(0, 1, 6, 0).sb(2).sb(4);
    for (uint32_t word : {head(INSTR_JUMP, 1), 6u, head(INSTR_JUMP, 1), 0u, ret0[0], ret0[1]})
      w.u32(word);
    add("jump out of its function", w, 18);
  }
  {
    ImageWriter w;
    // The body starts at word 1, the operand of the first jump.
    w.header(0, 1, 4, 0).sb(1).sb(2);
    for (uint32_t word : {head(INSTR_JUMP, 1), 4u, ret0[0], ret0[1]}) w.u32(word);
    add("function starting inside an instruction", w, 18);
  }
  {
    ImageWriter w = code_image({ret0[0], ret0[1]});
    // The loader sees no fault here and just waits for the last byte; the 18 comes from the
    // incomplete state.
    w.b.resize(w.b.size() - 1);
    add("cut in the code", w, 18);
  }
  {
    ImageWriter w;
    w.header(0, 0, 0, 1, 5).sb(5).b.push_back('a');
    add("cut in a string", w, 18);
  }
  {
    ImageWriter w;
    w.u32(1).sb(0).sb(0);
    add("cut in the header", w, 18);
  }
  add("nothing at all", ImageWriter(), 18);
  return rows;
}

TEST(ScriptImage, MalformedImagesFailCleanly) {
  for (const BadImage& row : bad_images()) {
    QLVInterpretText text;
    EXPECT_EQ(load(row.image, text), row.code) << row.name;
    if (text.has_failed()) {
      // A failed text takes nothing more. (An image that merely ends early
      // is refused by the caller, which sees no final state.)
      SLoadState again;
      // Zero bytes and a fresh state are passed, so the refusal can only come from the text
      // itself.
      EXPECT_EQ(text.load_binary(row.image.data(), 0, 65001, again), 28) << row.name;
    }
  }
}

TEST(ScriptImage, LoadStates) {
  QLVInterpretText text;
  ASSERT_TRUE(compile("x = 1", text));
  const Bytes image = dump(text);
  SLoadState state;
  // A text that already holds compiled code cannot be loaded into; loading needs a fresh one.
  EXPECT_EQ(text.load_binary(image.data(), static_cast<uint32_t>(image.size()), 65001, state), 28);
  QLVInterpretText fresh;
  SLoadState odd;
  // The state belongs to the caller, so the loader must refuse a value it does not know instead of
  // reading on.
  odd.state = 6;
  EXPECT_EQ(fresh.load_binary(image.data(), 4, 65001, odd), 27);
}

TEST(ScriptImage, CountsMustFitAKnownLength) {
  // Counts claiming more than the image holds fail before any allocation.
  struct Row {
    const char* name;
    uint32_t decls, funcs, code, strings, total;
  } rows[] = {
      {"declarations", 1000, 0, 0, 0, 0},    {"functions", 0, 1000, 0, 0, 0},
      {"code", 0, 0, 0x3FFFFFFF, 0, 0},      {"strings", 0, 0, 0, 1000, 0},
      {"string bytes", 0, 0, 0, 1, 4000000},
  };
  for (const Row& row : rows) {
    ImageWriter w;
    w.header(row.decls, row.funcs, row.code, row.strings, row.total);
    // Each 80 byte is a compact zero, so the padding gives the loader well-formed numbers to read.
    // The claimed counts still exceed what these 64 bytes can hold.
    w.b.resize(w.b.size() + 64, 0x80);
    QLVInterpretText text;
    int32_t result;
    {
      // The very first allocation would fail with code 1, so getting 18 proves that the counts are
      // checked before memory is requested.
      AllocationFailureScope failure(0);
      result = load(w.b, text, {}, static_cast<uint32_t>(w.b.size()));
    }
    EXPECT_EQ(result, 18) << row.name;
  }
  // A string longer than what remains of a known image.
  ImageWriter w;
  // The total of 3 matches the bytes present, so the header passes and the fault shows only at the
  // string's own length of 1000.
  w.header(0, 0, 0, 1, 3).sb(1000).b.insert(w.b.end(), {'a', 'b', 'c'});
  QLVInterpretText text;
  EXPECT_EQ(load(w.b, text, {}, static_cast<uint32_t>(w.b.size())), 18);
}

TEST(ScriptImage, HugeCountsWithoutALengthGrowAsDataArrives) {
  ImageWriter w;
  // Without a length these counts cannot be checked against anything. Reserving 0x3FFFFFFF words
  // up front would ask for about 4 GB for an image of a few bytes.
  w.header(0, 0, 0x3FFFFFFF, 0x3FFFFFFF, 0xFFFFFFF0);
  w.u32(head(INSTR_RETURN, 1)).u32(0);
  QLVInterpretText text;
  SLoadState state;
  // Calls the loader directly, since the load helper would turn the unfinished state into 18.
  ASSERT_EQ(text.load_binary(w.b.data(), static_cast<uint32_t>(w.b.size()), 65001, state), 0);
  EXPECT_FALSE(state.is_complete());
  EXPECT_EQ(text.code_count(), 2u);
}

TEST(ScriptImage, LoadSurvivesAllocationFailure) {
  QLVInterpretText reference;
  ASSERT_TRUE(compile(read_fixture("program.js"), reference));
  const Bytes image = dump(reference);
  const std::string expected = listing(reference);
  for (long n = 0;; ++n) {
    QLVInterpretText text;
    int32_t result;
    {
      AllocationFailureScope failure(n);
      // The cut in the middle makes allocations fail in the second call as well, when the text
      // already holds part of the image.
      result = load(image, text, {static_cast<uint32_t>(image.size() / 2)});
    }
    if (result == 0) {
      EXPECT_EQ(listing(text), expected);
      break;
    }
    // Lack of memory must not look like a malformed image, which would give 18.
    EXPECT_EQ(result, 1) << n;
    EXPECT_TRUE(text.has_failed());
  }
}

// ---- The independent reader ----------------------------------------------------

class ScriptImageOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/jsimage-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override { testsupport::run_command("rm -rf '" + dir_ + "'"); }

  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    // The stream is closed when the function returns, so the whole file is on disk before another
    // process opens the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Error output is dropped, so tests compare only the exit status and what goes to standard
  // output.
  static testsupport::CommandRun oracle(const std::string& path) {
    return testsupport::run_command("'" + std::string(PYTHON3_EXECUTABLE) + "' '" + ORACLES_DIR +
                                    "/jsimage.py' '" + path + "' 2>/dev/null");
  }
  static testsupport::CommandRun bookdump(const std::string& args) {
    return testsupport::run_command("'" + std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump' jsc " +
                                    args + " 2>/dev/null");
  }

  std::string dir_;
};

TEST_F(ScriptImageOracle, SameListingAsTheTool) {
  for (const char* name : kFixtures) {
    QLVInterpretText text;
    ASSERT_TRUE(compile(read_fixture(name), text));
    const std::string path = write(std::string(name) + ".img", dump(text));
    const auto listed = oracle(path);
    const auto loaded = bookdump("-load '" + path + "'");
    const auto split = bookdump("-load -split 11 '" + path + "'");
    ASSERT_EQ(listed.status, 0) << name;
    ASSERT_EQ(loaded.status, 0) << name;
    EXPECT_EQ(listed.out, loaded.out) << name;
    EXPECT_EQ(split.out, loaded.out) << name;
    // Agreement between the two readers shows only that they read the image alike. This line ties
    // both to the text it was dumped from.
    EXPECT_EQ(listed.out, listing(text)) << name;
  }
}

TEST_F(ScriptImageOracle, ToolCompilesAndWritesTheImage) {
  const std::string source = std::string(TEST_DATA_DIR) + "/scripts/program.js";
  const std::string image = dir_ + "/program.img";
  // This run prints the listing and also writes the image that the next run loads, so the order
  // matters and a failure here ends the test.
  const auto compiled = bookdump("-image '" + image + "' '" + source + "'");
  ASSERT_EQ(compiled.status, 0);
  const auto loaded = bookdump("-load '" + image + "'");
  EXPECT_EQ(compiled.out, loaded.out);
  // A script that does not parse gives status 1 and an error line on standard output in place of a
  // listing.
  const auto failed = bookdump("'" + write("bad.js", Bytes{'x', ' ', '=', ' ', '0', '9'}) + "'");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "error 9 1 6 09\n");
  const auto named =
      bookdump("-name f '" + write("body.js", Bytes{'r', 'e', 't', 'u', 'r', 'n'}) + "'");
  EXPECT_EQ(named.status, 0);
  // Only the declaration and function lines are searched for, so the rest of the listing may
  // change without breaking this test.
  EXPECT_NE(named.out.find("decl 0 -1 2 0 0\nfunc 0 0 2\n"), std::string::npos) << named.out;
}

TEST_F(ScriptImageOracle, BothRefuseMalformedImages) {
  int i = 0;
  for (const BadImage& row : bad_images()) {
    // Files are numbered because the row names contain spaces and are meant for messages.
    const std::string path = write("bad" + std::to_string(i++) + ".img", row.image);
    const auto listed = oracle(path);
    const auto loaded = bookdump("-load '" + path + "'");
    // Both programs must agree on the code, not just on refusing. This includes truncated images,
    // where each has to notice by itself that the data ended too early.
    const std::string expected = "error " + std::to_string(row.code) + "\n";
    EXPECT_EQ(listed.status, 1) << row.name;
    EXPECT_EQ(listed.out, expected) << row.name;
    EXPECT_EQ(loaded.status, 1) << row.name;
    EXPECT_EQ(loaded.out, expected) << row.name;
  }
}

}  // namespace
