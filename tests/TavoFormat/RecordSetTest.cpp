// Record sets and record-set fields as script objects: driven through the
// script engine's heap and operand stack as the interpreter drives them,
// and from book scripts that the interpreter runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DictionaryFixture.h"
#include "Foundation/Language.h"
#include "Foundation/Memory.h"
#include "ScriptRunSupport.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/JavaScriptWords.h"
#include "TavoFormat/MSQLRequest.h"
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/RecordSet.h"

namespace {

using namespace dictionarytest;

// Run-time error codes of the interpreter.
constexpr int32_t kOk = 0;
constexpr int32_t kNoMemory = 1;
constexpr int32_t kUnknownMember = 4;
constexpr int32_t kInvalidType = 9;
constexpr int32_t kNotImplemented = 15;
constexpr int32_t kException = 28;

StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// The dictionary book, a request over its main table that takes every
// entry, and a record set over it in a script heap (positioned on the
// first entry), called through an operand stack.
struct Fixture {
  WesternBook book;
  EBookPDBDocument* document = nullptr;
  EmbeddedIndex* main = nullptr;
  MSQLRequest* request = nullptr;
  QLVInterpretHeap heap;
  QLVInterpretStack stack;
  QLVInterpretRef records_ref;
  RecordSet* records = nullptr;

  Fixture() {
    book.builder.set_field(96, f_find_lid("en", 2));
    EXPECT_EQ(EBookPDBDocument::open_document(book.builder.database().release(), document, 1252),
              OPEN_OK);
    EmbeddedObject* object = document->get_object(sd("special_table=default"), nullptr);
    main = EBookDocument::s_get_as_index(object);
    object->release();
    request = new MSQLRequest();
    request->set_main_table(main);
    EXPECT_TRUE(request->push_primarykey_operand_everything(false).ok());
    stack.set_heap(&heap);
    leid start;
    start.at_beginning = true;
    EXPECT_EQ(request->get_recordset(start, heap, records_ref), kOk);
    const QLVIObject* held = heap.get_object(records_ref);
    records = held != nullptr ? dynamic_cast<RecordSet*>(held->object) : nullptr;
  }
  ~Fixture() {
    heap.remove_reference(result);
    stack.empty();
    heap.remove_reference(records_ref);
    if (request) request->release();
    if (main) main->release();
    if (document) document->release();
  }

  // The text of a value, as a script would print it.
  std::string text(const QLVInterpretRef& value) {
    StrDescriptor out;
    return heap.string_from(value, out, false) == kOk ? out.cpp_str() : "<no text>";
  }

  // A member of an object as the interpreter finds it: by the word of its
  // name (a numeric member by its number); the member's error in error.
  QLVIObject member(ScriptableObject* object, const std::string& name, int32_t& error) {
    QLVIObject m(object, QLVIObject::kSelf, 0, 0);
    SUnifiedIdentifier id;
    id.set_name(sd(name));
    error = object->find_member(id, m, false);
    return m;
  }
  QLVIObject element(ScriptableObject* object, uint32_t n, int32_t& error) {
    QLVIObject m(object, QLVIObject::kSelf, 0, 0);
    SUnifiedIdentifier id;
    id.code = QLVIObject::kNumericMember | n;
    error = object->find_member(id, m, false);
    return m;
  }

  // Reads a member: its text, or "error N".
  std::string read(const QLVIObject& m) {
    QLVInterpretRef out;
    const int32_t error = m.object->get_state(m, heap, out, REF_EMPTY);
    const std::string answer = error == kOk ? text(out) : "error " + std::to_string(error);
    heap.remove_reference(out);
    return answer;
  }
  std::string read(const std::string& name) {
    int32_t error = 0;
    const QLVIObject m = member(records, name, error);
    return error == kOk ? read(m) : "unknown " + std::to_string(error);
  }
  std::string orth() { return read("orth"); }

