// The earlier panel base, the add-device panel with its form, the channel
// cards, and the main window's device page and panels.
#include "earlier_device_support.h"

#include "cipher/CipherKeySettings.h"
#include "device/AddChannelWidget.h"
#include "device/AddDeviceWidget.h"
#include "device/AddModeWidget.h"
#include "device/BaseRightPushWidget.h"
#include "device/ChannelItem.h"
#include "device/ChannelListItem.h"
#include "device/ChannelShowMoreInfo.h"
#include "device/ChannelWidget.h"
#include "device/DeviceManagementWidget.h"
#include "frame/TipMessageItem.h"
#include "mainwindow/Harbrook.h"

#include <velui_inputs.h>
#include <velui_views.h>

#include <widgets/NameElide.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using earlier_device_test::StoreTest;

namespace {

// Drives the panels the way a user would: children are looked up by their form object names,
// clicked or typed into, and the outcome is read back as shown text, signal counts and collected
// data. The AddPanel fixture keeps one add-device panel per test on top of StoreTest, and its
// helpers fill the fields, confirm and list the tips now visible. Tests that need a fresh state
// for each case build their own widgets in the loop. Widths and elision are checked only after
// show and processEvents. The window test at the end shuts the device SDK down and has to start it
// again.
TEST(EarlierPanelBase, ButtonsOnlySignalAndThePanelStaysWhereItIs)
{
    BaseRightPushWidget panel;
    panel.show();
    auto *title = panel.findChild<QLabel *>(QStringLiteral("m_titleLable"));
    EXPECT_EQ(title->text(), QStringLiteral("TextLabel"));
    panel.setTitle(QStringLiteral("Add Channel"));
    EXPECT_EQ(title->text(), QStringLiteral("Add Channel"));

    // The spies are attached before the clicks, since they count only what is emitted from then
    // on. Cancel and the close button share one signal, hence one OK and two hides below.
    QSignalSpy ok(&panel, &BaseRightPushWidget::signalOkWidget);
    QSignalSpy hide(&panel, &BaseRightPushWidget::signalHideWidget);
    panel.findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click();
    panel.findChild<QPushButton *>(QStringLiteral("m_cancelBtn"))->click();
    panel.findChild<QToolButton *>(QStringLiteral("m_closeBtn"))->click();
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(hide.count(), 2);
    // Only the spies listen here, so a visible panel shows that hiding is left to whoever receives
    // signalHideWidget.
    EXPECT_TRUE(panel.isVisible());
}

// ---- The add-device panel ----------------------------------------------------

class AddPanel : public StoreTest
{
protected:
    // Gives null when the form has no line edit of that name, and the tests use the result
    // unchecked, so a renamed field in the form has to be renamed here too.
    velui::MultiStateLineEdit *edit(const char *name)
    {
        return m_panel.findChild<velui::MultiStateLineEdit *>(QString::fromLatin1(name));
    }
    TipMessageItem *tip(const char *name) { return m_panel.findChild<TipMessageItem *>(QString::fromLatin1(name)); }
    // Lists the texts in the fixed order address, port, user, password, whatever order the tips
    // appeared in. isVisible is false for a child of a hidden window, so a test that expects a tip
    // has to show the panel first.
    QStringList shownTips()
    {
        QStringList out;
        for (const char *name : {"ipErrorFrame", "portErrorFrame", "usernameErrorFrame", "pwdErrorFrame"})
            if (tip(name)->isVisible())
                out << tip(name)->findChild<QLabel *>(QStringLiteral("textLabel"))->text();
        return out;
    }
    // setText bypasses a line edit's validator, so this can put in values that typing would
    // refuse. It neither confirms nor clears a tip.
    void fill(const QString &address, const QString &port, const QString &user, const QString &password)
    {
        edit("editIP")->setText(address);
        edit("editPort")->setText(port);
        edit("editUserName")->setText(user);
        edit("editPassword")->setText(password);
    }
    // click() runs directly connected slots before it returns, which is why the tests read tips
    // and spies on the very next line without running the event loop.
    void confirm() { m_panel.findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click(); }

