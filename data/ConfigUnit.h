// The settings: every setting of the program as a plain property, read from
// "lyrikey.ini" in the current directory at start and written back at close.
#pragma once

#include "data/ColorUnit.h"
#include "data/IniFileUnit.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <span>

// Font style bits of the *Style settings.
inline constexpr quint8 FontBold = 1;
inline constexpr quint8 FontItalic = 2;
inline constexpr quint8 FontUnderline = 4;
inline constexpr quint8 FontStrikeOut = 8;

// The six settings of one text item's font, as the settings file keeps them.
struct TFontSpec {
    int Style = 0;     // the style bits above
    int Pitch = 0;     // 0 default, 1 variable, 2 fixed
    quint32 Color = 0; // $00BBGGRR, a system colour $FF0000nn, clNone or clDefault
    QString Name;      // the face name as written
    int Size = 0;      // points
    int CSet = 1;      // Windows character set number, kept as it is

    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

class TConfig {
public:
    // Reads "lyrikey.ini" of the current directory; the file keeps that path
    // even when the current directory changes later.
    TConfig();
    explicit TConfig(const QString& AFileName);
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    const QString& FileName() const { return FFile->FileName(); }
    // Why the file could not be read in full at the last Read; nothing when
    // it was read or is missing. Such a file is never written over: Write
    // first gives it another name beside it (AsideName), as the error says.
    const std::optional<TFileError>& LoadError() const { return FLoadError; }

    // Every key from the file, or its default where it is missing or unreadable.
    void Read();
    // The same from lines already parsed, without the file.
    void Read(const TIniFile& AFile);
    // Every key into the file as it is now on disk, every other line kept.
    // Nothing is written when the existing file cannot be read in full.
    std::optional<TFileError> Write();
    // The same into lines, without the file.
    void Write(TIniFile& AFile) const;

