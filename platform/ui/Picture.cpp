/*
 * Holds a picture's name and pixel size and reports the size in HIMETRIC units, which is also what
 * the Width and Height properties answer.
 */
#include "ui/Picture.h"

#include "ui/Metrics.h"
#include "ui/detail/Members.h"

#include <cmath>

namespace ui {

namespace {

// 2540 HIMETRIC units make an inch, as do 1440 twips.
int32_t himetric(int pixels) {
    // Goes from pixels through twips to HIMETRIC and rounds once at the end: 100 pixels are 1500
    // twips, 1500 * 2540 / 1440 = 2645.8, so 2646.
    return static_cast<int32_t>(std::lround(pixels * Metrics::kTwipsPerPixel * 2540.0 / 1440.0));
}

} // namespace

Picture::Picture(std::string name, int widthPixels, int heightPixels)
    : m_name(std::move(name)), m_widthPixels(widthPixels), m_heightPixels(heightPixels) {}

std::shared_ptr<Picture> Picture::embedded(std::string name, int widthPixels, int heightPixels) {
    return std::make_shared<Picture>(std::move(name), widthPixels, heightPixels);
}

int32_t Picture::widthHimetric() const { return himetric(m_widthPixels); }
int32_t Picture::heightHimetric() const { return himetric(m_heightPixels); }

const com::DispatchTable& Picture::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<Picture> t;
        detail::readOnly<&Picture::widthHimetric>(t, "Width");
        detail::readOnly<&Picture::heightHimetric>(t, "Height");
        return t;
    }();
    return table;
}

} // namespace ui
