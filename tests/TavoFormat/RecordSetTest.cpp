// Record sets and record-set fields through the script-object interface,
// with a small fake heap and stack standing in for the script engine.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DictionaryFixture.h"
#include "Foundation/Language.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/MSQLRequest.h"
#include "TavoFormat/RecordSet.h"
#include "TavoFormat/ScriptObjectInterface.h"

namespace {

using namespace dictionarytest;

StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// A heap of slots: texts, booleans, int32 values and objects; an object
// receives HEAP_RELEASE when the last slot holding it goes.
class FakeHeap : public QLVInterpretHeap {
 public:
  struct Slot {
    EInterpretRefType kind = IRT_EMPTY;
    std::string text;
    int32_t number = 0;
    ScriptableObject* object = nullptr;
  };

  ~FakeHeap() override {
    std::vector<ScriptableObject*> objects;
    for (auto& [id, slot] : slots_)
      if (slot.object != nullptr) objects.push_back(slot.object);
    slots_.clear();
    for (ScriptableObject* o : objects) {
      bool seen = false;
      for (ScriptableObject* p : released_) seen = seen || p == o;
      if (!seen) {
        released_.push_back(o);
        o->heap_action(HEAP_RELEASE, *this);
      }
    }
  }
  int32_t create_boolean_value(bool value, QLVInterpretRef& out) override {
    return add(Slot{IRT_BOOLEAN, "", value ? 1 : 0, nullptr}, out);
  }
  int32_t create_int32_value(int32_t value, QLVInterpretRef& out) override {
    return add(Slot{IRT_INT32, "", value, nullptr}, out);
  }
  int32_t create_string_value(const StrDescriptor& text, QLVInterpretRef& out) override {
    return add(Slot{IRT_STRING, text.cpp_str(), 0, nullptr}, out);
  }
  int32_t create_object_value(ScriptableObject* object, QLVInterpretRef& out) override {
    if (object != nullptr) object->heap_action(HEAP_ATTACH, *this);
    return add(Slot{IRT_OBJECT, "", 0, object}, out);
  }
  int32_t remove_reference(QLVInterpretRef& reference) override {
    auto found = slots_.find(reference >> 4);
    if (f_reference_kind(reference) > IRT_STRING || found == slots_.end()) {
      reference = kEmptyReference;
      return SCRIPT_OK;
    }
    ScriptableObject* object = found->second.object;
    slots_.erase(found);
    reference = kEmptyReference;
    if (object != nullptr) {
      for (auto& [id, slot] : slots_)
        if (slot.object == object) return SCRIPT_OK;
      object->heap_action(HEAP_RELEASE, *this);
    }
    return SCRIPT_OK;
  }
  ScriptableObject* get_object(QLVInterpretRef reference) const override {
    auto found = slots_.find(reference >> 4);
    return f_reference_kind(reference) == IRT_OBJECT && found != slots_.end()
               ? found->second.object
               : nullptr;
  }
  int32_t string_from(QLVInterpretRef reference, StrDescriptor& out, bool) override {
    auto found = slots_.find(reference >> 4);
    if (f_reference_kind(reference) != IRT_STRING || found == slots_.end()) return 26;
    out = sd(found->second.text);
    out.make_alone_or_empty();
    return SCRIPT_OK;
  }

  const Slot* slot(QLVInterpretRef reference) const {
    auto found = slots_.find(reference >> 4);
    return found == slots_.end() ? nullptr : &found->second;
  }
  std::string text(QLVInterpretRef reference) const {
    const Slot* s = slot(reference);
    return s != nullptr ? s->text : "<none>";
  }
  size_t size() const { return slots_.size(); }

 private:
  int32_t add(Slot slot, QLVInterpretRef& out) {
    const uint32_t id = next_++;
    const EInterpretRefType kind = slot.kind;
    slots_[id] = std::move(slot);
    out = (id << 4) | kind;
    return SCRIPT_OK;
  }
  std::map<uint32_t, Slot> slots_;
  std::vector<ScriptableObject*> released_;
  uint32_t next_ = 0;
};

class FakeStack : public QLVInterpretStack {
 public:
  explicit FakeStack(FakeHeap& heap) : heap_(heap) {}
  // Arguments in call order (the first deepest).
  void push(const std::string& text) {
    QLVInterpretRef r = kEmptyReference;
    heap_.create_string_value(sd(text), r);
    values_.push_back(r);
  }
  QLVInterpretRef peek(uint32_t depth) const override {
    return values_[values_.size() - 1 - depth];
  }
  QLVInterpretHeap& get_heap() override { return heap_; }

 private:
  FakeHeap& heap_;
  std::vector<QLVInterpretRef> values_;
};

struct Fixture {
  WesternBook book;
  EBookPDBDocument* document = nullptr;
  EmbeddedIndex* main = nullptr;
  FakeHeap heap;
  RecordSet* records = nullptr;

