#include "windows/DialogUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs AAct on the real message box once it is open.
void WithBox(std::function<void(QMessageBox*)> AAct) {
    QTimer::singleShot(0, [AAct] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        AAct(box);
    });
}

} // namespace

TEST(MessageDlg, RealBoxGivesTheButtonPressed) {
    const struct {
        QMessageBox::StandardButton Press;
        int Buttons;
        int Answer;
    } Cases[] = {
        {QMessageBox::Yes, mbYes | mbNo, mbYes},
        {QMessageBox::No, mbYes | mbNo, mbNo},
        {QMessageBox::Ok, mbOK, mbOK},
    };
    for (const auto& c : Cases) {
        QString shown;
        WithBox([&](QMessageBox* ABox) {
            shown = ABox->text();
            ABox->button(c.Press)->click();
        });
        EXPECT_EQ(MessageDlg(nullptr, "a\r\nb", TMsgDlgType::mtConfirmation, c.Buttons), c.Answer);
        EXPECT_EQ(shown, QStringLiteral("a\nb"));
    }
}

TEST(MessageDlg, ParentFreedWhileTheBoxIsOpen) {
    auto* parent = new QWidget;
    parent->show();
    WithBox([parent](QMessageBox*) { delete parent; });
    EXPECT_EQ(MessageDlg(parent, "q", TMsgDlgType::mtConfirmation, mbYes | mbNo), int(mbNo));
}
