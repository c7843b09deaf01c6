// The factory's builder order, the bases' neutral answers, document
// information, and the content resource.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VLX/Reader/BrevelDocumentFactory.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderTavo8/ContentResource.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"
#include "tavo8sdk/TavoFile.h"

using namespace VLX::Reader;

namespace {

// Log of the builders asked, in order. It is global because the factory creates its built-in
// builders through plain functions, which leave the tests no object to inspect. Each test or case
// clears it before counting.
std::vector<std::string> gAsked;

// Answers by a table: the paths it recognises and the error it gives
// otherwise.
class FakeBuilder : public IBrevelDocumentBuilder {
 public:
  FakeBuilder(std::string name, std::string accepts, EDocumentErrorType refusal)
      : name_(std::move(name)), accepts_(std::move(accepts)), refusal_(refusal) {}
  // Logs under a separate name, so that a request for information cannot be mistaken for one for a
  // document.
  IDocumentInfo* createDocumentInfo(const char* path, EDocumentErrorType& error) const override {
    gAsked.push_back(name_ + ":info");
    // The refusal is written first and replaced on success, so the error is set on both paths. The
    // null test must come before the comparison, because comparing a std::string with a null
    // pointer is undefined.
    error = refusal_;
    if (!path || accepts_ != path) return nullptr;
    error = kDocumentErrorNone;
    return new fixturekind::FixtureInfo();
  }
  IBrevelDocument* createBrevelDocument(const char* path,
                                        EDocumentErrorType& error) const override {
    gAsked.push_back(name_);
    error = refusal_;
    if (!path || accepts_ != path) return nullptr;
    error = kDocumentErrorNone;
    // The document receives a fresh info object and an empty book; the caller deletes the
    // document.
    return new fixturekind::FixtureDocument(new fixturekind::FixtureInfo(), path, {});
  }