  Fixture() {
    book.builder.set_field(96, f_find_lid("en", 2));
    EXPECT_EQ(EBookPDBDocument::open_document(book.builder.database().release(), document, 1252),
              OPEN_OK);
    EmbeddedObject* object = document->get_object(sd("special_table=default"), nullptr);
    main = EBookDocument::s_get_as_index(object);
    object->release();
    auto* request = new MSQLRequest();
    request->set_main_table(main);
    request->push_primarykey_operand_everything(false);
    leid start;
    start.at_beginning = true;
    QLVInterpretRef ref = kEmptyReference;
    EXPECT_EQ(request->get_recordset(start, heap, ref), SCRIPT_OK);
    records = dynamic_cast<RecordSet*>(heap.get_object(ref));
    request->release();
  }
  ~Fixture() {
    // The record set keeps what it needs; the heap releases it last.
    if (main) main->release();
    if (document) document->release();
  }

  QLVIObject member(const std::string& name, uint32_t code) {
    QLVIObject m;
    SUnifiedIdentifier id;
    id.name = sd(name);
    id.code = code;
    last_find = records->find_member(id, m, false);
    return m;
  }
  std::string state(const QLVIObject& m) {
    QLVInterpretRef out = kEmptyReference;
    last_get = records->get_state(m, heap, out, IRT_EMPTY);
    if (out == kUndefinedReference) return "undefined";
    const FakeHeap::Slot* s = heap.slot(out);
    if (s == nullptr) return "<none>";
    if (s->kind == IRT_BOOLEAN) return s->number ? "true" : "false";
    if (s->kind == IRT_INT32) return std::to_string(s->number);
    return s->text;
  }
  int32_t call(uint32_t code, std::vector<std::string> arguments, std::string* result = nullptr) {
    QLVIObject m = member("", code);
    FakeStack stack(heap);
    for (const std::string& a : arguments) stack.push(a);
    QLVInterpretRef out = kEmptyReference;
    const int32_t error =
        records->execute_method(m, static_cast<uint32_t>(arguments.size()), stack, out);
    if (result != nullptr) *result = out == kUndefinedReference ? "undefined" : heap.text(out);
    last_out = out;
    return error;
  }
  std::string orth() { return state(member("orth", WORD_ORTH)); }

