#include "ScreenForge/ScreenPlayerAPIs.h"

#include "ScreenPlayer/ScreenPlayerAPIs.h"

namespace ScreenForge::ScreenPlayerAPIs {

void SetSizingBorder(ui::Control& control, const ui::Control& owner) {
    ScreenPlayer::ScreenPlayerAPIs::AddSizingBorder(control, owner);
}

int32_t TextWidthInTwips(std::string_view text) {
    return static_cast<int32_t>(ScreenPlayer::ScreenPlayerAPIs::TextWidthTwips(text));
}

} // namespace ScreenForge::ScreenPlayerAPIs
