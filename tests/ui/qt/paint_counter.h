#pragma once

// Counts the paint events a widget gets: a control that must repaint at once
// while the event loop is kept waiting shows it here.

#include <QEvent>
#include <QObject>

namespace test_support {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace test_support
