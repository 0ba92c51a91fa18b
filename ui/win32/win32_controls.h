#pragma once

// The controls of both windows from the system's own: static texts,
// buttons, edit fields, a progress bar, a list box under a header control, a
// combo box, a multi-line edit, a static picture and a group box.

#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/win32/win32_control.h"

#include <windows.h>

#include <vector>

namespace ui::win32 {

class Win32Window : public Window, public Win32Handle {
public:
    Win32Window(const WindowDesign& design, const DpiScale& scale);
    ~Win32Window() override;

    void SetTitle(const std::string& title) override;
    Size ClientSize() const override;
    void SetClientSize(Size size) override;
    void PinSize() override;
    void SetActiveControl(Control& control) override;
    void Close() override;

    // Shows the window, centred on the screen's work area when the design
    // asks.
    void Show(bool centred);

    // The window was moved to a monitor of another DPI; the system suggests
    // where it now stands.
    std::function<void(int dpi, const RECT& suggested)> onDpiChanged;

    bool OwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // The focus to give back when the window gets it: the active control,
    // or the control that had it when the window last lost it.
    HWND focus_ = nullptr;
    DWORD style_;
    DWORD exStyle_;
    bool pinned_ = false;
    // The program's loop ends when the user's window goes, not when the
    // program takes it down.
    bool endLoopOnDestroy_ = true;
};

class Win32Label : public Win32Control<Label> {
public:
    Win32Label(const DpiScale& scale, HWND parent, const ControlDesign& design, const LabelStyle& style, HFONT font);
    void SetText(const std::string& text) override;
    void DpiChanged() override;

private:
    // The label as wide as its text in its font.
    void FitText();

    bool autoSize_;
};

class Win32Button : public Win32Control<Button> {
public:
    Win32Button(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font);
    bool Enabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }
    void SetEnabled(bool enabled) override;
    bool Notified(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool ReturnPressed(HWND from) override;
};

class Win32Edit : public Win32Control<Edit> {
public:
    Win32Edit(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font);
    std::string Text() const override;
    void SetText(const std::string& text) override;
};

class Win32PathBox : public Win32Control<PathBox> {
public:
    Win32PathBox(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font);
    std::string Text() const override;
    void SetText(const std::string& text) override;
    bool Notified(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    HWND FocusHandle() const override { return edit_; }
    bool ReturnPressed(HWND from) override;
    void DpiChanged() override { Arrange(); }

    HWND EditHandle() const { return edit_; }
    HWND BrowseHandle() const { return browse_; }

private:
    void Arrange();

    HWND edit_;
    HWND browse_;
};

class Win32ProgressMeter : public Win32Control<ProgressMeter> {
public:
    Win32ProgressMeter(const DpiScale& scale, HWND parent, const ControlDesign& design);

protected:
    void Paint(int maximum, int value) override;
};

class Win32ColumnListBox : public Win32Control<ColumnListBox> {
public:
    Win32ColumnListBox(const DpiScale& scale, HWND parent, const ControlDesign& design, const ListBoxStyle& style, HFONT font);

    int RowCount() const override;
    int AddRow(const Row& cells) override;
    void Clear() override;
    int ItemIndex() const override;
    void SetItemIndex(int row) override;

    bool Notified(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    HWND FocusHandle() const override { return list_; }
    // Picks the row the focus marks.
    bool ReturnPressed(HWND from) override;
    void DpiChanged() override;
    // Del tells of the marked row.

    HWND HeaderHandle() const { return header_; }
    HWND ListHandle() const { return list_; }

protected:
    Row CellsOfRow(int row) const override;
    void SetCellsOfRow(int row, const Row& cells) override;
    void RemoveRowAt(int row) override;

private:
    void Arrange();
    void DrawRow(const DRAWITEMSTRUCT& item) const;

    ListBoxStyle style_;
    std::vector<Row> rows_;
    HWND header_;
    HWND list_;
};

class Win32ComboBox : public Win32Control<ComboBox> {
public:
    Win32ComboBox(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font);

    // The height given is the closed box's; the list drops below it.
    void PlaceInDesign(Rect bounds) override;

    int ItemCount() const override;
    void AddItems(const std::vector<std::string>& texts) override;
    void SetItemIndex(int index) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
};

class Win32Memo : public Win32Control<Memo> {
public:
    Win32Memo(const DpiScale& scale, HWND parent, const ControlDesign& design, const MemoStyle& style, HFONT font);
    ~Win32Memo() override;
    std::vector<std::string> Lines() const override;
    void SetLines(const std::vector<std::string>& lines) override;
    bool Notified(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Lines past the first screenful enter the box once it has been
    // painted, a part each time the message loop has nothing waiting.
    static LRESULT CALLBACK AddLinesAfterPaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR memo);
    void AddWaitingLines();

    // Every line, while some wait.
    std::vector<std::string> lines_;
    std::size_t linesInBox_ = 0;
};

class Win32Picture : public Win32Control<Picture> {
public:
    Win32Picture(const DpiScale& scale, HWND parent, const ControlDesign& design);
    ~Win32Picture() override;
    void ShowPixels(int width, int height, std::span<const std::uint8_t> rgb) override;
    // Below every other control of its parent, as the forms draw a picture
    // on the window itself: an empty picture left at its designed place
    // never covers a control laid over it.
    void PutUnderTheOthers();
    void DpiChanged() override;

private:
    void ShowScaled();

    HBITMAP source_ = nullptr;  // the picture's own pixels
    Size sourceSize_;
    HBITMAP shown_ = nullptr;  // as large as the DPI makes it; may be source_
};

class Win32GroupBox : public Win32Control<GroupBox> {
public:
    Win32GroupBox(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font);
};

class Win32Panel : public Win32Control<Panel> {
public:
    Win32Panel(const DpiScale& scale, HWND parent, const ControlDesign& design);
};

}  // namespace ui::win32
