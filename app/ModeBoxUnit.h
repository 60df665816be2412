// The strip's mode box: a drop-down list that says when its list closes, which a
// plain combo box does not, and that only a click changes: the wheel passing over
// it would switch the mode unseen.
#pragma once

#include <QComboBox>
#include <QWheelEvent>

#include <functional>

class TModeBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Runs each time the list closes, whether an item was chosen or not.
    std::function<void()> OnCloseUp;

protected:
    void wheelEvent(QWheelEvent* AEvent) override { AEvent->ignore(); }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (OnCloseUp)
            OnCloseUp();
    }
};
