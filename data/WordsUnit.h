// Lyrics titles: one title (its texts, lyrics lines and reading lines) and the
// collection of all titles, one file each in the "words" folder.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// One title. Line i of Input is the reading of line i of Base; nothing forces
// the two lists to have the same number of lines.
class TWordsItem {
public:
    explicit TWordsItem(QObject* AParent = nullptr) : FParent(AParent) {}

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& AValue) { FTitle = AValue; }
    const QString& Genre1() const { return FGenre1; }
    void SetGenre1(const QString& AValue) { FGenre1 = AValue; }
    const QString& Genre2() const { return FGenre2; }
    void SetGenre2(const QString& AValue) { FGenre2 = AValue; }
    const QString& ExecData() const { return FExecData; }
    void SetExecData(const QString& AValue) { FExecData = AValue; }

    // Opens ExecData with the application the system associates with it.
    void Exec();

    // The lists themselves; callers change them in place.
    QStringList& Base() { return FBase; }
    const QStringList& Base() const { return FBase; }
    QStringList& Input() { return FInput; }
    const QStringList& Input() const { return FInput; }

private:
    QObject* FParent; // the main window, borrowed
    QString FFileName;
    QString FTitle;
    QString FGenre1;
    QString FGenre2;
    QString FExecData;
    QStringList FBase;
    QStringList FInput;
};