    int X() const { return FX; }
    void SetX(int AValue) { FX = AValue; }
    int Y() const { return FY; }
    void SetY(int AValue) { FY = AValue; }
    int Width() const { return FWidth; }
    void SetWidth(int AValue) { FWidth = AValue; }
    int Height() const { return FHeight; }
    void SetHeight(int AValue) { FHeight = AValue; }
    const QString& BackImg() const { return FBackImg; }
    void SetBackImg(const QString& AValue) { FBackImg = AValue; }
    const QString& Effect() const { return FEffect; }
    void SetEffect(const QString& AValue) { FEffect = AValue; }
    // The loudness of the music played inside the game, in percent of full.
    int Volume() const { return FVolume; }
    void SetVolume(int AValue) { FVolume = AValue; }
    // The address the About window links to; whoever ships the game sets theirs.
    const QString& HomePage() const { return FHomePage; }
    void SetHomePage(const QString& AValue) { FHomePage = AValue; }
    // Whether the strip shows the keys still to type; any value but 0 is on.
    bool RomajiGuide() const { return FRomajiGuide != 0; }
    void SetRomajiGuide(bool AValue) { FRomajiGuide = AValue ? 1 : 0; }
    int TitleFormX() const { return FTitleFormX; }
    void SetTitleFormX(int AValue) { FTitleFormX = AValue; }
    int TitleFormY() const { return FTitleFormY; }
    void SetTitleFormY(int AValue) { FTitleFormY = AValue; }
    int TitleFormWidth() const { return FTitleFormWidth; }
    void SetTitleFormWidth(int AValue) { FTitleFormWidth = AValue; }
    int TitleFormHeight() const { return FTitleFormHeight; }
    void SetTitleFormHeight(int AValue) { FTitleFormHeight = AValue; }
    int ScoreFormX() const { return FScoreFormX; }
    void SetScoreFormX(int AValue) { FScoreFormX = AValue; }
    int ScoreFormY() const { return FScoreFormY; }
    void SetScoreFormY(int AValue) { FScoreFormY = AValue; }
    int ScoreFormWidth() const { return FScoreFormWidth; }
    void SetScoreFormWidth(int AValue) { FScoreFormWidth = AValue; }
    int ScoreFormHeight() const { return FScoreFormHeight; }
    void SetScoreFormHeight(int AValue) { FScoreFormHeight = AValue; }
    int WordX() const { return FWordX; }
    void SetWordX(int AValue) { FWordX = AValue; }
    int WordY() const { return FWordY; }
    void SetWordY(int AValue) { FWordY = AValue; }
    quint8 WordStyle() const { return FWordStyle; }
    void SetWordStyle(quint8 AValue) { FWordStyle = AValue; }
    quint8 WordPitch() const { return FWordPitch; }
    void SetWordPitch(quint8 AValue) { FWordPitch = AValue; }
    TColor WordColor() const { return FWordColor; }
    void SetWordColor(TColor AValue) { FWordColor = AValue; }
    const QString& WordName() const { return FWordName; }
    void SetWordName(const QString& AValue) { FWordName = AValue; }
    int WordSize() const { return FWordSize; }
    void SetWordSize(int AValue) { FWordSize = AValue; }
    int WordCSet() const { return FWordCSet; }
    void SetWordCSet(int AValue) { FWordCSet = AValue; }
    int KanaX() const { return FKanaX; }
    void SetKanaX(int AValue) { FKanaX = AValue; }
    int KanaY() const { return FKanaY; }
    void SetKanaY(int AValue) { FKanaY = AValue; }
    quint8 KanaStyle() const { return FKanaStyle; }
    void SetKanaStyle(quint8 AValue) { FKanaStyle = AValue; }
    quint8 KanaPitch() const { return FKanaPitch; }
    void SetKanaPitch(quint8 AValue) { FKanaPitch = AValue; }
    TColor KanaColor() const { return FKanaColor; }
    void SetKanaColor(TColor AValue) { FKanaColor = AValue; }
    const QString& KanaName() const { return FKanaName; }
    void SetKanaName(const QString& AValue) { FKanaName = AValue; }
    int KanaSize() const { return FKanaSize; }
    void SetKanaSize(int AValue) { FKanaSize = AValue; }
    int KanaCSet() const { return FKanaCSet; }
    void SetKanaCSet(int AValue) { FKanaCSet = AValue; }
    quint8 InputStyle() const { return FInputStyle; }
    void SetInputStyle(quint8 AValue) { FInputStyle = AValue; }
    quint8 InputPitch() const { return FInputPitch; }
    void SetInputPitch(quint8 AValue) { FInputPitch = AValue; }
    TColor InputColor() const { return FInputColor; }
    void SetInputColor(TColor AValue) { FInputColor = AValue; }
    const QString& InputName() const { return FInputName; }
    void SetInputName(const QString& AValue) { FInputName = AValue; }
    int InputSize() const { return FInputSize; }
    void SetInputSize(int AValue) { FInputSize = AValue; }
    int InputCSet() const { return FInputCSet; }
    void SetInputCSet(int AValue) { FInputCSet = AValue; }
    int ScoreX() const { return FScoreX; }
    void SetScoreX(int AValue) { FScoreX = AValue; }
    int ScoreY() const { return FScoreY; }
    void SetScoreY(int AValue) { FScoreY = AValue; }
    quint8 ScoreStyle() const { return FScoreStyle; }
    void SetScoreStyle(quint8 AValue) { FScoreStyle = AValue; }
    quint8 ScorePitch() const { return FScorePitch; }
    void SetScorePitch(quint8 AValue) { FScorePitch = AValue; }
    TColor ScoreColor() const { return FScoreColor; }
    void SetScoreColor(TColor AValue) { FScoreColor = AValue; }
    const QString& ScoreName() const { return FScoreName; }
    void SetScoreName(const QString& AValue) { FScoreName = AValue; }
    int ScoreSize() const { return FScoreSize; }
    void SetScoreSize(int AValue) { FScoreSize = AValue; }
    int ScoreCSet() const { return FScoreCSet; }
    void SetScoreCSet(int AValue) { FScoreCSet = AValue; }
    int ComboX() const { return FComboX; }
    void SetComboX(int AValue) { FComboX = AValue; }
    int ComboY() const { return FComboY; }
    void SetComboY(int AValue) { FComboY = AValue; }
    quint8 ComboStyle() const { return FComboStyle; }
    void SetComboStyle(quint8 AValue) { FComboStyle = AValue; }
    quint8 ComboPitch() const { return FComboPitch; }
    void SetComboPitch(quint8 AValue) { FComboPitch = AValue; }
    TColor ComboColor() const { return FComboColor; }
    void SetComboColor(TColor AValue) { FComboColor = AValue; }
    const QString& ComboName() const { return FComboName; }
    void SetComboName(const QString& AValue) { FComboName = AValue; }
    int ComboSize() const { return FComboSize; }
    void SetComboSize(int AValue) { FComboSize = AValue; }
    int ComboCSet() const { return FComboCSet; }
    void SetComboCSet(int AValue) { FComboCSet = AValue; }
    int SuccessX() const { return FSuccessX; }
    void SetSuccessX(int AValue) { FSuccessX = AValue; }
    int SuccessY() const { return FSuccessY; }
    void SetSuccessY(int AValue) { FSuccessY = AValue; }
    quint8 SuccessStyle() const { return FSuccessStyle; }
    void SetSuccessStyle(quint8 AValue) { FSuccessStyle = AValue; }
    quint8 SuccessPitch() const { return FSuccessPitch; }
    void SetSuccessPitch(quint8 AValue) { FSuccessPitch = AValue; }
    TColor SuccessColor() const { return FSuccessColor; }
    void SetSuccessColor(TColor AValue) { FSuccessColor = AValue; }
    const QString& SuccessName() const { return FSuccessName; }
    void SetSuccessName(const QString& AValue) { FSuccessName = AValue; }
    int SuccessSize() const { return FSuccessSize; }
    void SetSuccessSize(int AValue) { FSuccessSize = AValue; }
    int SuccessCSet() const { return FSuccessCSet; }
    void SetSuccessCSet(int AValue) { FSuccessCSet = AValue; }
    int MissX() const { return FMissX; }
    void SetMissX(int AValue) { FMissX = AValue; }
    int MissY() const { return FMissY; }
    void SetMissY(int AValue) { FMissY = AValue; }
    quint8 MissStyle() const { return FMissStyle; }
    void SetMissStyle(quint8 AValue) { FMissStyle = AValue; }
    quint8 MissPitch() const { return FMissPitch; }
    void SetMissPitch(quint8 AValue) { FMissPitch = AValue; }
    TColor MissColor() const { return FMissColor; }
    void SetMissColor(TColor AValue) { FMissColor = AValue; }
    const QString& MissName() const { return FMissName; }
    void SetMissName(const QString& AValue) { FMissName = AValue; }
    int MissSize() const { return FMissSize; }
    void SetMissSize(int AValue) { FMissSize = AValue; }
    int MissCSet() const { return FMissCSet; }
    void SetMissCSet(int AValue) { FMissCSet = AValue; }

