#pragma once

// Makes the controls of a form as Qt widgets: each at its designed place,
// inside its parent, under the name the form gives it.

#include "ui/control_factory.h"

#include <memory>

class QWidget;

namespace ui::qt {

class QtWindow;

class QtControlFactory : public ControlFactory {
public:
    QtControlFactory();
    ~QtControlFactory() override;

    Window& MakeWindow(const WindowDesign& design) override;
    Label& MakeLabel(Container& parent, const ControlDesign& design, const LabelStyle& style) override;
    Button& MakeButton(Container& parent, const ControlDesign& design) override;
    Edit& MakeEdit(Container& parent, const ControlDesign& design) override;
    PathBox& MakePathBox(Container& parent, const ControlDesign& design) override;
    ProgressMeter& MakeProgressMeter(Container& parent, const ControlDesign& design) override;
    ColumnListBox& MakeColumnListBox(Container& parent, const ControlDesign& design,
                                     const ListBoxStyle& style) override;
    ComboBox& MakeComboBox(Container& parent, const ControlDesign& design) override;
    Memo& MakeMemo(Container& parent, const ControlDesign& design, const MemoStyle& style) override;
    Picture& MakePicture(Container& parent, const ControlDesign& design) override;
    GroupBox& MakeGroupBox(Container& parent, const ControlDesign& design) override;
    Panel& MakePanel(Container& parent, const ControlDesign& design) override;

    // The window made, or nullptr before it is.
    QWidget* WindowWidget() const;
    // Shows the window, centred on the screen when its design asks.
    void ShowWindow();

private:
    std::unique_ptr<QtWindow> window_;
    WindowDesign design_;
};

}  // namespace ui::qt
