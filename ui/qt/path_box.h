#pragma once

// The path box: an edit field with a "..." button that asks for a folder.

#include "ui/qt/qt_control.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ui::qt {

class QtPathBox : public QtControl<QWidget, PathBox> {
public:
    explicit QtPathBox(QWidget* parent);

    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QLineEdit* edit_;
    QToolButton* browseButton_;
};

}  // namespace ui::qt
