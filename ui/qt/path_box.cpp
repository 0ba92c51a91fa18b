/*
 * Joins a text field and a "..." button into one control: the field holds the text, and the
 * signals of the two become onChange and onBrowse.
 */
#include "ui/qt/path_box.h"

#include "ui/qt/qt_controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace ui::qt {

QtPathBox::QtPathBox(QWidget* parent)
    : QtControl(parent), edit_(new QLineEdit(this)), browseButton_(new QToolButton(this)) {
    browseButton_->setText(QStringLiteral("..."));
    // A click gives the button the focus as Tab does, and Return presses only a focused button.
    browseButton_->setFocusPolicy(Qt::StrongFocus);
    PressOnReturn(*browseButton_);
    // Focus given to the box goes to its field.
    setFocusProxy(edit_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(browseButton_);
    // textChanged, unlike textEdited, also comes when SetText puts in a different text.
    connect(edit_, &QLineEdit::textChanged, this, [this] { Fire(onChange); });
    connect(browseButton_, &QToolButton::clicked, this, [this] { Fire(onBrowse); });
}

std::string QtPathBox::Text() const { return FromQt(edit_->text()); }

void QtPathBox::SetText(const std::string& text) { edit_->setText(ToQt(text)); }

}  // namespace ui::qt
