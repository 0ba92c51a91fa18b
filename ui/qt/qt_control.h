#pragma once

// A Qt widget that is also one of the window logic's controls: the place,
// size and visibility every control shares, mapped once onto QWidget.

#include "ui/controls.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

namespace ui::qt {

inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQt(const QString& text) { return text.toStdString(); }

template <typename Widget, typename Interface>
class QtControl : public Widget, public Interface {
public:
    explicit QtControl(QWidget* parent) : Widget(parent) {}

    Rect Bounds() const override {
        const QRect g = this->geometry();
        return {g.x(), g.y(), g.width(), g.height()};
    }
    void SetBounds(Rect bounds) override { this->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height); }
    // Hidden by the program, not merely inside a window that is not shown.
    bool Visible() const override { return !this->isHidden(); }
    void SetVisible(bool visible) override { this->setVisible(visible); }
};

}  // namespace ui::qt
