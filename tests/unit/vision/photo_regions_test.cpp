#include <gtest/gtest.h>

#include "core/capture/mip_levels.hpp"
#include "core/vision/photo_regions.hpp"
#include "support/test_images.hpp"

namespace wendloft {
namespace {

using test::TestImage;

TEST(ClassifyCells, FlatPlainAndVaried) {
  TestImage image(24, 8, 200, 200, 200);  // cell 0 uniform: flat
  for (std::uint32_t y = 0; y < 8; ++y)   // cell 1 a gentle ramp: no equal pairs, few colours and levels
    for (std::uint32_t x = 8; x < 16; ++x) image.set(x, y, static_cast<std::uint8_t>(96 + x - 8 + y), 96, 96);
  image.paint_photo(16, 0, 8, 8);  // cell 2 noise: varied
  EXPECT_EQ(classify_cells(image.view()), (std::vector<std::uint8_t>{0, 1, 2}));

  // 12 equal pairs (20 % of 56) make a cell flat even when it is colourful.
  TestImage mixed(8, 8);
  mixed.paint_photo(0, 0, 8, 8);
  for (std::uint32_t y = 0; y < 6; ++y) std::copy_n(mixed.pixel(0, y), 4, mixed.pixel(1, y));
  for (std::uint32_t y = 0; y < 6; ++y) std::copy_n(mixed.pixel(3, y), 4, mixed.pixel(4, y));
  EXPECT_EQ(classify_cells(mixed.view()), std::vector<std::uint8_t>{0});
  mixed.set(4, 5, 1, 2, 3);  // 11 pairs: varied again
  EXPECT_EQ(classify_cells(mixed.view()), std::vector<std::uint8_t>{2});
}

TEST(FindPhotoRegions, NeedsSixBySixCells) {
  struct Case {
    std::uint32_t side;
    std::vector<PhotoRegion> expected;
  };
  const Case cases[] = {
      {48, {PhotoRegion{16, 24, 48, 48, false}}},
      {40, {}},
  };
  for (const auto& c : cases) {
    TestImage image(160, 120);
    image.paint_photo(16, 24, c.side, c.side);
    EXPECT_EQ(find_photo_regions(image.view()), c.expected) << c.side;
  }
  EXPECT_TRUE(find_photo_regions(TestImage(160, 120, 1, 2, 3).view()).empty());
  EXPECT_TRUE(find_photo_regions(TestImage(7, 500).view()).empty());  // no whole column of cells
}

TEST(FindPhotoRegions, OneEmptyColumnSplitsAndAClosedHoleDoesNot) {
  TestImage apart(200, 100);
  apart.paint_photo(8, 8, 48, 64, 1);
  apart.paint_photo(64, 8, 56, 64, 2);  // one cell column (56..63) between them
  EXPECT_EQ(find_photo_regions(apart.view()),
            (std::vector<PhotoRegion>{{64, 8, 56, 64, false}, {8, 8, 48, 64, false}}));

  TestImage holed(200, 100);
  holed.paint_photo(8, 8, 112, 64);
  holed.fill(56, 32, 8, 8, 240, 240, 240);  // one flat cell inside
  EXPECT_EQ(find_photo_regions(holed.view()), (std::vector<PhotoRegion>{{8, 8, 112, 64, false}}));
}

TEST(FindPhotoRegions, PlainCellsNextToAPhotoJoinIt) {
  TestImage image(200, 100);
  image.paint_photo(8, 8, 48, 48);
  for (std::uint32_t y = 8; y < 56; ++y)  // a plain ramp to its right
    for (std::uint32_t x = 56; x < 104; ++x) image.set(x, y, static_cast<std::uint8_t>(96 + (x + y) % 8), 96, 96);
  EXPECT_EQ(find_photo_regions(image.view()), (std::vector<PhotoRegion>{{8, 8, 96, 48, false}}));
}

TEST(FindPhotoRegions, GrowthStopsSixteenCellsFromThePhoto) {
  TestImage image(400, 100);
  image.paint_photo(8, 8, 48, 48);         // cells 1-6
  for (std::uint32_t y = 8; y < 56; ++y)  // a plain ramp over cells 7-36
    for (std::uint32_t x = 56; x < 296; ++x) image.set(x, y, static_cast<std::uint8_t>(96 + (x + y) % 8), 96, 96);
  // Cells 7-22 lie at most 16 steps away and join; the rest of the ramp does not.
  EXPECT_EQ(find_photo_regions(image.view()), (std::vector<PhotoRegion>{{8, 8, 22 * 8, 48, false}}));
}

TEST(FindPhotoRegions, ClosingJoinsPhotosAcrossAStaggeredOneCellGap) {
  // Two photos whose facing edges step by one cell: the gap is column 7 in the
  // upper half and column 8 in the lower, so no whole row or column of the pair
  // is empty. Only the closing makes them one component, and they stay one region.
  TestImage image(160, 100);
  image.paint_photo(8, 8, 48, 32, 1);    // cells 1-6, rows 1-4
  image.paint_photo(8, 40, 56, 32, 2);   // cells 1-7, rows 5-8
  image.paint_photo(64, 8, 56, 32, 3);   // cells 8-14, rows 1-4
  image.paint_photo(72, 40, 48, 32, 4);  // cells 9-14, rows 5-8
  EXPECT_EQ(find_photo_regions(image.view()), (std::vector<PhotoRegion>{{8, 8, 112, 64, false}}));
}

TEST(FindPhotoRegions, FullHdDisplayIsAnalysedAtHalfSize) {
  ASSERT_EQ(analysis_level(1920, 1080, mip_level_count(1920, 1080)), 1u);

  TestImage image(1920 >> 1, 1080 >> 1);
  EXPECT_EQ(classify_cells(image.view()).size(), 120u * 67u);
  image.paint_photo(400, 480, 64, 56);
  image.paint_photo(0, 536, 960, 4, 3);  // the last 4 rows belong to no cell
  EXPECT_EQ(find_photo_regions(image.view()), (std::vector<PhotoRegion>{{400, 480, 64, 56, false}}));
}

TEST(FindPhotoRegions, KeepsTheLargestTwentyFour) {
  TestImage image(960, 540);
  std::uint32_t seed = 1;
  for (std::uint32_t row = 0; row < 5; ++row)
    for (std::uint32_t column = 0; column < 6; ++column)
      image.paint_photo(16 + column * 64, 16 + row * 64, 48, 48, seed++);  // 30 photos of 6 x 6 cells
  image.paint_photo(600, 400, 64, 48, 99);                                 // found last, but largest
  const auto regions = find_photo_regions(image.view());
  ASSERT_EQ(regions.size(), 24u);
  EXPECT_EQ(regions[0], (PhotoRegion{600, 400, 64, 48, false}));
  EXPECT_EQ(regions[1], (PhotoRegion{16, 16, 48, 48, false}));  // equal areas keep their found order
  EXPECT_EQ(regions[23], (PhotoRegion{16 + 4 * 64, 16 + 3 * 64, 48, 48, false}));
}

TEST(FindPhotoRegions, WindowFallbackWhenNoPhotoIsFound) {
  struct Case {
    const char* name;
    std::int64_t interval;
    std::optional<Bounds> window;
    std::int64_t now;
    std::optional<PhotoRegion> expected;
  };
  // A 1920 x 1080 display at desktop (1920, 0), analysed at 960 x 540.
  const Case cases[] = {
      {"inside", 30'000, Bounds{2020, 100, 2420, 500}, 40'000, PhotoRegion{50, 50, 200, 200, true}},
      {"clipped to the display", 30'000, Bounds{1800, -50, 2100, 300}, 40'000, PhotoRegion{0, 0, 90, 150, true}},
      {"interval not yet passed", 30'000, Bounds{2020, 100, 2420, 500}, 39'999, std::nullopt},
      {"never", 0, Bounds{2020, 100, 2420, 500}, 40'000, std::nullopt},
      {"no window", 30'000, std::nullopt, 40'000, std::nullopt},
      {"too small", 30'000, Bounds{2020, 100, 2140, 500}, 40'000, std::nullopt},
      {"on another display", 30'000, Bounds{0, 0, 800, 600}, 40'000, std::nullopt},
  };
  for (const auto& c : cases) {
    std::int64_t last_at = 10'000;
    std::uint64_t passes = 0;
    WindowFallback fallback{c.interval, c.window, Bounds{1920, 0, 3840, 1080}, c.now, last_at, passes};
    TestImage image(960, 540);
    const auto regions = find_photo_regions(image.view(), &fallback);
    if (c.expected) {
      EXPECT_EQ(regions, std::vector<PhotoRegion>{*c.expected}) << c.name;
      EXPECT_EQ(last_at, c.now) << c.name;
      EXPECT_EQ(passes, 1u) << c.name;
    } else {
      EXPECT_TRUE(regions.empty()) << c.name;
      EXPECT_EQ(last_at, 10'000) << c.name;
      EXPECT_EQ(passes, 0u) << c.name;
    }
  }
  // A found photo leaves the window alone.
  std::int64_t last_at = 0;
  std::uint64_t passes = 0;
  WindowFallback fallback{30'000, Bounds{2020, 100, 2420, 500}, Bounds{1920, 0, 3840, 1080}, 40'000, last_at, passes};
  TestImage image(960, 540);
  image.paint_photo(8, 8, 48, 48);
  EXPECT_EQ(find_photo_regions(image.view(), &fallback), (std::vector<PhotoRegion>{{8, 8, 48, 48, false}}));
  EXPECT_EQ(passes, 0u);
}

TEST(PhotoRegionsSplit, TrimsThenSplitsRowsBeforeColumns) {
  // 6 x 5 mask:  row 0 empty; rows 1-2 two blocks split by column 2; row 3 empty; row 4 one cell.
  const std::vector<std::uint8_t> mask = {
      0, 0, 0, 0, 0, 0,  //
      1, 1, 0, 1, 0, 0,  //
      1, 0, 0, 1, 1, 0,  //
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 1, 0,  //
  };
  std::vector<CellBox> out;
  photo_regions(mask, 6, CellBox{0, 0, 5, 4}, out);
  EXPECT_EQ(out, (std::vector<CellBox>{{0, 1, 1, 2}, {3, 1, 4, 2}, {4, 4, 4, 4}}));
  out.clear();
  photo_regions(std::vector<std::uint8_t>(30, 0), 6, CellBox{0, 0, 5, 4}, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace wendloft