    AddDeviceWidget m_panel;
};

TEST_F(AddPanel, StartsEmptyWithThePortAndTheInstallationsCredentials)
{
    EXPECT_EQ(m_panel.findChild<QLabel *>(QStringLiteral("m_titleLable"))->text(), QStringLiteral("Add Device"));
    EXPECT_EQ(edit("editIP")->text(), QString());
    EXPECT_EQ(edit("editPort")->text(), QStringLiteral("8000"));
    // The test settings set no credentials: the defaults.
    EXPECT_EQ(edit("editUserName")->text(), QStringLiteral("admin"));
    EXPECT_EQ(edit("editPassword")->text(), QString());
    // An empty text says nothing about masking, so the echo mode is checked on its own.
    EXPECT_EQ(edit("editPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(shownTips().isEmpty());
    EXPECT_EQ(m_panel.modeWidget()->mode(), 0);
}

TEST(EarlierAddDeviceSettings, CredentialsComeFromTheSettingsFileOrTheDefaults)
{
    struct Case {
        const char *text;
        const char *user;
        const char *password;
    };
    // The first row is an empty file and the second a pair that is taken as written. In the third
    // the user has a slash and the password is 17 characters long; in the fourth the user is empty
    // and the password has a blank. Both of these give "admin" and an empty password instead of an
    // error.
    const Case cases[] = {
        {"", "admin", ""},
        {"EarlierAddDeviceUser=operator\nEarlierAddDevicePassword=s3cret!\n", "operator", "s3cret!"},
        {"EarlierAddDeviceUser=a/b\nEarlierAddDevicePassword=seventeen-chars-x\n", "admin", ""},
        {"EarlierAddDeviceUser=\nEarlierAddDevicePassword=two words\n", "admin", ""},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("CipherKeys.ini"));
        QFile f(path);
        // Every case reuses the same path, so Truncate is needed: without it a shorter text would
        // leave the tail of the previous one behind.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // QFile buffers its writes; closing puts the text on disk before the loader opens the file
        // by its path.
        f.close();
        const AddDeviceCredentials read = loadAddDeviceCredentials(path.toStdString());
        EXPECT_EQ(read.user, c.user) << c.text;
        EXPECT_EQ(read.password, c.password) << c.text;
    }
    // No file of this name was written into the folder, so this covers an installation without
    // settings: the default user comes back, not a failure.
    EXPECT_EQ(loadAddDeviceCredentials(dir.filePath(QStringLiteral("missing.ini")).toStdString()).user, "admin");
}

TEST_F(AddPanel, TheFirstFailingFieldShowsItsTipAndNothingIsImported)
{
    struct Case {
        const char *address, *port, *user, *password, *message;
    };
    // Fields are checked in the order address, port, user, password. The row with both user and
    // password empty shows this: only the user name is reported. 1999 lies just below the lowest
    // port allowed, and an empty port gets the same range message.
    const Case cases[] = {
        {"", "8000", "admin", "pw", "The IP address cannot be empty."},
        // What the address validator lets through while typing is not yet
        // an address.
        {"10.0.0.", "8000", "admin", "pw", "The IP address is invalid."},
        {"10.0.0", "8000", "admin", "pw", "The IP address is invalid."},
        {"10.0.0.1", "1999", "admin", "pw", "Device port ranges [2000~65535]."},
        {"10.0.0.1", "", "admin", "pw", "Device port ranges [2000~65535]."},
        {"10.0.0.1", "8000", "", "", "User name cannot be empty."},
        {"10.0.0.1", "8000", "admin", "", "Password cannot be empty."},
    };
    for (const Case &c : cases) {
        // A new panel for each case, because a tip stays up after a later confirm and would
        // otherwise be counted again in the next row.
        AddDeviceWidget panel;
        QSignalSpy spy(&panel, &AddDeviceWidget::signalImportDevice);
        panel.show();
        // The address is typed key by key so that the validator sees it, unlike the setText used
        // for the other fields. The check that follows proves no character was swallowed;
        // otherwise the row would test a different address from the one it names.
        QTest::keyClicks(panel.findChild<velui::MultiStateLineEdit *>(QStringLiteral("editIP")),
                         QString::fromLatin1(c.address));
        EXPECT_EQ(panel.findChild<velui::MultiStateLineEdit *>(QStringLiteral("editIP"))->text(),
                  QString::fromLatin1(c.address));
        panel.findChild<velui::MultiStateLineEdit *>(QStringLiteral("editPort"))->setText(QString::fromLatin1(c.port));
        panel.findChild<velui::MultiStateLineEdit *>(QStringLiteral("editUserName"))->setText(QString::fromLatin1(c.user));
        panel.findChild<velui::MultiStateLineEdit *>(QStringLiteral("editPassword"))->setText(QString::fromLatin1(c.password));
        panel.findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click();
        EXPECT_EQ(spy.count(), 0) << c.message;
        QStringList shown;
        // Looks through every tip on the panel, not just the four known by name, so an additional
        // message would fail the comparison too.
        for (TipMessageItem *t : panel.findChildren<TipMessageItem *>())
            if (t->isVisible())
                shown << t->findChild<QLabel *>(QStringLiteral("textLabel"))->text();
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.message)});
        // Reads the collected list as well as the signal: a refused form must leave no
        // half-checked device for a later reader.
        QVector<ADD_DEVICE_INFO> devices;
        panel.getDevices(devices);
        EXPECT_TRUE(devices.isEmpty());
    }
}