  // Calls a method of the record set with text arguments pushed on the
  // operand stack (the first deepest); the result stays in result (released
  // by the next call) and the stack is left as it was.
  int32_t call(const std::string& name, const std::vector<std::string>& arguments) {
    push(arguments);
    return invoke(name, static_cast<uint32_t>(arguments.size()));
  }
  void push(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) {
      QLVInterpretRef value;
      EXPECT_EQ(heap.create_string_value(sd(a), value), kOk);
      EXPECT_EQ(stack.push_data_ref(value), kOk);
    }
  }
  // Calls with the top count operands as arguments and pops them.
  int32_t invoke(const std::string& name, uint32_t count) {
    heap.remove_reference(result);
    int32_t error = 0;
    const QLVIObject m = member(records, name, error);
    if (error == kOk) error = records->execute_method(m, count, stack, result);
    stack.pop(nullptr, count);
    return error;
  }
  std::string result_text() { return result.is_empty() ? "<empty>" : text(result); }
  // The field the last call answered.
  RecordSetField* result_field() {
    const QLVIObject* held = heap.get_object(result);
    return held != nullptr ? dynamic_cast<RecordSetField*>(held->object) : nullptr;
  }

  QLVInterpretRef result;
};

TEST(RecordSet, MembersAreTheWordsOfTheScriptWordTable) {
  const struct {
    const char* name;
    uint32_t code;
  } kWords[] = {
      {"language", WORD_LANGUAGE},
      {"gramgrp", WORD_GRAMGRP},
      {"orth", WORD_ORTH},
      {"format", WORD_FORMAT},
      {"Formatted", WORD_FORMATTED},
      {"MoveNext", WORD_MOVE_NEXT},
      {"MovePrevious", WORD_MOVE_PREVIOUS},
      {"BOF", WORD_BOF},
      {"EOF", WORD_EOF},
      {"MoveFirst", WORD_MOVE_FIRST},
      {"MoveLast", WORD_MOVE_LAST},
      {"anchor", WORD_ANCHOR},
      {"url", WORD_URL},
      {"FindFirst", WORD_FIND_FIRST},
      {"FindNext", WORD_FIND_NEXT},
      {"MoveRandom", WORD_MOVE_RANDOM},
      {"Infl", WORD_INFL},
      {"Value", WORD_VALUE},
      {"Count", WORD_COUNT},
      {"Fields", WORD_FIELDS},
  };
  for (const auto& w : kWords) {
    uint32_t code = 0;
    EXPECT_TRUE(f_find_javascript_word(reinterpret_cast<const unsigned char*>(w.name),
                                       static_cast<uint32_t>(std::strlen(w.name)), code))
        << w.name;
    EXPECT_EQ(code, w.code) << w.name;
  }
}

