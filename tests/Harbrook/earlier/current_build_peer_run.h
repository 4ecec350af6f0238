#pragma once
// Runs the current build's side of a database test (current_build_peer, see
// core/current_build_peer.cpp, or another helper program of the current
// build) on the program folder of this process, and reads its "key=value"
// lines. Tests that use runCurrentBuild define HARBROOK_CURRENT_PEER.
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace harbrook_test {

inline QMap<QString, QString> runPeer(const QString &program, const QStringList &arguments)
{
    QProcess peer;
    peer.start(program, arguments);
    EXPECT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitCode(), 0) << arguments.join(' ').toStdString() << ": "
                                  << peer.readAllStandardError().toStdString();
    QMap<QString, QString> values;
    for (const QByteArray &line : peer.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

inline QMap<QString, QString> runPeer(const QString &program, const char *command)
{
    return runPeer(program, QStringList{QString::fromLatin1(command)});
}

#ifdef HARBROOK_CURRENT_PEER
inline QMap<QString, QString> runCurrentBuild(const char *command)
{
    return runPeer(QStringLiteral(HARBROOK_CURRENT_PEER), command);
}

inline QMap<QString, QString> runCurrentBuild(const QStringList &arguments)
{
    return runPeer(QStringLiteral(HARBROOK_CURRENT_PEER), arguments);
}
#endif

} // namespace harbrook_test
