/*
 * Moves the settings between the fields of TConfig and the ini file by way of one table of keys.
 * Reading and writing both walk that table, and the type of the field a row points to decides how
 * its text is parsed or formatted, so a new setting needs a field and a row but no code of its own
 * here. The overloads that take a TIniFile only convert; those without one add the loading, the
 * saving and the care for a file that could not be read in full. FLoadError links the two: set by
 * Read, it makes the next Write put the old file aside first.
 */
#include "data/ConfigUnit.h"

#include <QDir>
#include <QFileInfo>

#include <variant>
#include <vector>

namespace {

// Joins several lambdas into one callable, so that overload resolution picks the one for the type
// of the field at hand.
template <class... TVisitors> struct TOverload : TVisitors... { using TVisitors::operator()...; };
template <class... TVisitors> TOverload(TVisitors...) -> TOverload<TVisitors...>;

} // namespace

// One key of the file: its place, the field it fills (of the settings, or of the
// text item Item) and the value used when it is missing. Integers default to
// Number; strings and colours to Text.
struct TConfig::TKey {
    const char* Section;
    const char* Key;
    // The kind of field doubles as the kind of value. A further type here needs a lambda in both
    // Read and Write, or std::visit does not compile.
    std::variant<int TConfig::*, QString TConfig::*, int TText::*, quint8 TText::*, TColor TText::*,
                 QString TText::*>
        Field;
    int Number = 0;
    const char* Text = "";
    // Index into FText; -1 marks a field of the settings themselves, for which At ignores it.
    int Item = -1;
};

// Built at the first call and unchanged after it, so the span stays valid for the rest of the run.
std::span<const TConfig::TKey> TConfig::Keys() {
    static const std::vector<TKey> keys = [] {
        std::vector<TKey> result = {
            {"MAIN", "X", &TConfig::FX, 0},
            {"MAIN", "Y", &TConfig::FY, 0},
            {"MAIN", "WIDTH", &TConfig::FWidth, 800},
            {"MAIN", "HEIGHT", &TConfig::FHeight, 170},
            {"MAIN", "BACK_IMAGE", &TConfig::FBackImg, 0, "back.png"},
            {"MAIN", "EFFECT", &TConfig::FEffect, 0, "左上.txt"},
            {"MAIN", "VOLUME", &TConfig::FVolume, 100},
            {"MAIN", "HOME_PAGE", &TConfig::FHomePage, 0, "https://lyrikey.example.org/"},
            {"MAIN", "ROMAJI_GUIDE", &TConfig::FRomajiGuide, 1},
            {"MAIN", "KEY_SOUND", &TConfig::FKeySound, 0},
            {"MAIN", "GHOST", &TConfig::FGhost, 1},
            {"TITLE_FORM", "X", &TConfig::FTitleFormX, 0},
            {"TITLE_FORM", "Y", &TConfig::FTitleFormY, 0},
            {"TITLE_FORM", "WIDTH", &TConfig::FTitleFormWidth, 450},
            {"TITLE_FORM", "HEIGHT", &TConfig::FTitleFormHeight, 400},
            {"SCORE_FORM", "X", &TConfig::FScoreFormX, 450},
            {"SCORE_FORM", "Y", &TConfig::FScoreFormY, 0},
            {"SCORE_FORM", "WIDTH", &TConfig::FScoreFormWidth, 280},
            {"SCORE_FORM", "HEIGHT", &TConfig::FScoreFormHeight, 380},
            {"SCORE_FORM", "WEAK_PLAYS", &TConfig::FWeakPlays, 50},
            {"TIMED", "LATENCY", &TConfig::FLatency, 0},
            {"TIMED", "REACTION", &TConfig::FReaction, 200},
        };
        // The same index picks the row of TextItems and the entry of FText, which Text reaches by
        // the value of TTextItem: the three must keep the same order.
        for (int i = 0; i < TextItemCount; ++i) {
            const TTextItemInfo& g = TextItems[i];
            if (g.Placed) {
                result.push_back({g.Section, "X", &TText::X, g.X, "", i});
                result.push_back({g.Section, "Y", &TText::Y, g.Y, "", i});
            }
            result.push_back({g.Section, "FONT_STYLE", &TText::Style, g.Style, "", i});
            result.push_back({g.Section, "FONT_PITCH", &TText::Pitch, g.Pitch, "", i});
            result.push_back({g.Section, "FONT_COLOR", &TText::Color, 0, g.Color, i});
            result.push_back({g.Section, "FONT_NAME", &TText::Name, 0, "MS UI Gothic", i});
            result.push_back({g.Section, "FONT_SIZE", &TText::Size, g.Size, "", i});
            result.push_back({g.Section, "FONT_CHARSET", &TText::CSet, 1, "", i});
        }
        return result;
    }();
    return keys;
}

TConfig::TConfig() : TConfig(QDir::current().filePath(QStringLiteral("lyrikey.ini"))) {}