TEST(RecordSet, WalksAndReadsTheCurrentEntry) {
  Fixture f;
  ASSERT_NE(f.records, nullptr);
  EXPECT_TRUE(f.records->can_cast_to(NSOT_NONE));
  EXPECT_EQ(f.read("BOF"), "false");
  const std::string first = f.orth();
  EXPECT_EQ(first, f.book.main_entries[0].key);
  EXPECT_EQ(f.call("MoveNext", {}), kOk);
  EXPECT_TRUE(f.result.is_empty());  // nothing returned
  EXPECT_EQ(f.orth(), f.book.main_entries[1].key);
  EXPECT_EQ(f.call("MovePrevious", {}), kOk);
  EXPECT_EQ(f.orth(), first);
  // Methods take no arguments; MoveLast is unknown.
  EXPECT_EQ(f.call("MoveNext", {"x"}), kInvalidType);
  EXPECT_EQ(f.call("MoveLast", {}), kUnknownMember);
  EXPECT_EQ(f.read(QLVIObject(f.records, QLVIObject::kSelf, 0, 0)), "[Object RecordSet]");
  EXPECT_EQ(f.read("language"), "en");
  EXPECT_EQ(f.read("gramgrp"), "undefined");

  // FindFirst on the key column gives a boolean; another column is not
  // implemented, a missing argument is refused.
  EXPECT_EQ(f.call("FindFirst", {"orth", "run"}), kOk);
  EXPECT_EQ(f.result.kind(), REF_BOOLEAN);
  EXPECT_EQ(f.result_text(), "true");
  EXPECT_EQ(f.orth(), "run");
  EXPECT_EQ(f.call("FindFirst", {"pos", "run"}), kNotImplemented);
  EXPECT_EQ(f.call("FindFirst", {"orth"}), kInvalidType);
  EXPECT_EQ(f.call("FindNext", {"orth", "run"}), kOk);
  EXPECT_EQ(f.result_text(), "false");  // the next entry is another key
  ASSERT_EQ(f.call("FindFirst", {"orth", "run"}), kOk);

  // Columns by name: a text column, a number column, a linked key table.
  EXPECT_EQ(f.read("pos"), "verb");
  EXPECT_EQ(f.read("num"), "[Object RecordSetProperty]");
  EXPECT_EQ(f.call("Formatted", {}), kOk);
  EXPECT_EQ(f.result_text(), "run (verb)");
  EXPECT_EQ(f.read("format"), "orth (pos)");
  EXPECT_EQ(f.read("nosuchcolumn"), "unknown 4");
  ASSERT_EQ(f.call("FindFirst", {"orth", "great"}), kOk);
  EXPECT_EQ(f.read("syn"), "big");

  // Infl: the inflected form by rule name.
  EXPECT_EQ(f.call("FindFirst", {"orth", "pony"}), kOk);
  EXPECT_EQ(f.call("Infl", {"y-plural"}), kOk);
  EXPECT_EQ(f.result_text(), "ponies");
  EXPECT_EQ(f.call("Infl", {}), kInvalidType);

  // At the end: EOF, orth fails, columns read undefined.
  EXPECT_EQ(f.call("FindFirst", {"orth", "zzz"}), kOk);
  EXPECT_EQ(f.result_text(), "false");
  EXPECT_EQ(f.read("EOF"), "true");
  EXPECT_EQ(f.orth(), "error " + std::to_string(kException));
  EXPECT_EQ(f.read("pos"), "undefined");
}

TEST(RecordSet, FieldsKeepTheirEntry) {
  Fixture f;
  ASSERT_NE(f.records, nullptr);
  ASSERT_EQ(f.call("FindFirst", {"orth", "run"}), kOk);
  ASSERT_EQ(f.call("Fields", {"num"}), kOk);
  RecordSetField* field = f.result_field();
  ASSERT_NE(field, nullptr);
  QLVInterpretRef field_ref;
  f.heap.duplicate_reference(f.result, field_ref);
  EXPECT_EQ(field->get_recordset(), f.records);
  EXPECT_EQ(f.text(field_ref), "[Object RecordSetField]");
  auto read = [&](const std::string& name) {
    int32_t error = 0;
    const QLVIObject m = f.member(field, name, error);
    return error == kOk ? f.read(m) : "unknown " + std::to_string(error);
  };
  auto value = [&](uint32_t n) {
    int32_t error = 0;
    const QLVIObject m = f.element(field, n, error);
    return error == kOk ? f.read(m) : "unknown " + std::to_string(error);
  };
  EXPECT_EQ(read("Count"), "3");
  EXPECT_EQ(value(1), "[Object RecordSetProperty]");
  EXPECT_EQ(value(3), "undefined");
  EXPECT_EQ(read("anchor"), "unknown 4");  // the field itself has no anchor
  // The record set moves on; the field still reads the entry it was made on.
  EXPECT_EQ(f.call("MoveNext", {}), kOk);
  EXPECT_NE(f.orth(), "run");
  EXPECT_EQ(read("Count"), "3");
  // Anchors of a number column: the value, the table, the record set's
  // entry, the tag and the value number.
  int32_t error = 0;
  QLVIObject m = f.element(field, 1, error);
  ASSERT_EQ(error, kOk);
  SUnifiedIdentifier anchor;
  anchor.set_name(sd("anchor"));
  ASSERT_EQ(field->find_member(anchor, m, false), kOk);
  EXPECT_EQ(field->find_member(anchor, m, false), kUnknownMember);  // has a code already
  const std::string expected =
      "##-pos8-tableid" + std::to_string(f.book.main) + "-entry" +
      std::to_string(f.main->make_xlink(f.records->get_state_of_walk().position)) + "-sub12.1";
  EXPECT_EQ(f.read(m), expected);
  // A field has no methods.
  QLVInterpretRef out;
  EXPECT_EQ(field->execute_method(m, 0, f.stack, out), kUnknownMember);

  // A field of an entry without the column counts 0.
  ASSERT_EQ(f.call("FindFirst", {"orth", "cat"}), kOk);
  ASSERT_EQ(f.call("Fields", {"num"}), kOk);
  field = f.result_field();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(read("Count"), "0");
  EXPECT_EQ(read("Value"), "undefined");
  // A name that is no column gives undefined.
  EXPECT_EQ(f.call("Fields", {"nosuch"}), kOk);
  EXPECT_EQ(f.result.kind(), REF_UNDEFINED);
  // Releasing the first field deletes it; the record set stays alive.
  f.heap.remove_reference(field_ref);
  EXPECT_EQ(f.orth(), "cat");
}

