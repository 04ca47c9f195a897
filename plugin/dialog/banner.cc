#include "plugin/dialog/banner.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Palette: a night-blue to teal ramp for the ground, then the few colours
// drawn over it.
constexpr int kRampColours = 200;
constexpr std::uint8_t kWhite = 200;
constexpr std::uint8_t kAmber = 201;
constexpr std::uint8_t kMist = 202;  // the small line under the name
constexpr std::uint8_t kShadow = 203;
constexpr std::uint8_t kWaveFirst = 204;  // 204..235: the sound bars, dim to bright
constexpr int kWaveColours = 32;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  auto channel = [&](int shift) {
    const double x = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    return static_cast<std::uint32_t>(std::lround(x)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// Capital letters five pixels wide and seven high, a row per byte, the
// leftmost pixel in bit 4.
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
};

const Glyph* GlyphOf(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

class Canvas {
 public:
  explicit Canvas(platform::BitmapData& b) : b_(b) {}
  void Put(int x, int y, std::uint8_t colour) {
    if (x >= 0 && y >= 0 && x < b_.width && y < b_.height) {
      b_.pixels[static_cast<std::size_t>(y) * b_.width + x] = colour;
    }
  }
  void Block(int x, int y, int w, int h, std::uint8_t colour) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) Put(x + i, y + j, colour);
    }
  }
  // Text of block letters, each pixel scale x scale, with a shadow below
  // right; returns the x after the text.
  int Text(int x, int y, std::string_view text, int scale, int gap, std::uint8_t colour,
           bool shadow) {
    for (char c : text) {
      if (const Glyph* g = GlyphOf(c)) {
        for (int row = 0; row < 7; ++row) {
          for (int col = 0; col < 5; ++col) {
            if ((g->rows[row] >> (4 - col)) & 1) {
              if (shadow) Block(x + col * scale + 2, y + row * scale + 2, scale, scale, kShadow);
            }
          }
        }
        for (int row = 0; row < 7; ++row) {
          for (int col = 0; col < 5; ++col) {
            if ((g->rows[row] >> (4 - col)) & 1)
              Block(x + col * scale, y + row * scale, scale, scale, colour);
          }
        }
      }
      x += 5 * scale + gap;
    }
    return x;
  }

 private:
  platform::BitmapData& b_;
};

}  // namespace

platform::BitmapData DrawBanner() {
  platform::BitmapData b;
  b.width = kBannerWidth;
  b.height = kBannerHeight;
  b.palette.resize(256, 0);
  for (int i = 0; i < kRampColours; ++i) {
    b.palette[i] = Mix(0x0B1D3A, 0x147A86, static_cast<double>(i) / (kRampColours - 1));
  }
  b.palette[kWhite] = 0xFFFFFF;
  b.palette[kAmber] = 0xF5A623;
  b.palette[kMist] = 0xB8D8DE;
  b.palette[kShadow] = 0x06101F;
  for (int i = 0; i < kWaveColours; ++i) {
    b.palette[kWaveFirst + i] =
        Mix(0x1E5C70, 0x7FE3D8, static_cast<double>(i) / (kWaveColours - 1));
  }
  b.pixels.assign(static_cast<std::size_t>(b.width) * b.height, 0);
  Canvas canvas(b);

  // The ground: the ramp runs left to right, a little lighter at the top.
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const double t =
          0.85 * x / (b.width - 1) + 0.15 * (1.0 - static_cast<double>(y) / (b.height - 1));
      canvas.Put(x, y, static_cast<std::uint8_t>(std::lround(t * (kRampColours - 1))));
    }
  }

  // The player's mark: an amber ring holding a white play triangle.
  const double cx = 30, cy = 29.5, outer = 24, inner = 20.5;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d <= outer && d >= inner) canvas.Put(x, y, kAmber);
      // The triangle points right: its left edge at x 22, its tip at x 43.
      const double left = 22, tip = 43, half = 12;
      if (x >= left && x <= tip) {
        const double reach = half * (tip - x) / (tip - left);
        if (std::abs(y - cy) <= reach) canvas.Put(x, y, kWhite);
      }
    }
  }

  // The name, and what it is.
  const int after = canvas.Text(66, 8, "QUELVAR", 4, 4, kWhite, true);
  canvas.Text(68, 42, "WEB REMOTE CONTROL", 1, 2, kMist, false);

  // Sound bars to the right of the name, rising and falling like a level meter.
  const int bars_left = after + 14;
  for (int i = 0; bars_left + i * 6 + 4 < b.width - 6; ++i) {
    const double level = 0.5 + 0.45 * std::sin(i * 0.55) * std::cos(i * 0.23);
    const int h = static_cast<int>(std::lround(6 + level * 36));
    const std::uint8_t colour =
        static_cast<std::uint8_t>(kWaveFirst + (h - 6) * (kWaveColours - 1) / 36);
    canvas.Block(bars_left + i * 6, 50 - h, 4, h, colour);
  }
  return b;
}