TConfig::TConfig(const QString& AFileName) : FFile(std::make_unique<TIniFile>(AFileName)) {
    // What a save killed half-way left beside the file.
    RemoveSaveTemporaries(QFileInfo(AFileName).absolutePath());
    Read();
}

TConfig::~TConfig() = default;

void TConfig::Read() {
    TFileError error;
    // Cleared first, so that a successful Read after a failed one leaves no old error behind.
    FLoadError.reset();
    if (!FFile->Load(&error)) {
        FLoadError = error;
    } else if (!FFile->LoadedInFull()) {
        FLoadError = TFileError{FileName(), QStringLiteral("読み取れない文字があります。")};
    }
    // The promise to keep the file under another name is left out when a folder has the file's
    // name.
    if (FLoadError && !QFileInfo(FileName()).isDir()) {
        FLoadError->Message +=
            QStringLiteral("元のファイルは保存の前に「%1」という名前で残します。")
                .arg(QFileInfo(AsideName(FileName())).fileName());
    }
    // Done after a failed load as well: the fields then take what lines there are, and defaults
    // for the rest.
    Read(*FFile);
}

void TConfig::Read(const TIniFile& AFile) {
    for (const TKey& key : Keys()) {
        const std::optional<QString> text =
            AFile.ReadString(QString::fromLatin1(key.Section), QString::fromLatin1(key.Key));
        // Nothing for a missing key and for text that is no integer, so both end at the default:
        // WIDTH "abc" gives 800, while "$1F4" gives 500. Byte fields keep the low byte, so a
        // FONT_STYLE of 257 becomes 1.
        const std::optional<qint32> number = text ? ParseInteger(*text) : std::nullopt;
        const auto load = TOverload{
            [&](int& AField) { AField = number.value_or(key.Number); },
            [&](quint8& AField) { AField = static_cast<quint8>(number.value_or(key.Number)); },
            [&](TColor& AField) {
                const std::optional<TColor> color = text ? StringToColor(*text) : std::nullopt;
                // The default is used without a check, so the table's colour texts must be ones
                // StringToColor can read.
                AField = color.value_or(*StringToColor(QString::fromLatin1(key.Text)));
            },
            [&](QString& AField) { AField = text.value_or(QString::fromUtf8(key.Text)); },
        };
        // The variant holds a member pointer; At turns it into the field itself, in this object or
        // in its text item.
        std::visit([&](auto AField) { load(At(*this, key.Item, AField)); }, key.Field);
    }
}

std::optional<TFileError> TConfig::Write() {
    if (FLoadError) {
        // The file as it was at start stays under another name; the settings
        // take its place with the lines that could be read of it.
        if (std::optional<TFileError> error = KeepAside(FileName())) {
            // FLoadError stays set here, so the next Write tries to put the file aside again
            // before it saves.
            return error;
        }
        FLoadError.reset();
    } else {
        TFileError error;
        // Loaded afresh so that lines changed on disk since the last read are not overwritten with
        // old ones. The branch above must not do this: the file has just been moved away, and the
        // readable lines are left only in FFile.
        if (!FFile->Load(&error)) {
            return error;
        }
        if (!FFile->LoadedInFull()) {
            // Unlike damage found by Read, damage found here puts nothing aside: the save is
            // refused and the file left alone.
            return TFileError{FileName(),
                              QStringLiteral("読み取れない文字があるため、上書きしません。")};
        }
    }
    // Changes the lines in memory; the disk is touched by UpdateFile, whose error becomes the
    // result.
    Write(*FFile);
    return FFile->UpdateFile();
}

void TConfig::Write(TIniFile& AFile) const {
    for (const TKey& key : Keys()) {
        // Writes the stored values, not what the getters make of them: a GHOST of 7 counts as the
        // best play but goes back to the file as 7.
        const auto store = TOverload{
            [](int AField) { return QString::number(AField); },
            [](quint8 AField) { return QString::number(AField); },
            [](TColor AField) { return ColorToString(AField); },
            [](const QString& AField) { return AField; },
        };
        const QString text =
            std::visit([&](auto AField) { return store(At(*this, key.Item, AField)); }, key.Field);
        AFile.WriteString(QString::fromLatin1(key.Section), QString::fromLatin1(key.Key), text);
    }
}

TFontSpec TConfig::Font(TTextItem AItem) const {
    const TText& t = Text(AItem);
    return {t.Style, t.Pitch, t.Color, t.Name, t.Size, t.CSet};
}

// The casts cut to a byte: a Style of 257 is kept as 1, so Font may return something that does not
// equal what was set.
void TConfig::SetFont(TTextItem AItem, const TFontSpec& AValue) {
    TText& t = Text(AItem);
    t.Style = static_cast<quint8>(AValue.Style);
    t.Pitch = static_cast<quint8>(AValue.Pitch);
    t.Color = AValue.Color;
    t.Name = AValue.Name;
    t.Size = AValue.Size;
    t.CSet = AValue.CSet;
}
