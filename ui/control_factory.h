#pragma once

// How the window logic gets its controls: it describes each one as the form
// designs it, and the backend makes it from its toolkit. The factory owns
// what it makes and outlives the window logic that uses it.

#include "ui/controls.h"
#include "ui/geometry.h"

#include <string>
#include <vector>

namespace ui {

enum class WindowBorder {
    // A small title bar with the system menu and the minimize box only.
    ToolWindow,
    // An ordinary resizable border.
    Sizeable,
};

struct FontDesign {
    std::string family;
    int pointSize = 0;
};

// The height of the design's font in pixels at `dpi` dots per inch, rounded
// as Windows rounds it: 8 point is 11 pixels at 96 DPI, as the forms were
// drawn.
inline int PixelHeight(const FontDesign& font, int dpi) { return (font.pointSize * dpi + 36) / 72; }

struct WindowDesign {
    std::string name;
    std::string title;
    Size clientSize;
    WindowBorder border = WindowBorder::Sizeable;
    // Centred on the screen when shown; else the system places it.
    bool centred = false;
    FontDesign font;
};

struct ControlDesign {
    std::string name;
    Rect bounds;
    std::string text;
};

struct LabelStyle {
    bool wordWrap = false;
    bool centred = false;
    // The label's width follows its text, as a designer's label does.
    bool autoSize = false;
};

struct HeaderSection {
    std::string text;
    int width = 0;
    // The user cannot change the section's width.
    bool fixedWidth = false;
};

// A flat header of sections that cannot be clicked; no horizontal scroll
// bar.
struct ListBoxStyle {
    int headerHeight = 0;
    int rowHeight = 0;
    std::vector<HeaderSection> sections;
};

class ControlFactory {
public:
    virtual ~ControlFactory() = default;

    // The program's one window; made first, shown by the program's main.
    virtual Window& MakeWindow(const WindowDesign& design) = 0;

    virtual Label& MakeLabel(Container& parent, const ControlDesign& design, const LabelStyle& style) = 0;
    virtual Button& MakeButton(Container& parent, const ControlDesign& design) = 0;
    virtual Edit& MakeEdit(Container& parent, const ControlDesign& design) = 0;
    virtual PathBox& MakePathBox(Container& parent, const ControlDesign& design) = 0;
    // Lowered bevel.
    virtual ProgressMeter& MakeProgressMeter(Container& parent, const ControlDesign& design) = 0;
    virtual ColumnListBox& MakeColumnListBox(Container& parent, const ControlDesign& design,
                                             const ListBoxStyle& style) = 0;
    // The design's text stands in the edit field.
    virtual ComboBox& MakeComboBox(Container& parent, const ControlDesign& design) = 0;
    // A vertical scroll bar, the background in the button-face colour, open
    // to typing.
    virtual Memo& MakeMemo(Container& parent, const ControlDesign& design) = 0;
    virtual Picture& MakePicture(Container& parent, const ControlDesign& design) = 0;
    // The design's text is the caption.
    virtual GroupBox& MakeGroupBox(Container& parent, const ControlDesign& design) = 0;
    // No bevel.
    virtual Panel& MakePanel(Container& parent, const ControlDesign& design) = 0;
};

}  // namespace ui