TEST(RecordSet, TheHeapOwnsRecordSetsAndTheirFields) {
  Fixture f;
  ASSERT_NE(f.records, nullptr);
  // The fixture and the record set each hold the request.
  EXPECT_EQ(f.request->get_reference_count(), 2);
  ASSERT_EQ(f.call("Fields", {"num"}), kOk);
  QLVInterpretRef field;
  f.heap.move_reference(f.result, field);
  // Without its own value the record set lives on in the field.
  f.heap.remove_reference(f.records_ref);
  EXPECT_EQ(f.request->get_reference_count(), 2);
  const QLVIObject* held = f.heap.get_object(field);
  ASSERT_NE(held, nullptr);
  auto* made = dynamic_cast<RecordSetField*>(held->object);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->get_recordset(), nullptr);
  EXPECT_EQ(f.text(field), "[Object RecordSetField]");
  // The field's last value goes: the field, then the record set go.
  f.heap.remove_reference(field);
  EXPECT_EQ(f.request->get_reference_count(), 1);
  EXPECT_EQ(f.heap.live_count(REF_OBJECT), 0u);
  f.records = nullptr;

  // A heap that goes releases what it still holds.
  {
    QLVInterpretHeap heap;
    QLVInterpretRef ref;
    leid start;
    start.at_beginning = true;
    ASSERT_EQ(f.request->get_recordset(start, heap, ref), kOk);
    EXPECT_EQ(f.request->get_reference_count(), 2);
  }
  EXPECT_EQ(f.request->get_reference_count(), 1);
}

TEST(RecordSet, RunningOutOfMemoryFailsCleanly) {
  Fixture f;
  ASSERT_NE(f.records, nullptr);
  leid start;
  start.at_beginning = true;
  // A record set: 1 and nothing held, or a record set on the first entry.
  for (long n = 0;; ++n) {
    QLVInterpretRef ref;
    int32_t error = 0;
    long injected = 0;
    {
      AllocationFailureScope failing(n);
      const long before = f_injected_failures();
      error = f.request->get_recordset(start, f.heap, ref);
      injected = f_injected_failures() - before;
    }
    if (error == kOk) {
      const QLVIObject* held = f.heap.get_object(ref);
      ASSERT_NE(held, nullptr);
      auto* made = dynamic_cast<RecordSet*>(held->object);
      ASSERT_NE(made, nullptr);
      EXPECT_FALSE(made->get_state_of_walk().position.is_none()) << "failure " << n;
      f.heap.remove_reference(ref);
    } else {
      EXPECT_EQ(error, kNoMemory);
      EXPECT_TRUE(ref.is_empty());
    }
    EXPECT_EQ(f.request->get_reference_count(), 2) << "failure " << n;
    if (injected == 0) break;
  }
  // A field: 1 and no value, or a complete field.
  ASSERT_EQ(f.call("FindFirst", {"orth", "run"}), kOk);
  const uint32_t objects = f.heap.live_count(REF_OBJECT);
  for (long n = 0;; ++n) {
    int32_t error = 0;
    long injected = 0;
    f.push({"num"});
    {
      AllocationFailureScope failing(n);
      const long before = f_injected_failures();
      error = f.invoke("Fields", 1);
      injected = f_injected_failures() - before;
    }
    if (error == kOk) {
      RecordSetField* field = f.result_field();
      ASSERT_NE(field, nullptr) << "failure " << n;
      EXPECT_EQ(field->get_recordset(), f.records);
    } else {
      EXPECT_TRUE(f.result.is_empty() || f.result.kind() != REF_OBJECT) << "failure " << n;
    }
    f.heap.remove_reference(f.result);
    EXPECT_EQ(f.heap.live_count(REF_OBJECT), objects) << "failure " << n;
    if (injected == 0) break;
  }
}

