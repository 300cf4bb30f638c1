/*
 * Fills a class registry with factories, so that the loader and the elements can be created from a
 * ProgID string. Each entry pairs one C++ type with one name through the helper add().
 */
#include "ScreenPlan/Registration.h"

#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlan/CXML_AlarmBox.h"
#include "ScreenPlan/CXML_Application.h"
#include "ScreenPlan/CXML_Button.h"
#include "ScreenPlan/CXML_CheckBox.h"
#include "ScreenPlan/CXML_CmdParam.h"
#include "ScreenPlan/CXML_Commands.h"
#include "ScreenPlan/CXML_Comment.h"
#include "ScreenPlan/CXML_Control.h"
#include "ScreenPlan/CXML_Device.h"
#include "ScreenPlan/CXML_File.h"
#include "ScreenPlan/CXML_Frame.h"
#include "ScreenPlan/CXML_Label.h"
#include "ScreenPlan/CXML_Parameter.h"
#include "ScreenPlan/CXML_PictureBox.h"
#include "ScreenPlan/CXML_Proportions.h"
#include "ScreenPlan/CXML_SingleLabel.h"
#include "ScreenPlan/CXML_Slider.h"
#include "ScreenPlan/CXML_TabStrip.h"
#include "ScreenPlan/CXML_TextBox.h"

namespace ScreenPlan {

namespace {
// T must have a default constructor. The factory captures nothing and makes a new object on each
// call, so callers never share an instance through the registry.
template<class T>
void add(com::ClassRegistry& registry, const char* progId)
{
    registry.add(progId, "", [] { return std::make_shared<T>(); });
}
}  // namespace

// The names are written by hand, so the compiler does not notice a name paired with the wrong
// type. A new element class needs a line here before it can be created by name.
void registerClasses(com::ClassRegistry& registry)
{
    add<CXMLLoad>(registry, "ScreenPlan.CXMLLoad");
    add<CXML_Device>(registry, "ScreenPlan.CXML_Device");
    add<CXML_Application>(registry, "ScreenPlan.CXML_Application");
    add<CXML_TabStrip>(registry, "ScreenPlan.CXML_TabStrip");
    add<CXML_Control>(registry, "ScreenPlan.CXML_Control");
    add<CXML_Frame>(registry, "ScreenPlan.CXML_Frame");
    add<CXML_PictureBox>(registry, "ScreenPlan.CXML_PictureBox");
    add<CXML_SingleLabel>(registry, "ScreenPlan.CXML_SingleLabel");
    add<CXML_AlarmBox>(registry, "ScreenPlan.CXML_AlarmBox");
    add<CXML_Parameter>(registry, "ScreenPlan.CXML_Parameter");
    add<CXML_Label>(registry, "ScreenPlan.CXML_Label");
    // Label, TextBox and Comment have the same shape but are registered as separate types, because
    // a child member accepts only its own class.
    add<CXML_TextBox>(registry, "ScreenPlan.CXML_TextBox");
    add<CXML_Comment>(registry, "ScreenPlan.CXML_Comment");
    add<CXML_Button>(registry, "ScreenPlan.CXML_Button");
    add<CXML_Commands>(registry, "ScreenPlan.CXML_Commands");
    add<CXML_CmdParam>(registry, "ScreenPlan.CXML_CmdParam");
    add<CXML_CheckBox>(registry, "ScreenPlan.CXML_CheckBox");
    add<CXML_Slider>(registry, "ScreenPlan.CXML_Slider");
    add<CXML_File>(registry, "ScreenPlan.CXML_File");
    add<CXML_Proportions>(registry, "ScreenPlan.CXML_Proportions");
}

}  // namespace ScreenPlan
