// Program start: the main window owns everything; the program ends when it closes,
// when the desktop session ends or on a termination signal, each time after the
// window's closing work has saved scores, titles and settings.
#include "app/LyrikeyUnit.h"
#include "app/SignalUnit.h"
#include "app/TranslationUnit.h"
#include "windows/DialogUnit.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSessionManager>

#include <cstdio>
#include <memory>

namespace {

// A terminated program asks nothing more: the box that is open is closed as if
// dismissed, and every later box is answered at once the same way (no, cancel).
// Files that cannot be saved are still listed on standard error.
void StopAsking(std::unique_ptr<TDialogResponder>& AQuiet) {
    if (!AQuiet)
        AQuiet = std::make_unique<TDialogResponder>(
            [](const TMessageRequest& ARequest) {
                if (ARequest.Buttons & mbCancel)
                    return int(mbCancel);
                return ARequest.Buttons & mbNo ? int(mbNo) : int(mbOK);
            },
            [](const TInputRequest& ARequest) { return ARequest.Default; },
            [](const TOpenFileRequest&) { return QString(); });
    // A box inside a box: each one's loop ends when control comes back to it.
    while (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (!box->isVisible())
            break;
        box->reject();
    }
}

} // namespace

int main(int argc, char** argv) {
    // A termination signal that comes before the window can do its closing work
    // waits for it.
    TSignalWatcher::HoldSignals();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "lyrikey: 画面がありません（DISPLAY も WAYLAND_DISPLAY も"
                             "設定されていません）。\n"
                             "デスクトップのセッションから起動するか、仮想画面の上で "
                             "\"xvfb-run -a lyrikey\" として起動してください。\n");
        return 1;
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lyrikey"));
    InstallQtTranslations(app);
    // The program ends with the main window, not with the last window shown.
    QApplication::setQuitOnLastWindowClosed(false);

    // Watching from before the window reads its files: the message boxes of its
    // start-up run event loops, in which a signal is taken.
    TSignalWatcher watcher;
    std::unique_ptr<TDialogResponder> quiet;
    QPointer<TLyrikeyForm> built; // set once the window is complete
    bool terminated = false;
    QObject::connect(&watcher, &TSignalWatcher::Terminated, &app, [&] {
        terminated = true;
        StopAsking(quiet);
        // Closed from the outer loop, once the handler that opened a box is done.
        if (built)
            QMetaObject::invokeMethod(built, &QWidget::close, Qt::QueuedConnection);
    });

    TLyrikeyForm form;
    QObject::connect(&form, &TLyrikeyForm::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A logout: save now, the session may not wait for anything else.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.close(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.FormDestroy(); });

    form.show();
    built = &form;
    if (terminated)
        QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
    return app.exec();
}
