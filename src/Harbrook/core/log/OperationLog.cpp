/*
 * Stamps and stores log entries through the table functions, trimming the oldest after a write
 * that reaches the row limit. It also hooks key-file failures into the same log.
 */
#include "log/OperationLog.h"

#include "cipher/KeyFileConfig.h"
#include "core/velui_core.h"
#include "log/LogTable.h"
#include "utils/utils.h"

#include <QDateTime>

int writeLog(int type, int subType, const QString &text)
{
    if (type == -1 || subType == -1)
        return -1;

    LOG_INFO info;
    info.LogTime = QDateTime::currentSecsSinceEpoch();
    info.LogType = type;
    info.LogSubType = subType;
    copyTextCut(info.LogContents, velui::ConvertFromUnicode(text));

    // The outcome is not passed on. If counting fails, the -1 lies below the limit and nothing is
    // deleted.
    insertLogRow(info);
    if (countLogRows() >= LOG_ROW_LIMIT)
        deleteOldestLogRows();
    return 1;
}

bool searchLog(std::vector<LOG_INFO> &rows, int type, int64_t start, int64_t end)
{
    return selectLogRows(rows, type, start, end);
}

bool deleteLogAt(int64_t moment)
{
    const bool first = deleteLogRowsAt(moment);
    const bool second = deleteLogRowsAt(moment);
    return first && second;
}

namespace {

// The key-file start-up reports an unusable pair through this hook; it lands
// in the operation log as an exception entry.
const bool g_keyFileLogInstalled = [] {
    // Runs while this file's globals are initialised, so no caller has to install the hook.
    setKeyFileExceptionLogger(
        [](const QString &text) { writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_KEY_FILE, text); });
    return true;
}();

} // namespace
