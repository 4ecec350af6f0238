#pragma once
// Shared set-up of the earlier plan tests: the device tests' program folder
// and empty store (device/earlier_device_support.h), plus two stored devices
// (slot 0 "nvr" with 64 channels, slot 1 without a name, as the earlier device
// page writes them, with 4), emptied manual plans, and a text dump of the
// plan tables for before/after comparisons.
#include "device/earlier_device_support.h"

#include "database/DeviceDao.h"
#include "device/SelectedChannel.h"
#include "plan/PlanItemWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/SetPlanNameWidget.h"

#include <QApplication>
#include <QListWidget>

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector>

namespace earlier_plan_test {

using earlier_device_test::count;
using earlier_device_test::sql;

// Types a name into a name pop-up and presses its OK.
inline void enterName(SetPlanNameWidget *popup, const QString &name)
{
    popup->lineEdit()->clear();
    QTest::keyClicks(popup->lineEdit(), name);
    popup->findChild<QPushButton *>(QStringLiteral("m_confirmBtn"))->click();
}

inline PlanItemWidget *rowWidget(const PlanListWidget *list, int row)
{
    return qobject_cast<PlanItemWidget *>(list->listWidget()->itemWidget(list->listWidget()->item(row)));
}

// Hovers over a row and clicks one of its icons, as the pointer would.
inline void clickIcon(PlanItemWidget *row, bool edit)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(row, &enter);
    const QPoint at = (edit ? row->editRect() : row->removeRect()).center();
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, at);
}

inline void storeDevice(int slot, const char *name, int cameras)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    copyTextCut(d->DeviceName, name);
    copyTextCut(d->DeviceIP, "127.0.0.1");
    d->Port = static_cast<uint16_t>(9000 + slot);
    d->ChannelCount = static_cast<int16_t>(cameras);
    for (int i = 0; i < cameras; ++i) {
        d->Channels[i].DeviceID = static_cast<int16_t>(slot);
        d->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    }
    EXPECT_TRUE(insertDevice(slot, *d));
}

// Every row of the plan tables and the plan marks of the channels, as text.
inline QStringList planTables()
{
    QStringList out;
    const char *queries[] = {
        "SELECT GroupID || '|' || IsUsed || '|' || GroupName FROM Group_Table ORDER BY GroupID",
        "SELECT GroupID || '|' || IsEanbel || '|' || Weekday || '|' || TaskStartTime || '|' || Duration || '|' || "
        "FileDate || '|' || FileStartTime || '|' || FileEndTime || '|' || FileType FROM ScheduleWeekday_Table "
        "ORDER BY GroupID, Weekday",
        "SELECT DeviceID || '|' || CameraIndex || '|' || IsAddToGroup || '|' || GroupID FROM Camera_Table "
        "WHERE IsAddToGroup <> 0 ORDER BY DeviceID, CameraIndex",
    };
    for (const char *query : queries) {
        CSQLite3Recordset rows;
        EXPECT_TRUE(CSQLite3DB::instance()->query(query, rows));
        for (; !rows.eof(); rows.nextRow())
            out << QString::fromStdString(rows.getStringField(0));
        out << QStringLiteral("--");
    }
    return out;
}

inline SELECTED_CHANNEL picked(int device, int camera, const char *name = "")
{
    SELECTED_CHANNEL c;
    copyTextCut(c.DeviceName, name);
    c.DeviceID = device;
    c.CameraIndex = static_cast<int16_t>(camera);
    c.Channel = camera;
    return c;
}

// Empty plan tables, the two devices loaded into the store, no manual plans.
class PlanStoreTest : public earlier_device_test::StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        sql("DROP TRIGGER IF EXISTS refuse_rows");
        storeDevice(0, "nvr", 64);
        storeDevice(1, "", 4);
        for (MANUAL_PLAN_INFO &m : g_dataCenter->m_manualPlans)
            m = MANUAL_PLAN_INFO();
        // The constructor's sample plan in slot 0, unnamed.
        g_dataCenter->m_groups[0] = std::unique_ptr<DataCenter>(new DataCenter)->m_groups[0];
        g_dataCenter->loadFromDatabase();
    }
    void TearDown() override
    {
        sql("DROP TRIGGER IF EXISTS refuse_rows");
        for (MANUAL_PLAN_INFO &m : g_dataCenter->m_manualPlans)
            m = MANUAL_PLAN_INFO();
        StoreTest::TearDown();
    }
};

} // namespace earlier_plan_test
