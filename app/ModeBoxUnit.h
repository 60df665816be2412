// The strip's mode box: a drop-down list that says when its list closes, which a
// plain combo box does not.
#pragma once

#include <QComboBox>

#include <functional>

class TModeBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Runs each time the list closes, whether an item was chosen or not.
    std::function<void()> OnCloseUp;

protected:
    void hidePopup() override {
        QComboBox::hidePopup();
        if (OnCloseUp)
            OnCloseUp();
    }
};
