/*
 * Holds the controls of one container, sorted into a collection for each of eight kinds. The
 * getters hand out the collection handle and the setters replace it whole, so there is no call
 * here that adds one control. A Frame has a container of its own, which lets containers nest: a
 * frame inside a frame gives Control, Frame, Control, Frame, Control. The tables from layout and
 * dispatchTable follow the same grouping.
 */
#pragma once

#include <memory>
#include <string>

#include "ScreenPlan/CXML_AlarmBox.h"
#include "ScreenPlan/CXML_Button.h"
#include "ScreenPlan/CXML_CheckBox.h"
#include "ScreenPlan/CXML_Frame.h"
#include "ScreenPlan/CXML_Parameter.h"
#include "ScreenPlan/CXML_PictureBox.h"
#include "ScreenPlan/CXML_SingleLabel.h"
#include "ScreenPlan/CXML_Slider.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// The container of the controls of a screen, a tab or a frame.
class CXML_Control : public models::Element, public com::Dispatchable {
public:
    using ButtonList = models::Children<CXML_Button>::CollectionPtr;
    using ParameterList = models::Children<CXML_Parameter>::CollectionPtr;
    using CheckBoxList = models::Children<CXML_CheckBox>::CollectionPtr;
    using SliderList = models::Children<CXML_Slider>::CollectionPtr;
    using PictureBoxList = models::Children<CXML_PictureBox>::CollectionPtr;
    using SingleLabelList = models::Children<CXML_SingleLabel>::CollectionPtr;
    using FrameList = models::Children<CXML_Frame>::CollectionPtr;
    using AlarmBoxList = models::Children<CXML_AlarmBox>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    // The collection getters are not const: walking the controls needs a mutable container, even
    // when nothing is to be changed.
    const ButtonList& Button() { return m_Button.get(); }
    const ParameterList& Parameter() { return m_Parameter.get(); }
    const CheckBoxList& CheckBox() { return m_CheckBox.get(); }
    const SliderList& Slider() { return m_Slider.get(); }
    const PictureBoxList& PictureBox() { return m_PictureBox.get(); }
    const SingleLabelList& SingleLabel() { return m_SingleLabel.get(); }
    const FrameList& Frame() { return m_Frame.get(); }
    const AlarmBoxList& AlarmBox() { return m_AlarmBox.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // A put touches its own kind and leaves the other seven collections as they are.
    void Button(ButtonList value) { m_Button.put(std::move(value)); }
    void Parameter(ParameterList value) { m_Parameter.put(std::move(value)); }
    void CheckBox(CheckBoxList value) { m_CheckBox.put(std::move(value)); }
    void Slider(SliderList value) { m_Slider.put(std::move(value)); }
    void PictureBox(PictureBoxList value) { m_PictureBox.put(std::move(value)); }
    void SingleLabel(SingleLabelList value) { m_SingleLabel.put(std::move(value)); }
    void Frame(FrameList value) { m_Frame.put(std::move(value)); }
    void AlarmBox(AlarmBoxList value) { m_AlarmBox.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    // With a collection per kind, these fields do not record whether a button stood before or
    // after a slider; order is kept within a kind at most.
    models::Children<CXML_Button> m_Button;
    models::Children<CXML_Parameter> m_Parameter;
    models::Children<CXML_CheckBox> m_CheckBox;
    models::Children<CXML_Slider> m_Slider;
    models::Children<CXML_PictureBox> m_PictureBox;
    models::Children<CXML_SingleLabel> m_SingleLabel;
    // The way down to nested containers, so code that visits each control has to recurse here.
    models::Children<CXML_Frame> m_Frame;
    models::Children<CXML_AlarmBox> m_AlarmBox;
};

}  // namespace ScreenPlan
