#pragma once
// Shared set-up of the device page tests: a temporary program folder with the
// shipped database, the device SDK, the skin (for the icons) and the toolkit's
// dialog hook; an empty data store before each test; scenario and entry
// helpers.
#include "../../core/database/program_folder_env.h"

#include "backup/DeviceLogin.h"
#include "datacenter/DataCenter.h"
#include "korvex.h"
#include "records/records.h"

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QPluginLoader>
#include <QString>

#include <string>

namespace devicetest {

class Environment : public testenv::ProgramFolder
{
public:
    void SetUp() override
    {
        testenv::ProgramFolder::SetUp();
        ASSERT_NE(KVX_Init(), 0);
        m_skin.setFileName(QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so"));
        ASSERT_TRUE(m_skin.load()) << qPrintable(m_skin.errorString());
    }
    void TearDown() override { KVX_Cleanup(); }

private:
    QPluginLoader m_skin;
};

// Empties the database tables of the store and the store itself (with the
// marks of unreadable passwords).
inline void resetStore()
{
    testenv::clearStore();
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        g_dataCenter->m_devices[slot] = DEVICE_INFO();
        setPasswordUnreadable(slot, false);
    }
    for (GROUP_INFO &g : g_dataCenter->m_groups)
        g = GROUP_INFO();
    for (MANUAL_PLAN_INFO &m : g_dataCenter->m_manualPlans)
        m = MANUAL_PLAN_INFO();
}

// Every test starts with an empty store and a fresh dialog hook.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override { resetStore(); }

    velui::testing::ScopedHook m_hook;
};

inline ADD_DEVICE_INFO entry(const QString &name, const QString &address, int port,
                             const QString &password = QStringLiteral("pw"), int flow = -1)
{
    ADD_DEVICE_INFO e;
    e.DeviceName = name;
    e.DeviceIP = address;
    e.Port = port;
    e.Username = QStringLiteral("admin");
    e.Password = password;
    e.FlowCtrlValue = flow;
    return e;
}

inline QString field(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace devicetest