TEST_F(AddPanel, ClickingIntoAFieldClearsOnlyItsErrorDisplay)
{
    m_panel.show();
    fill(QString(), QStringLiteral("8000"), QStringLiteral("admin"), QStringLiteral("pw"));
    confirm();
    // Correcting the text by setText does not take the tip away. The second confirm gets past the
    // address and stops at port 1, so both tips are up at once.
    edit("editIP")->setText(QStringLiteral("10.0.0.1"));
    edit("editPort")->setText(QStringLiteral("1"));
    confirm();
    EXPECT_EQ(shownTips().size(), 2) << "the address tip is still shown beside the port's";
    EXPECT_EQ(edit("editIP")->lineEditState(), velui::MultiStateLineEdit::ErrorState);
    // A real mouse press is needed here, as it is the click into the field that resets it. The
    // port keeps both its tip and its error state.
    QTest::mouseClick(edit("editIP"), Qt::LeftButton);
    EXPECT_EQ(shownTips(), QStringList{"Device port ranges [2000~65535]."});
    EXPECT_EQ(edit("editIP")->lineEditState(), velui::MultiStateLineEdit::NormalState);
    EXPECT_EQ(edit("editPort")->lineEditState(), velui::MultiStateLineEdit::ErrorState);
}

TEST_F(AddPanel, ConfirmingCollectsOneDeviceEachTimeWhateverModeIsChosen)
{
    m_panel.show();
    QSignalSpy import(&m_panel, &AddDeviceWidget::signalImportDevice);
    // Both choices are made before the form is filled, to show that neither changes what a confirm
    // collects.
    m_panel.findChild<QRadioButton *>(QStringLiteral("radioBatchImport"))->click();
    m_panel.findChild<QRadioButton *>(QStringLiteral("radioBremConnect"))->click();
    fill(QStringLiteral("192.168.1.2"), QStringLiteral("65535"), QStringLiteral(" user "), QStringLiteral("pw"));
    // The validator lets an address with blanks through only by setText;
    // the collected address is trimmed, the user name is not.
    edit("editIP")->setText(QStringLiteral(" 192.168.1.2 "));
    confirm();
    confirm();
    // Two confirms give two signals but still one device, so a receiver that reads the list after
    // each signal does not get duplicates.
    EXPECT_EQ(import.count(), 2);
    QVector<ADD_DEVICE_INFO> devices;
    m_panel.getDevices(devices);
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].DeviceIP, QStringLiteral("192.168.1.2"));
    // 65535 is the top of the allowed range, so this checks both that the limit is included and
    // that the Port field holds it without wrapping.
    EXPECT_EQ(devices[0].Port, 65535);
    EXPECT_EQ(devices[0].Username, QStringLiteral(" user "));
    EXPECT_EQ(devices[0].Password, QStringLiteral("pw"));
    EXPECT_TRUE(m_panel.isEnabled());

    // Return in a field does not confirm; the texts stay for the next time.
    QTest::keyClick(edit("editPassword"), Qt::Key_Return);
    EXPECT_EQ(import.count(), 2);
    m_panel.hide();
    m_panel.show();
    EXPECT_EQ(edit("editUserName")->text(), QStringLiteral(" user "));
}

