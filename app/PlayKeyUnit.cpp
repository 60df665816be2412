#include "app/PlayKeyUnit.h"

#include <iterator>

namespace {

struct TPlayKeyRow {
    quint16 Key;
    TPlayKey Meaning;
};

// AltGr arrives as Ctrl with Alt on Windows and as Alt from the key handling
// elsewhere; the left and right twins come from a few keyboard hooks.
constexpr TPlayKeyRow PlayKeyRows[] = {
    {0x10, TPlayKey::Ignore},     // Shift
    {0x11, TPlayKey::Ignore},     // Ctrl
    {0x12, TPlayKey::Ignore},     // Alt
    {0x14, TPlayKey::Ignore},     // Caps Lock
    {0x5B, TPlayKey::Ignore},     // left Windows key
    {0x5C, TPlayKey::Ignore},     // right Windows key
    {0x90, TPlayKey::Ignore},     // Num Lock
    {0xA0, TPlayKey::Ignore},     // left Shift
    {0xA1, TPlayKey::Ignore},     // right Shift
    {0xA2, TPlayKey::Ignore},     // left Ctrl
    {0xA3, TPlayKey::Ignore},     // right Ctrl
    {0xA4, TPlayKey::Ignore},     // left Alt
    {0xA5, TPlayKey::Ignore},     // right Alt (AltGr)
    {0x1B, TPlayKey::EndPlay},    // Escape
    {0x74, TPlayKey::Restart},    // F5
    {0x70, TPlayKey::Help},       // F1
    {0x78, TPlayKey::LoopLadder}, // F9
    {0x7A, TPlayKey::Loop},       // F11
};

} // namespace

TPlayKey PlayKeyOf(quint16 AKey) {
    for (const TPlayKeyRow& row : PlayKeyRows) {
        if (row.Key == AKey)
            return row.Meaning;
    }
    return TPlayKey::Play;
}

const TKeyHelpRow KeyHelpRows[] = {
    {u"ローマ字のキー", u"読みを入力します（大文字・小文字の区別はありません）"},
    {u"Enter", u"いまの行をあきらめて次の行へ進みます"},
    {u"Esc", u"プレイをやめて（記録しません）曲の一覧を前に出します"},
    {u"F5", u"曲を最初からやり直します"},
    {u"F1", u"このキー操作の一覧を出します"},
    {u"F7・F8", u"曲に合わせて進むプレイで、音のずれを 10 ミリ秒ずつ直します"},
    {u"F9", u"曲に合わせて進むプレイの区間練習: 最初の行と最後の行で一度ずつ押すと、その区間を "
            u"2 秒前からくり返します。速さは 0.75 倍から、ミスも取りこぼしもなく終えるたびに "
            u"0.05 倍ずつ上がり 1 倍まで。くり返し中に押すとやめます"},
    {u"F11", u"F9 と同じ区間練習を、速さを変えずに 1 倍でくり返します"},
    {u"Shift・Ctrl・Alt・AltGr・Windows・Caps Lock・Num Lock", u"単独で押してもミスになりません"},
    {u"曲の一覧で Enter", u"選んだ曲を始めます（ダブルクリックと同じ）"},
};
const int KeyHelpRowCount = int(std::size(KeyHelpRows));
