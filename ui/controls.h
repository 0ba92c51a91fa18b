#pragma once

// The controls both windows rely on, as their window logic sees them. A
// backend makes each of them from its toolkit; what a control promises
// beyond showing itself (the rows of a list, the range of a meter)
// is kept here once, so that every backend behaves alike. Texts are UTF-8;
// places and sizes are pixels inside the parent's client area.
//
// Events are plain functions that the window logic sets and the backend
// calls when the user acts; no event fires for what the logic sets itself,
// except a path box's change, which fires whoever changes the text.

#include "ui/geometry.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ui {

// Calls `event` when it is set.
inline void Fire(const std::function<void()>& event) {
    if (event) event();
}

class Control {
public:
    virtual ~Control() = default;
    virtual Rect Bounds() const = 0;
    virtual void SetBounds(Rect bounds) = 0;
    // The control's own flag: it shows when it and its parents are visible.
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

// What controls are made inside: the window, a group box, a panel.
class Container {
public:
    virtual ~Container() = default;
};

class Window : public Container {
public:
    virtual void SetTitle(const std::string& title) = 0;
    virtual Size ClientSize() const = 0;
    virtual void SetClientSize(Size size) = 0;
    // Fixes the window at its current size: the user cannot resize it.
    virtual void PinSize() = 0;
    // The control that has the keyboard's focus: at once when the window
    // has it, else as soon as the window gets it. Until one is named, the
    // first control that Tab reaches has it. Tab goes through the controls
    // in the order they were made.
    virtual void SetActiveControl(Control& control) = 0;
    // Closes the window, which ends the program's message loop.
    virtual void Close() = 0;

    // The user changed the window's size.
    std::function<void()> onResize;
    // The window's own work, a little at a time: called once the window has
    // been shown and painted, then again whenever the message loop has
    // nothing waiting, for as long as it returns true. Between two calls the
    // loop takes in what the user does.
    std::function<bool()> onIdle;
};

class GroupBox : public Control, public Container {};
class Panel : public Control, public Container {};

class Label : public Control {
public:
    virtual void SetText(const std::string& text) = 0;
};

class Button : public Control {
public:
    // A button that is not enabled shows greyed, takes no click and is
    // passed by Tab.
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;

    std::function<void()> onClick;
};

class Edit : public Control {
public:
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// An edit field with a button that asks for a folder.
class PathBox : public Control {
public:
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;

    // The text changed: typed, or set by the program or the browse button.
    std::function<void()> onChange;
    // The browse button was pressed.
    std::function<void()> onBrowse;
};

// A range from 0 to a maximum (100 at first) and a value inside it.
class ProgressMeter : public Control {
public:
    int Maximum() const { return maximum_; }
    int Value() const { return value_; }
    // A maximum below 1 leaves no range and is ignored; the value stays
    // inside the new range.
    void SetMaximum(int maximum);
    // A value outside 0..Maximum() is ignored, so further steps leave a full
    // meter full.
    void SetValue(int value);

protected:
    // Shows the meter at once: a handler that steps it keeps the message
    // loop waiting until it is over.
    virtual void Paint(int maximum, int value) = 0;

private:
    int maximum_ = 100;
    int value_ = 0;
};

// A list box with a column header. A row shows one text under each of the
// header's sections, each as it stands, whatever it holds; what a row
// stands for stays with the window logic, which a pick hands the row's
// number.
class ColumnListBox : public Control {
public:
    // The texts of a row, one for each section of the header.
    using Row = std::vector<std::string>;

    virtual int RowCount() const = 0;
    // Appends a row and returns its number.
    virtual int AddRow(const Row& cells) = 0;
    // Appends rows, as AddRow of each in turn; a toolkit may take them in
    // one step.
    virtual void AddRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) AddRow(row);
    }
    // Replaces the texts of a row. A row that is not in the list throws
    // std::out_of_range, here and below.
    void SetRow(int row, const Row& cells);
    // Takes a row out; those below move up.
    void RemoveRow(int row);
    Row Cells(int row) const;
    virtual void Clear() = 0;
    // The selected row; -1 for none.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int row) = 0;

    // The user picked row `row`.
    std::function<void(int row)> onPick;
    // The user pressed Del while row `row` was marked.
    std::function<void(int row)> onDelete;

protected:
    // Called with rows inside the list only.
    virtual Row CellsOfRow(int row) const = 0;
    virtual void SetCellsOfRow(int row, const Row& cells) = 0;
    virtual void RemoveRowAt(int row) = 0;

private:
    void CheckRow(int row) const;
};

// A combo box with an edit field and a drop-down list of items.
class ComboBox : public Control {
public:
    virtual int ItemCount() const = 0;
    // Appends the items in their order.
    virtual void AddItems(const std::vector<std::string>& texts) = 0;
    // Selects an item, which puts its text into the edit field.
    virtual void SetItemIndex(int index) = 0;
    // The edit field's text: the selected item, or whatever was typed.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// A multi-line text box with a vertical scroll bar.
class Memo : public Control {
public:
    virtual std::vector<std::string> Lines() const = 0;
    // Replaces every line and shows the first.
    virtual void SetLines(const std::vector<std::string>& lines) = 0;
};

// Shows a picture at its own size from the control's top left corner.
class Picture : public Control {
public:
    // `rgb` holds rows of red, green and blue bytes, top row first.
    virtual void ShowPixels(int width, int height, std::span<const std::uint8_t> rgb) = 0;
};

}  // namespace ui