// ---- Channel cards -------------------------------------------------------------

// Text of 12 pixels, as the skin's style sheet gives the program.
void skinFont(QWidget *widget)
{
    // Works on a copy so that the family and style stay and only the size changes. A size in
    // pixels, unlike one in points, does not vary with the screen's resolution, which keeps the
    // elided widths comparable.
    QFont font = widget->font();
    font.setPixelSize(12);
    widget->setFont(font);
}

TEST(EarlierChannelCards, PictureNameAndRows)
{
    ChannelItem card;
    skinFont(&card);
    auto *picture = card.findChild<QLabel *>(QStringLiteral("pictureLabel"));
    // Kept before any picture is set, as the reference for each later fall back to the default
    // picture.
    const QString defaultStyle = picture->styleSheet();
    EXPECT_TRUE(defaultStyle.contains(QStringLiteral("videodefaulf.png")));
    EXPECT_EQ(card.size(), QSize(128, 100));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cam.jpg"));
    // The file does not exist yet. The card remembers it as pictureFile, the place where a picture
    // is expected, while picturePath stays empty until a file is really there.
    card.setChannel(QStringLiteral("test_Camera 01"), file);
    card.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(card.findChild<QCheckBox *>()->text(), QStringLiteral("test_Camera 01"));
    EXPECT_EQ(card.picturePath(), QString()) << "a missing file is not kept as the picture";
    EXPECT_EQ(card.pictureFile(), file);
    EXPECT_EQ(picture->styleSheet(), defaultStyle);
    QFile f(file);
    // Opening for writing creates an empty file. That is enough, because the card is expected to
    // go by the file's existence and not by its content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    card.setPicture(file);
    EXPECT_EQ(card.picturePath(), file);
    EXPECT_EQ(picture->styleSheet(),
              QStringLiteral("QLabel{background-image:url(") + velui::ParseUrl(file) + QStringLiteral(");}"));
    card.setPicture(QString());
    EXPECT_EQ(picture->styleSheet(), defaultStyle);
    EXPECT_FALSE(card.isChecked());

    card.setLoading(true);
    EXPECT_TRUE(card.isLoading());
    EXPECT_NE(picture->movie(), nullptr);
    card.setLoading(false);
    EXPECT_EQ(picture->movie(), nullptr) << "no frame of the animation stays over the picture";

    ChannelListItem row;
    // The height asked for is 80 but the row stays at 24, so only the width follows a resize.
    row.resize(400, 80);
    EXPECT_EQ(row.height(), 24);
    row.show();
    row.setChannelName(QStringLiteral("a_Camera 02"));
    QCoreApplication::processEvents();
    EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("channelName"))->text(), QStringLiteral("a_Camera 02"));
    // At 400 pixels the short name fits, and a name shown whole gets no tool tip.
    EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("channelName"))->toolTip(), QString());

    ChannelWidget table;
    table.show();
    EXPECT_TRUE(table.header()->isHidden());
}

