// The session's graphics context: cairo draws into an image, pango sets the
// text in a real font, and the image is written as a PNG file. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tollwick::sim {

// What a colour looks like in an appearance.
platform::Rgba resolveColor(const platform::Color& color, platform::Appearance appearance);

// Width and line height of one line of text, without a context to draw in.
platform::Size measureText(const std::string& text, const platform::Font& font);

class CairoGraphicsContext : public platform::GraphicsContext {
 public:
  // Largest side, in pixels, of an image; larger requests are cut to it.
  static constexpr int kMaxPixels = 4096;

  // An image of size points, scale pixels a point, cleared to transparent.
  CairoGraphicsContext(platform::Size size, double scale, platform::Appearance appearance);
  ~CairoGraphicsContext() override;
  CairoGraphicsContext(const CairoGraphicsContext&) = delete;
  CairoGraphicsContext& operator=(const CairoGraphicsContext&) = delete;

  platform::Appearance appearance() const override { return appearance_; }
  void saveGState() override;
  void restoreGState() override;
  void translate(double dx, double dy) override;
  void clipToRect(const platform::Rect& rect) override;
  void setShadow(const std::optional<platform::Shadow>& shadow) override;
  void setLineWidth(double width) override;
  void fill(const platform::Path& path, const platform::Color& color) override;
  void stroke(const platform::Path& path, const platform::Color& color) override;
  void drawText(const std::string& text, const platform::Rect& frame, const platform::Font& font,
                const platform::Color& color, platform::TextAlignment alignment) override;
  platform::Size textSize(const std::string& text, const platform::Font& font) override;

  // The image's pixel under a point (in the context's base coordinates),
  // not premultiplied; transparent outside the image.
  platform::Rgba pixelAt(platform::Point p) const;
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  // False when the file cannot be written, with the reason in why.
  bool writePng(const std::string& path, std::string* why = nullptr) const;

 private:
  template <typename Draw>
  void drawWithShadow(Draw draw);

  platform::Size size_;
  double scale_;
  platform::Appearance appearance_;
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::optional<platform::Shadow> shadow_;
  std::vector<std::optional<platform::Shadow>> saved_;
};

}  // namespace tollwick::sim
