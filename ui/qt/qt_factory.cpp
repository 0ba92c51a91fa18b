/*
 * Turns the design records of a form into a tree of Qt widgets. MakeWindow comes first; each
 * control is then made as a child of the widget behind its container, named and placed by Placed,
 * and handed out as a reference to its interface. The factory owns the window, and Qt deletes the
 * controls along with their parents, so callers must not delete what they get. ShowWindow needs
 * the window and the design that MakeWindow stored.
 */
#include "ui/qt/qt_factory.h"

#include "ui/qt/column_list_box.h"
#include "ui/qt/path_box.h"
#include "ui/qt/progress_meter.h"
#include "ui/qt/qt_controls.h"
#include "ui/placement.h"
#include "ui/window_size.h"

#include <QGuiApplication>
#include <QScreen>

namespace ui::qt {

namespace {

// Container and QWidget are separate bases of one object, so the cast crosses between them at run
// time. A container that is no widget throws std::bad_cast.
QWidget& WidgetOf(Container& parent) { return dynamic_cast<QWidget&>(parent); }

// Places a control made inside its parent as the design says.
template <typename Control>
Control& Placed(Control* control, const ControlDesign& design) {
    control->setObjectName(ToQt(design.name));
    control->SetBounds(design.bounds);
    return *control;
}

}  // namespace

// Defined here, where QtWindow is a complete type: the header only declares it, and the unique_ptr
// must be able to delete it.
QtControlFactory::QtControlFactory() = default;

QtControlFactory::~QtControlFactory() = default;

Window& QtControlFactory::MakeWindow(const WindowDesign& design) {
    // A second call destroys the earlier window with its controls, and references handed out for
    // them dangle.
    window_ = std::make_unique<QtWindow>(design);
    design_ = design;
    return *window_;
}

Label& QtControlFactory::MakeLabel(Container& parent, const ControlDesign& design, const LabelStyle& style) {
    QtLabel& label = Placed(new QtLabel(&WidgetOf(parent), style), design);
    // Only after placing: an auto-sized label fits its width to the text and keeps the designed
    // height, while a later SetBounds would bring the designed width back.
    label.SetText(design.text);
    return label;
}

Button& QtControlFactory::MakeButton(Container& parent, const ControlDesign& design) {
    QtButton& button = Placed(new QtButton(&WidgetOf(parent)), design);
    button.setText(ToQt(design.text));
    return button;
}

Edit& QtControlFactory::MakeEdit(Container& parent, const ControlDesign& design) {
    QtEdit& edit = Placed(new QtEdit(&WidgetOf(parent)), design);
    edit.SetText(design.text);
    return edit;
}

PathBox& QtControlFactory::MakePathBox(Container& parent, const ControlDesign& design) {
    QtPathBox& box = Placed(new QtPathBox(&WidgetOf(parent)), design);
    box.SetText(design.text);
    return box;
}

ProgressMeter& QtControlFactory::MakeProgressMeter(Container& parent, const ControlDesign& design) {
    return Placed(new QtProgressMeter(&WidgetOf(parent)), design);
}

ColumnListBox& QtControlFactory::MakeColumnListBox(Container& parent, const ControlDesign& design,
                                                   const ListBoxStyle& style) {
    return Placed(new QtColumnListBox(&WidgetOf(parent), style), design);
}

ComboBox& QtControlFactory::MakeComboBox(Container& parent, const ControlDesign& design) {
    QtComboBox& box = Placed(new QtComboBox(&WidgetOf(parent)), design);
    box.SetText(design.text);
    return box;
}

Memo& QtControlFactory::MakeMemo(Container& parent, const ControlDesign& design) {
    return Placed(new QtMemo(&WidgetOf(parent)), design);
}

Picture& QtControlFactory::MakePicture(Container& parent, const ControlDesign& design) {
    return Placed(new QtPicture(&WidgetOf(parent)), design);
}

GroupBox& QtControlFactory::MakeGroupBox(Container& parent, const ControlDesign& design) {
    QtGroupBox& group = Placed(new QtGroupBox(&WidgetOf(parent)), design);
    group.setTitle(ToQt(design.text));
    return group;
}

Panel& QtControlFactory::MakePanel(Container& parent, const ControlDesign& design) {
    return Placed(new QtPanel(&WidgetOf(parent)), design);
}

QWidget* QtControlFactory::WindowWidget() const { return window_.get(); }

void QtControlFactory::ShowWindow() {
    if (design_.centred) {
        // Without a primary screen the window is shown unmoved.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Counting the border the way the window's size does.
            const QRect area = screen->availableGeometry();
            const Rect place = CentredIn(OuterSize(*window_, design_.border),
                                         {area.x(), area.y(), area.width(), area.height()});
            window_->move(place.left, place.top);
        }
    }
    window_->show();
}

}  // namespace ui::qt
