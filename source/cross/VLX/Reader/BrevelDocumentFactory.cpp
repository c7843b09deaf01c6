/*
 * Keeps a static table of builder makers and gives each factory its own builders from the slots
 * filled at construction. Both open operations walk that list and stop at the first non-null
 * result, so list order decides which builder wins.
 */
#include "VLX/Reader/BrevelDocumentFactory.h"

namespace VLX {
namespace Reader {

namespace {
// Zero-initialised before any load-time code runs, so makers set during loading are not
// overwritten.
BrevelDocumentFactory::BuilderMaker gBuiltIn[BrevelDocumentFactory::kBuiltInBuilderCount];
}

void BrevelDocumentFactory::setBuiltInBuilder(EBuiltInBuilder slot, BuilderMaker maker) {
  if (slot >= 0 && slot < kBuiltInBuilderCount) gBuiltIn[slot] = maker;
}

BrevelDocumentFactory::BuilderMaker BrevelDocumentFactory::getBuiltInBuilder(EBuiltInBuilder slot) {
  return slot >= 0 && slot < kBuiltInBuilderCount ? gBuiltIn[slot] : nullptr;
}

BrevelDocumentFactory::BrevelDocumentFactory() {
  // The table is read once here; changing a slot later does not alter this factory.
  for (BuilderMaker maker : gBuiltIn)
    if (maker) addBrevelDocumentBuilder(maker());
}

BrevelDocumentFactory::~BrevelDocumentFactory() {
  for (const IBrevelDocumentBuilder* builder : builders_) delete builder;
}

// The destructor deletes every entry, so a builder must come from new and be added only once.
void BrevelDocumentFactory::addBrevelDocumentBuilder(const IBrevelDocumentBuilder* builder) {
  if (builder) builders_.push_back(builder);
}

IBrevelDocument* BrevelDocumentFactory::createBrevelDocument(const char* path,
                                                             EDocumentErrorType& error) const {
  error = kDocumentErrorCannotOpen;
  error = kDocumentErrorCannotOpen;  // what a factory without builders answers
  for (const IBrevelDocumentBuilder* builder : builders_)
    if (IBrevelDocument* document = builder->createBrevelDocument(path, error)) return document;
  return nullptr;
}

IDocumentInfo* BrevelDocumentFactory::createDocumentInfo(const char* path,
                                                         EDocumentErrorType& error) const {
  error = kDocumentErrorCannotOpen;
  for (const IBrevelDocumentBuilder* builder : builders_)
    if (IDocumentInfo* info = builder->createDocumentInfo(path, error)) return info;
  return nullptr;
}

}  // namespace Reader
}  // namespace VLX
