#include "ui/Registration.h"

#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/OptionButton.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include "com/ClassRegistry.h"

namespace ui {

namespace {

template <class T>
void add(com::ClassRegistry& registry, const char* progId) {
    registry.add(progId, "", [] { return std::make_shared<T>(); });
}

} // namespace

void registerClasses(com::ClassRegistry& registry) {
    add<Label>(registry, "VB.Label");
    add<TextBox>(registry, "VB.TextBox");
    add<CheckBox>(registry, "VB.CheckBox");
    add<OptionButton>(registry, "VB.OptionButton");
    add<CommandButton>(registry, "VB.CommandButton");
    add<Frame>(registry, "VB.Frame");
    add<PictureBox>(registry, "VB.PictureBox");
    add<Image>(registry, "VB.Image");
    add<Timer>(registry, "VB.Timer");
}

} // namespace ui
