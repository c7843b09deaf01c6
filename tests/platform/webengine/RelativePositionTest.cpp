// Relative offsets: percentages of the containing block's height where it
// has one, auto where it does not (the opposite offset then moves the box);
// absolute boxes inside relative inlines move with every inline around
// them. Boxes as Chromium lays them out.
#include <gtest/gtest.h>

#include "WebEngineTestSupport.h"

namespace relative_position_test {
namespace {

using webengine_test::layOut;

TEST(RelativePosition, PercentagesOfAHeightAndTheInlinesAroundAnAbsoluteBox) {
  const auto laid = layOut(
      "<!DOCTYPE html><style>body{margin:0;font:16px/20px 'DejaVu Serif'} div{width:400px}"
      "</style>"
      // Auto height: top: 20% is auto, bottom: 3em moves the picture up.
      "<div>text <img id=a style='position:relative;width:20px;height:20px;top:20%;"
      "bottom:3em'> <span id=b style='position:relative;top:50%;left:10%'>s</span></div>"
      // A given height: 20% of it, for the inline and what is inside.
      "<div style='height:150px'>text <span id=c style='position:relative;top:20%'>rel "
      "<span id=d style='position:relative'>in<img id=e style='position:absolute;top:0;"
      "width:10px;height:10px'></span></span></div>"
      // A block inside an inline takes a percentage of the height beyond it.
      "<div style='height:150px'>x <span id=f style='position:relative;bottom:20%'>"
      "<p id=g style='height:40%;margin:0'>p</p></span></div>");
  webengine_test::expectBoxesNear(laid, {
                                            {"a", 36.44f, -48, 20, 20},
                                            {"b", 101.53f, 5, 8.22f, 19},
                                            {"c", 36.44f, 55, 42.75f, 19},
                                            {"d", 63.77f, 55, 15.42f, 19},
                                            {"e", 79.19f, 55, 10, 10},
                                            {"f", 0, 165, 400, 60},
                                            {"g", 0, 165, 400, 60},
                                        });
}

}  // namespace
}  // namespace relative_position_test
