/*
 * Blurs an 8-bit plane in place with three rounds, each a horizontal and then a vertical
 * moving-average pass; blurInk first narrows the work to the box around the nonzero bytes, grown
 * by the blur's reach.
 */
#include "sim/ui/box_blur.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tollwick::sim {

void boxBlur(unsigned char* data, int width, int height, int stride, int radius) {
  if (radius <= 0 || width <= 0 || height <= 0) return;
  // Each row or column is copied out first because the pass overwrites values its moving window
  // still needs.
  std::vector<unsigned char> line(std::size_t(std::max(width, height)));
  auto pass = [&](int count, int length, auto at) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < length; ++j) line[std::size_t(j)] = *at(i, j);
      int sum = 0;
      for (int j = -radius; j <= radius; ++j)
        sum += (j >= 0 && j < length) ? line[std::size_t(j)] : 0;
      for (int j = 0; j < length; ++j) {
        *at(i, j) = static_cast<unsigned char>(sum / (2 * radius + 1));
        int out = j - radius, in = j + radius + 1;
        if (out >= 0) sum -= line[std::size_t(out)];
        if (in < length) sum += line[std::size_t(in)];
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(height, width, [&](int y, int x) { return data + y * stride + x; });
    pass(width, height, [&](int x, int y) { return data + y * stride + x; });
  }
}

void blurInk(unsigned char* data, int width, int height, int stride, int radius) {
  if (radius <= 0) return;
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + y * stride;
    int first = 0;
    while (first < width && row[first] == 0) ++first;
    if (first == width) continue;
    int last = width - 1;
    while (row[last] == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return;  // nothing inked: the blur of nothing is nothing
  // Each of the three rounds carries ink one radius further each way.
  const int reach = 3 * radius;
  left = std::max(0, left - reach);
  top = std::max(0, top - reach);
  right = std::min(width - 1, right + reach);
  bottom = std::min(height - 1, bottom + reach);
  // The sub-plane keeps the full stride, and the zeros outside it match the transparent border
  // that boxBlur assumes.
  boxBlur(data + top * stride + left, right - left + 1, bottom - top + 1, stride, radius);
}

}  // namespace tollwick::sim
