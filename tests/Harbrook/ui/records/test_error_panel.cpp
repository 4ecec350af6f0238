// The error panel: rows of real engine failures, the strip, the filter, the
// row cap and serials, "Clear", spreading and sorting.
#include "../device/device_test_support.h"

#include "backup/BackupTaskExecute.h"
#include "qrm_clock.h"
#include "records/ErrorMessageWidget.h"
#include "records/ErrorMessageWidgetTable.h"
#include "recorder_sim_fixture.h"
#include "settings/settings.h"

#include <velui_controls.h>
#include <velui_inputs.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace devicetest;

namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A device in the store (memory only) at the given slot.
void putDevice(int slot, const char *name, const char *address)
{
    DEVICE_INFO &d = g_dataCenter->m_devices[slot];
    d = DEVICE_INFO();
    d.IsUsed = 1;
    d.DeviceID = slot;
    std::snprintf(d.DeviceName, sizeof d.DeviceName, "%s", name);
    std::snprintf(d.DeviceIP, sizeof d.DeviceIP, "%s", address);
}

class ErrorPanelTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The per-error trace would flood the output of the long runs.
        QLoggingCategory::setFilterRules(QStringLiteral("harbrook.errorpanel.debug=false"));
    }

    template <typename T>
    T *child(const char *name)
    {
        T *widget = m_panel.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString label(const char *name) { return child<QLabel>(name)->text(); }
    ErrorModel *model() { return m_panel.model(); }
    QAbstractItemModel *shown() { return m_panel.view()->model(); }
    QString shownText(int row, int column) { return shown()->index(row, column).data().toString(); }
    void typeFilter(const QString &text)
    {
        QLineEdit *edit = child<velui::SearchEdit>("ErrorMessageWidget_searchEdit")->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void addErrors(int n)
    {
        for (int i = 0; i < n; ++i)
            m_panel.onError(-1, -1, -1, -1, QStringLiteral("Write File Error."));
    }

    ErrorMessageWidget m_panel;
};

// Slot of the device named in a test scenario.
int storeDevice(harbrook_test::RecorderSim &sim, const std::string &name, const char *password)
{
    DEVICE_INFO d;
    d.IsUsed = 1;
    std::snprintf(d.DeviceName, sizeof d.DeviceName, "%s", name.c_str());
    std::snprintf(d.DeviceIP, sizeof d.DeviceIP, "%s", sim.address(name).c_str());
    d.Port = sim.port(name);
    std::snprintf(d.Username, sizeof d.Username, "admin");
    std::snprintf(d.Password, sizeof d.Password, "%s", password);
    d.ChannelCount = 2;
    for (int i = 0; i < 2; ++i)
        d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    EXPECT_EQ(g_dataCenter->addDevice(d), DC_OK);
    return g_dataCenter->findDevice(name.c_str());
}

// A manual backup over a window of 2024-05-01 with channel 1 of the devices
// fails for the device whose password is wrong and finds no recording on the
// other; both failures reach the panel once as the running-backup panel
// relays them, and the filter finds them by any column without regard to case.
TEST_F(ErrorPanelTest, FailuresOfARealRunAreListedAndFiltered)
{
    harbrook_test::RecorderSim sim(R"(
        device yard-nvr password=right analog=2
        device gate-nvr password=pw analog=2
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const int yard = storeDevice(sim, "yard-nvr", "wrong");
    const int gate = storeDevice(sim, "gate-nvr", "pw");
    MANUAL_PLAN_INFO plan;
    std::snprintf(plan.GroupName, sizeof plan.GroupName, "Night Shift");
    plan.FileStartTime = KVX_TIME{2024, 5, 1, 10, 0, 0};
    plan.FileEndTime = KVX_TIME{2024, 5, 1, 11, 0, 0};
    plan.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(yard), 1);
    plan.Channels[1] = PLAN_CHANNEL(static_cast<int16_t>(gate), 1);
    ASSERT_EQ(g_dataCenter->addManualPlan(plan, 3), DC_OK);
    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    config.ReconnetNum = 2;
    config.IsEnableEmail = 0;
    ASSERT_TRUE(g_systemConfig->set(config));
    qrm::FastClock clock(qrm::nowMs(), 50.0);
    qrm::setClock(&clock);

    QSignalSpy shows(&m_panel, &ErrorMessageWidget::signalShowSimple);
    std::unique_ptr<BackupTaskExecute> task(new BackupTaskExecute(3, 0, 1));
    // What PlanWidget::signalConnectDeviceFail carries, queued to the panel.
    QObject::connect(task.get(), &BackupTaskExecute::signalConnectDeviceFail, &m_panel,
                     &ErrorMessageWidget::onError, Qt::QueuedConnection);
    std::atomic<bool> done{false};
    std::thread run([&]() {
        task->execute();
        done = true;
    });
    // The run searches the refused channel again and again (two tries each
    // time) and does not finish; the refusal is reported once.
    const bool retried = waitUntil([&]() { return sim.counters("yard-nvr").loginFailures >= 6; });
    const bool finished = done.load();
    task->stop();
    run.join();
    qrm::setClock(nullptr);
    ASSERT_TRUE(retried);
    EXPECT_FALSE(finished);
    ASSERT_TRUE(waitUntil([&]() { return model()->rowCount() == 2; }));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(shows.count(), 1);
    EXPECT_TRUE(m_panel.hasError());

    const QString address = QString::fromStdString(sim.address("yard-nvr"));
    const QString gateAddress = QString::fromStdString(sim.address("gate-nvr"));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(shownText(row, ErrorModel::PlanColumn), QStringLiteral("Night Shift"));
    EXPECT_EQ(shownText(1, ErrorModel::AddressColumn), address);
    EXPECT_EQ(shownText(0, ErrorModel::AddressColumn), gateAddress);
    // Newest on top, numbered in arrival order.
    EXPECT_EQ(shownText(0, ErrorModel::IdColumn), QStringLiteral("0002"));
    EXPECT_EQ(shownText(1, ErrorModel::IdColumn), QStringLiteral("0001"));
    const QString yardText = shownText(1, ErrorModel::DetailsColumn);
    EXPECT_EQ(shownText(1, ErrorModel::DeviceColumn), QStringLiteral("yard-nvr"));
    EXPECT_TRUE(yardText.startsWith(QStringLiteral("Get Backup Task Work List Failed.Connect Device yard-nvr")))
        << yardText.toStdString();
    EXPECT_EQ(shownText(0, ErrorModel::DeviceColumn), QStringLiteral("gate-nvr"));
    EXPECT_TRUE(shownText(0, ErrorModel::DetailsColumn).endsWith(QStringLiteral("no video to backup")));

    // The strip shows the newest error and the count.
    EXPECT_EQ(label("m_countLabel"), QStringLiteral("(2)"));
    EXPECT_EQ(label("m_errNumLabel"), QStringLiteral("0002"));
    EXPECT_EQ(label("m_devieceNameLabel"), QStringLiteral("gate-nvr"));
    EXPECT_EQ(label("m_planNameLabel"), QStringLiteral("Night Shift"));
    EXPECT_EQ(label("m_deviceIPLabel"), gateAddress);

    struct Case {
        QString filter;
        QStringList devices;
    };
    const QStringList both = {"gate-nvr", "yard-nvr"};
    const Case cases[] = {
        {"  YARD-nvr ", {"yard-nvr"}}, // trimmed, any case, device column
        {"night SHIFT", both},         // plan column
        {"NO VIDEO", {"gate-nvr"}},    // details column
        {address, gateAddress.contains(address) ? both : QStringList{"yard-nvr"}},
        {"missing", {}},
    };
    for (const Case &c : cases) {
        typeFilter(c.filter);
        QStringList devices;
        for (int row = 0; row < shown()->rowCount(); ++row)
            devices << shownText(row, ErrorModel::DeviceColumn);
        EXPECT_EQ(devices, c.devices) << c.filter.toStdString();
    }

    // A new error clears the filter so that it shows.
    typeFilter(QStringLiteral("yard"));
    ASSERT_EQ(shown()->rowCount(), 1);
    m_panel.onError(-1, -1, -1, -1, QStringLiteral("Disk cannot be writen."));
    EXPECT_TRUE(child<velui::SearchEdit>("ErrorMessageWidget_searchEdit")->text().isEmpty());
    EXPECT_EQ(shown()->rowCount(), 3);
    EXPECT_EQ(shownText(0, ErrorModel::DetailsColumn), QStringLiteral("Disk cannot be writen."));
    EXPECT_EQ(shows.count(), 1);
}

// The names of a row come from the store by plan kind and device slot; rows
// outside the plan and device slots are dropped without a signal.
TEST_F(ErrorPanelTest, RowTextsByPlanKindAndDevice)
{
    std::snprintf(g_dataCenter->m_groups[5].GroupName, sizeof(GROUP_INFO::GroupName), "Weekly \xe5\xb7\xa5");
    std::snprintf(g_dataCenter->m_manualPlans[5].GroupName, sizeof(MANUAL_PLAN_INFO::GroupName), "Once");
    putDevice(1023, "last", "192.0.2.9");

    struct Case {
        int plan, kind, device;
        const char *planName, *address, *deviceName;
    };
    const Case accepted[] = {
        {5, 0, 1023, "Weekly \xe5\xb7\xa5", "192.0.2.9", "last"},
        {5, 1, 1023, "Once", "192.0.2.9", "last"},
        {5, 2, -1, "*****", "0.0.0.0", "*****"},
        {5, -1, 1023, "*****", "192.0.2.9", "last"},
        {-1, 0, -1, "*****", "0.0.0.0", "*****"},
    };
    QSignalSpy spread(model(), &ErrorModel::signalSpread);
    for (const Case &c : accepted) {
        m_panel.onError(c.plan, c.kind, 0, c.device, QStringLiteral("text"));
        const QString what = QStringLiteral("%1/%2/%3").arg(c.plan).arg(c.kind).arg(c.device);
        EXPECT_EQ(model()->item(0, ErrorModel::PlanColumn)->text(), QString::fromUtf8(c.planName)) << qPrintable(what);
        EXPECT_EQ(model()->item(0, ErrorModel::AddressColumn)->text(), QString::fromUtf8(c.address)) << qPrintable(what);
        EXPECT_EQ(model()->item(0, ErrorModel::DeviceColumn)->text(), QString::fromUtf8(c.deviceName))
            << qPrintable(what);
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = model()->item(0, ErrorModel::TimeColumn)->text();
    EXPECT_LE(std::abs(QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss")).secsTo(now)), 5)
        << time.toStdString();
    EXPECT_EQ(model()->item(0, ErrorModel::WeekColumn)->text(), now.date().toString(QStringLiteral("ddd")));

    const int before = model()->rowCount();
    QSignalSpy newErrors(model(), &ErrorModel::signalNewError);
    const int refused[][2] = {{32, 0}, {-2, 0}, {0, 1024}, {0, -2}};
    for (const auto &r : refused)
        m_panel.onError(r[0], 0, 0, r[1], QStringLiteral("dropped"));
    EXPECT_EQ(model()->rowCount(), before);
    EXPECT_EQ(newErrors.count(), 0);
    EXPECT_EQ(spread.count(), int(sizeof accepted / sizeof accepted[0]));
}

// A dot or an asterisk in the filter is plain text.
TEST_F(ErrorPanelTest, FilterTextIsPlainText)
{
    for (const char *text : {"a.c", "abc", "a*c"})
        m_panel.onError(-1, -1, -1, -1, QString::fromLatin1(text));
    const struct {
        const char *filter;
        int rows;
    } cases[] = {{"a.c", 1}, {"A*C", 1}, {"c", 3}, {"", 3}, {"   ", 3}};
    for (const auto &c : cases) {
        typeFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(shown()->rowCount(), c.rows) << c.filter;
    }
}

// At 2000 rows the oldest row makes way; serial numbers go on past 9999 and
// the newest error stays on top of the table.
TEST_F(ErrorPanelTest, RowCapAndSerials)
{
    addErrors(2000);
    EXPECT_EQ(model()->rowCount(), 2000);
    EXPECT_EQ(model()->item(1999, ErrorModel::IdColumn)->text(), QStringLiteral("0001"));
    addErrors(1);
    EXPECT_EQ(model()->rowCount(), 2000);
    EXPECT_EQ(label("m_countLabel"), QStringLiteral("(2000)"));
    EXPECT_EQ(model()->item(0, ErrorModel::IdColumn)->text(), QStringLiteral("2001"));
    EXPECT_EQ(model()->item(1999, ErrorModel::IdColumn)->text(), QStringLiteral("0002"));

    addErrors(10000 - 2001);
    EXPECT_EQ(label("m_errNumLabel"), QStringLiteral("10000"));
    EXPECT_EQ(shownText(0, ErrorModel::IdColumn), QStringLiteral("10000"));
    EXPECT_EQ(shownText(1, ErrorModel::IdColumn), QStringLiteral("9999"));
    EXPECT_EQ(shownText(1999, ErrorModel::IdColumn), QStringLiteral("8001"));
}

// "Clear" empties the list and the strip and numbers from 0001 again; the
// next error asks for the strip again.
TEST_F(ErrorPanelTest, ClearRestartsTheList)
{
    QSignalSpy shows(&m_panel, &ErrorMessageWidget::signalShowSimple);
    addErrors(3);
    typeFilter(QStringLiteral("write"));
    QTest::mouseClick(child<QPushButton>("clearBtn"), Qt::LeftButton);
    EXPECT_FALSE(m_panel.hasError());
    EXPECT_TRUE(child<velui::SearchEdit>("ErrorMessageWidget_searchEdit")->text().isEmpty());
    EXPECT_EQ(label("m_countLabel"), QStringLiteral("(0)"));
    for (const char *name : {"m_errNumLabel", "m_timeLabel", "m_dayOfWeekLabel", "m_planNameLabel",
                             "m_deviceIPLabel", "m_devieceNameLabel", "m_errResultLabel"})
        EXPECT_TRUE(label(name).isEmpty()) << name;

    addErrors(1);
    EXPECT_EQ(model()->item(0, ErrorModel::IdColumn)->text(), QStringLiteral("0001"));
    EXPECT_EQ(label("m_countLabel"), QStringLiteral("(1)"));
    EXPECT_EQ(shows.count(), 2);
}

// The arrow raises and lowers the panel: the main window is asked to slide
// it, the strip's copy of the newest error hides while the table shows.
TEST_F(ErrorPanelTest, ArrowSpreadsAndFolds)
{
    EXPECT_EQ(label("m_countLabel"), QStringLiteral("TextLabel"));
    EXPECT_EQ(label("m_errNumLabel"), QStringLiteral("1"));
    m_panel.resize(800, 360);
    m_panel.show();
    QSignalSpy popups(&m_panel, &ErrorMessageWidget::signalPopupErrWidget);
    QSignalSpy changes(&m_panel, &ErrorMessageWidget::signalSpreadChanged);
    auto *arrow = child<QPushButton>("m_ctrlBtn");
    auto *strip = child<QWidget>("widget");
    EXPECT_FALSE(m_panel.isSpread());

    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(arrow->isChecked());
    EXPECT_TRUE(m_panel.isSpread());
    EXPECT_FALSE(strip->isVisible());
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_FALSE(m_panel.isSpread());
    EXPECT_TRUE(strip->isVisible());
    ASSERT_EQ(popups.count(), 2);
    EXPECT_TRUE(popups.at(0).at(0).toBool());
    EXPECT_FALSE(popups.at(1).at(0).toBool());

    // A new error marks the panel spread once (it asks for attention); the
    // filter slot does the same and fills the filter field.
    addErrors(2);
    EXPECT_TRUE(m_panel.isSpread());
    EXPECT_EQ(changes.count(), 1);
    m_panel.onFilter(QStringLiteral("192.0.2.1:8000"));
    EXPECT_EQ(child<velui::SearchEdit>("ErrorMessageWidget_searchEdit")->text(), QStringLiteral("192.0.2.1:8000"));
    EXPECT_EQ(changes.count(), 1);
    m_panel.hide();
}

// "Device IP" sorts by the full address form, the other columns by text.
TEST_F(ErrorPanelTest, SortingByAddressUsesItsFullForm)
{
    putDevice(0, "b", "10.0.0.9");
    putDevice(1, "c", "9.0.0.10");
    putDevice(2, "a", "10.0.0.10");
    for (int slot = 0; slot < 3; ++slot)
        m_panel.onError(-1, -1, 0, slot, QStringLiteral("text"));
    m_panel.resize(900, 360);
    m_panel.show();
    QHeaderView *header = m_panel.view()->header();
    auto clickSection = [&](int section) {
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    };
    auto column = [&](int c) {
        QStringList texts;
        for (int row = 0; row < shown()->rowCount(); ++row)
            texts << shownText(row, c);
        return texts;
    };
    clickSection(ErrorModel::AddressColumn);
    EXPECT_EQ(header->sortIndicatorSection(), int(ErrorModel::AddressColumn));
    QStringList addresses = column(ErrorModel::AddressColumn);
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (QStringList{"9.0.0.10", "10.0.0.9", "10.0.0.10"}));

    clickSection(ErrorModel::DeviceColumn);
    QStringList names = column(ErrorModel::DeviceColumn);
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"a", "b", "c"}));
    m_panel.hide();
}

} // namespace
