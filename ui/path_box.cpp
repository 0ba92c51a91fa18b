/*
 * Joins an edit field and a browse button into one widget. The field holds the only copy of the
 * text, so typing, browsing and SetText all reach its textChanged signal, which is passed on as
 * TextChanged. Browsing asks the chooser set for tests if there is one, otherwise Qt's directory
 * dialog.
 */
#include "ui/path_box.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace ui {

namespace {

FolderChooser& TestChooser() {
    static FolderChooser chooser;
    return chooser;
}

QString ChooseFolder(QWidget* parent, const QString& start) {
    if (TestChooser()) return TestChooser()(parent, start);
    return QFileDialog::getExistingDirectory(parent, QString(), start);
}

}  // namespace

void SetFolderChooserForTest(FolderChooser chooser) { TestChooser() = std::move(chooser); }

PathBox::PathBox(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browseButton_(new QToolButton(this)) {
    browseButton_->setText(QStringLiteral("..."));
    // Neither a click nor Tab gives the button the focus, so the focus stays where it was.
    browseButton_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(browseButton_);
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit TextChanged(); });
    connect(browseButton_, &QToolButton::clicked, this, [this] { Browse(); });
}

QString PathBox::Text() const { return edit_->text(); }

void PathBox::SetText(const QString& text) { edit_->setText(text); }

void PathBox::Browse() {
    const QString chosen = ChooseFolder(window(), Text());
    // Qt gives paths with forward slashes; the field shows them with the platform's own
    // separators.
    if (!chosen.isEmpty()) SetText(QDir::toNativeSeparators(chosen));
}

}  // namespace ui
