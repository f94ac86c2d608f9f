#pragma once
// Counts the events of one type that reach the objects it is installed on (installEventFilter),
// letting every one through.

#include <QtCore/QEvent>
#include <QtCore/QObject>

namespace zelvo::testing {

class EventCounter final : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

}  // namespace zelvo::testing
