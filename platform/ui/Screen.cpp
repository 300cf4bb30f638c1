#include "ui/Screen.h"

#include "ui/Metrics.h"

namespace ui {

int Screen::TwipsPerPixelX() { return Metrics::kTwipsPerPixel; }
int Screen::TwipsPerPixelY() { return Metrics::kTwipsPerPixel; }
float Screen::Width() { return kWidthPixels * Metrics::kTwipsPerPixel; }
float Screen::Height() { return kHeightPixels * Metrics::kTwipsPerPixel; }

} // namespace ui
