/*
 * Runs the button bar: builds its children, places them from the right edge, and turns clicks into
 * the bar's own events. The calls a page makes are written to a text log through record() and
 * argument(), most of them before they take effect. A click goes from the button's Click to
 * pressed(), which checks the state of the bar and the button, and on through eventOf() to the
 * event raised. Buttons live in one array indexed by the Button enum; the three extra ones stay
 * null until AddButton() creates them.
 */
#include "ui/ButtonControl.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <algorithm>
#include <cstddef>

namespace ui {

namespace {

constexpr const char* kButtonControlSource = "ButtonControl";
constexpr float kMargin = 120;
constexpr float kGap = 60;
constexpr float kButtonWidth = 1035;
constexpr float kButtonHeight = 330;
// The two text lines take 45 + 2 x 255 = 555 twips, which fits the default height of 600.
constexpr float kLineTop = 45;
constexpr float kLineHeight = 255;

// Right to left, as the layout places them.
constexpr ButtonControl::Button kRightToLeft[] = {
    ButtonControl::Button::Help,  ButtonControl::Button::Close, ButtonControl::Button::Apply,
    ButtonControl::Button::Cancel, ButtonControl::Button::OK,   ButtonControl::Button::Write,
    ButtonControl::Button::Read,  ButtonControl::Button::Upload,
};

// The numbers Setting() accepts; a new constant in the header must be added here as well, unless
// it joins kLayoutSettings.
bool isSetting(int32_t dispid) {
    const auto& layout = ButtonControl::kLayoutSettings;
    return dispid == ButtonControl::kCommunicationSetting || dispid == ButtonControl::kInfoShownSetting ||
           dispid == ButtonControl::kReleaseSetting || std::find(std::begin(layout), std::end(layout), dispid) != std::end(layout);
}

} // namespace

std::shared_ptr<ButtonControl> ButtonControl::create() {
    // The constructor is public so that make_shared can reach it, and the private Passkey marks
    // create() as the way in. Children are added only after the shared_ptr exists.
    auto bar = std::make_shared<ButtonControl>(Passkey{});
    bar->build();
    return bar;
}

ButtonControl::ButtonControl(Passkey) {}

std::string ButtonControl::typeName() const { return "ButtonControl"; }

void ButtonControl::build() {
    addButton(Button::OK, "cmdOK", "OK");
    addButton(Button::Cancel, "cmdCancel", "Cancel");
    addButton(Button::Apply, "cmdApply", "Apply");
    // Hidden until SetButtonsVisible() asks for it, but created now, so the standard buttons are
    // never null.
    addButton(Button::Close, "cmdClose", "Close")->setVisible(false);
    addButton(Button::Help, "cmdHelp", "Help");
    m_status = add<Label>("lblStatus");
    m_user = add<Label>("lblUser");
    m_project = add<Label>("lblProject");
    // Set last, so that a layout it sets off finds all the buttons and labels in place.
    setHeight(kDefaultHeight);
}

std::shared_ptr<CommandButton> ButtonControl::addButton(Button which, std::string name, std::string caption) {
    auto button = add<CommandButton>(std::move(name));
    button->setCaption(std::move(caption));
    // The handler captures this, so its connection is kept in the bar's own m_clicks.
    m_clicks.push_back(button->Click.connect([this, which] { pressed(which); }));
    m_buttons[index(which)] = button;
    return button;
}

void ButtonControl::pressed(Button which) {
    const auto& button = m_buttons[index(which)];
    // Checked at the moment of the click, so a state changed since the last layout counts. The
    // busy mark is not looked at: a busy bar still raises its events.
    if (m_released || !button->enabled() || !button->visible())
        return;
    eventOf(which).raise();
}

com::Event<>& ButtonControl::eventOf(Button which) {
    switch (which) {
    case Button::OK: return OK;
    case Button::Cancel: return Cancel;
    case Button::Apply: return Apply;
    case Button::Close: return Close;
    case Button::Help: return Help;
    case Button::Read: return Read;
    case Button::Write: return Write;
    case Button::Upload: return Upload;
    }
    // Reached only by a value outside the enum, since the switch names every button.
    return Help;
}

void ButtonControl::SetResourceServer(std::shared_ptr<com::Object> server) {
    record("SetResourceServer", {argument(server)});
    m_resourceServer = std::move(server);
}

void ButtonControl::SetButtonsVisible(bool ok, bool cancel, bool apply, bool close) {
    record("SetButtonsVisible", {argument(ok), argument(cancel), argument(apply), argument(close)});
    button(Button::OK)->setVisible(ok);
    button(Button::Cancel)->setVisible(cancel);
    button(Button::Apply)->setVisible(apply);
    button(Button::Close)->setVisible(close);
    // Hidden buttons give up their place, so the others must move.
    layout();
}

void ButtonControl::SetSize(float height, float width) {
    record("SetSize", {argument(height), argument(width)});
    // The parameter hides height(), hence this->height() for the bar's own. A page 6000 high puts
    // a bar of 600 at 5400; a page lower than the bar puts it at 0 rather than above the top edge.
    Move(0, std::max(0.0f, height - this->height()), width, this->height());
}

void ButtonControl::ShowUserInfo(std::string userName, std::string userLevelText) {
    record("ShowUserInfo", {argument(userName), argument(userLevelText)});
    m_userName = std::move(userName);
    m_userLevelText = std::move(userLevelText);
    showNames();
}

void ButtonControl::ShowProjectInfo(std::string userName, std::string projectName) {
    record("ShowProjectInfo", {argument(userName), argument(projectName)});
    // The level text from an earlier ShowUserInfo() stays: after ShowUserInfo("A", "Admin"),
    // ShowProjectInfo("B", "P") shows "B (Admin)".
    m_userName = std::move(userName);
    m_project->setCaption(std::move(projectName));
    showNames();
}

void ButtonControl::showNames() {
    m_user->setCaption(m_userLevelText.empty() ? m_userName : m_userName + " (" + m_userLevelText + ")");
}

void ButtonControl::StatusText(std::string text) {
    record("StatusText", {argument(text)});
    m_status->setCaption(std::move(text));
}

void ButtonControl::Busy(bool busy) {
    record("Busy", {argument(busy)});
    m_busy = busy;
}

void ButtonControl::enableButton(Button which, bool enabled, std::string_view call) {
    // Recorded even when the button does not exist yet, in which case nothing else happens. A
    // later AddButton() enables the button regardless of earlier disabling.
    record(call);
    if (const auto& button = m_buttons[index(which)])
        button->setEnabled(enabled);
}

void ButtonControl::DisableApply() { enableButton(Button::Apply, false, "DisableApply"); }
void ButtonControl::EnableApply() { enableButton(Button::Apply, true, "EnableApply"); }
void ButtonControl::DisableOK() { enableButton(Button::OK, false, "DisableOK"); }
void ButtonControl::EnableOK() { enableButton(Button::OK, true, "EnableOK"); }
void ButtonControl::DisableCancel() { enableButton(Button::Cancel, false, "DisableCancel"); }
void ButtonControl::EnableCancel() { enableButton(Button::Cancel, true, "EnableCancel"); }
void ButtonControl::DisableRead() { enableButton(Button::Read, false, "DisableRead"); }
void ButtonControl::EnableRead() { enableButton(Button::Read, true, "EnableRead"); }
void ButtonControl::DisableWrite() { enableButton(Button::Write, false, "DisableWrite"); }
void ButtonControl::EnableWrite() { enableButton(Button::Write, true, "EnableWrite"); }

void ButtonControl::AddButton(std::string caption, std::string toolTipText, int32_t index) {
    // Recorded before the index is checked, so a refused call shows in the log too.
    record("AddButton", {argument(caption), argument(toolTipText), argument(index)});
    static constexpr struct {
        Button which;
        const char* name;
    } kExtras[] = {{Button::Read, "cmdRead"}, {Button::Write, "cmdWrite"}, {Button::Upload, "cmdUpload"}};
    if (index < 0 || index >= static_cast<int32_t>(std::size(kExtras)))
        com::raise(com::err::InvalidProcedureCall, kButtonControlSource, "Only the extra buttons 0, 1 and 2 can be added");
    const auto& extra = kExtras[index];
    // Qualified because the parameter index hides the function of that name.
    auto button = m_buttons[ButtonControl::index(extra.which)];
    // Adding a button again reuses it; a second one would leave two controls with the same name
    // and two click handlers.
    if (!button)
        button = addButton(extra.which, extra.name, {});
    button->setCaption(std::move(caption));
    button->setToolTipText(std::move(toolTipText));
    button->setVisible(true);
    button->setEnabled(true);
    layout();
}

void ButtonControl::SetButtonOption(int32_t option) { record("SetButtonOption", {argument(option)}); }

void ButtonControl::SetIndicator(bool on) { record("SetIndicator", {argument(on)}); }

void ButtonControl::Setting(int32_t dispid, const com::Variant& value) {
    // Checked before recording, so an unknown number leaves no line, unlike a bad index in
    // AddButton().
    if (!isSetting(dispid))
        com::raise(com::err::MemberNotSupported, kButtonControlSource);
    // Written as a Visual Basic hex literal: kReleaseSetting gives Setting(&H60030075).
    const auto number = "&H" + com::Hex(dispid);
    if (value.isEmpty())
        record("Setting", {number});
    else
        record("Setting", {number, argument(value)});
}

void ButtonControl::ReleaseButtons() {
    record("ReleaseButtons");
    m_resourceServer.reset();
    // Not undone by any method here. Later calls are still recorded and still change the bar; only
    // the clicks go silent.
    m_released = true;
}

void ButtonControl::sizeChanged() {
    // The children are placed before the base class handles the new size.
    layout();
    UserControl::sizeChanged();
}

// Works from the right edge leftwards and gives the text lines what is left. With Help, Apply,
// Cancel and OK visible on a bar 6000 wide and 600 high, the buttons start at 4845, 3750, 2655 and
// 1560, all at top 135. That leaves right at 1500 and lineWidth at 1380, so the user's name starts
// at 120 and the project's at 810.
void ButtonControl::layout() {
    // A size change can come before build() has made the labels.
    if (!m_status)
        return;
    const float top = std::max(0.0f, (height() - kButtonHeight) / 2);
    float right = width() - kMargin;
    for (const auto which : kRightToLeft) {
        const auto& button = m_buttons[index(which)];
        if (!button || !button->visible())
            continue;
        right -= kButtonWidth;
        button->Move(right, top, kButtonWidth, kButtonHeight);
        right -= kGap;
    }
    // On a narrow bar the labels shrink to no width, while the buttons keep theirs and may run
    // past the left edge.
    const float lineWidth = std::max(0.0f, right - kMargin);
    m_status->Move(kMargin, kLineTop, lineWidth, kLineHeight);
    m_user->Move(kMargin, kLineTop + kLineHeight, lineWidth / 2, kLineHeight);
    m_project->Move(kMargin + lineWidth / 2, kLineTop + kLineHeight, lineWidth / 2, kLineHeight);
}

void ButtonControl::writeTreeStates(std::string& out) const {
    if (m_busy)
        out += " busy";
}

void ButtonControl::record(std::string_view call, std::initializer_list<std::string> arguments) {
    std::string line(call);
    line += '(';
    for (const auto& text : arguments) {
        // Tells the first argument from the rest. This works because texts arrive in quotes, so no
        // argument ends in an opening bracket.
        if (line.back() != '(')
            line += ", ";
        line += text;
    }
    line += ')';
    // Dropped a half at a time, so that each call moves the kept lines only now and then.
    if (m_calls.size() >= 2 * kCallsKept)
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(kCallsKept));
    // With 1024 lines kept, the oldest 512 have just gone, and this one makes 513.
    m_calls.push_back(std::move(line));
}

std::string ButtonControl::argument(const com::Variant& value) {
    if (value.type() == com::VarType::String) {
        std::string out;
        appendQuoted(out, value.toString());
        return out;
    }
    if (value.isObject())
        return value.object() ? "Object" : "Nothing";
    return com::CStr(value);
}

} // namespace ui
