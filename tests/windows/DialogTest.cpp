/*
 * Drives the real modal dialogs, whose calls block until the dialog closes. Each test therefore
 * queues a zero-length timer first; it fires inside the dialog's own event loop, finds the dialog
 * as the active modal widget, and reads, answers or destroys it. The blocked call then returns and
 * its result is checked. Queued after the call, the timer would come too late to answer anything.
 */
#include "windows/DialogUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs AAct on the real message box once it is open.
void WithBox(std::function<void(QMessageBox*)> AAct) {
    // AAct is copied into the lambda, because WithBox has already returned when the timer fires.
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
    // No button is pressed here: the call has to return mbNo once its parent is gone.
    EXPECT_EQ(MessageDlg(parent, "q", TMsgDlgType::mtConfirmation, mbYes | mbNo), int(mbNo));
}

TEST(PictureDialog, TheFilterReachesTheRealDialogInQtsForm) {
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->reject();
    });
    // The bar parts the description from the patterns, and the semicolons become spaces inside
    // Qt's brackets. The dialog is rejected, hence the empty result.
    EXPECT_EQ(OpenPictureDialog(nullptr, "back.png", "画像ファイル|*.gif;*.png;*.jpg;*.jpeg;*.bmp"),
              QString());
    EXPECT_EQ(filters, QStringList{"画像ファイル (*.gif *.png *.jpg *.jpeg *.bmp)"});
}

TEST(FontDialog, OkGivesTheFontCancelAndAFreedParentGiveNone) {
    QFont font;
    font.setPixelSize(23);
    for (const bool ok : {true, false}) {
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ok ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(FontDialog(nullptr, font).has_value(), ok);
    }
    auto* parent = new QWidget;
    parent->show();
    QTimer::singleShot(0, [parent] { delete parent; });
    EXPECT_EQ(FontDialog(parent, font), std::nullopt);
}
