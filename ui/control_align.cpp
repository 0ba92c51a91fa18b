/*
 * Lays a widget's direct children along its edges, the side of each being a text in a dynamic
 * property. SetAlign writes that text and ArrangeAligned compares it, both from the same name
 * table. The layout starts with the parent's client area, and Place cuts each child's strip from
 * it, so a child's place depends on those served before it.
 */
#include "ui/control_align.h"

#include <QGroupBox>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <array>
#include <utility>

namespace ui {

namespace {

constexpr const char* kAlignProperty = "align";

// The order here is the layout order: top and bottom strips take the full width, and left and
// right ones fit between them. Moving an entry changes the layout.
constexpr std::array<std::pair<Align, const char*>, 5> kNames = {{{Align::Top, "alTop"},
                                                                  {Align::Bottom, "alBottom"},
                                                                  {Align::Left, "alLeft"},
                                                                  {Align::Right, "alRight"},
                                                                  {Align::Client, "alClient"}}};

// A group box keeps its caption and frame out of what its aligned controls share.
constexpr QMargins kGroupBoxFrame{2, 15, 2, 2};

QRect ClientArea(const QWidget& parent) {
    // A group box of 100 by 50 leaves 96 by 33, starting at (2, 15).
    if (qobject_cast<const QGroupBox*>(&parent) != nullptr) return parent.rect().marginsRemoved(kGroupBoxFrame);
    return parent.rect();
}

// Gives `control` its strip of `free` and takes the strip out of it.
void Place(QWidget& control, Align align, QRect& free) {
    const int width = control.width();
    const int height = control.height();
    switch (align) {
    case Align::Top:
        control.setGeometry(free.left(), free.top(), free.width(), height);
        // setTop moves the edge and keeps the bottom where it is, so the height shrinks with it.
        free.setTop(free.top() + height);
        break;
    case Align::Bottom:
        // QRect's bottom() is the last row inside, one less than top plus height. Free rows 0 to
        // 99 and a height of 20 put the strip at 80 and leave 0 to 79.
        control.setGeometry(free.left(), free.bottom() + 1 - height, free.width(), height);
        free.setBottom(free.bottom() - height);
        break;
    case Align::Left:
        control.setGeometry(free.left(), free.top(), width, free.height());
        free.setLeft(free.left() + width);
        break;
    case Align::Right:
        control.setGeometry(free.right() + 1 - width, free.top(), width, free.height());
        free.setRight(free.right() - width);
        break;
    case Align::Client: control.setGeometry(free); break;
    case Align::None: break;
    }
}

}  // namespace

void SetAlign(QWidget& control, Align align) {
    for (const auto& [side, name] : kNames)
        if (side == align) {
            control.setProperty(kAlignProperty, QString::fromLatin1(name));
            return;
        }
    // An invalid QVariant removes a dynamic property, so the control matches no name and keeps its
    // place.
    control.setProperty(kAlignProperty, QVariant());
}

void ArrangeAligned(QWidget& parent) {
    QRect free = ClientArea(parent);
    // Deeper widgets are left out; a nested container needs a call of its own.
    const auto children = parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const auto& [side, name] : kNames)
        for (QWidget* child : children)
            if (child->property(kAlignProperty).toString() == QLatin1String(name)) Place(*child, side, free);
}

}  // namespace ui
