#include "core/vision/photo_regions.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>

namespace wendloft {
namespace {

constexpr std::uint8_t kFlat = 0;
constexpr std::uint8_t kPlain = 1;
constexpr std::uint8_t kVaried = 2;
constexpr std::uint32_t kGrowthSteps = 16;

struct Grid {
  std::size_t cols = 0;
  std::size_t rows = 0;
  std::size_t at(std::size_t c, std::size_t r) const { return r * cols + c; }
};

// Plain cells within 16 steps over plain cells of a varied one join it.
std::vector<std::uint8_t> grow_seeds(const std::vector<std::uint8_t>& cells, const Grid& grid) {
  std::vector<std::uint8_t> mask(cells.size(), 0);
  std::vector<std::uint32_t> distance(cells.size(), 0);
  std::deque<std::size_t> queue;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] == kVaried) {
      mask[i] = 1;
      queue.push_back(i);
    }
  }
  while (!queue.empty()) {
    const std::size_t i = queue.front();
    queue.pop_front();
    if (distance[i] >= kGrowthSteps) continue;
    const std::size_t c = i % grid.cols;
    const std::size_t r = i / grid.cols;
    const auto visit = [&](std::size_t n) {
      if (cells[n] == kPlain && mask[n] == 0) {
        mask[n] = 1;
        distance[n] = distance[i] + 1;
        queue.push_back(n);
      }
    };
    if (c > 0) visit(i - 1);
    if (c + 1 < grid.cols) visit(i + 1);
    if (r > 0) visit(i - grid.cols);
    if (r + 1 < grid.rows) visit(i + grid.cols);
  }
  return mask;
}

// Dilation then erosion over 3 x 3 neighbourhoods; outside the grid counts as 1 for the erosion.
std::vector<std::uint8_t> close_mask(const std::vector<std::uint8_t>& mask, const Grid& grid) {
  std::vector<std::uint8_t> dilated(mask.size(), 0);
  std::vector<std::uint8_t> closed(mask.size(), 0);
  for (std::size_t r = 0; r < grid.rows; ++r) {
    for (std::size_t c = 0; c < grid.cols; ++c) {
      bool any = false;
      for (std::size_t rr = r == 0 ? 0 : r - 1; rr <= std::min(r + 1, grid.rows - 1) && !any; ++rr)
        for (std::size_t cc = c == 0 ? 0 : c - 1; cc <= std::min(c + 1, grid.cols - 1) && !any; ++cc)
          any = mask[grid.at(cc, rr)] != 0;
      dilated[grid.at(c, r)] = any ? 1 : 0;
    }
  }
  for (std::size_t r = 0; r < grid.rows; ++r) {
    for (std::size_t c = 0; c < grid.cols; ++c) {
      bool all = true;
      for (std::size_t rr = r == 0 ? 0 : r - 1; rr <= std::min(r + 1, grid.rows - 1) && all; ++rr)
        for (std::size_t cc = c == 0 ? 0 : c - 1; cc <= std::min(c + 1, grid.cols - 1) && all; ++cc)
          all = dilated[grid.at(cc, rr)] != 0;
      closed[grid.at(c, r)] = all ? 1 : 0;
    }
  }
  return closed;
}

// Bounding boxes of the 4-connected components of 1-cells, in cell order of their first cell.
std::vector<CellBox> component_boxes(const std::vector<std::uint8_t>& closed, const Grid& grid) {
  std::vector<CellBox> boxes;
  std::vector<std::uint8_t> visited(closed.size(), 0);
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < closed.size(); ++start) {
    if (closed[start] == 0 || visited[start] != 0) continue;
    CellBox box{start % grid.cols, start / grid.cols, start % grid.cols, start / grid.cols};
    visited[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t i = stack.back();
      stack.pop_back();
      const std::size_t c = i % grid.cols;
      const std::size_t r = i / grid.cols;
      box.first_column = std::min<std::uint64_t>(box.first_column, c);
      box.last_column = std::max<std::uint64_t>(box.last_column, c);
      box.first_row = std::min<std::uint64_t>(box.first_row, r);
      box.last_row = std::max<std::uint64_t>(box.last_row, r);
      const auto visit = [&](std::size_t n) {
        if (closed[n] != 0 && visited[n] == 0) {
          visited[n] = 1;
          stack.push_back(n);
        }
      };
      if (c > 0) visit(i - 1);
      if (c + 1 < grid.cols) visit(i + 1);
      if (r > 0) visit(i - grid.cols);
      if (r + 1 < grid.rows) visit(i + grid.cols);
    }
    boxes.push_back(box);
  }
  return boxes;
}

