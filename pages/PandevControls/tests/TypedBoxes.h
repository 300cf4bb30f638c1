#pragma once
// What the configuration pages (102 and 105) share in their tests of typed, unapplied boxes: the
// message and the long tag typed, the frame's own editor changing those values and the descriptor.

#include "PageSession.h"

#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "com/Conversions.h"
#include "core/parameters/ParameterManager.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace PandevControls::testing {

struct TypedBox {
    std::shared_ptr<ui::TextBox> box;
    const char* name;
    const char* typed;
    const char* frames; // what the frame's editor sets
};

// Types into the message box and then the long tag box, which keeps the focus and so is unmarked
// until it leaves; the frame then changes both values, and each box keeps what was typed. The
// descriptor, changed while its box holds the focus and nothing was typed, follows the data set.
inline void typeAndLetTheFrameChangeThem(PageSession& engineer, ConControl& form, std::vector<TypedBox>& rows) {
    rows = {
        {form.txtMessage, "MESSAGE", "TYPED_B", "FRAME MSG"},
        {form.txtLongTag, "LONG_TAG", "TYPED LONG TAG", "FRAME LONG TAG"},
    };
    for (const auto& row : rows) {
        row.box->setText("");
        ASSERT_TRUE(ui::UserInput::type(*row.box, row.typed));
    }
    ASSERT_FALSE(HasChangeMark(*form.txtLongTag));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(engineer.frame->SetParameterText(kTag, row.name, row.frames)) << engineer.out.str();
        EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue(row.name).held()), row.frames);
        EXPECT_EQ(row.box->text(), row.typed);
    }
    EXPECT_TRUE(HasChangeMark(*form.txtMessage));

    ASSERT_TRUE(ui::UserInput::focus(*form.txtDescriptor));
    EXPECT_TRUE(HasChangeMark(*form.txtLongTag));
    ASSERT_TRUE(engineer.frame->SetParameterText(kTag, "DESCRIPTOR", "FRAME DESC")) << engineer.out.str();
    EXPECT_EQ(form.txtDescriptor->text(), "FRAME DESC") << "the focused box nobody typed into";
    EXPECT_FALSE(HasChangeMark(*form.txtDescriptor));
}

// After Apply the data set holds what was typed, the boxes show it unmarked, and the descriptor
// keeps the frame's value.
inline void expectTypedBoxesApplied(PageSession& engineer, const std::vector<TypedBox>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue(row.name).held()), row.typed);
        EXPECT_EQ(row.box->text(), row.typed);
        EXPECT_FALSE(HasChangeMark(*row.box)) << "applied";
    }
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("DESCRIPTOR").held()), "FRAME DESC");
}

} // namespace PandevControls::testing
