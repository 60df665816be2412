// A fresh folder laid out as the game's own, made the current directory while it
// lives: the sub-folders the test names and, on request, the plain files a strip
// window looks for. The directory it found is current again when it goes.
#pragma once

#include "support/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

class TGameFolder {
public:
    explicit TGameFolder(std::initializer_list<const char*> AFolders) : FOld(QDir::currentPath()) {
        if (!FDir.isValid())
            return;
        QDir::setCurrent(FDir.path());
        for (const char* folder : AFolders)
            QDir().mkdir(QString::fromUtf8(folder));
    }
    ~TGameFolder() { QDir::setCurrent(FOld); }
    TGameFolder(const TGameFolder&) = delete;
    TGameFolder& operator=(const TGameFolder&) = delete;

    bool IsValid() const { return FDir.isValid(); }

    // The effect script 「左上.txt」, which shows nothing.
    void WritePlainEffect() const {
        WriteFile(QStringLiteral("effects/左上.txt"), "begin\r\nend.\r\n");
    }
    // A white back.png.
    void WriteWhiteBackground() const {
        QImage white(40, 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        white.save(QStringLiteral("back.png"));
    }

private:
    QString FOld;
    QTemporaryDir FDir;
};
