#include "play/KeyTimeUnit.h"

qint32 TKeyTimes::Age(quint64 AStamp, quint32 ATick) {
    // Both clocks wrap at 2^32 here; their differences stay short.
    const quint32 gap = ATick - quint32(AStamp);
    const qint32 age = qint32(gap - FOffset);
    if (!FKnown || age < 0 || age > MaxAge) {
        FKnown = true;
        FOffset = gap;
        return 0;
    }
    return age;
}