 private:
  std::string name_;
  std::string accepts_;
  EDocumentErrorType refusal_;
};

// The two book builders refuse with CannotOpen and the image builder with CannotCreate. The error
// that comes back therefore tells which kind of builder answered last.
IBrevelDocumentBuilder* makeV8() {
  return new FakeBuilder("v8", "book.v8", kDocumentErrorCannotOpen);
}
IBrevelDocumentBuilder* makeV7() {
  return new FakeBuilder("v7", "book.v7", kDocumentErrorCannotOpen);
}
IBrevelDocumentBuilder* makeImage() {
  return new FakeBuilder("image", "book.img", kDocumentErrorCannotCreate);
}

class Factory : public ::testing::Test {
 protected:
  // The slots are static and outlive any factory object, so they are filled for each test and
  // emptied again in TearDown. Fakes left behind would break FactoryWithoutBuilders, which expects
  // empty slots.
  void SetUp() override {
    gAsked.clear();
    BrevelDocumentFactory::setBuiltInBuilder(BrevelDocumentFactory::kBuilderVersion8, makeV8);
    BrevelDocumentFactory::setBuiltInBuilder(BrevelDocumentFactory::kBuilderVersion7, makeV7);
    BrevelDocumentFactory::setBuiltInBuilder(BrevelDocumentFactory::kBuilderPageImage, makeImage);
  }
  void TearDown() override {
    for (auto slot :
         {BrevelDocumentFactory::kBuilderVersion8, BrevelDocumentFactory::kBuilderVersion7,
          BrevelDocumentFactory::kBuilderPageImage})
      BrevelDocumentFactory::setBuiltInBuilder(slot, nullptr);
  }
};

long long id(const Position& p) {
  return p.getData().getInt64();
}

// The search stops at the first builder that returns a document, as the expected lists show:
// book.v7 asks v8 and v7 but not the image builder. When all refuse, the error of the last one
// asked is what the caller sees.
TEST_F(Factory, AsksBuildersInSlotOrderAndKeepsTheFirstDocument) {
  struct Case {
    const char* path;
    bool found;
    EDocumentErrorType error;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      // The added builder answers last, so its refusal comes back.
      {nullptr, false, kDocumentErrorCannotCreate, {"v8", "v7", "image", "added"}},
      {"book.v8", true, kDocumentErrorNone, {"v8"}},
      {"book.v7", true, kDocumentErrorNone, {"v8", "v7"}},
      {"book.img", true, kDocumentErrorNone, {"v8", "v7", "image"}},
      {"book.added", true, kDocumentErrorNone, {"v8", "v7", "image", "added"}},
      {"other", false, kDocumentErrorCannotCreate, {"v8", "v7", "image", "added"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "null");
    gAsked.clear();
    BrevelDocumentFactory factory;
    factory.addBrevelDocumentBuilder(
        new FakeBuilder("added", "book.added", kDocumentErrorCannotCreate));
    // A null builder must be ignored; the lists of builders asked have no place for it.
    factory.addBrevelDocumentBuilder(nullptr);
    EDocumentErrorType error = kDocumentErrorNone;
    IBrevelDocument* document = factory.createBrevelDocument(c.path, error);
    EXPECT_EQ(document != nullptr, c.found);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(gAsked, c.asked);
    // Deleting null is harmless, so the refused cases need no branch.
    delete document;
  }
}

// A null path has no error code of its own. With the image slot empty, v7 is the last to answer
// and its CannotOpen comes back; with that slot filled, the same path would give CannotCreate.
TEST_F(Factory, NullPathGivesCannotOpenAndEmptySlotsAreSkipped) {
  BrevelDocumentFactory::setBuiltInBuilder(BrevelDocumentFactory::kBuilderPageImage, nullptr);
  BrevelDocumentFactory factory;
  EDocumentErrorType error = kDocumentErrorNone;
  EXPECT_EQ(factory.createBrevelDocument(nullptr, error), nullptr);
  EXPECT_EQ(error, kDocumentErrorCannotOpen);
  EXPECT_EQ(gAsked, (std::vector<std::string>{"v8", "v7"}));
  gAsked.clear();
  // The error still holds CannotOpen from the call above, so the check below shows that success
  // overwrites it.
  IDocumentInfo* info = factory.createDocumentInfo("book.v7", error);
  EXPECT_NE(info, nullptr);
  EXPECT_EQ(error, kDocumentErrorNone);
  EXPECT_EQ(gAsked, (std::vector<std::string>{"v8:info", "v7:info"}));
  delete info;
}

}  // namespace

// With nobody to ask, the factory must supply an error itself. The variable starts as None, so an
// untouched output would fail.
TEST(FactoryWithoutBuilders, AnswersCannotOpen) {
  BrevelDocumentFactory factory;
  EDocumentErrorType error = kDocumentErrorNone;
  EXPECT_EQ(factory.createBrevelDocument("x", error), nullptr);
  EXPECT_EQ(error, kDocumentErrorCannotOpen);
}

TEST(BrevelDocumentBase, AnswersNeutralValues) {
  auto* info = new fixturekind::FixtureInfo();
  // The end of the book, from which the span below is measured: a quarter of 1000 is 250
  // positions, and 100 + 250 gives 350.
  info->maxPosition = 1000;
  const VLX::ReaderInternal::BrevelDocument base(info, "some/path");
  const RenderingSettings settings;
  EXPECT_EQ(base.createChapter(settings, 1, true), nullptr);
  EXPECT_EQ(base.createViewer(settings, nullptr, true), nullptr);
  EXPECT_EQ(base.createResource("x"), nullptr);
  EXPECT_EQ(base.createImage("x"), nullptr);
  EXPECT_EQ(base.getStartReadingPositionId(), kInvalidPositionId);
  // Compares addresses: the document hands back the very object it was given, not a copy.
  EXPECT_EQ(&base.getDocumentInfo(), info);
  EXPECT_EQ(base.getPath(), "some/path");
  // Without a word iterator the span is not snapped.
  EXPECT_EQ(
      id(base.addSpanToPositionId(VLX::ReaderInternal::PositionUtils::createPosition(100), 0.25f)),
      350);
  VLX::ReaderInternal::BrevelDocument& mutableBase =
      const_cast<VLX::ReaderInternal::BrevelDocument&>(base);
  EXPECT_FALSE(mutableBase.attachResourceContainer("c"));
}

TEST(DocumentInfo, DefaultsAndSetters) {
  fixturekind::FixtureInfo info;
  // Pointers to the getters let one loop check all text fields. Null is ruled out first, because
  // callers may treat unset text as an ordinary empty string.
  const char* (IDocumentInfo::*texts[])() const = {&IDocumentInfo::getTitle,
                                                   &IDocumentInfo::getAuthor,
                                                   &IDocumentInfo::getPublisher,
                                                   &IDocumentInfo::getPublishingDate,
                                                   &IDocumentInfo::getPrimaryWritingMode,
                                                   &IDocumentInfo::getCtid,
                                                   &IDocumentInfo::getGuid,
                                                   &IDocumentInfo::getBaseLanguage,
                                                   &IDocumentInfo::getMimeType,
                                                   &IDocumentInfo::getCoverId};
  for (auto getter : texts) {
    ASSERT_NE((info.*getter)(), nullptr);
    EXPECT_STREQ((info.*getter)(), "");
  }
  EXPECT_FALSE(info.isSample());
  EXPECT_FALSE(info.hasTocPage());
  EXPECT_FALSE(info.hasDictionaryLookups());
  EXPECT_FLOAT_EQ(info.getClippingLimit(), -1.1f);
  EXPECT_EQ(info.getMaxLocation(), 0);
  EXPECT_EQ(info.getCover(), nullptr);
  EXPECT_FALSE(info.hasCoverPage());
  // An unknown label answers -1, since 0 could be a real location.
  EXPECT_EQ(info.getLocationFromLabel("iv"), -1);
  EXPECT_EQ(info.createLabelFromLocation(3), nullptr);
  EXPECT_EQ(info.getChapterMetadatas().getCount(), 0u);
  const IInnerNavigationOrientation& orientation = info.getInnerNavigationOrientation();
  EXPECT_EQ(orientation.getBindingDirection(), 0);
  EXPECT_FALSE(orientation.supportsLandscape());
  EXPECT_FALSE(orientation.supportsPortrait());

  info.setTitle("Title");
  EXPECT_STREQ(info.getTitle(), "Title");
  // Null clears the text, and the getter still answers an empty string.
  info.setTitle(nullptr);
  EXPECT_STREQ(info.getTitle(), "");
  info.setSample(true);
  info.setClippingLimit(0.5f);
  info.setMaxLocation(77);
  info.setTocPage(true);
  info.setDictionaryLookups(true);
  EXPECT_TRUE(info.isSample());
  EXPECT_FLOAT_EQ(info.getClippingLimit(), 0.5f);
  EXPECT_EQ(info.getMaxLocation(), 77);
  EXPECT_TRUE(info.hasTocPage());
  EXPECT_TRUE(info.hasDictionaryLookups());

  // The span is the distance as a share of the book: (100 - 50) / 200 = 0.25.
  info.maxPosition = 200;
  EXPECT_FLOAT_EQ(info.getSpanForRange(VLX::ReaderInternal::PositionUtils::createPosition(50),
                                       VLX::ReaderInternal::PositionUtils::createPosition(100)),
                  0.25f);
}

namespace {
// An image buffer that counts its deletions.
int gImagesDeleted = 0;
class CountedImage : public VLX::Graphics::IImageBuffer {
 public:
  ~CountedImage() override { ++gImagesDeleted; }
  ZTM::Foundation::IBuffer* getData() const override { return nullptr; }
  int getType() const override { return kTypeUnknown; }
  int getWidth() const override { return 0; }
  int getHeight() const override { return 0; }
};
}  // namespace

// setCover takes ownership of the image. The second cover deletes the first (1), null deletes the
// second (2), and the third goes with the info object (3). The inner block is there so that this
// destructor runs before the final count.
TEST(DocumentInfo, SetCoverDeletesTheOldImageAndNullClearsIt) {
  gImagesDeleted = 0;
  {
    fixturekind::FixtureInfo info;
    info.setCover(new CountedImage(), "cover1");
    EXPECT_TRUE(info.hasCoverPage());
    info.setCover(new CountedImage(), "cover2");
    EXPECT_EQ(gImagesDeleted, 1);
    info.setCover(nullptr, "cover3");
    EXPECT_EQ(gImagesDeleted, 2);
    EXPECT_FALSE(info.hasCoverPage());
    // The identifier is stored independently of the image: it is updated even when the image is
    // null.
    EXPECT_STREQ(info.getCoverId(), "cover3");
    info.setCover(new CountedImage(), nullptr);
    EXPECT_STREQ(info.getCoverId(), "");
  }
  EXPECT_EQ(gImagesDeleted, 3);
}

TEST(ContentResource, NullResourceGivesNoBytes) {
  Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> none;
  ContentResource buffer(none);
  EXPECT_EQ(buffer.getData(), nullptr);
  EXPECT_EQ(buffer.getLength(), 0u);
}

TEST(ContentResource, KeepsABooksResourceAliveUntilBothHoldersAreGone) {
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  ASSERT_NE(dir, nullptr) << "SDK_BOOKS_DIR is not set (the sdk_books fixture)";
  std::string path;
  // Directory order is unspecified, so the smallest matching path is taken to test the same book
  // on each run.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".qxj3" && (path.empty() || entry.path().string() < path))
      path = entry.path().string();
  ASSERT_FALSE(path.empty());
  Tavo8SDK::ManagedPtr<Tavo8SDK::TavoFile> book;
  FilenameString name(path.c_str(), String::ENC_UTF8);
  ASSERT_EQ(Tavo8SDK::TavoFile::getInstance(book, name), 0);
  Tavo8SDK::ManagedPtr<Tavo8SDK::Resource> found;
  // Looks through at most 50 indexes for a resource with content. It must not be empty, because
  // the test later reads the byte at length - 1.
  for (unsigned int i = 0; i < 50 && found == nullptr; ++i) {
    Tavo8SDK::ManagedPtr<Tavo8SDK::Resource> candidate;
    if (Tavo8SDK::Resource::getInstance(
            candidate, Tavo8SDK::ManagedPtr<Tavo8SDK::IBookStorage>(book), i) == 0 &&
        candidate->getContentLength() > 0)
      found = candidate;
  }
  ASSERT_NE(found, nullptr) << path;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> resource(found.get());
  // Drops the reference used for searching, so that the counts below cover just this test's
  // pointer and the two buffers.
  found = nullptr;
  // A raw pointer that adds no reference, kept so the count can be read after the managed pointer
  // is gone. It is valid only while one of the buffers lives, hence its last use before the second
  // delete.
  Tavo8SDK::IResource* object = resource.get();
  const unsigned char* bytes = object->getContent();
  const uint32_t length = object->getContentLength();
  auto* first = new ContentResource(resource);
  auto* second = new ContentResource(resource);
  // One reference from the local pointer and one from each buffer: 1 + 2 = 3.
  EXPECT_EQ(object->getRefCount(), 3);
  resource = nullptr;
  EXPECT_EQ(object->getRefCount(), 2);
  // The same address means that the buffer exposes the resource's own bytes without copying, which
  // is why it has to hold a reference.
  EXPECT_EQ(first->getData(), bytes);
  EXPECT_EQ(first->getLength(), length);
  delete first;
  EXPECT_EQ(object->getRefCount(), 1);
  // Reads the last byte after the first buffer is gone, to show that the remaining reference alone
  // keeps the whole content readable.
  EXPECT_EQ(second->getData()[length - 1], bytes[length - 1]);
  delete second;
}
