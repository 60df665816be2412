// Posted window messages between the windows of the program. A message is a
// posted Qt event whose type number is the message number, with its first
// parameter.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

inline constexpr QEvent::Type WM_TITLESTART = static_cast<QEvent::Type>(0x9AA5);
inline constexpr QEvent::Type WM_TITLEUPDATE = static_cast<QEvent::Type>(0x9AA6);

class TWindowMessage final : public QEvent {
public:
    TWindowMessage(QEvent::Type AType, qintptr AWParam) : QEvent(AType), FWParam(AWParam) {}

    qintptr WParam() const { return FWParam; }

private:
    qintptr FWParam;
};

// Queues the message for ATarget and returns at once; it is handled after the
// caller's handler has returned. Both messages of the program carry 0 as their
// second parameter, which no handler reads.
inline void PostMessage(QObject* ATarget, QEvent::Type AType, qintptr AWParam,
                        qintptr /*ALParam*/) {
    if (ATarget)
        QCoreApplication::postEvent(ATarget, new TWindowMessage(AType, AWParam));
}
