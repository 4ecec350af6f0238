#pragma once
// Reports a failed signal connection through the toolkit's debug messages and
// lets construction go on.

#include <share_tools.h>

#include <QMetaObject>
#include <QString>

inline void reportConnectFailure(const char* file, int line, const char* function)
{
    ShareTools::debugMessage(QStringLiteral("connect failure! %1:%2 in %3")
                                 .arg(QString::fromUtf8(file))
                                 .arg(line)
                                 .arg(QString::fromUtf8(function)));
}

// Checks the result of one QObject::connect.
#define HARBROOK_CHECK_CONNECT(connection)                                 \
    do {                                                                   \
        if (!(connection)) {                                               \
            reportConnectFailure(__FILE__, __LINE__, Q_FUNC_INFO);         \
        }                                                                  \
    } while (false)
