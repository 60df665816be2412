// Which keys reach the play, and which are the strip's commands.
#include "app/PlayKeyUnit.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayKey, ModifiersAndLocksNeverReachThePlayCommandsAreTheirOwn) {
    // Shift, Ctrl, Alt, Caps Lock, the Windows keys, Num Lock and the left and
    // right twins of Shift, Ctrl and Alt (AltGr among them).
    for (quint16 key : {16, 17, 18, 20, 91, 92, 144, 160, 161, 162, 163, 164, 165})
        EXPECT_EQ(PlayKeyOf(key), TPlayKey::Ignore) << key;
    EXPECT_EQ(PlayKeyOf(27), TPlayKey::EndPlay);
    EXPECT_EQ(PlayKeyOf(116), TPlayKey::Restart);
    EXPECT_EQ(PlayKeyOf(112), TPlayKey::Help);
    EXPECT_EQ(PlayKeyOf(120), TPlayKey::LoopLadder);
    EXPECT_EQ(PlayKeyOf(122), TPlayKey::Loop);
    // Letters, digits, marks, Enter, Space, Backspace and the other function
    // keys reach the play as before.
    for (quint16 key : {65, 90, 48, 57, 188, 190, 189, 108, 110, 109, 13, 32, 8, 113, 93, 101})
        EXPECT_EQ(PlayKeyOf(key), TPlayKey::Play) << key;
}

} // namespace
