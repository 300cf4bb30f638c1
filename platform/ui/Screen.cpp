#include "ui/Screen.h"

#include "ui/Metrics.h"

namespace ui {

int Screen::TwipsPerPixelX() { return Metrics::kTwipsPerPixel; }
int Screen::TwipsPerPixelY() { return Metrics::kTwipsPerPixel; }
double Screen::Width() { return kWidthPixels * Metrics::kTwipsPerPixel; }
double Screen::Height() { return kHeightPixels * Metrics::kTwipsPerPixel; }

} // namespace ui
