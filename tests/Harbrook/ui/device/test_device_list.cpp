// The device list (model, view, main page actions) and the add-result texts.
#include "device_test_support.h"

#include "device/DeviceAddResultModel.h"
#include "device/DeviceListDelegate.h"
#include "device/DeviceListModel.h"
#include "device/DeviceListView.h"
#include "device/DeviceManagementMainPage.h"

#include <velui_controls.h>

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

using namespace devicetest;

namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Builds a heap record that the caller owns. The texts are copied with strcpy, which does not
// check lengths, so they must fit the record's fixed fields. Fields not set here keep what the
// DEVICE_INFO constructor gives them, which the tests rely on for the flow control value.
std::unique_ptr<DEVICE_INFO> device(const char *name, const char *address, uint16_t port)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    // The row test finds this 7 under Qt::UserRole + 1 of the id cell, while the record read back
    // from the row has -1.
    d->DeviceID = 7;
    std::strcpy(d->DeviceName, name);
    std::strcpy(d->DeviceIP, address);
    d->Port = port;
    std::strcpy(d->Username, "admin");
    std::strcpy(d->Password, "pw");
    return d;
}

// Two records go in through addDevice() and come back through device(row), one connected by domain
// and one by address, so both readings of the address column are covered.
TEST(DeviceListModel, ARowTurnsBackIntoTheRecordItShows)
{
    DeviceListModel model;
    std::unique_ptr<DEVICE_INFO> byDomain = device("Gate", "192.0.2.7", 8000);
    // The mode does not come back as it went in: the record read from the row is expected to have
    // CONNECT_MODE_DOMAIN.
    byDomain->ConnectMode = CONNECT_MODE_RESOLVE_SERVER;
    std::strcpy(byDomain->Domain, "gate.example");
    // Latin-1 user name and password come back byte for byte.
    std::strcpy(byDomain->Username, "r\xe9mi");
    // A hex escape takes in each hex digit that follows it. Here it ends because 's' is not one; a
    // letter from a to f in that place would become part of the escape.
    std::strcpy(byDomain->Password, "p\xe4ss");
    byDomain->FlowCtrlValue = 64;
    std::strcpy(byDomain->OsdUpdateTime, "2019-03-02 09:05:03");
    // No flow control value is set on this one, for the empty cell and the -1 checked below.
    std::unique_ptr<DEVICE_INFO> byAddress = device("Yard \xe5\xb7\xa5", "192.0.2.10", 9000);
    model.addDevice(*byDomain);
    model.addDevice(*byAddress);

    // The id column shows the row's position, counted from 1 and padded to four digits, not the
    // DeviceID.
    EXPECT_EQ(model.item(0, DeviceListModel::IdColumn)->text(), field("0001"));
    EXPECT_EQ(model.item(0, DeviceListModel::IdColumn)->data(Qt::UserRole + 1).toInt(), 7);
    EXPECT_EQ(model.item(0, DeviceListModel::AddressColumn)->text(), field("gate.example"));
    EXPECT_EQ(model.item(0, DeviceListModel::FlowColumn)->text(), field("64"));
    EXPECT_EQ(model.item(1, DeviceListModel::NameColumn)->text(), field("Yard \xe5\xb7\xa5"));
    EXPECT_EQ(model.item(1, DeviceListModel::AddressColumn)->data(velui::IpFullStringRole).toString(),
              field("192.000.002.010"));
    EXPECT_TRUE(model.item(1, DeviceListModel::FlowColumn)->text().isEmpty());
    EXPECT_EQ(model.item(0, DeviceListModel::OperationColumn)->data(Qt::UserRole + 1).toString(),
              field("2019-03-02 09:05:03"));
    // The refresh time goes with the refresh icon, not into the column.
    EXPECT_EQ(model.item(0, DeviceListModel::OperationColumn)->data(velui::ThirdPixmapTipRole).toString(),
              field("Refresh OSD (last refreshed 2019-03-02 09:05:03)"));
    EXPECT_EQ(model.item(1, DeviceListModel::OperationColumn)->data(velui::ThirdPixmapTipRole).toString(),
              field("Refresh OSD"));
    EXPECT_TRUE(model.item(0, DeviceListModel::OperationColumn)->text().isEmpty());

    const DEVICE_INFO first = model.device(0);
    EXPECT_EQ(first.ConnectMode, CONNECT_MODE_DOMAIN);
    EXPECT_STREQ(first.Domain, "gate.example");
    EXPECT_STREQ(first.DeviceIP, "192.0.2.7");
    EXPECT_STREQ(first.Username, "r\xe9mi");
    EXPECT_STREQ(first.Password, "p\xe4ss");
    EXPECT_EQ(first.FlowCtrlValue, 64);
    // The id and the channel count are not restored from the row: 7 went in and -1 comes out. Code
    // that needs the stored device has to look it up in another way, for example by name.
    EXPECT_EQ(first.DeviceID, -1);
    EXPECT_EQ(first.ChannelCount, -1);
    const DEVICE_INFO second = model.device(1);
    EXPECT_EQ(second.ConnectMode, CONNECT_MODE_IP);
    EXPECT_STREQ(second.DeviceName, "Yard \xe5\xb7\xa5");
    EXPECT_STREQ(second.DeviceIP, "192.0.2.10");
    EXPECT_EQ(second.Port, 9000);
    // The empty flow cell reads back as -1, not as 0.
    EXPECT_EQ(second.FlowCtrlValue, -1);
}

