// Program start: the main window owns everything; the program ends when it closes,
// when the desktop session ends or on a termination signal, each time after the
// window's closing work has saved scores, titles and settings. One game runs per
// data folder; "--help" and "--version" print their text and start nothing.
#include "app/LyrikeyUnit.h"
#include "app/SignalUnit.h"
#include "app/SingleInstanceUnit.h"
#include "app/TranslationUnit.h"
#include "windows/DialogUnit.h"
#include "windows/InfoUnit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QSessionManager>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr const char* UsageText =
    "使い方: lyrikey [オプション]\n"
    "歌詞タイピングゲーム Lyrikey を起動します。歌詞（words）、エフェクト（effects）、\n"
    "スコア（score.txt）と設定（lyrikey.ini）は現在のフォルダーから読み、終了時に書き込みます。\n"
    "同じフォルダーで動いているゲームがあれば、新しく起動せずにそのウィンドウを前面に出します。\n"
    "\n"
    "オプション:\n"
    "  -h, --help     この説明を表示して終了します\n"
    "  -v, --version  バージョンを表示して終了します\n";

// What the command line asks for: the game, or a text printed instead of it.
enum class TAsked { Game, Usage, Version };

TAsked Asked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return TAsked::Usage;
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return TAsked::Version;
    }
    return TAsked::Game;
}

// The exit status when another game runs on the current folder, which the player
// is told on standard error: 0 when it was asked to come to the front, 1 when it
// could not be reached. None when this game may run.
std::optional<int> ClaimFolder(TSingleInstance& AGuard) {
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    switch (AGuard.Claim()) {
    case TSingleInstance::TClaim::First:
    case TSingleInstance::TClaim::NoGuard:
        return std::nullopt;
    case TSingleInstance::TClaim::Raised:
        std::fprintf(stderr,
                     "lyrikey: このフォルダー（%s）では Lyrikey がすでに動いています。"
                     "そのウィンドウを前面に出しました。\n",
                     qPrintable(folder));
        return 0;
    case TSingleInstance::TClaim::Running:
        std::fprintf(stderr,
                     "lyrikey: このフォルダー（%s）では Lyrikey がすでに動いています"
                     "（%s があります）。\n",
                     qPrintable(folder), qPrintable(TSingleInstance::LockFileName()));
        return 1;
    }
    return std::nullopt;
}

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
    // Answered without a display and without touching any file.
    switch (Asked(argc, argv)) {
    case TAsked::Usage:
        std::fputs(UsageText, stdout);
        return 0;
    case TAsked::Version:
        std::printf("Lyrikey %s\n", ProgramVersion);
        return 0;
    case TAsked::Game:
        break;
    }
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

    // Before any file is read: a second game on the folder would overwrite the
    // first one's files when it closes. The folder stays held until the closing
    // work is done.
    TSingleInstance guard(QDir::currentPath());
    if (const std::optional<int> status = ClaimFolder(guard))
        return *status;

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

    // A later start on the folder brings this game to the front.
    QObject::connect(&guard, &TSingleInstance::RaiseRequested, &form, [&form] {
        form.show();
        form.raise();
        form.activateWindow();
    });

    form.show();
    built = &form;
    if (terminated)
        QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
    return app.exec();
}
