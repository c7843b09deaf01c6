// Page elements: kinds, text and character handling, hit tests, the
// element record and its bounded reading.
#include <gtest/gtest.h>

#include <string>

#include "RecordSamples.h"

using namespace recordsamples;
using VLX::Reader::ElementTraits;
using VLX::Reader::IAudioPageElement;
using VLX::Reader::ICharacterPageElement;
using VLX::Reader::IImagePageElement;
using VLX::Reader::IVideoPageElement;
using VLX::Reader::IWordPageElement;
using ZTM::Foundation::ByteVector;

// Indexes 3 and 4 below rely on the order of sampleElements(): an image, then an audio element.
// The null checks catch a change in that order before the pointers are used.
TEST(PageElement, KindsAreReachedThroughTheirType) {
  const Elements samples = sampleElements();
  const IPageElement::EElementType kinds[] = {
      ElementTraits<IWordPageElement>::type, ElementTraits<IImagePageElement>::type,
      ElementTraits<IAudioPageElement>::type, ElementTraits<IVideoPageElement>::type,
      ElementTraits<ICharacterPageElement>::type};
  for (const auto& e : samples) {
    for (IPageElement::EElementType kind : kinds) {
      const void* item = e->getUnsafeItem(kind);
      EXPECT_EQ(item != nullptr, kind == e->getType()) << e->getType() << " as " << kind;
    }
  }
  const auto* image = static_cast<const IImagePageElement*>(
      samples[3]->getUnsafeItem(ElementTraits<IImagePageElement>::type));
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(image->getImageId(), "images/cover.jpg");
  EXPECT_EQ(image->getCoveringRectangles().getItem(0), Rectangle(0, 0, 600, 800));
  const auto* audio = static_cast<const IAudioPageElement*>(
      samples[4]->getUnsafeItem(ElementTraits<IAudioPageElement>::type));
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->hasControl());
  // These three kinds are not in the list above and are checked by number alone. The type number
  // is written into element records, as the image's 2 in the record test shows, so it must stay
  // stable.
  EXPECT_EQ(ElementTraits<VLX::Reader::IPluginPageElement>::type, 128u);
  EXPECT_EQ(ElementTraits<VLX::Reader::ITogglablePageElement>::type, 32u);
  EXPECT_EQ(ElementTraits<VLX::Reader::ITablePageElement>::type, 4u);
}

TEST(PageElement, WordsGrowTheirTextWithTheirRuns) {
  WordPageElement word(at(1), at(2), run("ab", 0, 0, 5, 5, true));
  // A further run appends its text and adds a rectangle of its own; the two rectangles touch at x
  // = 5 but are not merged.
  word.addBoundaries(run("cd", 5, 0, 5, 5, false));
  EXPECT_STREQ(word.getText(), "abcd");
  EXPECT_EQ(word.getCoveringRectangles().getCount(), 2u);
  EXPECT_EQ(word.getCoveringRectangles().getItem(1), Rectangle(5, 0, 5, 5));
  word.concatText("!");
  EXPECT_STREQ(word.getText(), "abcd!");
  word.clearText();
  EXPECT_STREQ(word.getText(), "");
  EXPECT_FALSE(word.is_ideographic()) << "an empty text is not ideographic";
  word.setEndId(at(9));
  EXPECT_EQ(word.getEndId(), at(9));

  // The three bytes are the UTF-8 form of one Chinese character, so the check has to decode the
  // text rather than look at single bytes. A character has one position, which serves as both its
  // start and its end.
  CharacterPageElement c(at(4), run("\xE4\xB8\xAD", 1, 2, 3, 4, false));
  EXPECT_EQ(c.getId(), c.getEndId());
  EXPECT_TRUE(c.is_ideographic());
  EXPECT_EQ(c.getRect(), Rectangle(1, 2, 3, 4));
}