// A main page with four rows that is really shown, because the mouse clicks below need laid-out
// rows and a header with a geometry.
struct ShownMainPage {
    ShownMainPage()
    {
        // The port is 8000 plus the letter's character code, so it tells the rows apart: A has
        // 8065 and B has 8066.
        for (const char *name : {"A", "B", "C", "D"})
            page.appendDevice(*device(name, "192.0.2.1", static_cast<uint16_t>(8000 + name[0])));
        page.resize(1000, 500);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // Found by object name, so renaming the button in the page breaks these tests.
    QPushButton *deleteButton() { return page.findChild<QPushButton *>(QStringLiteral("m_detelBtn")); }
    // Ticks through the model without a click; the page has to notice the change and update the
    // Delete button by itself.
    void tick(int row) { page.model()->item(row, DeviceListModel::CheckColumn)->setCheckState(Qt::Checked); }
    // Gives the centre of a cell for role 0, or the centre of the icon that the delegate places
    // there for another role. The point is in viewport coordinates, as visualRect() returns them.
    QPoint at(int row, int column, int role = 0)
    {
        const QModelIndex index = page.model()->index(row, column);
        QStyleOptionViewItem option;
        option.rect = page.view()->visualRect(index);
        if (role == 0)
            return option.rect.center();
        // Asking the delegate itself keeps the test right when icon sizes or gaps change. The cast
        // requires that the view's delegate is a DeviceListDelegate.
        return static_cast<DeviceListDelegate *>(page.view()->itemDelegate())->pixmapRect(option, index, role).center();
    }
    // The click must go to the viewport, since that is the widget the coordinates belong to and
    // the one that gets an item view's mouse events.
    void click(const QPoint &point) { QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, Qt::NoModifier, point); }

    // Declared before the page, so the hook is in place while the page is built and is removed
    // after the page is gone.
    velui::testing::ScopedHook hook;
    DeviceManagementMainPage page;
};

