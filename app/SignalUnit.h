// Turns the termination signals (SIGTERM, SIGINT, SIGHUP) into a Qt signal on the
// window thread, so that a killed or interrupted program still does its closing
// work. The signal handler only asks a running effect script to end and writes one
// byte to a pipe.
#pragma once

#include <QObject>

class QSocketNotifier;

class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    // Holds the termination signals back in the calling thread and in every thread
    // it starts from now on, until a watcher takes them. Called first thing in
    // main, so that a signal during start-up waits instead of killing the program.
    static void HoldSignals();

    // Installs the handlers and lets held signals through; one watcher per
    // program. A signal that arrived while held is delivered now.
    explicit TSignalWatcher(QObject* AParent = nullptr);
    ~TSignalWatcher() override;

signals:
    // A termination signal arrived (emitted once per signal, on the window thread).
    void Terminated(int ASignal);

private:
    QSocketNotifier* FNotifier = nullptr;
};
