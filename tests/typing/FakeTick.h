// A millisecond tick the tests set by hand, for records and plays that read
// the time.
#pragma once

#include <QtGlobal>

inline quint32 FakeTickNow = 1;

inline quint32 FakeTick() {
    return FakeTickNow;
}