std::uint64_t mask_count(const std::vector<std::uint8_t>& mask, std::uint64_t cols, const CellBox& box) {
  std::uint64_t count = 0;
  for (std::uint64_t r = box.first_row; r <= box.last_row; ++r)
    for (std::uint64_t c = box.first_column; c <= box.last_column; ++c) count += mask[r * cols + c];
  return count;
}

std::optional<PhotoRegion> window_region(const ImageView& image, WindowFallback& fallback) {
  if (fallback.window_check_ms <= 0 || !fallback.window) return std::nullopt;
  if (fallback.now - fallback.last_window_region_at < fallback.window_check_ms) return std::nullopt;
  const Bounds& w = *fallback.window;
  const Bounds& d = fallback.desktop;
  const std::int64_t left = std::max(w.left, d.left);
  const std::int64_t top = std::max(w.top, d.top);
  const std::int64_t right = std::min(w.right, d.right);
  const std::int64_t bottom = std::min(w.bottom, d.bottom);
  if (right <= left || bottom <= top) return std::nullopt;
  const std::int64_t desktop_width = std::int64_t{d.right} - d.left;
  const double factor = static_cast<double>(image.width) / static_cast<double>(desktop_width < 2 ? 1 : desktop_width);
  const auto scaled = [factor](std::int64_t value) {
    const double v = static_cast<double>(value) * factor;
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4'294'967'295.0));
  };
  const std::uint32_t x = scaled(left - d.left);
  const std::uint32_t y = scaled(top - d.top);
  std::uint32_t width = scaled(right - left);
  std::uint32_t height = scaled(bottom - top);
  width = x >= image.width ? 0 : std::min(width, image.width - x);
  height = y >= image.height ? 0 : std::min(height, image.height - y);
  if (width < 64 || height < 64) return std::nullopt;
  fallback.last_window_region_at = fallback.now;
  fallback.window_passes += 1;
  return PhotoRegion{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(width),
                     static_cast<std::int32_t>(height), true};
}

}  // namespace

std::vector<std::uint8_t> classify_cells(const ImageView& image) {
  const std::size_t cols = image.width >> 3;
  const std::size_t rows = image.height >> 3;
  std::vector<std::uint8_t> cells(cols * rows, kFlat);
  if (cells.empty() || !image.fits()) return cells;
  // The colour set of the current cell: an entry equals `stamp` when the colour was seen in it.
  std::array<std::uint32_t, 4096> colour_seen{};
  std::uint32_t stamp = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      ++stamp;
      std::uint32_t colours = 0;
      std::uint32_t levels = 0;
      std::uint32_t equal_pairs = 0;
      for (std::size_t y = r * 8; y < r * 8 + 8; ++y) {
        const std::uint8_t* p = image.pixel(static_cast<std::uint32_t>(c * 8), static_cast<std::uint32_t>(y));
        for (std::size_t x = 0; x < 8; ++x, p += 4) {
          const std::uint32_t colour = (std::uint32_t{p[2]} >> 4) << 8 | (std::uint32_t{p[1]} >> 4) << 4 | (p[0] >> 4);
          if (colour_seen[colour] != stamp) {
            colour_seen[colour] = stamp;
            ++colours;
          }
          levels |= 1u << ((77u * p[2] + 150u * p[1] + 29u * p[0]) >> 11);
          if (x > 0 && p[0] == p[-4] && p[1] == p[-3] && p[2] == p[-2]) ++equal_pairs;
        }
      }
      std::uint8_t value = kPlain;
      if (equal_pairs * 100 >= 1120) value = kFlat;
      else if (colours >= 10 || std::popcount(levels) >= 12) value = kVaried;
      cells[r * cols + c] = value;
    }
  }
  return cells;
}

