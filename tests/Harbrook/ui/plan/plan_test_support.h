#pragma once
// Support of the plan page tests: the running panel's test folder and clock
// (a copy of the shipped database, one backup drive, a clock 50 times faster
// than real time from noon of today, UTC), stored devices, naming plans
// through the plan list's popup as a user would, reading the store and the
// database, and making the database refuse a plan with a SQLite trigger.
#include "../running/panel/panel_support.h"

#include "device/ChannelListItem.h"
#include "device/SelectedChannel.h"
#include "plan/PlanEditorPage.h"
#include "plan/PlanItemWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/PlanRecords.h"
#include "plan/SetPlanNameWidget.h"
#include "utils/utils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace plantest {

using paneltest::rowCount;
using paneltest::waitUntil;
using Kind = velui::testing::Kind;

inline QStringList shown(Kind kind)
{
    return velui::testing::texts(kind);
}

// Every "GroupName" (or other text column) of a table, in rowid order.
inline QStringList columnTexts(const char *sql)
{
    QStringList out;
    CSQLite3Recordset rows;
    if (!CSQLite3DB::instance()->query(sql, rows))
        return out;
    while (!rows.eof()) {
        out << QString::fromUtf8(rows.getStringField(0).c_str());
        rows.nextRow();
    }
    return out;
}

class PlanPageTest : public paneltest::PanelTest
{
protected:
    void TearDown() override
    {
        for (const std::string &name : m_triggers)
            sql(("DROP TRIGGER IF EXISTS " + name).c_str());
        m_triggers.clear();
        paneltest::PanelTest::TearDown();
    }

    // Stores a device at 127.0.0.1 with cameras 1..cameras; returns its slot.
    static int storeDevice(const char *name, int cameras = 4)
    {
        DEVICE_INFO d;
        d.IsUsed = 1;
        copyTextCut(d.DeviceName, name);
        copyTextCut(d.DeviceIP, "127.0.0.1");
        copyTextCut(d.Username, "admin");
        copyTextCut(d.Password, "pw");
        d.Port = 9000;
        d.ChannelCount = static_cast<int16_t>(cameras);
        for (int i = 0; i < cameras; ++i)
            d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        EXPECT_EQ(g_dataCenter->addDevice(d), DC_OK);
        return g_dataCenter->findDevice(name);
    }

    static SELECTED_CHANNEL picked(const char *device, int camera)
    {
        SELECTED_CHANNEL c;
        copyTextCut(c.DeviceName, device);
        c.CameraIndex = static_cast<int16_t>(camera);
        c.Channel = camera;
        c.DeviceID = g_dataCenter->findDevice(device);
        return c;
    }

    // The popup's OK button.
    static QPushButton *okButton(SetPlanNameWidget *popup)
    {
        return popup->findChild<QPushButton *>(QStringLiteral("m_confirmBtn"));
    }

    // Types into the field as the keyboard would (the field's validator
    // applies); text beyond ASCII goes in as one input.
    static void type(QLineEdit *field, const QString &text)
    {
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(field, text);
        else
            field->insert(text);
    }

    // "Add Plan", the name typed into the popup, OK. True when the popup
    // accepted the name (and closed).
    static bool addPlan(PlanListWidget *list, const QString &name)
    {
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        SetPlanNameWidget *popup = list->addPopup();
        if (!popup->isVisible())
            return false;
        type(popup->lineEdit(), name);
        QTest::mouseClick(okButton(popup), Qt::LeftButton);
        return !popup->isVisible();
    }

