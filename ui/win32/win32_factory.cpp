/*
 * Builds one window and its controls and keeps them at the right scale for the monitor they stand
 * on. MakeWindow has to come first, since it sets the scale and makes the font that the control
 * makers hand on; those makers go through Add, which stores each control under its design name.
 * The window's DPI callback leads to ChangeDpi, which replaces the shared font and lays everything
 * out again in design pixels. ShowWindow comes last, once the form is filled.
 */
#include "ui/win32/win32_factory.h"

#include "ui/win32/win32_controls.h"
#include "platform/code_page.h"

#include <commctrl.h>

#include <stdexcept>

namespace ui::win32 {

namespace {

// The parent must be one of this toolkit's own containers; any other makes the reference cast
// throw std::bad_cast.
HWND HandleOf(Container& parent) { return dynamic_cast<Win32Handle&>(parent).Handle(); }

// The forms' font at `dpi`: 8 point is 11 pixels at 96 DPI.
HFONT MakeFont(const FontDesign& font, int dpi) {
    // A negative height asks for the height of the characters, a positive one for the whole line
    // cell: 11 pixels go in as -11.
    return CreateFontW(-PixelHeight(font, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       platform::WideFromUtf8(font.family).c_str());
}

BOOL CALLBACK SetFont(HWND window, LPARAM font) {
    SendMessageW(window, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    // TRUE keeps the enumeration going; FALSE would leave the remaining windows with the old font.
    return TRUE;
}

}  // namespace

Win32ControlFactory::Win32ControlFactory() {
    // The window classes must be registered before a control is created from them; the list view
    // set also brings the header control.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
}

Win32ControlFactory::~Win32ControlFactory() {
    window_.reset();
    controls_.clear();
    // The font goes last because windows given it by WM_SETFONT use it without owning it.
    if (font_ != nullptr) DeleteObject(font_);
}

Window& Win32ControlFactory::MakeWindow(const WindowDesign& design) {
    design_ = design;
    // Made at the system's DPI, then sized for the monitor it came on.
    scale_.SetDpi(DpiOf(nullptr));
    window_ = std::make_unique<Win32Window>(design, scale_);
    if (const int dpi = DpiOf(window_->Handle()); dpi != scale_.Dpi()) {
        scale_.SetDpi(dpi);
        window_->SetClientSize(design.clientSize);
    }
    font_ = MakeFont(design.font, scale_.Dpi());
    SendMessageW(window_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Set once window_ and font_ exist, as ChangeDpi uses both.
    window_->onDpiChanged = [this](int dpi, const RECT& suggested) { ChangeDpi(dpi, suggested); };
    return *window_;
}

void Win32ControlFactory::ChangeDpi(int dpi, const RECT& suggested) {
    // Each control keeps its place in the forms' pixels.
    std::vector<Rect> places;
    for (const auto& [name, control] : controls_) places.push_back(control->DesignBounds());
    // Read before the scale changes, while the pixels on screen still match the old DPI. A client
    // 400 wide in the design fills 400 pixels at 96 DPI and 600 at 144, yet counts as 400 in both.
    const Size client = window_->ClientSize();
    scale_.SetDpi(dpi);
    const HFONT old = font_;
    font_ = MakeFont(design_.font, dpi);
    SendMessageW(window_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Reaches nested windows too, such as the edit field inside a path box. Only after this may
    // the old font be deleted.
    EnumChildWindows(window_->Handle(), SetFont, reinterpret_cast<LPARAM>(font_));
    DeleteObject(old);
    for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i].second->PlaceInDesign(places[i]);
    for (const auto& [name, control] : controls_) control->DpiChanged();
    // Takes only the position from the system's suggestion; the size follows from the client size
    // kept above.
    SetWindowPos(window_->Handle(), nullptr, suggested.left, suggested.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window_->SetClientSize(client);
    // Fired last, so that the handler finds the new scale, font and sizes in place.
    Fire(window_->onResize);
}

template <typename Control, typename... Arguments>
Control& Win32ControlFactory::Add(const ControlDesign& design, Arguments&&... arguments) {
    auto control = std::make_unique<Control>(std::forward<Arguments>(arguments)...);
    Control& made = *control;
    // The list holds pointers, so the reference returned stays valid when the list grows.
    controls_.emplace_back(design.name, std::move(control));
    return made;
}

Label& Win32ControlFactory::MakeLabel(Container& parent, const ControlDesign& design, const LabelStyle& style) {
    return Add<Win32Label>(design, scale_, HandleOf(parent), design, style, font_);
}

Button& Win32ControlFactory::MakeButton(Container& parent, const ControlDesign& design) {
    return Add<Win32Button>(design, scale_, HandleOf(parent), design, font_);
}

Edit& Win32ControlFactory::MakeEdit(Container& parent, const ControlDesign& design) {
    return Add<Win32Edit>(design, scale_, HandleOf(parent), design, font_);
}

PathBox& Win32ControlFactory::MakePathBox(Container& parent, const ControlDesign& design) {
    return Add<Win32PathBox>(design, scale_, HandleOf(parent), design, font_);
}

ProgressMeter& Win32ControlFactory::MakeProgressMeter(Container& parent, const ControlDesign& design) {
    return Add<Win32ProgressMeter>(design, scale_, HandleOf(parent), design);
}

ColumnListBox& Win32ControlFactory::MakeColumnListBox(Container& parent, const ControlDesign& design,
                                                      const ListBoxStyle& style) {
    return Add<Win32ColumnListBox>(design, scale_, HandleOf(parent), design, style, font_);
}

ComboBox& Win32ControlFactory::MakeComboBox(Container& parent, const ControlDesign& design) {
    return Add<Win32ComboBox>(design, scale_, HandleOf(parent), design, font_);
}

Memo& Win32ControlFactory::MakeMemo(Container& parent, const ControlDesign& design) {
    return Add<Win32Memo>(design, scale_, HandleOf(parent), design, font_);
}

Picture& Win32ControlFactory::MakePicture(Container& parent, const ControlDesign& design) {
    return Add<Win32Picture>(design, scale_, HandleOf(parent), design);
}

GroupBox& Win32ControlFactory::MakeGroupBox(Container& parent, const ControlDesign& design) {
    return Add<Win32GroupBox>(design, scale_, HandleOf(parent), design, font_);
}

Panel& Win32ControlFactory::MakePanel(Container& parent, const ControlDesign& design) {
    return Add<Win32Panel>(design, scale_, HandleOf(parent), design);
}

HWND Win32ControlFactory::WindowHandle() const { return window_ ? window_->Handle() : nullptr; }

void Win32ControlFactory::ShowWindow() {
    // Moves only pictures already made, so the controls must all exist by now.
    for (const auto& [name, control] : controls_)
        if (auto* picture = dynamic_cast<Win32Picture*>(control.get())) picture->PutUnderTheOthers();
    window_->Show(design_.centred);
}

// The first control made under a name wins if two share it, and the window itself is not in the
// list.
Win32Handle& Win32ControlFactory::Find(const std::string& name) const {
    for (const auto& [controlName, control] : controls_)
        if (controlName == name) return *control;
    throw std::logic_error("no control " + name);
}

}  // namespace ui::win32
