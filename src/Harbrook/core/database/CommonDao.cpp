// Data access that both builds compile, each against its own records and its
// own database/DeviceDao.h: the transaction statements and the plan marks and
// pairs of Camera_Table, whose columns the two builds share.
#include "database/DaoSupport.h"
#include "database/DeviceDao.h"

using dao::exec;

namespace {

// Appends one pair per row, the device from column 0 and the camera index from column 1, so a
// query passed in must select them in that order. pairs is not cleared first, and rows read before
// a failure stay in it.
bool selectPairs(const char *sql, int plan, std::vector<PLAN_CHANNEL> &pairs)
{
    return dao::readEachRow(sql, {plan}, [&](CSQLite3Recordset &rows) {
        pairs.emplace_back(static_cast<int16_t>(rows.getIntField(0)),
                           static_cast<int16_t>(rows.getIntField(1)));
    });
}

} // namespace

bool beginTransaction()
{
    return exec("begin transaction;");
}

bool commitTransaction()
{
    return exec("commit transaction;");
}

bool rollbackTransaction()
{
    return exec("rollback transaction;");
}

bool updateCameraGroup(int slot, int cameraIndex, uint8_t inGroup, int plan)
{
    if (!isDeviceSlot(slot))
        return false;
    return exec("UPDATE Camera_Table SET IsAddToGroup = ?, GroupID = ? "
                "WHERE DeviceID = ? AND CameraIndex = ?",
                {int(inGroup), plan, slot, cameraIndex});
}

// Deletes the plan and its weekday rows but keeps the cameras, whose marks go back to 0 and -1.
// The first failing statement stops the chain; what ran before it is undone only when the caller
// has a transaction open and rolls it back.
bool deleteGroupRows(int plan)
{
    return exec("DELETE FROM Group_Table WHERE GroupID = ?", {plan}) &&
           exec("DELETE FROM ScheduleWeekday_Table WHERE GroupID = ?", {plan}) &&
           exec("UPDATE Camera_Table SET IsAddToGroup = 0, GroupID = -1 WHERE GroupID = ?", {plan});
}

bool selectGroupCameras(int plan, std::vector<PLAN_CHANNEL> &pairs)
{
    return selectPairs("SELECT DeviceID, CameraIndex FROM Camera_Table WHERE GroupID = ? ORDER BY rowid",
                       plan, pairs);
}

bool selectManualPlanCameras(int planNumber, std::vector<PLAN_CHANNEL> &pairs)
{
    return selectPairs(
        "SELECT DeviceID, CameraIndex FROM Camera_Table WHERE IsAddToManual = ? ORDER BY rowid",
        planNumber, pairs);
}