    // Hover over the row, press and release on its edit image, type the new
    // name and press OK.
    static bool renamePlan(PlanListWidget *list, int row, const QString &name)
    {
        PlanItemWidget *item = list->rowWidget(row);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(item, &enter);
        QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, item->editRect().center());
        QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, item->editRect().center());
        SetPlanNameWidget *popup = list->renamePopup();
        if (!popup->isVisible())
            return false;
        popup->lineEdit()->selectAll();
        type(popup->lineEdit(), name);
        QTest::mouseClick(okButton(popup), Qt::LeftButton);
        return !popup->isVisible();
    }

    // The remove image of a row, with the answer to "Confirm to Delete Schedule?".
    static void removePlan(PlanListWidget *list, int row, int answer = 1)
    {
        PlanItemWidget *item = list->rowWidget(row);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(item, &enter);
        velui::testing::pushAnswer(answer);
        QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, item->removeRect().center());
        QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, item->removeRect().center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Makes the database refuse every insert into the table whose GroupName is name.
    void refuseInsert(const char *table, const char *name)
    {
        const std::string trigger = std::string("refuse_") + table;
        sql(("CREATE TEMP TRIGGER " + trigger + " BEFORE INSERT ON " + table + " WHEN NEW.GroupName = '" + name
             + "' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                .c_str());
        m_triggers.push_back(trigger);
    }
    void allowInserts()
    {
        for (const std::string &name : m_triggers)
            sql(("DROP TRIGGER IF EXISTS " + name).c_str());
        m_triggers.clear();
    }

    // The slots and names of a change list.
    static std::vector<std::pair<int, std::string>> entries(const std::vector<GROUP_CHANGED> &changed)
    {
        std::vector<std::pair<int, std::string>> out;
        for (const GROUP_CHANGED &c : changed)
            out.emplace_back(c.index, std::string(c.name));
        return out;
    }

    std::vector<std::string> m_triggers;
};

// Records every change list that a page or window sends.
class ChangeSpy : public QObject
{
    Q_OBJECT
public:
    std::vector<std::vector<GROUP_CHANGED>> lists;
public slots:
    void onPlanChanged(std::vector<GROUP_CHANGED> &changed) { lists.push_back(changed); }
};

// A plan window (scheduled or manual) shown on its own, with its change
// lists and its departures recorded, and the user's steps on it.
template <class Window>
class WindowTest : public PlanPageTest
{
protected:
    void TearDown() override
    {
        m_window.reset();
        PlanPageTest::TearDown();
    }

    Window &window()
    {
        if (!m_window) {
            m_window.reset(new Window);
            m_window->resize(1280, 760);
            QObject::connect(m_window.get(), SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED> &)), &m_changes,
                             SLOT(onPlanChanged(std::vector<GROUP_CHANGED> &)));
            QObject::connect(m_window.get(), &Window::signalConfirmHomePage, [this] { ++m_wentHome; });
            m_window->show();
        }
        return *m_window;
    }
    auto &page() { return *window().mainPage(); }
    PlanListWidget &list() { return *page().planList(); }

    // The channel picker's result, as the main window passes it on.
    void pick(const std::vector<SELECTED_CHANNEL> &channels)
    {
        QVector<SELECTED_CHANNEL> picked(channels.begin(), channels.end());
        emit window().signalSelectedChannel(picked);
    }
    // OK, with the answer to the reboot question when one is expected (the
    // next question only); true when the window was left.
    bool pressOk(int answer = -1)
    {
        const int before = m_wentHome;
        if (answer >= 0)
            velui::testing::pushAnswer(answer);
        QTest::mouseClick(window().okButton(), Qt::LeftButton);
        return m_wentHome > before;
    }
    bool pressCancel()
    {
        const int before = m_wentHome;
        QTest::mouseClick(window().cancelButton(), Qt::LeftButton);
        return m_wentHome > before;
    }
    // The user removes the first listed plan, renames the next one and adds
    // "Broken" with the given channel; the database refuses "Broken" (a
    // trigger on the table). The save fails: "Save failed.", nothing sent,
    // the store's plans as they were, the page's rows as edited.
    template <class Record>
    void failToSaveABrokenPlan(const char *table, const Record *stored, const QString &rename,
                               const SELECTED_CHANNEL &channel)
    {
        const std::vector<Record> before(stored, stored + MAX_GROUP_NUM);
        refuseInsert(table, "Broken");
        removePlan(&list(), 0);
        ASSERT_TRUE(renamePlan(&list(), 0, rename));
        ASSERT_TRUE(addPlan(&list(), QStringLiteral("Broken")));
        pick({channel});
        EXPECT_FALSE(pressOk(1));
        EXPECT_TRUE(shown(Kind::Warning).contains("Save failed."));
        EXPECT_TRUE(m_changes.lists.empty());
        for (int slot = 0; slot < MAX_GROUP_NUM; ++slot)
            EXPECT_TRUE(PlanRecords::samePlan(stored[slot], before[slot])) << slot;
        EXPECT_EQ(rowTexts(), (QStringList{rename, QStringLiteral("Broken")}));
    }

    // recorder-sim with the device "nvr1" holding one ten-minute recording at
    // 08:00 today on the channel, stored as a device; the running-backup
    // panel started and the window's signalPlanChanged wired to the panel's
    // reset slot as the main window wires it.
    std::unique_ptr<harbrook_test::RecorderSim> startRecorderAndPanel(int channel, const char *resetSlot)
    {
        const std::string day = m_day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        std::unique_ptr<harbrook_test::RecorderSim> sim(new harbrook_test::RecorderSim(
            "device nvr1 password=pw analog=4\nrecord nvr1 ch=" + std::to_string(channel) + " stream=main start="
            + day + "T08:00:00 end=" + day + "T08:10:00 size=1048576\n"));
        if (!sim->ok())
            return sim;
        addDevice(*sim, "nvr1");
        panel().startBackup();
        QObject::connect(&window(), SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED> &)), &panel(), resetSlot);
        return sim;
    }
    // The 08:00 recording of the channel is in storage, byte for byte as served.
    bool recordingStored(harbrook_test::RecorderSim &sim, int channel)
    {
        const KVX_TIME start = paneltest::kvxAt(m_day, 8, 0, 0);
        const KVX_TIME end = paneltest::kvxAt(m_day, 8, 10, 0);
        const QByteArray bytes = storedFile(sim, "nvr1", channel, start, end);
        return !bytes.isEmpty() && bytes == served(sim, "nvr1", channel, start, end);
    }

    QStringList rowTexts()
    {
        QStringList out;
        for (int row = 0; row < list().count(); ++row)
            out << list().rowWidget(row)->planName();
        return out;
    }
    QStringList channelTexts()
    {
        QStringList out;
        for (ChannelListItem *row : page().channelRows())
            out << row->findChild<QLabel *>(QStringLiteral("channelName"))->text();
        return out;
    }

    std::unique_ptr<Window> m_window;
    ChangeSpy m_changes;
    int m_wentHome = 0;
};

} // namespace plantest
