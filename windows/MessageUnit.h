// Posted window messages between the windows of the program. A message is a
// posted Qt event whose type number is the message number, with its two
// parameters.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

inline constexpr QEvent::Type WM_TITLESTART = static_cast<QEvent::Type>(0x9AA5);
inline constexpr QEvent::Type WM_TITLEUPDATE = static_cast<QEvent::Type>(0x9AA6);

class TWindowMessage final : public QEvent {
public:
    TWindowMessage(QEvent::Type AType, qintptr AWParam, qintptr ALParam)
        : QEvent(AType), FWParam(AWParam), FLParam(ALParam) {}

    qintptr WParam() const { return FWParam; }
    qintptr LParam() const { return FLParam; }

private:
    qintptr FWParam;
    qintptr FLParam;
};

// Queues the message for ATarget and returns at once; it is handled after the
// caller's handler has returned.
inline void PostMessage(QObject* ATarget, QEvent::Type AType, qintptr AWParam, qintptr ALParam) {
    if (ATarget)
        QCoreApplication::postEvent(ATarget, new TWindowMessage(AType, AWParam, ALParam));
}