TEST(PageElement, ClosestCharacter) {
  // The point lies far outside the 5 x 5 box, yet the word is still returned: without a list no
  // distance matters.
  WordPageElement plain(at(1), at(2), run("ab", 0, 0, 5, 5, true));
  EXPECT_EQ(plain.getCharacterClosestToPoint(50, 50), &plain) << "no list: the word itself";

  WordPageElement emptyList(at(1), at(2), run("ab", 0, 0, 5, 5, true));
  WordPageElement::CharacterList none;
  // Adding an empty list still gives the word a list. No list and an empty list are separate
  // states with different answers, so they must not be folded into one.
  emptyList.addCharacterElems(&none);
  ASSERT_NE(emptyList.getCharacterElems(), nullptr);
  EXPECT_EQ(emptyList.getCharacterClosestToPoint(0, 0), nullptr) << "an empty list: none";

  WordPageElement word(at(1), at(3), run("xyz", 0, 0, 30, 10, true));
  auto* x = new CharacterPageElement(at(1), run("x", 0, 0, 10, 10, true));
  auto* y = new CharacterPageElement(at(2), run("y", 10, 0, 10, 10, false));
  auto* z = new CharacterPageElement(at(3), run("z", 20, 0, 10, 10, false));
  WordPageElement::CharacterList given;
  given.setCount(2);
  given.getItem(0) = y;
  given.getItem(1) = z;
  word.addCharacterElement(x);
  // The characters are appended in the order given, after x, so the word's list is x, y, z. That
  // order decides ties.
  word.addCharacterElems(&given);  // the word owns x, y and z now
  ASSERT_EQ(word.getCharacterElems()->getCount(), 3u);
  EXPECT_EQ(word.getCharacterClosestToPoint(15, 5), y);
  // The line x = 10 is the shared edge of the first two boxes and 5 away from the middle of each,
  // so both are equally near and x wins by coming first in the list.
  EXPECT_EQ(word.getCharacterClosestToPoint(10, 50), x) << "a tie keeps the earlier character";
  EXPECT_EQ(word.getCharacterClosestToPoint(99, 0), z);
}

TEST(PageElement, AreEqualComparesPositionsAndEveryBoundaryField) {
  // Each row below changes one field of this base and keeps the others, so a failure names the
  // very field that the comparison misses.
  const PageElementBoundary base = run("t", 1, 2, 3, 4, true);
  WordPageElement a(at(1), at(2), base);
  struct Case {
    const char* name;
    Position start, end;
    PageElementBoundary boundary;
    bool equal;
  };
  const Case cases[] = {
      {"same", at(1), at(2), base, true},
      {"start", at(0), at(2), base, false},
      {"end", at(1), at(3), base, false},
      {"text", at(1), at(2), run("u", 1, 2, 3, 4, true), false},
      {"x", at(1), at(2), run("t", 9, 2, 3, 4, true), false},
      {"y", at(1), at(2), run("t", 1, 9, 3, 4, true), false},
      {"width", at(1), at(2), run("t", 1, 2, 9, 4, true), false},
      {"height", at(1), at(2), run("t", 1, 2, 3, 9, true), false},
      {"startsLine", at(1), at(2), run("t", 1, 2, 3, 4, false), false},
  };
  for (const Case& c : cases) {
    WordPageElement b(c.start, c.end, c.boundary);
    EXPECT_EQ(a.areEqual(b), c.equal) << c.name;
  }
  WordPageElement more(at(1), at(2), base);
  more.addBoundaries(base);
  EXPECT_FALSE(a.areEqual(more)) << "boundary counts differ";
}

// A round trip alone would not notice if writer and reader both swapped height and width, so the
// image's bytes are compared with a literal record first.
TEST(ElementRecord, HeightIsWrittenBeforeWidthAndAWordWithoutCharactersStaysWithout) {
  ImagePageElement image("i", run("", 1, 2, 10, 20, true), at(3), at(3));
  ByteVector bytes;
  unsigned int offset = 0;
  image.serialize(bytes, offset, true);
  // The rectangle (1, 2, 10, 20) is x, y, width, height, while the record has 20 before 10.
  // Numbers are 4 bytes, low byte first; a position is its length, 8, followed by 8 bytes; a text
  // is its length followed by its characters. The whole comes to 58 bytes.
  const ByteVector expected = {
      8,  0, 0, 0, 3,   0, 0, 0, 0, 0, 0, 0,  // start
      8,  0, 0, 0, 3,   0, 0, 0, 0, 0, 0, 0,  // end
      2,  0, 0, 0,                            // type
      1,  0, 0, 0,                            // one boundary
      0,  0, 0, 0,                            // its empty text
      1,  0, 0, 0, 2,   0, 0, 0,              // x, y
      20, 0, 0, 0, 10,  0, 0, 0,              // height, width
      1,                                      // startsLine
      1,  0, 0, 0, 'i',                       // image id
  };
  EXPECT_EQ(bytes, expected);
  unsigned int readAt = 0;
  ImagePageElement back(bytes, readAt);
  ASSERT_TRUE(back.isReadable());
  EXPECT_EQ(back.getCoveringRectangles().getItem(0), Rectangle(1, 2, 10, 20));
  EXPECT_EQ(readAt, bytes.size());

  WordPageElement word(at(1), at(2), run("w", 0, 0, 1, 1, false));
  bytes.clear();
  // The offset is carried by reference from call to call, so it has to go back to 0 together with
  // the cleared vector.
  offset = 0;
  word.serialize(bytes, offset, true);
  EXPECT_EQ(ByteVector(bytes.end() - 4, bytes.end()), ByteVector(4, 0)) << "character count 0";
  readAt = 0;
  WordPageElement wordBack(bytes, readAt);
  ASSERT_TRUE(wordBack.isReadable());
  // A count of 0 is read back as no list, not as an empty one. With an empty list the
  // closest-character call below would return null instead of the word.
  EXPECT_EQ(wordBack.getCharacterElems(), nullptr);
  EXPECT_EQ(wordBack.getCharacterClosestToPoint(0, 0), &wordBack);
}

