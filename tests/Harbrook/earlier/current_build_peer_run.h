#pragma once
// Runs the current build's side of a database test (current_build_peer, see
// core/current_build_peer.cpp) on the program folder of this process, and
// reads its "key=value" lines. Tests that use it define HARBROOK_CURRENT_PEER.
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QString>

namespace harbrook_test {

inline QMap<QString, QString> runCurrentBuild(const char *command)
{
    QProcess peer;
    peer.start(QStringLiteral(HARBROOK_CURRENT_PEER), {QString::fromLatin1(command)});
    EXPECT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitCode(), 0) << command << ": " << peer.readAllStandardError().toStdString();
    QMap<QString, QString> values;
    for (const QByteArray &line : peer.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

} // namespace harbrook_test
