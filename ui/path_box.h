#pragma once

// A path box: an edit field with a button that opens the folder chooser and
// puts the chosen folder into the field.

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace ui {

class PathBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText)

public:
    explicit PathBox(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);

    // Opens the folder chooser at the current text; a chosen folder becomes
    // the text, a cancelled chooser changes nothing.
    void Browse();

signals:
    // The text changed: typed, chosen or set by the program. Connect it after
    // the form is built, so that the design's text does not fire it.
    void TextChanged();

private:
    QLineEdit* edit_;
    QToolButton* browseButton_;
};

// The folder chooser the path box opens: given the folder to start in, the
// chosen folder, or an empty text when the user cancels.
using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

// Tests answer the chooser here; an empty function brings back the system's
// folder chooser.
void SetFolderChooserForTest(FolderChooser chooser);

}  // namespace ui
