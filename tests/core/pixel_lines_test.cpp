// A dense curve drawn column by column: which rows each pixel column gets (segments inside a
// column, across columns, far beyond the columns, breaks), and the canvas that fills them (cut to its
// pixels, in chart coordinates, telling the rows it touched).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/graph/pixel_lines.h"

namespace inc {
namespace {

struct Pt {
  double px, py;
  double x() const { return px; }
  double y() const { return py; }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Column {
  int x, first, last;
  bool operator==(const Column&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Column& c) {
  return out << "{" << c.x << ": " << c.first << ".." << c.last << "}";
}

// The columns a polyline covers on the columns [10, 20).
std::vector<Column> columnsOf(const std::vector<Pt>& points) {
  ColumnSpans spans;
  spans.begin(10, 10);
  spans.addPolyline(points.data(), points.size(), ClipRect{-1e6, -1e6, 1e6, 1e6});
  std::vector<Column> out;
  spans.forEachColumn([&](int x, int first, int last) { out.push_back({x, first, last}); });
  return out;
}

struct SpanCase {
  std::string name;
  std::vector<Pt> points;
  std::vector<Column> columns;
};

class ColumnSpansTest : public testing::TestWithParam<SpanCase> {};

TEST_P(ColumnSpansTest, CoversTheRowsTheCurvePassesInEachColumn) {
  EXPECT_EQ(columnsOf(GetParam().points), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, ColumnSpansTest,
    testing::Values(
        // Many points in one column: from the lowest to the highest, rows by their centres.
        SpanCase{"ZigzagInAColumn", {{12.1, 5.2}, {12.3, 9.7}, {12.5, 3.6}, {12.8, 6.0}}, {{12, 4, 9}}},
        // A range between two row centres is the row in its middle.
        SpanCase{"FlatInAColumn", {{12.1, 5.6}, {12.9, 6.3}}, {{12, 5, 5}}},
        SpanCase{"FlatWithinARow", {{12.1, 5.1}, {12.9, 5.4}}, {{12, 5, 5}}},
        // Each column gets the part of the segment inside it: where it enters to where it leaves.
        SpanCase{"AcrossColumns", {{12.5, 2}, {15.5, 8}}, {{12, 2, 2}, {13, 3, 4}, {14, 5, 6}, {15, 7, 7}}},
        SpanCase{"BackwardsInX", {{15.5, 8}, {12.5, 2}}, {{12, 2, 2}, {13, 3, 4}, {14, 5, 6}, {15, 7, 7}}},
        // Neighbouring columns share the point where the curve crosses between them.
        SpanCase{
            "StepBetweenColumns", {{12.2, 3}, {12.8, 3.2}, {13.2, 9}, {13.8, 9.1}}, {{12, 3, 5}, {13, 6, 8}}},
        // Only the columns asked for, however far the curve reaches.
        SpanCase{"BeyondTheColumns",
                 {{-1e5, 4.2}, {1e5, 4.4}},
                 {{10, 4, 4},
                  {11, 4, 4},
                  {12, 4, 4},
                  {13, 4, 4},
                  {14, 4, 4},
                  {15, 4, 4},
                  {16, 4, 4},
                  {17, 4, 4},
                  {18, 4, 4},
                  {19, 4, 4}}},
        SpanCase{"LeftOfTheColumns", {{2, 4}, {9.5, 4}}, {}},
        // A column left and come back to keeps both visits.
        SpanCase{"BackToAColumn", {{12.2, 3}, {12.8, 4}, {13.5, 5}, {12.5, 9}}, {{12, 3, 8}, {13, 4, 6}}},
        // A reading missing: the curve breaks off and starts again; inside one column the two
        // pieces are one range (a gap narrower than a pixel does not show).
        SpanCase{"Break",
                 {{12.2, 3}, {12.4, 3.2}, {kNaN, kNaN}, {14.4, 7}, {14.6, 7.3}},
                 {{12, 3, 3}, {14, 7, 7}}},
        SpanCase{"BreakInsideAColumn",
                 {{12.2, 3}, {12.4, 3.2}, {kNaN, kNaN}, {12.6, 7}, {12.8, 7.3}},
                 {{12, 3, 6}}}),
    [](const testing::TestParamInfo<SpanCase>& info) { return info.param.name; });

TEST(ColumnSpans, StartsEachCurveAfresh) {
  ColumnSpans spans;
  const ClipRect everywhere{-100, -100, 100, 100};
  const Pt first[] = {{1.2, 3}, {1.6, 7}}, second[] = {{2.2, 1.2}, {2.6, 1.4}};
  spans.begin(0, 4);
  spans.addPolyline(first, 2, everywhere);
  spans.begin(0, 4);
  spans.addPolyline(second, 2, everywhere);
  std::vector<Column> out;
  spans.forEachColumn([&](int x, int first, int last) { out.push_back({x, first, last}); });
  EXPECT_EQ(out, (std::vector<Column>{{2, 1, 1}}));
}

constexpr std::uint32_t kInk = 0xFF102030u;

TEST(PixelCanvas, FillsInChartPixelsCutToItsOwnAndTellsTheRows) {
  // A 6 x 4 canvas at chart pixel (100, 50) inside a buffer with a guard pixel on every side.
  constexpr int kWidth = 6, kHeight = 4, kStride = kWidth + 2;
  std::vector<std::uint32_t> buffer(kStride * (kHeight + 2), 0);
  PixelCanvas canvas(buffer.data() + kStride + 1, kWidth, kHeight, kStride, 100, 50);
  EXPECT_GT(canvas.firstDrawnRow(), canvas.lastDrawnRow()) << "nothing drawn yet";
  canvas.fill(98, 48, 4, 4, kInk);   // over the top left corner
  canvas.fill(104, 52, 9, 1, kInk);  // past the right edge
  canvas.fill(200, 51, 3, 3, kInk);  // off the canvas
  std::string picture;
  for (int y = 0; y < kHeight + 2; ++y) {
    for (int x = 0; x < kStride; ++x) picture += buffer[y * kStride + x] == kInk ? '#' : '.';
    picture += '\n';
  }
  EXPECT_EQ(picture,
            "........\n"
            ".##.....\n"
            ".##.....\n"
            ".....##.\n"
            "........\n"
            "........\n");
  EXPECT_EQ(canvas.firstDrawnRow(), 50);
  EXPECT_EQ(canvas.lastDrawnRow(), 52);
}

}  // namespace
}  // namespace inc