// The header's box ticks every device and enables Delete; a second click
// unticks them all.
TEST(DeviceManagementMainPage, HeaderBoxTicksEveryDevice)
{
    ShownMainPage shown;
    QHeaderView *header = shown.page.view()->header();
    // A point 10 pixels into the check column's header section, at half its height, where the box
    // is expected.
    const QPoint box(header->sectionViewportPosition(DeviceListModel::CheckColumn) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(shown.page.model()->item(row, DeviceListModel::CheckColumn)->checkState(), Qt::Checked) << row;
    EXPECT_TRUE(shown.deleteButton()->isEnabled());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(shown.page.model()->item(row, DeviceListModel::CheckColumn)->checkState(), Qt::Unchecked) << row;
    EXPECT_FALSE(shown.deleteButton()->isEnabled());
}

TEST(DeviceManagementMainPage, DeletesTickedRowsFromTheLastAndNumbersTheRestAgain)
{
    ShownMainPage shown;
    // The spy records one entry per deleted device, with the name as first argument, so it gives
    // the order of the deletes too.
    QSignalSpy deleted(&shown.page, &DeviceManagementMainPage::signalDelDevice);
    EXPECT_FALSE(shown.deleteButton()->isEnabled());
    shown.tick(0);
    shown.tick(2);
    shown.tick(3);
    EXPECT_TRUE(shown.deleteButton()->isEnabled());

    // Declined: nothing happens.
    shown.deleteButton()->click();
    // No answer was pushed for this click, and the question then counts as declined.
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_EQ(shown.page.deviceCount(), 4);

    velui::testing::pushAnswer(1);
    shown.deleteButton()->click();
    // An ASSERT, because the lines below index into the recorded signals.
    ASSERT_EQ(deleted.count(), 3);
    // Rows 3, 2 and 0 go in this order. Removing a row moves up those below it, so going from the
    // last row leaves the remaining row numbers valid; from the first, row 2 would already be D
    // once A is gone.
    EXPECT_EQ(deleted.at(0).at(0).toString(), field("D"));
    EXPECT_EQ(deleted.at(1).at(0).toString(), field("C"));
    EXPECT_EQ(deleted.at(2).at(0).toString(), field("A"));
    ASSERT_EQ(shown.page.deviceCount(), 1);
    EXPECT_EQ(shown.page.model()->item(0, DeviceListModel::NameColumn)->text(), field("B"));
    // B was number 0002 and moves up to 0001.
    EXPECT_EQ(shown.page.model()->item(0, DeviceListModel::IdColumn)->text(), field("0001"));
    EXPECT_EQ(shown.page.findChild<QLabel *>(QStringLiteral("m_deviceNumLabel"))->text(), field("1"));
    EXPECT_FALSE(shown.deleteButton()->isEnabled());
}

// A row ticked while the deletes are carried out (their stops process the
// user's clicks) is not one the user confirmed: it stays listed.
TEST(DeviceManagementMainPage, ARowTickedWhileTheDeletesRunStaysListed)
{
    ShownMainPage shown;
    shown.tick(0);
    // The connection is direct, so B is ticked in the middle of the delete. If the page collected
    // the ticked rows anew after a signal, B would be deleted as well.
    QObject::connect(&shown.page, &DeviceManagementMainPage::signalDelDevice, &shown.page, [&] { shown.tick(1); });
    velui::testing::pushAnswer(1);
    shown.deleteButton()->click();
    ASSERT_EQ(shown.page.deviceCount(), 3);
    EXPECT_EQ(shown.page.model()->item(0, DeviceListModel::NameColumn)->text(), field("B"));
}

TEST(DeviceManagementMainPage, OnlyTheOperationIconsAct)
{
    ShownMainPage shown;
    QSignalSpy modify(&shown.page, &DeviceManagementMainPage::signalModifyDevice);
    QSignalSpy refresh(&shown.page, &DeviceManagementMainPage::signalUpdateOsd);
    QSignalSpy deleted(&shown.page, &DeviceManagementMainPage::signalDelDevice);

    shown.click(shown.at(1, DeviceListModel::NameColumn));
    // From the cell's centre this goes left by half the column width less 4 pixels. The point is
    // therefore still inside the operation cell, close to its left edge and beside the icons.
    shown.click(shown.at(1, DeviceListModel::OperationColumn) - QPoint(shown.page.view()->columnWidth(6) / 2 - 4, 0));
    EXPECT_EQ(modify.count() + refresh.count() + deleted.count(), 0);

    // The first icon modifies, the third refreshes and the second deletes. The first two act
    // without a question, so no answer is pushed for them.
    shown.click(shown.at(1, DeviceListModel::OperationColumn, velui::FirstPixmapRole));
    shown.click(shown.at(2, DeviceListModel::OperationColumn, velui::ThirdPixmapRole));
    ASSERT_EQ(modify.count(), 1);
    ASSERT_EQ(refresh.count(), 1);
    // Modify and refresh leave the rows alone: row 1 is still B, with port 8066.
    EXPECT_EQ(shown.page.model()->device(1).Port, 8000 + 'B');

    velui::testing::pushAnswer(1);
    shown.click(shown.at(0, DeviceListModel::OperationColumn, velui::SecondPixmapRole));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), field("A"));
    EXPECT_EQ(shown.page.deviceCount(), 3);
    EXPECT_EQ(shown.page.model()->item(0, DeviceListModel::IdColumn)->text(), field("0001"));
}

