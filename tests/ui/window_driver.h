#pragma once

// A program's window over one toolkit's real controls, driven as the player
// drives it and read back from what its controls show. Each toolkit's
// backend tests implement it, so that one table of cases runs on both.
//
// Controls go by the names their form gives them; a path box's parts by
// the box's name and " edit" or " browse".

#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/desktop.h"
#include "ui/geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace test_support {

enum class Key { Up, Down, Tab, Return, Space, Delete };

class WindowDriver {
public:
    virtual ~WindowDriver() = default;

    // What the window under test is made with.
    virtual ui::ControlFactory& Factory() = 0;
    // The system's own boxes under `title`, owned by no window.
    virtual std::unique_ptr<ui::Desktop> SystemDesktop(const std::string& title) = 0;

    // Shows the window made and waits until it has the keyboard's focus;
    // false when it does not get it.
    virtual bool Show() = 0;
    // The player clicks row `row` of the list box `list`.
    virtual void PickRow(const std::string& list, int row) = 0;
    // Presses and releases `key` where the focus is.
    virtual void Press(Key key) = 0;
    // Clicks a button.
    virtual void Click(const std::string& button) = 0;
    // Replaces the text of a path box key by key.
    virtual void Type(const std::string& control, const std::string& text) = 0;
    // Answers the next box once it is open: Yes with Return; No with Escape
    // in Qt's box, with its No button in the Windows box, where Escape does
    // nothing to a Yes/No box.
    virtual void AnswerTheNextBox(ui::Answer answer) = 0;

    // What the screen says.
    virtual std::string Title() const = 0;
    virtual ui::Size ClientSize() const = 0;
    virtual bool HasFocus(const std::string& control) const = 0;
    virtual ui::Rect Bounds(const std::string& control) const = 0;
    virtual bool Shows(const std::string& control) const = 0;
    virtual bool Enabled(const std::string& control) const = 0;
    virtual bool ReadOnly(const std::string& control) const = 0;
    // The lines of a control's text, split at the toolkit's own line break;
    // none for an empty text.
    virtual std::vector<std::string> Lines(const std::string& control) const = 0;
    virtual int RowCount(const std::string& list) const = 0;
    virtual ui::ColumnListBox::Row Cells(const std::string& list, int row) const = 0;
    // The row marked; -1 for none.
    virtual int MarkedRow(const std::string& list) const = 0;
    // Where the meter's bar stands.
    virtual int MeterPosition(const std::string& meter) const = 0;
};

// The driver of the toolkit this test program is built for.
std::unique_ptr<WindowDriver> MakeWindowDriver();

}  // namespace test_support
