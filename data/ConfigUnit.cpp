#include "data/ConfigUnit.h"

#include <QDir>
#include <QFileInfo>

#include <variant>
#include <vector>

namespace {

template <class... TVisitors> struct TOverload : TVisitors... { using TVisitors::operator()...; };
template <class... TVisitors> TOverload(TVisitors...) -> TOverload<TVisitors...>;

} // namespace

// One key of the file: its place, the field it fills and the value used when
// it is missing. Integers default to Number; strings and colours to Text.
struct TConfig::TKey {
    const char* Section;
    const char* Key;
    std::variant<int TConfig::*, quint8 TConfig::*, TColor TConfig::*, QString TConfig::*> Field;
    int Number = 0;
    const char* Text = "";
};

std::span<const TConfig::TKey> TConfig::Keys() {
    // A text group: the keys of one text drawn on the strip.
    struct TGroup {
        const char* Section;
        int TConfig::*X; // null for a group placed by another
        int TConfig::*Y;
        quint8 TConfig::*Style;
        quint8 TConfig::*Pitch;
        TColor TConfig::*Color;
        QString TConfig::*Name;
        int TConfig::*Size;
        int TConfig::*CSet;
        int DefaultX, DefaultY, DefaultStyle, DefaultPitch;
        const char* DefaultColor;
        int DefaultSize;
    };
    static const TGroup groups[] = {
        {"WORDS", &TConfig::FWordX, &TConfig::FWordY, &TConfig::FWordStyle, &TConfig::FWordPitch,
         &TConfig::FWordColor, &TConfig::FWordName, &TConfig::FWordSize, &TConfig::FWordCSet, 10,
         10, 1, 0, "clBlack", 19},
        {"KANA", &TConfig::FKanaX, &TConfig::FKanaY, &TConfig::FKanaStyle, &TConfig::FKanaPitch,
         &TConfig::FKanaColor, &TConfig::FKanaName, &TConfig::FKanaSize, &TConfig::FKanaCSet, 15,
         40, 1, 0, "clBlack", 16},
        {"INPUT", nullptr, nullptr, &TConfig::FInputStyle, &TConfig::FInputPitch,
         &TConfig::FInputColor, &TConfig::FInputName, &TConfig::FInputSize, &TConfig::FInputCSet, 0,
         0, 0, 0, "clBlue", 16},
        {"SCORE", &TConfig::FScoreX, &TConfig::FScoreY, &TConfig::FScoreStyle,
         &TConfig::FScorePitch, &TConfig::FScoreColor, &TConfig::FScoreName, &TConfig::FScoreSize,
         &TConfig::FScoreCSet, 750, 40, 0, 0, "clPurple", 23},
        {"COMBO", &TConfig::FComboX, &TConfig::FComboY, &TConfig::FComboStyle,
         &TConfig::FComboPitch, &TConfig::FComboColor, &TConfig::FComboName, &TConfig::FComboSize,
         &TConfig::FComboCSet, 80, 90, 0, 0, "clPurple", 16},
        {"SUCCESS", &TConfig::FSuccessX, &TConfig::FSuccessY, &TConfig::FSuccessStyle,
         &TConfig::FSuccessPitch, &TConfig::FSuccessColor, &TConfig::FSuccessName,
         &TConfig::FSuccessSize, &TConfig::FSuccessCSet, 380, 90, 0, 0, "clPurple", 16},
        {"MISS", &TConfig::FMissX, &TConfig::FMissY, &TConfig::FMissStyle, &TConfig::FMissPitch,
         &TConfig::FMissColor, &TConfig::FMissName, &TConfig::FMissSize, &TConfig::FMissCSet, 680,
         90, 0, 0, "clPurple", 16},
    };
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
            {"TITLE_FORM", "X", &TConfig::FTitleFormX, 0},
            {"TITLE_FORM", "Y", &TConfig::FTitleFormY, 0},
            {"TITLE_FORM", "WIDTH", &TConfig::FTitleFormWidth, 450},
            {"TITLE_FORM", "HEIGHT", &TConfig::FTitleFormHeight, 400},
            {"SCORE_FORM", "X", &TConfig::FScoreFormX, 450},
            {"SCORE_FORM", "Y", &TConfig::FScoreFormY, 0},
            {"SCORE_FORM", "WIDTH", &TConfig::FScoreFormWidth, 280},
            {"SCORE_FORM", "HEIGHT", &TConfig::FScoreFormHeight, 380},
        };
        for (const TGroup& g : groups) {
            if (g.X) {
                result.push_back({g.Section, "X", g.X, g.DefaultX});
                result.push_back({g.Section, "Y", g.Y, g.DefaultY});
            }
            result.push_back({g.Section, "FONT_STYLE", g.Style, g.DefaultStyle});
            result.push_back({g.Section, "FONT_PITCH", g.Pitch, g.DefaultPitch});
            result.push_back({g.Section, "FONT_COLOR", g.Color, 0, g.DefaultColor});
            result.push_back({g.Section, "FONT_NAME", g.Name, 0, "MS UI Gothic"});
            result.push_back({g.Section, "FONT_SIZE", g.Size, g.DefaultSize});
            result.push_back({g.Section, "FONT_CHARSET", g.CSet, 1});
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
    FLoadError.reset();
    if (!FFile->Load(&error)) {
        FLoadError = error;
    } else if (!FFile->LoadedInFull()) {
        FLoadError = TFileError{FileName(), QStringLiteral("読み取れない文字があります。")};
    }
    if (FLoadError && !QFileInfo(FileName()).isDir()) {
        FLoadError->Message +=
            QStringLiteral("元のファイルは保存の前に「%1」という名前で残します。")
                .arg(QFileInfo(AsideName(FileName())).fileName());
    }
    Read(*FFile);
}