// Every element record cut short at each length is refused: the element is
// unreadable and the offset lies at the vector's end. Records read whole
// end exactly at their last byte.
TEST(ElementRecord, RecordsCutShortAreRefused) {
  for (const auto& sample : sampleElements()) {
    SCOPED_TRACE(sample->getType());
    ByteVector whole;
    unsigned int offset = 0;
    writeElement(*sample, whole, offset);
    for (size_t length = 0; length < whole.size(); ++length) {
      ByteVector cut(whole.begin(), whole.begin() + static_cast<long>(length));
      unsigned int at = 0;
      // The kind is taken from the sample, not from the bytes: in the layout above the type ends
      // at byte 28, so shorter cuts do not hold it whole.
      auto e = readElement(sample->getType(), cut, at);
      ASSERT_NE(e, nullptr);
      EXPECT_FALSE(e->isReadable()) << "length " << length;
      EXPECT_EQ(at, cut.size()) << "length " << length;
    }
    unsigned int at = 0;
    auto e = readElement(sample->getType(), whole, at);
    EXPECT_TRUE(e->isReadable());
    EXPECT_EQ(at, whole.size());
    EXPECT_TRUE(sameElement(*sample, *e));
  }
}

TEST(ElementRecord, HostileCountsAreRefused) {
  WordPageElement word(at(1), at(2), run("w", 0, 0, 1, 1, false));
  // The word takes over the new character. With one character in it the record's count is 1, and
  // more data follows the count that gets patched.
  word.addCharacterElement(new CharacterPageElement(at(1), run("w", 0, 0, 1, 1, false)));
  ByteVector whole;
  unsigned int offset = 0;
  word.serialize(whole, offset, true);
  // Two 12-byte positions and the 4-byte type come first, so the boundary count is at byte 28.
  const size_t boundaryCount = 12 + 12 + 4;
  // After the boundary count come one boundary of 22 bytes (text length, "w", four numbers,
  // startsLine) and the word's own text of 5 bytes: 28 + 4 + 22 + 5 = 59.
  const size_t characterCount = boundaryCount + 4 + (4 + 1 + 16 + 1) + (4 + 1);
  struct Case {
    const char* name;
    size_t at;
    unsigned char value[4];
  };
  // The values are low byte first: the text length becomes 0x7FFFFFFF and the position length
  // 0xFFFFFFF0. A boundary count of zero is refused just like the huge ones, so a readable word
  // has at least one boundary.
  const Case cases[] = {
      {"no boundary", boundaryCount, {0, 0, 0, 0}},
      {"huge boundary count", boundaryCount, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge character count", characterCount, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge text length", boundaryCount + 4, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"huge position length", 0, {0xF0, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case patches a fresh copy, so changes do not add up. Four bytes are overwritten in
    // place, which leaves the record's size as it was.
    ByteVector bytes = whole;
    std::copy(c.value, c.value + 4, bytes.begin() + static_cast<long>(c.at));
    unsigned int at = 0;
    WordPageElement back(bytes, at);
    EXPECT_FALSE(back.isReadable());
    EXPECT_EQ(at, bytes.size());
  }
  // The control: the same record without a patch must read back, otherwise the refusals above
  // could have come from a broken record instead of the patched field.
  ByteVector intact = whole;
  unsigned int at = 0;
  WordPageElement back(intact, at);
  ASSERT_TRUE(back.isReadable()) << "the offsets above point at the right fields";
  EXPECT_EQ(back.getCharacterElems()->getCount(), 1u);
}
