// Links: kinds, anchors, the store's addresses, the link record and its
// bounded reading.
#include <gtest/gtest.h>

#include <string>

#include "RecordSamples.h"

using namespace recordsamples;
using VLX::Reader::IExternalLink;
using VLX::Reader::IFootnoteLink;
using VLX::Reader::IInternalLink;
using VLX::Reader::IJavascriptLink;
using VLX::Reader::INorvanLink;
using VLX::Reader::ITooltipLink;
using VLX::Reader::IZoomableLink;
using VLX::Reader::LinkTraits;
using ZTM::Foundation::ByteVector;

// Asks each sample for each of the seven kinds; a link must answer for its own type and give null
// for the other six.
TEST(Link, KindsAreReachedThroughTheirType) {
  const ILink::ELinkType kinds[] = {
      LinkTraits<IInternalLink>::type,   LinkTraits<IExternalLink>::type,
      LinkTraits<IJavascriptLink>::type, LinkTraits<IFootnoteLink>::type,
      LinkTraits<ITooltipLink>::type,    LinkTraits<IZoomableLink>::type,
      LinkTraits<INorvanLink>::type};
  // This number is also what a store link's record holds as its type, so another value here would
  // change the record format.
  EXPECT_EQ(kinds[6], 64u);
  for (const auto& link : sampleLinks())
    for (ILink::ELinkType kind : kinds)
      EXPECT_EQ(link->getUnsafeItem(kind) != nullptr, kind == link->getType())
          << link->getType() << " as " << kind;

  ExternalLink external(at(1), at(2), "https://example.org/");
  const ILink& seen = external;
  // The static_cast checks nothing, so the interface it names must be the one whose type value was
  // asked for.
  const auto* asExternal =
      static_cast<const IExternalLink*>(seen.getUnsafeItem(LinkTraits<IExternalLink>::type));
  ASSERT_NE(asExternal, nullptr);
  EXPECT_STREQ(asExternal->getUrl(), "https://example.org/");
  InternalLink internal(at(1), at(2), at(3));
  EXPECT_EQ(internal.getUnsafeItem(LinkTraits<IExternalLink>::type), nullptr);

  ZoomableLink zoom(at(1), at(2), -5, 640, 480);
  const auto* z =
      static_cast<const IZoomableLink*>(zoom.getUnsafeItem(LinkTraits<IZoomableLink>::type));
  EXPECT_EQ(z->getZoomableId(), -5);
  EXPECT_EQ(z->getPreferredWidth(), 640);
  EXPECT_EQ(z->getPreferredHeight(), 480);
  NorvanLink store(at(1), at(2), INorvanLink::eNorvanLinkBuy, "CT1");
  EXPECT_STREQ(store.getCTID().getData(), "CT1");
  EXPECT_EQ(store.getTargetType(), INorvanLink::eNorvanLinkBuy);
}

TEST(Link, TheFirstAnchorUpdateSetsAnInvalidStart) {
  // Both anchors begin as default positions, which are not valid. The first update therefore sets
  // start and end to 10, and the second moves the end alone to 14.
  FootnoteLink link(Position(), Position(), 3);
  link.updateAnchorEnd(at(10));
  EXPECT_EQ(link.getAnchorStart(), at(10));
  EXPECT_EQ(link.getAnchorEnd(), at(10));
  link.updateAnchorEnd(at(14));
  EXPECT_EQ(link.getAnchorStart(), at(10)) << "later calls move only the end";
  EXPECT_EQ(link.getAnchorEnd(), at(14));
}

