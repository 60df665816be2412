#include "data/SongFileUnit.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The desktop opens a title's music only when it is a song or a video: a
// title from someone else may name a program, a script or a launcher.
TEST(SongFile, OnlySongsAndVideosAreOpenedByTheDesktop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Song;
    } cases[] = {
        {"a.mp3", QByteArray("ID3\x04\0\0\0\0\0\0", 10), true},
        {"b.ogg", QByteArray("OggS\0\x02", 6) + QByteArray(22, '\0') + "\x01vorbis", true},
        {"c.wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), true},
        {"d.mid", QByteArray("MThd\0\0\0\x06", 8), true},
        {"e.mp4",
         QByteArray("\0\0\0\x18"
                    "ftypmp42",
                    12),
         true},
        {"f.m4a",
         QByteArray("\0\0\0\x18"
                    "ftypM4A ",
                    12),
         true},
        {"g.flac", QByteArray("fLaC\0\0\0\x22", 8), true},
        // Named as a song, whatever is inside: the desktop goes by the name too.
        {"h.mp3", QByteArray("#!/bin/sh\nrm -rf ~\n"), true},
        {"run.desktop", QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c 'x'\n"), false},
        {"run.sh", QByteArray("#!/bin/sh\necho x\n"), false},
        {"run", QByteArray("#!/bin/sh\necho x\n"), false},
        {"run.exe", QByteArray("MZ\x90\0\x03\0\0\0", 8), false},
        {"run.bat", QByteArray("@echo off\r\n"), false},
        {"elf",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0",
                    8),
         false},
        {"page.html", QByteArray("<html><script>x()</script></html>"), false},
        {"notes.txt", QByteArray("歌詞"), false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        WriteFile(path, c.Bytes);
        EXPECT_EQ(IsSongFile(path), c.Song) << c.Name;
    }
    // What is no file at all.
    EXPECT_FALSE(IsSongFile(dir.filePath("missing.mp3")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    EXPECT_FALSE(IsSongFile(dir.filePath("folder.mp3")));
    EXPECT_FALSE(IsSongFile(QString()));
}