void TConfig::Read(const TIniFile& AFile) {
    for (const TKey& key : Keys()) {
        const std::optional<QString> text =
            AFile.ReadString(QString::fromLatin1(key.Section), QString::fromLatin1(key.Key));
        const std::optional<qint32> number = text ? ParseInteger(*text) : std::nullopt;
        std::visit(TOverload{
                       [&](int TConfig::*AField) { this->*AField = number.value_or(key.Number); },
                       [&](quint8 TConfig::*AField) {
                           this->*AField = static_cast<quint8>(number.value_or(key.Number));
                       },
                       [&](TColor TConfig::*AField) {
                           const std::optional<TColor> color =
                               text ? StringToColor(*text) : std::nullopt;
                           this->*AField =
                               color.value_or(*StringToColor(QString::fromLatin1(key.Text)));
                       },
                       [&](QString TConfig::*AField) {
                           this->*AField = text.value_or(QString::fromUtf8(key.Text));
                       },
                   },
                   key.Field);
    }
}

std::optional<TFileError> TConfig::Write() {
    if (FLoadError) {
        // The file as it was at start stays under another name; the settings
        // take its place with the lines that could be read of it.
        if (std::optional<TFileError> error = KeepAside(FileName())) {
            return error;
        }
        FLoadError.reset();
    } else {
        TFileError error;
        if (!FFile->Load(&error)) {
            return error;
        }
        if (!FFile->LoadedInFull()) {
            return TFileError{FileName(),
                              QStringLiteral("読み取れない文字があるため、上書きしません。")};
        }
    }
    Write(*FFile);
    return FFile->UpdateFile();
}

void TConfig::Write(TIniFile& AFile) const {
    for (const TKey& key : Keys()) {
        const QString text =
            std::visit(TOverload{
                           [&](int TConfig::*AField) { return QString::number(this->*AField); },
                           [&](quint8 TConfig::*AField) { return QString::number(this->*AField); },
                           [&](TColor TConfig::*AField) { return ColorToString(this->*AField); },
                           [&](QString TConfig::*AField) { return this->*AField; },
                       },
                       key.Field);
        AFile.WriteString(QString::fromLatin1(key.Section), QString::fromLatin1(key.Key), text);
    }
}

void TConfig::SetFont(const TFontSpec& AValue, quint8& AStyle, quint8& APitch, TColor& AColor,
                      QString& AName, int& ASize, int& ACSet) {
    AStyle = static_cast<quint8>(AValue.Style);
    APitch = static_cast<quint8>(AValue.Pitch);
    AColor = AValue.Color;
    AName = AValue.Name;
    ASize = AValue.Size;
    ACSet = AValue.CSet;
}

TFontSpec TConfig::WordFont() const {
    return {FWordStyle, FWordPitch, FWordColor, FWordName, FWordSize, FWordCSet};
}
void TConfig::SetWordFont(const TFontSpec& AValue) {
    SetFont(AValue, FWordStyle, FWordPitch, FWordColor, FWordName, FWordSize, FWordCSet);
}

TFontSpec TConfig::KanaFont() const {
    return {FKanaStyle, FKanaPitch, FKanaColor, FKanaName, FKanaSize, FKanaCSet};
}
void TConfig::SetKanaFont(const TFontSpec& AValue) {
    SetFont(AValue, FKanaStyle, FKanaPitch, FKanaColor, FKanaName, FKanaSize, FKanaCSet);
}

TFontSpec TConfig::InputFont() const {
    return {FInputStyle, FInputPitch, FInputColor, FInputName, FInputSize, FInputCSet};
}
void TConfig::SetInputFont(const TFontSpec& AValue) {
    SetFont(AValue, FInputStyle, FInputPitch, FInputColor, FInputName, FInputSize, FInputCSet);
}

TFontSpec TConfig::ScoreFont() const {
    return {FScoreStyle, FScorePitch, FScoreColor, FScoreName, FScoreSize, FScoreCSet};
}
void TConfig::SetScoreFont(const TFontSpec& AValue) {
    SetFont(AValue, FScoreStyle, FScorePitch, FScoreColor, FScoreName, FScoreSize, FScoreCSet);
}

TFontSpec TConfig::ComboFont() const {
    return {FComboStyle, FComboPitch, FComboColor, FComboName, FComboSize, FComboCSet};
}
void TConfig::SetComboFont(const TFontSpec& AValue) {
    SetFont(AValue, FComboStyle, FComboPitch, FComboColor, FComboName, FComboSize, FComboCSet);
}

TFontSpec TConfig::SuccessFont() const {
    return {FSuccessStyle, FSuccessPitch, FSuccessColor, FSuccessName, FSuccessSize, FSuccessCSet};
}
void TConfig::SetSuccessFont(const TFontSpec& AValue) {
    SetFont(AValue, FSuccessStyle, FSuccessPitch, FSuccessColor, FSuccessName, FSuccessSize,
            FSuccessCSet);
}

TFontSpec TConfig::MissFont() const {
    return {FMissStyle, FMissPitch, FMissColor, FMissName, FMissSize, FMissCSet};
}
void TConfig::SetMissFont(const TFontSpec& AValue) {
    SetFont(AValue, FMissStyle, FMissPitch, FMissColor, FMissName, FMissSize, FMissCSet);
}