void photo_regions(const std::vector<std::uint8_t>& mask, std::uint64_t cols, CellBox box, std::vector<CellBox>& out) {
  const auto row_empty = [&](std::uint64_t r, const CellBox& b) {
    for (std::uint64_t c = b.first_column; c <= b.last_column; ++c)
      if (mask[r * cols + c] != 0) return false;
    return true;
  };
  const auto column_empty = [&](std::uint64_t c, const CellBox& b) {
    for (std::uint64_t r = b.first_row; r <= b.last_row; ++r)
      if (mask[r * cols + c] != 0) return false;
    return true;
  };
  for (;;) {
    CellBox trimmed = box;
    while (trimmed.first_row <= trimmed.last_row && row_empty(trimmed.first_row, trimmed)) ++trimmed.first_row;
    if (trimmed.first_row > trimmed.last_row) return;  // no 1-cell at all
    while (row_empty(trimmed.last_row, trimmed)) --trimmed.last_row;
    while (column_empty(trimmed.first_column, trimmed)) ++trimmed.first_column;
    while (column_empty(trimmed.last_column, trimmed)) --trimmed.last_column;
    if (trimmed == box) break;
    box = trimmed;
  }
  for (std::uint64_t r = box.first_row + 1; r < box.last_row; ++r) {
    if (row_empty(r, box)) {
      photo_regions(mask, cols, CellBox{box.first_column, box.first_row, box.last_column, r - 1}, out);
      photo_regions(mask, cols, CellBox{box.first_column, r + 1, box.last_column, box.last_row}, out);
      return;
    }
  }
  for (std::uint64_t c = box.first_column + 1; c < box.last_column; ++c) {
    if (column_empty(c, box)) {
      photo_regions(mask, cols, CellBox{box.first_column, box.first_row, c - 1, box.last_row}, out);
      photo_regions(mask, cols, CellBox{c + 1, box.first_row, box.last_column, box.last_row}, out);
      return;
    }
  }
  out.push_back(box);
}

std::vector<PhotoRegion> find_photo_regions(const ImageView& image, WindowFallback* fallback) {
  std::vector<PhotoRegion> regions;
  const Grid grid{image.width >> 3, image.height >> 3};
  if (grid.cols > 0 && grid.rows > 0 && image.fits()) {
    const std::vector<std::uint8_t> mask = grow_seeds(classify_cells(image), grid);
    const std::vector<std::uint8_t> closed = close_mask(mask, grid);
    std::vector<CellBox> boxes;
    for (const CellBox& component : component_boxes(closed, grid)) photo_regions(mask, grid.cols, component, boxes);
    for (const CellBox& box : boxes) {
      const std::uint64_t width = box.last_column - box.first_column + 1;
      const std::uint64_t height = box.last_row - box.first_row + 1;
      if (width < 6 || height < 6) continue;
      if (mask_count(mask, grid.cols, box) * 100 < width * height * 35) continue;
      regions.push_back(PhotoRegion{static_cast<std::int32_t>(box.first_column * 8),
                                    static_cast<std::int32_t>(box.first_row * 8), static_cast<std::int32_t>(width * 8),
                                    static_cast<std::int32_t>(height * 8), false});
    }
    std::stable_sort(regions.begin(), regions.end(), [](const PhotoRegion& a, const PhotoRegion& b) {
      return std::int64_t{a.width} * a.height > std::int64_t{b.width} * b.height;
    });
    if (regions.size() > MAX_PHOTO_REGIONS) regions.resize(MAX_PHOTO_REGIONS);
  }
  if (regions.empty() && fallback != nullptr) {
    if (auto window = window_region(image, *fallback)) regions.push_back(*window);
  }
  return regions;
}

}  // namespace wendloft
