#include "windows/FaceUnit.h"

#include <QFontDatabase>
#include <QHash>

namespace {

// Installed faces that stand in for the Windows faces the settings name, best
// first. Debian's Noto CJK fonts come first, then the IPA fonts.
struct TFaceStandIn {
    const char* WindowsName;
    const char* const* Candidates;
};

// Each list must end in nullptr, where FirstInstalled stops. This one also serves as the last
// resort for names outside the table.
constexpr const char* GothicFaces[] = {"Noto Sans CJK JP", "IPAPGothic",   "IPAGothic",
                                       "VL PGothic",       "TakaoPGothic", nullptr};
// Ends with a sans face, so Japanese text can still be drawn when no mincho face is installed.
constexpr const char* MinchoFaces[] = {"Noto Serif CJK JP", "IPAPMincho", "IPAMincho",
                                       "Noto Sans CJK JP", nullptr};
constexpr const char* SansFaces[] = {"DejaVu Sans", "Liberation Sans", "Noto Sans",
                                     "Noto Sans CJK JP", nullptr};
constexpr const char* MonoFaces[] = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono CJK JP",
                                     nullptr};
constexpr const char* SerifFaces[] = {"DejaVu Serif", "Liberation Serif", "Noto Serif", nullptr};

// Japanese and English names of a face have separate rows. The comparison ignores case but not
// character width, so full-width "ＭＳ" does not match "MS".
const TFaceStandIn FaceStandIns[] = {
    {"MS UI Gothic", GothicFaces},   {"ＭＳ Ｐゴシック", GothicFaces},
    {"ＭＳ ゴシック", GothicFaces},  {"MS PGothic", GothicFaces},
    {"MS Gothic", GothicFaces},      {"メイリオ", GothicFaces},
    {"Meiryo", GothicFaces},         {"Meiryo UI", GothicFaces},
    {"游ゴシック", GothicFaces},     {"Yu Gothic", GothicFaces},
    {"Yu Gothic UI", GothicFaces},   {"ＭＳ 明朝", MinchoFaces},
    {"ＭＳ Ｐ明朝", MinchoFaces},    {"MS Mincho", MinchoFaces},
    {"MS PMincho", MinchoFaces},     {"Tahoma", SansFaces},
    {"MS Sans Serif", SansFaces},    {"Microsoft Sans Serif", SansFaces},
    {"Segoe UI", SansFaces},         {"Arial", SansFaces},
    {"Verdana", SansFaces},          {"Courier New", MonoFaces},
    {"Courier", MonoFaces},          {"Consolas", MonoFaces},
    {"Times New Roman", SerifFaces},
};

QString FirstInstalled(const char* const* ACandidates) {
    for (const char* const* c = ACandidates; *c; ++c)
        if (QFontDatabase::hasFamily(QString::fromUtf8(*c)))
            return QString::fromUtf8(*c);
    return {};
}

QString LookUpFace(const QString& AName) {
    // An empty name skips this test, matches no row below and so ends at the gothic list.
    if (!AName.isEmpty() && QFontDatabase::hasFamily(AName))
        return AName;
    // A matching row whose candidates are all absent does not end the search: "Times New Roman"
    // without any of the serif faces goes on to the gothic list.
    for (const TFaceStandIn& s : FaceStandIns)
        if (AName.compare(QString::fromUtf8(s.WindowsName), Qt::CaseInsensitive) == 0)
            if (QString face = FirstInstalled(s.Candidates); !face.isEmpty())
                return face;
    if (QString face = FirstInstalled(GothicFaces); !face.isEmpty())
        return face;
    return AName;
}

} // namespace

QString InstalledFace(const QString& AName) {
    // The font database is slow to ask and the strip asks for seven fonts per redraw.
    static QHash<QString, QString> cache;
    // A cached answer is not looked up again, so a font installed later goes unnoticed for names
    // already asked.
    auto it = cache.constFind(AName);
    if (it == cache.constEnd())
        it = cache.insert(AName, LookUpFace(AName));
    return it.value();
}

QFont FormFont(const QString& AFace, int APixelSize) {
    QFont font(InstalledFace(AFace));
    font.setPixelSize(APixelSize);
    return font;
}
