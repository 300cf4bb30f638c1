#pragma once
// Registers the control classes a page may create by ProgID through Controls.Add
// ("VB.TextBox", "VB.Label", ..., "MSFlexGridLib.MSFlexGrid", "MSComCtl2.DTPicker",
// "MSComctlLib.TabStrip", ..., "CommandStrip.ButtonControl").

namespace com {
class ClassRegistry;
}

namespace ui {

void registerClasses(com::ClassRegistry& registry);

} // namespace ui