TEST(Link, StoreAddressesAreTheHostAndTheirPaths) {
  const std::string buy = NorvanLink::kUrlBuy.getData();
  const std::string detail = NorvanLink::kUrlDetail.getData();
  const std::string buyPath = "/store/catalog/anchor/buyEbook.xml";
  const std::string detailPath = "/store/catalog/anchor/detailPageEbook.xml";
  // This must come before the substr calls: the sizes are unsigned, so for an address shorter than
  // its path the difference would wrap and substr would throw.
  ASSERT_GT(buy.size(), buyPath.size());
  EXPECT_EQ(buy.substr(buy.size() - buyPath.size()), buyPath);
  EXPECT_EQ(detail.substr(detail.size() - detailPath.size()), detailPath);
  EXPECT_EQ(buy.substr(0, buy.size() - buyPath.size()),
            detail.substr(0, detail.size() - detailPath.size()))
      << "one host for both";
  // With a start of 0, rfind can match only at the very beginning, which makes this a prefix test.
  EXPECT_EQ(buy.rfind("http", 0), 0u);
}

TEST(LinkRecord, AStoreLinkIs32BytesWithoutItsCatalogueId) {
  NorvanLink store(at(19), at(20), INorvanLink::eNorvanLinkShowBookDetail, "B00CATALOG");
  ByteVector bytes;
  unsigned int offset = 0;
  store.serialize(bytes, offset, true);
  // Two positions of 12 bytes each, the link type in 4 and the target type in 4 make 32.
  EXPECT_EQ(bytes.size(), 32u);
  // Numbers are written low byte first: type 64, then target type 1. Nothing follows, so the
  // catalogue id is lost and reads back as an empty string.
  EXPECT_EQ(ByteVector(bytes.end() - 8, bytes.end()), (ByteVector{64, 0, 0, 0, 1, 0, 0, 0}));
  unsigned int readAt = 0;
  NorvanLink back(bytes, readAt);
  ASSERT_TRUE(back.isReadable());
  EXPECT_EQ(readAt, 32u);
  EXPECT_EQ(back.getTargetType(), INorvanLink::eNorvanLinkShowBookDetail);
  EXPECT_STREQ(back.getCTID().getData(), "");
}

TEST(LinkRecord, RecordsCutShortAreRefusedAndWholeOnesEndExactly) {
  for (const auto& sample : sampleLinks()) {
    SCOPED_TRACE(sample->getType());
    ByteVector whole;
    unsigned int offset = 0;
    writeLink(*sample, whole, offset);
    // Tries each proper prefix, the empty one included. Reading still returns an object; failure
    // shows only in isReadable(), and the offset is moved to the end of the bytes so that nothing
    // more can be read from them.
    for (size_t length = 0; length < whole.size(); ++length) {
      ByteVector cut(whole.begin(), whole.begin() + static_cast<long>(length));
      // This local hides the helper at() that makes positions, so the helper cannot be called in
      // this scope.
      unsigned int at = 0;
      auto link = readLink(sample->getType(), cut, at);
      ASSERT_NE(link, nullptr);
      EXPECT_FALSE(link->isReadable()) << "length " << length;
      EXPECT_EQ(at, cut.size()) << "length " << length;
    }
    // A record followed by another: reading stops exactly after it.
    ByteVector two = whole;
    two.insert(two.end(), whole.begin(), whole.end());
    unsigned int at = 0;
    auto link = readLink(sample->getType(), two, at);
    EXPECT_TRUE(link->isReadable());
    EXPECT_EQ(at, whole.size());
    EXPECT_TRUE(sameLink(*sample, *link));
  }
}

TEST(LinkRecord, AHostileTextLengthIsRefused) {
  ExternalLink link(at(1), at(2), "https://example.org/");
  ByteVector bytes;
  unsigned int offset = 0;
  link.serialize(bytes, offset, true);
  // The length follows two 12-byte positions and a 4-byte type, hence byte 28. The URL has 20
  // characters, so byte 31 is already 0 and the patched length is 0x00FFFFFF, or 16777215, far
  // more than the bytes that remain.
  bytes[28] = bytes[29] = bytes[30] = 0xFF;  // the URL's length
  unsigned int at = 0;
  ExternalLink back(bytes, at);
  EXPECT_FALSE(back.isReadable());
  EXPECT_EQ(at, bytes.size());
}
