/*
 * Turns the state of the shared database object into a verdict on the start: an empty text lets it
 * go on, any other text is meant for the warning box. The two functions do not call each other, so
 * the caller carries the message across.
 */
#include "widgets/StartFailure.h"

#include "db/CSQLite3DB.h"
#include "utils/utils.h"

#include <velui_dialogs.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

const char kDatabaseName[] = "Quayhold.db";
const char kAlarmIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/alarm.png";

} // namespace

QString databaseStartError()
{
    CSQLite3DB* db = CSQLite3DB::instance();
    if (db->isOpen())
        return QString();
    QString path = QString::fromStdString(db->path());
    // Without a known path the message would name no file. Nothing is put between folder and name,
    // so getExeDir() has to end in a separator.
    if (path.isEmpty())
        path = QString::fromStdString(getExeDir()) + QLatin1String(kDatabaseName);
    // Both builds' main windows translate their start texts as "Harbrook".
    return QCoreApplication::translate("Harbrook", "The database %1 is missing or cannot be read (%2). Restore it "
                                                   "from a copy, then start the program again.")
        .arg(QDir::toNativeSeparators(path), QString::fromStdString(db->openErrorMessage()));
}

void showStartFailure(const QString& message)
{
    std::fprintf(stderr, "Harbrook: %s\n", message.toLocal8Bit().constData());
    velui::TipDialogWithButtom::showWarnMessageInfo(QString::fromLatin1(kAlarmIcon), message, nullptr);
}
