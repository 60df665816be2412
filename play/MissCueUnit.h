// The cue of a miss on the target character: for a few frames after a wrong key
// the strip draws the target in the miss colour, underlined, and shaken from side
// to side, so that a miss is seen without reading the counter. The frame step
// moves it on; the strip sleeps again once it is over.
#pragma once

class TMissCue {
public:
    // How many frame ticks the cue lasts.
    static constexpr int Frames = 4;

    // A wrong key: the cue starts again from its first frame.
    void Miss() { FLeft = Frames; }
    // One timer tick.
    void Tick() {
        if (FLeft > 0)
            --FLeft;
    }
    void Clear() { FLeft = 0; }

    bool Showing() const { return FLeft > 0; }
    // The target's sideways offset now, in pixels: right, left, a little right,
    // a little left, then at rest.
    int Shake() const {
        static constexpr int Offsets[Frames + 1] = {0, -1, 2, -3, 3};
        return Offsets[FLeft];
    }

private:
    int FLeft = 0; // frames of the cue still to show
};
