// Turns the termination signals (SIGTERM, SIGINT, SIGHUP) into a Qt signal on the
// window thread, so that a killed or interrupted program still does its closing
// work. The signal handler only writes one byte to a pipe.
#pragma once

#include <QObject>

class QSocketNotifier;

class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one watcher per program.
    explicit TSignalWatcher(QObject* AParent = nullptr);
    ~TSignalWatcher() override;

signals:
    // A termination signal arrived (emitted once per signal, on the window thread).
    void Terminated(int ASignal);

private:
    QSocketNotifier* FNotifier = nullptr;
};
