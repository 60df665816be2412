#include "app/SingleInstanceUnit.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two guards on one folder stand for two starts of the game on it.
TEST(SingleInstance, ALaterStartOnTheFolderRaisesTheFirstAndEnds) {
    QTemporaryDir dir;
    QTemporaryDir other;
    ASSERT_TRUE(dir.isValid() && other.isValid());
    TSingleInstance first(dir.path());
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    ASSERT_EQ(first.Claim(), TSingleInstance::TClaim::First);
    EXPECT_TRUE(QFile::exists(dir.filePath(TSingleInstance::LockFileName())));

    // The same folder by another spelling of its path.
    TSingleInstance second(dir.path() + QStringLiteral("/./"));
    EXPECT_EQ(second.Claim(), TSingleInstance::TClaim::Raised);
    EXPECT_TRUE(raised.wait(2000));
    EXPECT_EQ(raised.size(), 1);

    // Another folder is a game of its own.
    TSingleInstance elsewhere(other.path());
    EXPECT_EQ(elsewhere.Claim(), TSingleInstance::TClaim::First);
    EXPECT_NE(TSingleInstance::ServerName(dir.path()), TSingleInstance::ServerName(other.path()));
}

// The folder is free again when the first game ends, and a folder without a lock
// file is free whatever a killed game left under its name.
TEST(SingleInstance, TheFolderIsFreeOnceTheFirstGameEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        TSingleInstance first(dir.path());
        ASSERT_EQ(first.Claim(), TSingleInstance::TClaim::First);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(TSingleInstance::LockFileName())));
    QLocalServer leftOver;
    ASSERT_TRUE(leftOver.listen(TSingleInstance::ServerName(dir.path())));
    TSingleInstance next(dir.path());
    QSignalSpy raised(&next, &TSingleInstance::RaiseRequested);
    ASSERT_EQ(next.Claim(), TSingleInstance::TClaim::First);
    TSingleInstance later(dir.path());
    EXPECT_EQ(later.Claim(), TSingleInstance::TClaim::Raised);
    EXPECT_TRUE(raised.wait(2000));
}

// A folder where no lock file can be made runs the game unguarded.
TEST(SingleInstance, AFolderThatCannotHoldTheLockIsNotGuarded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("gone"));
    TSingleInstance guard(missing);
    EXPECT_EQ(guard.Claim(), TSingleInstance::TClaim::NoGuard);
}

} // namespace
