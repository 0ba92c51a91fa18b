#pragma once

// Makes the controls of a form from the system's own windows: each at its
// designed place, inside its parent, in the form's font, all scaled from
// the forms' 96 DPI to the DPI of the window's monitor, and laid out anew
// when the window moves to a monitor of another DPI.

#include "ui/control_factory.h"
#include "ui/win32/win32_control.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace ui::win32 {

class Win32Window;

class Win32ControlFactory : public ControlFactory {
public:
    Win32ControlFactory();
    ~Win32ControlFactory() override;

    Window& MakeWindow(const WindowDesign& design) override;
    Label& MakeLabel(Container& parent, const ControlDesign& design, const LabelStyle& style) override;
    Button& MakeButton(Container& parent, const ControlDesign& design) override;
    Edit& MakeEdit(Container& parent, const ControlDesign& design) override;
    PathBox& MakePathBox(Container& parent, const ControlDesign& design) override;
    ProgressMeter& MakeProgressMeter(Container& parent, const ControlDesign& design) override;
    ColumnListBox& MakeColumnListBox(Container& parent, const ControlDesign& design,
                                     const ListBoxStyle& style) override;
    ComboBox& MakeComboBox(Container& parent, const ControlDesign& design) override;
    Memo& MakeMemo(Container& parent, const ControlDesign& design) override;
    Picture& MakePicture(Container& parent, const ControlDesign& design) override;
    GroupBox& MakeGroupBox(Container& parent, const ControlDesign& design) override;
    Panel& MakePanel(Container& parent, const ControlDesign& design) override;

    // The window made, or nullptr before it is.
    HWND WindowHandle() const;
    // Shows the window, centred on the screen when its design asks.
    void ShowWindow();
    // The control made under the design name `name`, for the tests.
    Win32Handle& Find(const std::string& name) const;

    const DpiScale& Scale() const { return scale_; }

private:
    template <typename Control, typename... Arguments>
    Control& Add(const ControlDesign& design, Arguments&&... arguments);
    void ChangeDpi(int dpi, const RECT& suggested);

    // Destroyed after the window, which takes its controls' windows along.
    std::vector<std::pair<std::string, std::unique_ptr<Win32Handle>>> controls_;
    std::unique_ptr<Win32Window> window_;
    WindowDesign design_;
    DpiScale scale_;
    HFONT font_ = nullptr;
};

}  // namespace ui::win32
