#pragma once

// Fake controls and a fake desktop for the window logic: the controls keep
// what the logic sets and let a test act as the user; the desktop records
// every box and answers from prepared answers.

#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/desktop.h"
#include "ui/open_dialog.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {
// So that failed comparisons print places and sizes.
void PrintTo(const Rect& rect, std::ostream* out);
void PrintTo(const Size& size, std::ostream* out);
}  // namespace ui

namespace test_support {

template <typename Interface>
class FakeControl : public Interface {
public:
    ui::Rect Bounds() const override { return bounds; }
    void SetBounds(ui::Rect rect) override { bounds = rect; }
    bool Visible() const override { return visible; }
    void SetVisible(bool shown) override { visible = shown; }

    ui::Rect bounds;
    bool visible = true;
};

class FakeWindow : public ui::Window {
public:
    std::string Title() const { return title; }
    void SetTitle(const std::string& text) override { title = text; }
    ui::Size ClientSize() const override { return clientSize; }
    void SetClientSize(ui::Size size) override { clientSize = size; }
    void PinSize() override { pinned = true; }
    void SetActiveControl(ui::Control& control) override { activeControl = &control; }
    void Close() override { closed = true; }

    // The user drags the border: only while the size is not pinned.
    void Resize(ui::Size size);
    // The window shows and paints for the first time, and the message loop
    // then has nothing else to do until the window's own work is done.
    void Show() {
        while (onIdle && onIdle()) {
        }
    }

    std::string title;
    ui::Size clientSize;
    bool pinned = false;
    bool closed = false;
    ui::Control* activeControl = nullptr;
};

class FakeLabel : public FakeControl<ui::Label> {
public:
    void SetText(const std::string& value) override { text = value; }
    std::string text;
};

class FakeButton : public FakeControl<ui::Button> {
public:
    void Click() { ui::Fire(onClick); }
    std::string text;
};

class FakeEdit : public FakeControl<ui::Edit> {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override { text = value; }
    std::string text;
};

class FakePathBox : public FakeControl<ui::PathBox> {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override;
    void PressBrowse() { ui::Fire(onBrowse); }
    std::string text;
};

class FakeProgressMeter : public FakeControl<ui::ProgressMeter> {
public:
    struct Painted {
        int maximum, value;
        bool operator==(const Painted&) const = default;
    };
    std::vector<Painted> paints;

protected:
    void Paint(int maximum, int value) override { paints.push_back({maximum, value}); }
};

class FakeColumnListBox : public FakeControl<ui::ColumnListBox> {
public:
    int RowCount() const override { return static_cast<int>(rows.size()); }
    int AddRow(const Row& cells) override;
    void Clear() override;
    int ItemIndex() const override { return selected; }
    void SetItemIndex(int row) override { selected = row; }
    // The user clicks row `row`.
    void Pick(int row);

    std::vector<Row> rows;
    int selected = -1;
    ui::ListBoxStyle style;

protected:
    Row CellsOfRow(int row) const override { return rows.at(row); }
    void SetCellsOfRow(int row, const Row& cells) override { rows.at(row) = cells; }
    void RemoveRowAt(int row) override;
};

class FakeComboBox : public FakeControl<ui::ComboBox> {
public:
    int ItemCount() const override { return static_cast<int>(items.size()); }
    void AddItems(const std::vector<std::string>& texts) override { items.insert(items.end(), texts.begin(), texts.end()); }
    void SetItemIndex(int index) override { text = items.at(index); }
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override { text = value; }

