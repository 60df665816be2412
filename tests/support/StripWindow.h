// The strip window as its tests drive it: a player who answers every message box,
// the window shown with its timer stopped, a title started as the title list
// starts it, and real key events sent where the window's keyboard goes.
#pragma once

#include "app/LyrikeyUnit.h"
#include "play/PlayUnit.h"
#include "windows/DialogUnit.h"
#include "windows/MessageUnit.h"

#include "support/TestFiles.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

// Answers every message box with OK, or Yes where it has no OK; adds each text to
// AMessages where the test keeps them.
inline std::unique_ptr<TDialogResponder> OkResponder(QStringList* AMessages = nullptr) {
    return std::make_unique<TDialogResponder>([AMessages](const TMessageRequest& ARequest) {
        if (AMessages)
            *AMessages << ARequest.Text;
        return int(ARequest.Buttons & mbOK ? mbOK : mbYes);
    });
}

// Shows AForm with its timer stopped, so that the tests tick and redraw when they
// want to; false when the window never came up.
inline bool ShowStopped(TLyrikeyForm& AForm) {
    AForm.Timer()->stop();
    AForm.show();
    return QTest::qWaitForWindowExposed(&AForm);
}

// AForm, made and shown with its timer stopped when the test first asks for it,
// so that what the test puts in the folder before is there when the window starts.
inline TLyrikeyForm& ShownOnFirstUse(std::unique_ptr<TLyrikeyForm>& AForm) {
    if (!AForm) {
        AForm = std::make_unique<TLyrikeyForm>();
        EXPECT_TRUE(ShowStopped(*AForm));
    }
    return *AForm;
}

// Starts the title at AIndex of the list, as the title list's message does.
inline void StartTitle(TLyrikeyForm& AForm, qintptr AIndex) {
    PostMessage(&AForm, WM_TITLESTART, AIndex, 0);
    QCoreApplication::sendPostedEvents(&AForm);
}

// Starts the title at AIndex timed on ASong, held at its start, as the timed play
// button does once its music plays.
inline void StartTitleTimed(TLyrikeyForm& AForm, qintptr AIndex, TStillSong& ASong) {
    StartTitle(AForm, AIndex);
    AForm.Clock().SetSource(&ASong);
    ASong.Seek(0);
    AForm.Play()->SetTimedChosen(true);
    AForm.Play()->Restart();
}

// The control of AForm's window that has the focus, else AForm itself.
inline QWidget* KeyTarget(TLyrikeyForm& AForm) {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == &AForm ? focus : &AForm;
}

// A real key event, as the focused control of the window receives it.
inline void PressKey(TLyrikeyForm& AForm, Qt::Key AKey) {
    QTest::keyClick(KeyTarget(AForm), AKey);
}

// Keys as text: a capital letter is its key, "\n" is Enter.
inline void TypeKeys(TLyrikeyForm& AForm, const char* AKeys) {
    for (const char* c = AKeys; *c; ++c)
        PressKey(AForm, *c == '\n' ? Qt::Key_Return : Qt::Key(*c));
}
