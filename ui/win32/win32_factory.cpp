#include "ui/win32/win32_factory.h"

#include "ui/win32/win32_controls.h"
#include "platform/code_page.h"

#include <commctrl.h>

#include <stdexcept>

namespace ui::win32 {

namespace {

// The forms are drawn at 96 DPI: 8 point is 11 pixels.
constexpr int kFormDpi = 96;

HWND HandleOf(Container& parent) { return dynamic_cast<Win32Handle&>(parent).Handle(); }

}  // namespace

Win32ControlFactory::Win32ControlFactory() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
}

Win32ControlFactory::~Win32ControlFactory() {
    window_.reset();
    controls_.clear();
    if (font_ != nullptr) DeleteObject(font_);
}

Window& Win32ControlFactory::MakeWindow(const WindowDesign& design) {
    design_ = design;
    font_ = CreateFontW(-MulDiv(design.font.pointSize, kFormDpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, platform::WideFromUtf8(design.font.family).c_str());
    window_ = std::make_unique<Win32Window>(design, font_);
    return *window_;
}

template <typename Control, typename... Arguments>
Control& Win32ControlFactory::Add(const ControlDesign& design, Arguments&&... arguments) {
    auto control = std::make_unique<Control>(std::forward<Arguments>(arguments)...);
    Control& made = *control;
    controls_.emplace_back(design.name, std::move(control));
    return made;
}

Label& Win32ControlFactory::MakeLabel(Container& parent, const ControlDesign& design, const LabelStyle& style) {
    return Add<Win32Label>(design, HandleOf(parent), design, style, font_);
}

Button& Win32ControlFactory::MakeButton(Container& parent, const ControlDesign& design) {
    return Add<Win32Button>(design, HandleOf(parent), design, font_);
}

Edit& Win32ControlFactory::MakeEdit(Container& parent, const ControlDesign& design) {
    return Add<Win32Edit>(design, HandleOf(parent), design, font_);
}

PathBox& Win32ControlFactory::MakePathBox(Container& parent, const ControlDesign& design) {
    return Add<Win32PathBox>(design, HandleOf(parent), design, font_);
}

ProgressMeter& Win32ControlFactory::MakeProgressMeter(Container& parent, const ControlDesign& design) {
    return Add<Win32ProgressMeter>(design, HandleOf(parent), design);
}

ColumnListBox& Win32ControlFactory::MakeColumnListBox(Container& parent, const ControlDesign& design,
                                                      const ListBoxStyle& style) {
    return Add<Win32ColumnListBox>(design, HandleOf(parent), design, style, font_);
}

ComboBox& Win32ControlFactory::MakeComboBox(Container& parent, const ControlDesign& design) {
    return Add<Win32ComboBox>(design, HandleOf(parent), design, font_);
}

Memo& Win32ControlFactory::MakeMemo(Container& parent, const ControlDesign& design) {
    return Add<Win32Memo>(design, HandleOf(parent), design, font_);
}

Picture& Win32ControlFactory::MakePicture(Container& parent, const ControlDesign& design) {
    return Add<Win32Picture>(design, HandleOf(parent), design);
}

GroupBox& Win32ControlFactory::MakeGroupBox(Container& parent, const ControlDesign& design) {
    return Add<Win32GroupBox>(design, HandleOf(parent), design, font_);
}

Panel& Win32ControlFactory::MakePanel(Container& parent, const ControlDesign& design) {
    return Add<Win32Panel>(design, HandleOf(parent), design);
}

HWND Win32ControlFactory::WindowHandle() const { return window_ ? window_->Handle() : nullptr; }

void Win32ControlFactory::ShowWindow() {
    for (const auto& [name, control] : controls_)
        if (auto* picture = dynamic_cast<Win32Picture*>(control.get())) picture->PutUnderTheOthers();
    window_->Show(design_.centred);
}

Win32Handle& Win32ControlFactory::Find(const std::string& name) const {
    for (const auto& [controlName, control] : controls_)
        if (controlName == name) return *control;
    throw std::logic_error("no control " + name);
}

}  // namespace ui::win32
