/*
 * Stands in for the user interface with objects that only remember what was done to them.
 * FakeFactory owns the window and the controls it makes, files them by design name and notes each
 * control's parent and the order of making. The fake controls keep plain fields and call the hooks
 * a real control would fire. FakeDesktop records boxes and dialogs and answers them from queues
 * the test fills beforehand, so no call waits for a user.
 */
#include "tests/ui/fake_ui.h"

#include <stdexcept>

namespace ui {

// gtest finds PrintTo through the argument's namespace, so both overloads must stand in ui for
// failed comparisons to print readable values.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.left << ", " << rect.top << " / " << rect.width << " x " << rect.height;
}

void PrintTo(const Size& size, std::ostream* out) { *out << size.width << " x " << size.height; }

}  // namespace ui

namespace test_support {

namespace {

// Answers are used up in the order they were queued. An empty queue gives whenEmpty, so an
// unscripted question gets No and an unscripted chooser no choice.
template <typename T>
T Next(std::deque<T>& queue, T whenEmpty) {
    if (queue.empty()) return whenEmpty;
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
}

}  // namespace

void FakeWindow::Resize(ui::Size size) {
    // A pinned window ignores the request entirely: the size stays and onResize does not fire.
    if (pinned) return;
    clientSize = size;
    ui::Fire(onResize);
}

void FakePathBox::SetText(const std::string& value) {
    text = value;
    // Fires even when the value is unchanged. The factory sets the text field directly, so making
    // a box fires nothing.
    ui::Fire(onChange);
}

int FakeColumnListBox::AddRow(const Row& cells) {
    rows.push_back(cells);
    return RowCount() - 1;
}

// The selection follows its row: with row 3 selected, removing row 1 makes it 2, and removing row
// 3 makes it -1. erase checks nothing, so the row must already be known to be in the list.
void FakeColumnListBox::RemoveRowAt(int row) {
    rows.erase(rows.begin() + row);
    if (selected == row) selected = -1;
    else if (selected > row) --selected;
}

void FakeColumnListBox::Clear() {
    rows.clear();
    selected = -1;
}

void FakeColumnListBox::Pick(int row) {
    selected = row;
    // Called after the selection is stored, so the handler already sees the new row.
    if (onPick) onPick(row);
}

void FakePicture::ShowPixels(int width, int height, std::span<const std::uint8_t> rgb) {
    shown = {width, height};
    // The pixels are copied, so the caller's buffer need not outlive the call.
    pixels.assign(rgb.begin(), rgb.end());
}

ui::Window& FakeFactory::MakeWindow(const ui::WindowDesign& design) {
    // A second call destroys the window made before, and references to it with it.
    window_ = std::make_unique<FakeWindow>();
    window_->title = design.title;
    window_->clientSize = design.clientSize;
    windowDesign = design;
    // The name is filed under the window's address, where Add looks it up as the parent of the
    // first controls.
    containerNames_[window_.get()] = design.name;
    return *window_;
}

template <typename Fake>
Fake& FakeFactory::Add(ui::Container& parent, const ui::ControlDesign& design) {
    auto fake = std::make_unique<Fake>();
    fake->bounds = design.bounds;
    // Moving the unique_ptr into the map does not move the control itself, so this reference stays
    // good.
    Fake& made = *fake;
    // Only controls that are containers can be parents. The cast gives the same pointer type as
    // &parent below, so the lookup matches.
    if (auto* container = dynamic_cast<ui::Container*>(&made)) containerNames_[container] = design.name;
    // Names are the keys of the control map, so a repeated one is an error in the design under
    // test and not a replacement.
    if (!controls_.emplace(design.name, std::move(fake)).second)
        throw std::logic_error("two controls named " + design.name);
    // at() throws when the parent was not made by this factory.
    parents_[design.name] = containerNames_.at(&parent);
    order_.push_back(design.name);
    return made;
}

ui::Label& FakeFactory::MakeLabel(ui::Container& parent, const ui::ControlDesign& design,
                                  const ui::LabelStyle& style) {
    auto& label = Add<FakeLabel>(parent, design);
    label.text = design.text;
    labelStyles[design.name] = style;
    return label;
}

ui::Button& FakeFactory::MakeButton(ui::Container& parent, const ui::ControlDesign& design) {
    auto& button = Add<FakeButton>(parent, design);
    button.text = design.text;
    return button;
}

ui::Edit& FakeFactory::MakeEdit(ui::Container& parent, const ui::ControlDesign& design) {
    auto& edit = Add<FakeEdit>(parent, design);
    edit.text = design.text;
    return edit;
}

ui::PathBox& FakeFactory::MakePathBox(ui::Container& parent, const ui::ControlDesign& design) {
    auto& box = Add<FakePathBox>(parent, design);
    box.text = design.text;
    return box;
}

ui::ProgressMeter& FakeFactory::MakeProgressMeter(ui::Container& parent, const ui::ControlDesign& design) {
    return Add<FakeProgressMeter>(parent, design);
}

ui::ColumnListBox& FakeFactory::MakeColumnListBox(ui::Container& parent, const ui::ControlDesign& design,
                                                  const ui::ListBoxStyle& style) {
    auto& list = Add<FakeColumnListBox>(parent, design);
    list.style = style;
    return list;
}

ui::ComboBox& FakeFactory::MakeComboBox(ui::Container& parent, const ui::ControlDesign& design) {
    auto& box = Add<FakeComboBox>(parent, design);
    box.text = design.text;
    return box;
}

ui::Memo& FakeFactory::MakeMemo(ui::Container& parent, const ui::ControlDesign& design) {
    return Add<FakeMemo>(parent, design);
}

ui::Picture& FakeFactory::MakePicture(ui::Container& parent, const ui::ControlDesign& design) {
    return Add<FakePicture>(parent, design);
}

ui::GroupBox& FakeFactory::MakeGroupBox(ui::Container& parent, const ui::ControlDesign& design) {
    auto& group = Add<FakeGroupBox>(parent, design);
    group.caption = design.text;
    return group;
}

ui::Panel& FakeFactory::MakePanel(ui::Container& parent, const ui::ControlDesign& design) {
    return Add<FakePanel>(parent, design);
}

bool FakeDesktop::AskYesNo(const std::string& text) {
    // The box is recorded and onShow runs before the answer is taken from the queue.
    Show({BoxKind::Question, text});
    return Next(answers, false);
}

std::optional<std::string> FakeDesktop::ChooseFolder(const std::string& prompt, const std::string& start) {
    folderPrompts.push_back(prompt);
    folderStarts.push_back(start);
    // Lets a test check that code copes with a chooser that changes the working folder. The move
    // happens even when no folder is chosen.
    if (choosersMoveTo) std::filesystem::current_path(*choosersMoveTo);
    return Next(folderAnswers, std::optional<std::string>());
}

std::optional<std::string> FakeDesktop::ChooseFileToOpen(const ui::OpenDialog& dialog) {
    dialogsSeen.push_back(dialog);
    if (choosersMoveTo) std::filesystem::current_path(*choosersMoveTo);
    return Next(fileAnswers, std::optional<std::string>());
}

void FakeDesktop::StartProgram(const std::string& command) {
    // Recorded before the scripted failure is thrown, so a failed start still shows in the list.
    started.push_back(command);
    if (startFailure) throw std::runtime_error(*startFailure);
}

std::vector<std::string> FakeDesktop::Texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : boxes) texts.push_back(box.text);
    return texts;
}

void FakeDesktop::Show(const ShownBox& box) {
    // Stored before the hook runs, so onShow finds the current box as the last in boxes.
    boxes.push_back(box);
    if (onShow) onShow(box);
}

}  // namespace test_support
