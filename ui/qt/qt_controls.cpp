#include "ui/qt/qt_controls.h"

#include "ui/placement.h"

#include <QCoreApplication>
#include <QScreen>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QStringList>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace ui::qt {

QtWindow::QtWindow(const WindowDesign& design) : fixedSize_(design.border == WindowBorder::ToolWindow) {
    setObjectName(ToQt(design.name));
    setWindowTitle(ToQt(design.title));
    // In pixels, as the forms' controls are: a point size would follow the
    // desktop's font DPI and no longer fit them. Qt scales both for a
    // screen of high density.
    QFont font(ToQt(design.font.family));
    font.setPixelSize(PixelHeight(design.font, 96));
    setFont(font);
    if (design.border == WindowBorder::ToolWindow)
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetClientSize(design.clientSize);
}

void QtWindow::SetClientSize(Size size) {
    if (fixedSize_) setFixedSize(size.width, size.height);
    else resize(size.width, size.height);
    if (!isVisible() || screen() == nullptr) return;
    // Grown, it stays on the screen, its frame counted.
    const QRect frame = frameGeometry();
    const QSize border = frame.size() - geometry().size();
    const QRect area = screen()->availableGeometry();
    const Rect place = KeptInside({frame.x(), frame.y(), size.width + border.width(), size.height + border.height()},
                                  {area.x(), area.y(), area.width(), area.height()});
    if (place.left != frame.x() || place.top != frame.y()) move(place.left, place.top);
}

void QtWindow::PinSize() {
    fixedSize_ = true;
    setFixedSize(size());
}

void QtWindow::SetActiveControl(Control& control) { dynamic_cast<QWidget&>(control).setFocus(Qt::OtherFocusReason); }

void QtWindow::Close() {
    close();
    QCoreApplication::quit();
}

void QtWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Fire(onResize);
}

void QtWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    // The controls paint after the window in the same pass; the timer runs
    // once the pass is over, and again each time the events waiting then
    // have been taken in.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this, idle] {
        if (!onIdle || !onIdle()) idle->deleteLater();
    });
    idle->start(0);
}

QtLabel::QtLabel(QWidget* parent, const LabelStyle& style) : QtControl(parent), autoSize_(style.autoSize) {
    // Texts come from package and settings files: shown as they stand.
    setTextFormat(Qt::PlainText);
    setWordWrap(style.wordWrap);
    setAlignment(style.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void QtLabel::SetText(const std::string& text) {
    setText(ToQt(text));
    if (autoSize_) resize(sizeHint().width(), height());
}

namespace {

class ReturnPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

}  // namespace

void PressOnReturn(QAbstractButton& button) { button.installEventFilter(new ReturnPresses(&button)); }

QtButton::QtButton(QWidget* parent) : QtControl(parent) {
    connect(this, &QPushButton::clicked, this, [this] { Fire(onClick); });
    PressOnReturn(*this);
}

QtComboBox::QtComboBox(QWidget* parent) : QtControl(parent) {
    setEditable(true);
    // Typing picks a file by name; it never adds one to the list.
    setInsertPolicy(QComboBox::NoInsert);
    // The form gives the box its size: no item needs measuring for it.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

QtMemo::QtMemo(QWidget* parent) : QtControl(parent) {
    setStyleSheet("QPlainTextEdit { background-color: palette(button); }");
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab goes on to the next control rather than into the text.
    setTabChangesFocus(true);
}

void QtComboBox::AddItems(const std::vector<std::string>& texts) {
    // In one go: a thousand settings files are a thousand single insertions.
    QStringList items;
    items.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) items << ToQt(text);
    addItems(items);
}

namespace {

// More than any window's summary box shows at once.
constexpr std::size_t kLinesAtOnce = 120;

QString JoinedLines(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    QStringList text;
    for (std::size_t i = from; i < to; ++i) text << ToQt(lines[i]);
    return text.join('\n');
}

}  // namespace

std::vector<std::string> QtMemo::Lines() const {
    if (linesInBox_ < lines_.size()) return lines_;
    std::vector<std::string> lines;
    const QString text = toPlainText();
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split('\n')) lines.push_back(FromQt(line));
    return lines;
}

void QtMemo::SetLines(const std::vector<std::string>& lines) {
    lines_ = lines;
    linesInBox_ = std::min(lines.size(), kLinesAtOnce);
    setPlainText(JoinedLines(lines_, 0, linesInBox_));
    moveCursor(QTextCursor::Start);
    if (linesInBox_ == lines_.size()) lines_.clear();
}

void QtMemo::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (linesInBox_ < lines_.size() && !addingScheduled_) {
        addingScheduled_ = true;
        QTimer::singleShot(0, this, [this] { AddWaitingLines(); });
    }
}

void QtMemo::AddWaitingLines() {
    addingScheduled_ = false;
    if (linesInBox_ >= lines_.size()) return;
    // At the end, past the view: what shows stays where it is. The user
    // cannot undo the lines away.
    document()->setUndoRedoEnabled(false);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText('\n' + JoinedLines(lines_, linesInBox_, lines_.size()));
    document()->setUndoRedoEnabled(true);
    lines_.clear();
    linesInBox_ = 0;
}

QtPicture::QtPicture(QWidget* parent) : QtControl(parent) { setAlignment(Qt::AlignLeft | Qt::AlignTop); }

void QtPicture::ShowPixels(int width, int height, std::span<const std::uint8_t> rgb) {
    const QImage image(rgb.data(), width, height, static_cast<qsizetype>(width) * 3, QImage::Format_RGB888);
    setPixmap(QPixmap::fromImage(image));  // copies the pixels
}

QtPanel::QtPanel(QWidget* parent) : QtControl(parent) { setFrameShape(QFrame::NoFrame); }

}  // namespace ui::qt