TEST(DeviceAddResultModel, TextsOfEveryOutcome)
{
    struct Case {
        int kind;
        int code;
        const char *text;
    };
    // For a failed login or a refused store the code picks the text: 1 is a wrong password in one
    // and a database failure in the other. Codes without a text become "Error Id : n", negative
    // ones too, while login codes 0 and 51 give an empty text. The last row is a kind outside the
    // named ones, which also gives an empty text.
    const Case cases[] = {
        {ResultLoginFailed, 1, "Incorrect user name or password. Please try again."},
        {ResultLoginFailed, 13, "No privilege. The registered user has no permission to perform the current operation of the device."},
        {ResultLoginFailed, 51, ""},
        {ResultLoginFailed, 0, ""},
        {ResultLoginFailed, 87, "This record file insert the record label to limit."},
        {ResultLoginFailed, 153, "The user is locked."},
        {ResultLoginFailed, 401, "Not enough permissions."},
        {ResultLoginFailed, 100, "Error Id : 100"},
        {ResultLoginFailed, 402, "Error Id : 402"},
        {ResultLoginFailed, -1, "Error Id : -1"},
        {ResultStoreRefused, 1, "Operate database failed"},
        {ResultStoreRefused, 2, "Device count has up to upper."},
        {ResultStoreRefused, 7, "Error Id : 7"},
        {ResultSameName, -1, "Device with the same name has been added"},
        {ResultSameAddress, -2, "Device has been added"},
        {ResultFlowOutOfRange, -3, "Flow control range error"},
        {ResultAdded, 0, ""},
        {9, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceAddResultModel::resultText(c.kind, c.code), field(c.text)) << c.kind << " " << c.code;

    DeviceAddResultModel model;
    model.clearResults();
    EXPECT_EQ(model.rowCount(), 0);
    model.addResult(*device("A", "192.0.2.1", 8000), ResultAdded, 0);
    model.addResult(*device("B", "192.0.2.2", 8000), ResultSameAddress, -2);
    // The result cell carries 1 for success and 2 for a failure under this role. A success gets no
    // icon; a failure gets one, with the reason as its tip, which is where the page tests read it.
    EXPECT_EQ(model.item(0, 3)->data(Qt::UserRole + 1).toInt(), 1);
    EXPECT_FALSE(model.item(0, 3)->data(velui::FirstPixmapRole).isValid());
    EXPECT_EQ(model.item(1, 3)->data(Qt::UserRole + 1).toInt(), 2);
    EXPECT_FALSE(model.item(1, 3)->data(velui::FirstPixmapRole).value<QPixmap>().isNull());
    EXPECT_EQ(model.item(1, 3)->data(velui::FirstPixmapTipRole).toString(), field("Device has been added"));
}

} // namespace
