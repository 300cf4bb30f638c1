/*
 * Sizes a box to its picture and remembers the last picture painted into it for the tree. The
 * AutoSize and BorderStyle setters store their value first and then call fitPicture, as setPicture
 * in the base class does, so the size follows whichever of them changes last. PaintPicture fills
 * separate fields, which writeTreePicture reads and which have no part in the sizing.
 */
#include "ui/PictureBox.h"

#include "ui/Colors.h"
#include "ui/Menu.h"
#include "ui/Metrics.h"
#include "ui/Picture.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr Control::Traits kPictureBoxTraits{Control::HasAll, kColorButtonFace, kColorButtonText};
constexpr int kBorderPixels = 2;

} // namespace

PictureBox::PictureBox() : PictureControl(kPictureBoxTraits) {}

std::string PictureBox::typeName() const { return "PictureBox"; }

void PictureBox::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    fitPicture();
}

void PictureBox::setBorderStyle(int16_t style) {
    if (style != 0 && style != 1)
        com::raise(com::err::InvalidPropertyValue, "PictureBox");
    m_borderStyle = style;
    fitPicture();
}

void PictureBox::fitPicture() {
    // Turning AutoSize off or taking the picture away leaves the box at the size it has.
    if (!m_autoSize || !picture())
        return;
    // The border counts on both sides: a picture 16 pixels wide gives (16 + 4) * 15 = 300 twips
    // with a border and 240 without.
    const int border = m_borderStyle == 1 ? 2 * kBorderPixels : 0;
    setBounds(left(), top(), static_cast<float>((picture()->widthPixels() + border) * Metrics::kTwipsPerPixel),
              static_cast<float>((picture()->heightPixels() + border) * Metrics::kTwipsPerPixel));
}

// Only the latest picture is held, and its place is not kept.
void PictureBox::PaintPicture(const std::shared_ptr<Picture>& picture, float, float, float width, float height) {
    if (!picture)
        com::raise(com::err::InvalidProcedureCall, "PictureBox");
    m_painted = picture;
    m_paintedWidth = width;
    m_paintedHeight = height;
}

void PictureBox::writeTreePicture(std::string& out) const {
    PictureControl::writeTreePicture(out);
    // The casts cut off the fraction, so a width of 240.9 is written as 240.
    if (m_painted)
        out += " painted=" + m_painted->name() + " " + std::to_string(static_cast<long>(m_paintedWidth)) + "x" +
               std::to_string(static_cast<long>(m_paintedHeight));
}

// The pointer cast answers null for other controls, so only Menu and classes derived from it are
// refused.
bool PictureBox::canContain(const Control& child) const { return dynamic_cast<const Menu*>(&child) == nullptr; }

const com::DispatchTable& PictureBox::dispatchTable() const {
    return detail::classTable<PictureBox>(kPictureBoxTraits.members, [](auto& t) {
        detail::property<&PictureBox::picture, &PictureBox::setPicture>(t, "Picture");
        detail::property<&PictureBox::autoSize, &PictureBox::setAutoSize>(t, "AutoSize");
        detail::property<&PictureBox::borderStyle, &PictureBox::setBorderStyle>(t, "BorderStyle");
        detail::property<&PictureBox::autoRedraw, &PictureBox::setAutoRedraw>(t, "AutoRedraw");
        t.method("Cls", [](PictureBox& p, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            p.Cls();
            return com::Variant();
        });
    });
}

} // namespace ui
