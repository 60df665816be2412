// Program start: the main window owns everything; the program ends when it closes,
// when the desktop session ends or on a termination signal, each time after the
// window's closing work has saved scores, titles and settings.
#include "app/LyrikeyUnit.h"
#include "app/SignalUnit.h"
#include "app/TranslationUnit.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>

int main(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "lyrikey: no display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
                             "Start it from a desktop session, or on a virtual screen with "
                             "\"xvfb-run -a lyrikey\".\n");
        return 1;
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lyrikey"));
    InstallQtTranslations(app);
    // The program ends with the main window, not with the last window shown.
    QApplication::setQuitOnLastWindowClosed(false);

    TLyrikeyForm form;
    QObject::connect(&form, &TLyrikeyForm::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    TSignalWatcher watcher;
    QObject::connect(&watcher, &TSignalWatcher::Terminated, &form, [&form] { form.close(); });
    // A logout: save now, the session may not wait for anything else.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.close(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.FormDestroy(); });

    form.show();
    return app.exec();
}