    // The six font settings of each text item at once. Style and pitch keep the
    // low byte of what they are given, as when they are read from the file.
    TFontSpec WordFont() const;
    void SetWordFont(const TFontSpec& AValue);
    TFontSpec KanaFont() const;
    void SetKanaFont(const TFontSpec& AValue);
    TFontSpec InputFont() const;
    void SetInputFont(const TFontSpec& AValue);
    TFontSpec ScoreFont() const;
    void SetScoreFont(const TFontSpec& AValue);
    TFontSpec ComboFont() const;
    void SetComboFont(const TFontSpec& AValue);
    TFontSpec SuccessFont() const;
    void SetSuccessFont(const TFontSpec& AValue);
    TFontSpec MissFont() const;
    void SetMissFont(const TFontSpec& AValue);

private:
    struct TKey;
    static std::span<const TKey> Keys();
    static void SetFont(const TFontSpec& AValue, quint8& AStyle, quint8& APitch, TColor& AColor,
                        QString& AName, int& ASize, int& ACSet);

    std::unique_ptr<TIniFile> FFile;
    std::optional<TFileError> FLoadError;
    int FX = 0;
    int FY = 0;
    int FWidth = 0;
    int FHeight = 0;
    QString FBackImg;
    QString FEffect;
    int FVolume = 0;
    QString FHomePage;
    int FRomajiGuide = 0;
    int FTitleFormX = 0;
    int FTitleFormY = 0;
    int FTitleFormWidth = 0;
    int FTitleFormHeight = 0;
    int FScoreFormX = 0;
    int FScoreFormY = 0;
    int FScoreFormWidth = 0;
    int FScoreFormHeight = 0;
    int FWordX = 0;
    int FWordY = 0;
    quint8 FWordStyle = 0;
    quint8 FWordPitch = 0;
    TColor FWordColor = 0;
    QString FWordName;
    int FWordSize = 0;
    int FWordCSet = 0;
    int FKanaX = 0;
    int FKanaY = 0;
    quint8 FKanaStyle = 0;
    quint8 FKanaPitch = 0;
    TColor FKanaColor = 0;
    QString FKanaName;
    int FKanaSize = 0;
    int FKanaCSet = 0;
    quint8 FInputStyle = 0;
    quint8 FInputPitch = 0;
    TColor FInputColor = 0;
    QString FInputName;
    int FInputSize = 0;
    int FInputCSet = 0;
    int FScoreX = 0;
    int FScoreY = 0;
    quint8 FScoreStyle = 0;
    quint8 FScorePitch = 0;
    TColor FScoreColor = 0;
    QString FScoreName;
    int FScoreSize = 0;
    int FScoreCSet = 0;
    int FComboX = 0;
    int FComboY = 0;
    quint8 FComboStyle = 0;
    quint8 FComboPitch = 0;
    TColor FComboColor = 0;
    QString FComboName;
    int FComboSize = 0;
    int FComboCSet = 0;
    int FSuccessX = 0;
    int FSuccessY = 0;
    quint8 FSuccessStyle = 0;
    quint8 FSuccessPitch = 0;
    TColor FSuccessColor = 0;
    QString FSuccessName;
    int FSuccessSize = 0;
    int FSuccessCSet = 0;
    int FMissX = 0;
    int FMissY = 0;
    quint8 FMissStyle = 0;
    quint8 FMissPitch = 0;
    TColor FMissColor = 0;
    QString FMissName;
    int FMissSize = 0;
    int FMissCSet = 0;
};
