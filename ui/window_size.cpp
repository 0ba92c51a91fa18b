#include "ui/window_size.h"

#include <QWidget>

namespace ui {

namespace {
QSize ClientSize(Border border, QSize outer) {
    return {outer.width() - border.width, outer.height() - border.height};
}
}  // namespace

QSize OuterSize(const QWidget& window, Border border) {
    return {window.width() + border.width, window.height() + border.height};
}

void SetOuterSize(QWidget& window, Border border, QSize outer) { window.resize(ClientSize(border, outer)); }

void PinOuterSize(QWidget& window, Border border, QSize outer) {
    window.setFixedSize(ClientSize(border, outer));
}

}  // namespace ui