  int32_t last_find = 0, last_get = 0;
  QLVInterpretRef last_out = kEmptyReference;
};

TEST(RecordSet, WalksAndReadsTheCurrentEntry) {
  Fixture f;
  ASSERT_NE(f.records, nullptr);
  EXPECT_EQ(f.state(f.member("BOF", WORD_BOF)), "false");
  const std::string first = f.orth();
  EXPECT_EQ(first, f.book.main_entries[0].key);
  EXPECT_EQ(f.call(WORD_MOVE_NEXT, {}), SCRIPT_OK);
  EXPECT_EQ(f.orth(), f.book.main_entries[1].key);
  EXPECT_EQ(f.call(WORD_MOVE_PREVIOUS, {}), SCRIPT_OK);
  EXPECT_EQ(f.orth(), first);
  // Methods take no arguments; MoveLast is unknown.
  EXPECT_EQ(f.call(WORD_MOVE_NEXT, {"x"}), SCRIPT_INVALID_TYPE);
  f.member("MoveLast", WORD_MOVE_LAST);
  EXPECT_EQ(f.last_find, SCRIPT_UNKNOWN_MEMBER);
  EXPECT_EQ(f.state(f.member("", 0)), "[Object RecordSet]");
  EXPECT_EQ(f.state(f.member("language", WORD_LANGUAGE)), "en");
  EXPECT_EQ(f.state(f.member("gramgrp", WORD_GRAMGRP)), "undefined");

  // FindFirst on the key column; another column is not implemented.
  std::string found;
  EXPECT_EQ(f.call(WORD_FIND_FIRST, {"orth", "run"}, &found), SCRIPT_OK);
  EXPECT_EQ(f.heap.slot(f.last_out)->number, 1);
  EXPECT_EQ(f.orth(), "run");
  EXPECT_EQ(f.call(WORD_FIND_FIRST, {"pos", "run"}), SCRIPT_NOT_IMPLEMENTED);
  EXPECT_EQ(f.call(WORD_FIND_FIRST, {"orth"}), SCRIPT_INVALID_TYPE);

  // Columns by name: a text column, a number column, a linked key table.
  EXPECT_EQ(f.state(f.member("pos", 0)), "verb");
  EXPECT_EQ(f.state(f.member("num", 0)), "[Object RecordSetProperty]");
  std::string text;
  EXPECT_EQ(f.call(WORD_FORMATTED, {}, &text), SCRIPT_OK);
  EXPECT_EQ(text, "run (verb)");
  EXPECT_EQ(f.state(f.member("format", WORD_FORMAT)), "orth (pos)");
  f.member("nosuchcolumn", 0);
  EXPECT_EQ(f.last_find, SCRIPT_UNKNOWN_MEMBER);

  // Infl: the inflected form by rule name.
  EXPECT_EQ(f.call(WORD_FIND_FIRST, {"orth", "pony"}), SCRIPT_OK);
  EXPECT_EQ(f.call(WORD_INFL, {"y-plural"}, &text), SCRIPT_OK);
  EXPECT_EQ(text, "ponies");
  EXPECT_EQ(f.call(WORD_INFL, {}), SCRIPT_INVALID_TYPE);

  // At the end: EOF, orth fails, columns read undefined.
  EXPECT_EQ(f.call(WORD_FIND_FIRST, {"orth", "zzz"}), SCRIPT_OK);
  EXPECT_EQ(f.state(f.member("EOF", WORD_EOF)), "true");
  f.orth();
  EXPECT_EQ(f.last_get, SCRIPT_EXCEPTION);
  EXPECT_EQ(f.state(f.member("pos", 0)), "undefined");
}

TEST(RecordSet, FieldsKeepTheirEntry) {
  Fixture f;
  ASSERT_NE(f.records, nullptr);
  ASSERT_EQ(f.call(WORD_FIND_FIRST, {"orth", "run"}), SCRIPT_OK);
  std::string ignored;
  ASSERT_EQ(f.call(WORD_FIELDS, {"num"}, &ignored), SCRIPT_OK);
  auto* field = dynamic_cast<RecordSetField*>(f.heap.get_object(f.last_out));
  ASSERT_NE(field, nullptr);
  const QLVInterpretRef field_ref = f.last_out;
  EXPECT_EQ(field->get_recordset(), f.records);
  auto read = [&](uint32_t code, uint32_t index_code) {
    QLVIObject m;
    SUnifiedIdentifier id;
    id.code = code;
    if (field->find_member(id, m, false) != SCRIPT_OK) return std::string("refused");
    (void)index_code;
    QLVInterpretRef out = kEmptyReference;
    const int32_t error = field->get_state(m, f.heap, out, IRT_EMPTY);
    if (error != SCRIPT_OK) return "error " + std::to_string(error);
    if (out == kUndefinedReference) return std::string("undefined");
    const FakeHeap::Slot* s = f.heap.slot(out);
    return s->kind == IRT_INT32 ? std::to_string(s->number) : s->text;
  };
  EXPECT_EQ(read(WORD_COUNT, 0), "3");
  EXPECT_EQ(read(SUnifiedIdentifier::kNumeric | 1, 0), "[Object RecordSetProperty]");
  EXPECT_EQ(read(SUnifiedIdentifier::kNumeric | 3, 0), "undefined");
  // The record set moves on; the field still reads the entry it was made on.
  EXPECT_EQ(f.call(WORD_MOVE_NEXT, {}), SCRIPT_OK);
  EXPECT_NE(f.orth(), "run");
  EXPECT_EQ(read(WORD_COUNT, 0), "3");
  // Anchors of a number column: the value, the table, the entry, the tag.
  QLVIObject m;
  SUnifiedIdentifier value;
  value.code = SUnifiedIdentifier::kNumeric | 1;
  ASSERT_EQ(field->find_member(value, m, false), SCRIPT_OK);
  SUnifiedIdentifier anchor;
  anchor.code = WORD_ANCHOR;
  ASSERT_EQ(field->find_member(anchor, m, false), SCRIPT_OK);
  EXPECT_EQ(field->find_member(anchor, m, false), SCRIPT_UNKNOWN_MEMBER);  // has a code already
  QLVInterpretRef out = kEmptyReference;
  ASSERT_EQ(field->get_state(m, f.heap, out, IRT_EMPTY), SCRIPT_OK);
  const std::string expected = "##-pos8-tableid" + std::to_string(f.book.main) + "-entry" +
                               std::to_string(f.main->make_xlink(f.records->get_state_of_walk().position)) +
                               "-sub12.1";
  EXPECT_EQ(f.heap.text(out), expected);

  // A field of an entry without the column counts 0.
  ASSERT_EQ(f.call(WORD_FIND_FIRST, {"orth", "cat"}), SCRIPT_OK);
  ASSERT_EQ(f.call(WORD_FIELDS, {"num"}, &ignored), SCRIPT_OK);
  auto* empty = dynamic_cast<RecordSetField*>(f.heap.get_object(f.last_out));
  ASSERT_NE(empty, nullptr);
  field = empty;
  EXPECT_EQ(read(WORD_COUNT, 0), "0");
  EXPECT_EQ(read(WORD_VALUE, 0), "undefined");
  // A name that is no column gives undefined.
  EXPECT_EQ(f.call(WORD_FIELDS, {"nosuch"}, &ignored), SCRIPT_OK);
  EXPECT_EQ(ignored, "undefined");
  // Releasing the field's slot deletes it; the record set stays alive.
  QLVInterpretRef r = field_ref;
  f.heap.remove_reference(r);
  EXPECT_EQ(f.orth(), "cat");
}

}  // namespace