    std::vector<std::string> items;
    std::string text;
};

class FakeMemo : public FakeControl<ui::Memo> {
public:
    std::vector<std::string> Lines() const override { return lines; }
    void SetLines(const std::vector<std::string>& value) override { lines = value; }
    std::vector<std::string> lines;
};

class FakePicture : public FakeControl<ui::Picture> {
public:
    void ShowPixels(int width, int height, std::span<const std::uint8_t> rgb) override;
    ui::Size shown;  // 0 x 0 until a picture is shown
    std::vector<std::uint8_t> pixels;
};

class FakeGroupBox : public FakeControl<ui::GroupBox> {
public:
    std::string caption;
};

class FakePanel : public FakeControl<ui::Panel> {};

// Makes fakes and finds them again by their design's name.
class FakeFactory : public ui::ControlFactory {
public:
    ui::Window& MakeWindow(const ui::WindowDesign& design) override;
    ui::Label& MakeLabel(ui::Container& parent, const ui::ControlDesign& design,
                         const ui::LabelStyle& style) override;
    ui::Button& MakeButton(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::Edit& MakeEdit(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::PathBox& MakePathBox(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::ProgressMeter& MakeProgressMeter(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::ColumnListBox& MakeColumnListBox(ui::Container& parent, const ui::ControlDesign& design,
                                         const ui::ListBoxStyle& style) override;
    ui::ComboBox& MakeComboBox(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::Memo& MakeMemo(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::Picture& MakePicture(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::GroupBox& MakeGroupBox(ui::Container& parent, const ui::ControlDesign& design) override;
    ui::Panel& MakePanel(ui::Container& parent, const ui::ControlDesign& design) override;

    template <typename Fake>
    Fake& Get(const std::string& name) const {
        auto* control = dynamic_cast<Fake*>(controls_.at(name).get());
        if (control == nullptr) throw std::logic_error("control " + name + " is of another kind");
        return *control;
    }
    // The name of the control or window that `name` was made in.
    std::string ParentOf(const std::string& name) const { return parents_.at(name); }
    // Names in the order the controls were made.
    const std::vector<std::string>& Names() const { return order_; }

    FakeWindow& window() const { return *window_; }
    ui::WindowDesign windowDesign;
    // What each label was made with.
    std::map<std::string, ui::LabelStyle> labelStyles;

private:
    template <typename Fake>
    Fake& Add(ui::Container& parent, const ui::ControlDesign& design);

    std::unique_ptr<FakeWindow> window_;
    std::map<std::string, std::unique_ptr<ui::Control>> controls_;
    std::map<const ui::Container*, std::string> containerNames_;
    std::map<std::string, std::string> parents_;
    std::vector<std::string> order_;
};

enum class BoxKind { Message, Question, Error };

struct ShownBox {
    BoxKind kind;
    std::string text;
};

class FakeDesktop : public ui::Desktop {
public:
    void ShowMessage(const std::string& text) override { Show({BoxKind::Message, text}); }
    bool AskYesNo(const std::string& text) override;
    void ShowError(const std::string& text) override { Show({BoxKind::Error, text}); }
    std::optional<std::string> ChooseFolder(const std::string& prompt, const std::string& start) override;
    std::optional<std::string> ChooseFileToOpen(const ui::OpenDialog& dialog) override;
    ui::Size AvailableArea() override { return availableArea; }
    void EndProgram(int status) override { ends.push_back(status); }
    void StartProgram(const std::string& command) override;

    // The texts of the boxes shown, in order.
    std::vector<std::string> Texts() const;

    std::vector<ShownBox> boxes;
    // Answers to the next questions; No once they are used up.
    std::deque<bool> answers;
    // Answers of the folder chooser and the open-file dialog; nothing
    // stands for a cancel, and so does an empty queue.
    std::deque<std::optional<std::string>> folderAnswers, fileAnswers;
    std::vector<std::string> folderPrompts, folderStarts;
    // Where the choosers leave the working folder, as the system's may;
    // none: where it was.
    std::optional<std::filesystem::path> choosersMoveTo;
    std::vector<ui::OpenDialog> dialogsSeen;
    // A screen of 1280 x 1024 with a task bar.
    ui::Size availableArea{1280, 994};
    std::vector<int> ends;
    std::vector<std::string> started;
    // What a start fails with, as the system's opener throws it; none: the
    // start succeeds.
    std::optional<std::string> startFailure;
    // Runs while a box would be open: lets a test look at the window then.
    std::function<void(const ShownBox&)> onShow;

private:
    void Show(const ShownBox& box);
};

}  // namespace test_support