// ---- From book scripts -------------------------------------------------------------

// Runs source with the fixture's record set as the global "rs".
std::string run(Fixture& f, const std::string& source) {
  scripttest::ScriptRunner runner;
  return runner.run_in(
      f.heap, source, false, [&](QLVInterpretHeap& heap, QLVInterpretObject* global) {
        EXPECT_EQ(QLVJavaScript::put_value(heap, global, sd("rs"), f.records_ref), 0);
      });
}

TEST(RecordSet, BookScriptsWalkAndReadRecordSets) {
  Fixture f;
  ASSERT_NE(f.records, nullptr);
  // The keys as the record set reads them from the host side (UTF-8,
  // without their indentation).
  std::string all, after_run, previous;
  size_t count = 0;
  for (; f.read("EOF") == "false"; ++count) {
    const std::string key = f.orth();
    all += key + ",";
    if (previous == "run") after_run = key;
    previous = key;
    ASSERT_EQ(f.call("MoveNext", {}), kOk);
  }
  EXPECT_EQ(count, f.book.main_entries.size());
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      {"var s = ''; while (!rs.EOF) { s = s + rs.orth + ','; rs.MoveNext(); } s", "value " + all},
      {"rs.MoveFirst(); rs.BOF + ' ' + rs.EOF + ' ' + rs.language", "value false false en"},
      {"rs.FindFirst('orth', 'run') + ' ' + rs.pos + ' ' + rs.Formatted() + ' ' + rs.format",
       "value true verb run (verb) orth (pos)"},
      {"rs.FindFirst('orth', 'great'); rs.syn + ' ' + rs.Fields('syn')[1]", "value big large"},
      {"rs.FindFirst('orth', 'run'); var f = rs.Fields('pos'); rs.MoveNext(); "
       "f.Count + ' ' + f[0] + ' ' + f[1] + ' ' + f[2] + ' ' + rs.orth",
       "value 2 verb noun undefined " + after_run},
      {"rs.FindFirst('orth', 'pony'); rs.Infl('y-plural')", "value ponies"},
      {"rs.FindFirst('orth', 'zzz'); rs.EOF + ' ' + typeof rs.pos", "value true undefined"},
      {"typeof rs.Fields('nosuch')", "value undefined"},
      {"rs.MoveNext(1)", "error 9 global text 0 "},
      {"rs.MoveLast()", "error 4 global text 0 MoveLast"},
      {"rs.FindFirst('pos', 'run')", "error 15 global text 0 "},
      {"rs.nosuchcolumn", "error 4 global text 0 nosuchcolumn"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(f.call("MoveFirst", {}), kOk);
    EXPECT_EQ(run(f, c.source), c.expected) << c.source;
  }
  // Anchors: of a column's first value, and of a value of a field.
  ASSERT_EQ(f.call("FindFirst", {"orth", "run"}), kOk);
  const std::string entry =
      "##-pos%-tableid" + std::to_string(f.book.main) + "-entry" +
      std::to_string(f.main->make_xlink(f.records->get_state_of_walk().position)) + "-sub12";
  auto at = [&](const std::string& value, const std::string& suffix) {
    std::string text = entry;
    text.replace(text.find('%'), 1, value);
    return text + suffix;
  };
  EXPECT_EQ(run(f, "rs.num.anchor"), "value " + at("7", ""));
  EXPECT_EQ(run(f, "rs.Fields('num')[2].anchor"), "value " + at("9", ".2"));
  // Nothing a run made stays in the heap.
  EXPECT_EQ(f.heap.live_count(REF_OBJECT), 1u);  // the fixture's record set alone
}

}  // namespace