// Names longer than a card or a plan row: the part that tells the channels
// of one device apart stays, the whole name is the tool tip.
TEST(EarlierChannelCards, LongNamesKeepWhatTellsThemApart)
{
    // The two names differ only in their last character, so cutting them at the end would make
    // both cards read the same.
    const QStringList names{QStringLiteral("Demo NVR at the north gate_IPCamera 01"),
                            QStringLiteral("Demo NVR at the north gate_IPCamera 02")};
    QStringList cardTexts;
    QStringList rowTexts;
    for (const QString &name : names) {
        ChannelItem card;
        skinFont(&card);
        card.setChannel(name, QString());
        card.show();
        QCoreApplication::processEvents();
        const QCheckBox *box = card.checkBox();
        EXPECT_EQ(card.name(), name);
        EXPECT_TRUE(box->text().endsWith(QStringLiteral("IPCamera 0") + name.right(1))) << box->text().toStdString();
        // The ellipsis proves that the name was really shortened; without this check a card wide
        // enough for the whole name would pass as well.
        EXPECT_TRUE(box->text().contains(QChar(0x2026))) << box->text().toStdString();
        EXPECT_EQ(box->toolTip(), name);
        cardTexts << box->text();

        ChannelListItem row;
        skinFont(&row);
        row.resize(150, 24);
        row.show();
        row.setChannelName(name);
        QCoreApplication::processEvents();
        const QLabel *label = row.findChild<QLabel *>(QStringLiteral("channelName"));
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("IPCamera 0") + name.right(1))) << label->text().toStdString();
        EXPECT_EQ(label->toolTip(), name);
        rowTexts << label->text();
    }
    EXPECT_NE(cardTexts[0], cardTexts[1]);
    EXPECT_NE(rowTexts[0], rowTexts[1]);

    // A plan's channels of many devices named alike (the details panel and
    // the plan page's rows): the device's part that differs stays as well.
    const QStringList mixed{QStringLiteral("Recorder 0001_IPCamera 02"), QStringLiteral("Recorder 0011_IPCamera 02")};
    // Built from all the names before any card is made, since which part of a device name differs
    // can only be told by comparing them.
    const NameElide::DeviceMix mix(mixed);
    for (const QString &name : mixed) {
        // "Recorder " takes nine characters, so the four from index 9 are the device's number:
        // 0001 for the first name and 0011 for the second.
        const QString number = name.mid(9, 4);
        ChannelItem card;
        skinFont(&card);
        card.setChannel(name, QString(), mix);
        card.show();
        ChannelListItem row;
        skinFont(&row);
        row.resize(150, 24);
        row.show();
        row.setChannelName(name, mix);
        QCoreApplication::processEvents();
        for (const QString &text : {card.checkBox()->text(), row.findChild<QLabel *>(QStringLiteral("channelName"))->text()}) {
            // With the number kept, less of the channel part may fit, so only the ending " 02" is
            // required here, not "IPCamera 02" as above.
            EXPECT_TRUE(text.contains(number) && text.endsWith(QStringLiteral(" 02"))) << text.toStdString();
        }
        EXPECT_EQ(card.checkBox()->toolTip(), name);
    }
}

// ---- The main window ------------------------------------------------------------

TEST_F(StoreTest, TheMainWindowHoldsTheDevicePageAndThreeHiddenPanels)
{
    // Held by pointer so that the test can end the window at a chosen moment, before its own scope
    // closes.
    std::unique_ptr<Harbrook> owner(new Harbrook);
    Harbrook &window = *owner;
    EXPECT_NE(qobject_cast<DeviceManagementWidget *>(window.page(Harbrook::DeviceManagementPage)), nullptr);
    ASSERT_NE(window.addDevicePanel(), nullptr);
    ASSERT_NE(window.channelPanel(), nullptr);
    ASSERT_NE(window.planChannelsPanel(), nullptr);
    EXPECT_TRUE(window.addDevicePanel()->isHidden());
    EXPECT_TRUE(window.channelPanel()->isHidden());
    EXPECT_TRUE(window.planChannelsPanel()->isHidden());
    // The picker sits two levels down, inside a container of its frame, so the grandparent is
    // compared and not the parent.
    EXPECT_EQ(window.channelPicker()->parentWidget()->parentWidget(), window.channelPanel());
    EXPECT_EQ(window.planChannels()->parentWidget()->parentWidget(), window.planChannelsPanel());
    // Each frame is titled by what it holds, not by its form's placeholder.
    const std::pair<QWidget *, const char *> frames[] = {{window.addDevicePanel(), "Add Device"},
                                                         {window.channelPanel(), "Add Channel"},
                                                         {window.planChannelsPanel(), "Channel Information"}};
    for (const auto &titled : frames)
        EXPECT_EQ(titled.first->findChild<QLabel *>(QStringLiteral("m_titleLable"))->text(),
                  QString::fromLatin1(titled.second));
    // Must come before KVX_Init: a window ending at the close of the scope would release the SDK
    // after it had been started again. The window reference is not to be used from here on.
    owner.reset();
    // The window released the device SDK; the other tests go on with it.
    ASSERT_EQ(KVX_Init(), 1);
}

} // namespace
