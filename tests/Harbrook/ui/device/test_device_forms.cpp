// The entry forms of the add panel (single address, address range, CSV file,
// domain name) and the modify panel: their checks as a user types, the
// entries they produce, and the way through the device page to the store.
#include "device_test_support.h"

#include "csv/csv_controller.h"
#include "device/AddDeviceWidget.h"
#include "device/AddModeWidget.h"
#include "device/CsvDeviceWidget.h"
#include "device/DeviceAddResultWidget.h"
#include "device/DeviceListModel.h"
#include "device/DeviceManagementMainPage.h"
#include "device/DeviceManagementWidget.h"
#include "device/IPSegmentWidget.h"
#include "device/ModifyDeviceWidget.h"
#include "device/SingleIPWidget.h"
#include "file_size_limit.h"
#include "recorder_sim_fixture.h"

#include <velui_inputs.h>
#include <widgets/TipMessageItem.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace devicetest;
using harbrook_test::RecorderSim;
using velui::testing::Kind;

namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Finds a widget by object name anywhere below the parent; findChild also filters by class, so a
// field of another type counts as not found. The check is not fatal: a wrong name is logged here
// with its text, but the null pointer is still returned and the callers use it directly.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Types into a field as a user does: the field's validator sees every key
// (characters beyond ASCII as a key event with the text, as a keyboard
// layout or an input method sends them).
void type(QWidget *form, const char *field, const QString &text)
{
    auto *edit = child<QLineEdit>(form, field);
    // Each call replaces what the field held, so an empty text simply leaves the field empty. The
    // case tables use QString() in this way.
    edit->clear();
    for (const QChar c : text) {
        // QTest::keyClick with a char can only map ASCII characters to keys, so the loop splits at
        // 0x80.
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
            continue;
        }
        // The line edit inserts the text that the event carries, whatever the key code is.
        // sendEvent delivers synchronously, so the event may live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

// The visible tip lines of a form: object name -> text.
QMap<QString, QString> shownTips(QWidget *form)
{
    // Returned as a map so that a test can compare the whole set of tips at once, whatever order
    // findChildren gives. isVisible() is true only when the form itself is shown, so a form that
    // was never shown reports no tips at all.
    QMap<QString, QString> shown;
    for (TipMessageItem *tip : form->findChildren<TipMessageItem *>())
        if (tip->isVisible())
            shown[tip->objectName()] = tip->text();
    return shown;
}

int state(QWidget *form, const char *field)
{
    // Asks for the MultiStateLineEdit class where type() asks only for QLineEdit, because the
    // error look belongs to the derived class.
    return child<velui::MultiStateLineEdit>(form, field)->lineEditState();
}

// One change to an otherwise valid form and what validate() must then show. An empty tip means
// that validation must pass, and message is then not read. An empty errorField leaves the look of
// the fields unchecked; it does not assert that none of them is marked.
struct FieldCase {
    const char *field;
    QString text;
    const char *tip;        // "" when the form passes
    const char *message;
    const char *errorField; // field in the error look, "" none
};

// Each case starts from the valid values and changes one field.
void runCases(QWidget *form, const std::function<bool()> &validate, const std::function<void()> &clearErrors,
              const QList<QPair<const char *, QString>> &valid, const std::vector<FieldCase> &cases)
{
    // The form has to be visible before the first case, or shownTips() would find nothing and
    // every failing case would report a missing tip.
    form->show();
    for (const FieldCase &c : cases) {
        // All valid values are typed again for each case, which undoes the change the case before
        // it made. After the last case that change stays in the form, so code following runCases()
        // starts from it.
        for (const auto &v : valid)
            type(form, v.first, v.second);
        type(form, c.field, c.text);
        // Typing alone can raise a tip, as the address field does for a hopeless text. Clearing
        // after the typing makes sure that the tips compared below come from validate().
        clearErrors();
        const bool passed = validate();
        const std::string label = std::string(c.field) + "=" + c.text.toStdString();
        EXPECT_EQ(passed, c.tip[0] == '\0') << label;
        // The complete map is compared, so a second tip beside the expected one fails the case as
        // well as a missing one, and a passing case must show none.
        QMap<QString, QString> expected;
        if (c.tip[0])
            expected[QString::fromLatin1(c.tip)] = QString::fromUtf8(c.message);
        EXPECT_EQ(shownTips(form), expected) << label;
        if (c.errorField[0]) {
            EXPECT_EQ(state(form, c.errorField), velui::MultiStateLineEdit::ErrorState) << label;
        }
    }
}

// Runs the address form through its limits from both sides: ports 1999 and 2000, flow control 31
// and 32. Latin-1 letters such as é and ä pass in the login fields, while € and Chinese characters
// do not.
TEST(SingleIPWidget, ChecksEachFieldInTurn)
{
    SingleIPWidget form;
    const QList<QPair<const char *, QString>> valid = {
        {"editDeviceName", field("Gate")}, {"editIP", field("192.0.2.10")}, {"editPort", field("8000")},
        {"editUserName", field("admin")}, {"editPassword", field("pw")}, {"deviceStreamCtrlLineEdit", QString()}};
    const char *flowMessage = "Flow control can not be smaller than 32, or input nothing do not limit the speed.";
    const char *latin1Message = "Only Latin-1 characters can be stored in this field.";
    // The lambdas hide the form's class from runCases(), so the same routine serves the range
    // form, which has its own validate() and clearErrors().
    runCases(&form, [&] { return form.validate(); }, [&] { form.clearErrors(); }, valid,
             {{"editDeviceName", QString(), "deviceNameErrorFrame", "The device name cannot be empty.", "editDeviceName"},
              {"editIP", QString(), "ipErrorFrame", "The IP address cannot be empty.", "editIP"},
              {"editIP", field("192.0.2"), "ipErrorFrame", "The IP address is invalid.", "editIP"},
              {"editPort", QString(), "portErrorFrame", "Device port ranges [2000~65535].", "editPort"},
              {"editPort", field("1999"), "portErrorFrame", "Device port ranges [2000~65535].", "editPort"},
              {"editPort", field("2000"), "", "", ""},
              {"editPort", field("65535"), "", "", ""},
              {"editUserName", QString(), "usernameErrorFrame", "User name cannot be empty.", "editUserName"},
              // The login is kept as Latin-1: another character would be a '?'.
              {"editUserName", field("操作员"), "usernameErrorFrame", latin1Message, "editUserName"},
              {"editUserName", field("opérateur"), "", "", ""},
              {"editPassword", QString(), "pwdErrorFrame", "Password cannot be empty.", "editPassword"},
              {"editPassword", field("pw€"), "pwdErrorFrame", latin1Message, "editPassword"},
              {"editPassword", field("pässwort"), "", "", ""},
              {"deviceStreamCtrlLineEdit", field("31"), "flowCtrlErrorFrame", flowMessage, ""},
              {"deviceStreamCtrlLineEdit", field("32"), "", "", ""},
              {"deviceStreamCtrlLineEdit", field("99999"), "", "", ""}});

    // Only the first problem shows.
    type(&form, "editDeviceName", QString());
    // With the name and the address both empty, validate() has two problems to choose from and
    // must stop at the name.
    type(&form, "editIP", QString());
    form.clearErrors();
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(shownTips(&form).keys(), QStringList{field("deviceNameErrorFrame")});
    // A press in the field takes the tip away.
    QTest::mouseClick(child<QLineEdit>(&form, "editDeviceName"), Qt::LeftButton);
    EXPECT_TRUE(shownTips(&form).isEmpty());
    EXPECT_EQ(state(&form, "editDeviceName"), velui::MultiStateLineEdit::NormalState);

    // The entry: the name as typed, the address trimmed, no limit as -1.
    type(&form, "editDeviceName", field(" Gate "));
    type(&form, "editIP", field("192.0.2.10"));
    // The last case of the table left 99999 in this field. It is emptied here so that the entry
    // shows how "no limit" is handed on. The port was not touched since then and is still the
    // valid 8000.
    type(&form, "deviceStreamCtrlLineEdit", QString());
    ADD_DEVICE_INFO entry;
    // In address mode getDeviceInfo() must leave Domain alone, so a marker is put there beforehand
    // and looked for afterwards.
    entry.Domain = field("kept");
    ASSERT_TRUE(form.getDeviceInfo(entry));
    EXPECT_EQ(entry.DeviceName, field(" Gate "));
    EXPECT_EQ(entry.DeviceIP, field("192.0.2.10"));
    EXPECT_EQ(entry.Domain, field("kept"));
    EXPECT_EQ(entry.Port, 8000);
    EXPECT_EQ(entry.FlowCtrlValue, -1);
}

// The address field takes every key, so it holds what was typed; text that
// cannot become an address is marked at once, and only a whole address
// passes: no address goes on that was not typed.
TEST(SingleIPWidget, TheAddressFieldNeverYieldsAnAddressThatWasNotTyped)
{
    SingleIPWidget form;
    form.show();
    // Only the name and the password are filled in. The user name and the port are left as the
    // form brings them, and the passing cases below rely on those being acceptable.
    type(&form, "editDeviceName", field("Gate"));
    type(&form, "editPassword", field("pw"));
    const struct {
        const char *typed;
        bool markedWhileTyping;
        bool passes;
    } cases[] = {
        {"192.0.2.10", false, true},
        {"300.1.2.3", true, false},
        {"1921.168.1.1", true, false},
        {"10.0.0.01", true, false},
        {"1.2.3.4.5", true, false},
        {"10.0.x.1", true, false},
        {"10.0.2", false, false},
        {"0.0.0.0", false, true},
        {"255.255.255.255", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        form.clearErrors();
        type(&form, "editIP", field(c.typed));
        EXPECT_EQ(child<QLineEdit>(&form, "editIP")->text(), field(c.typed));
        const QMap<QString, QString> marked{{field("ipErrorFrame"), field("The IP address is invalid.")}};
        EXPECT_EQ(shownTips(&form), (c.markedWhileTyping ? marked : QMap<QString, QString>()));
        EXPECT_EQ(state(&form, "editIP") == velui::MultiStateLineEdit::ErrorState, c.markedWhileTyping);
        // Removes the mark that the typing left, so that the tip checked in the failing branch was
        // put up by validate() itself.
        form.clearErrors();
        EXPECT_EQ(form.validate(), c.passes);
        if (c.passes) {
            ADD_DEVICE_INFO entry;
            form.getDeviceInfo(entry);
            EXPECT_EQ(entry.DeviceIP, field(c.typed));
        } else {
            EXPECT_EQ(shownTips(&form), (QMap<QString, QString>{{field("ipErrorFrame"), field("The IP address is invalid.")}}));
        }
    }
    // Mending the text takes the mark away as the user types.
    type(&form, "editIP", field("300"));
    EXPECT_EQ(state(&form, "editIP"), velui::MultiStateLineEdit::ErrorState);
    // Backspace turns "300" into "30", which can again be the start of an address, so the mark has
    // to go without any call to validate().
    QTest::keyClick(child<QLineEdit>(&form, "editIP"), Qt::Key_Backspace);
    EXPECT_NE(state(&form, "editIP"), velui::MultiStateLineEdit::ErrorState);
    EXPECT_TRUE(shownTips(&form).isEmpty());

    // A message under a field does not move the fields below it.
    form.resize(500, 600);
    form.clearErrors();
    // Layouts settle through posted events. Without this the position read next could date from
    // before the resize, and the comparison at the end would say nothing about the tip.
    QApplication::processEvents();
    const int portAt = child<QLineEdit>(&form, "editPort")->y();
    type(&form, "editIP", QString());
    EXPECT_FALSE(form.validate());
    // Gives the layout the chance to react to the new tip before the port field's position is read
    // again.
    QApplication::processEvents();
    EXPECT_EQ(shownTips(&form).keys(), QStringList{field("ipErrorFrame")});
    EXPECT_EQ(child<QLineEdit>(&form, "editPort")->y(), portAt);

    // The range form's address fields do the same.
    IPSegmentWidget range;
    // The range form must be shown too, otherwise its tips would not count as visible.
    range.show();
    type(&range, "editStartIP", field("300.1.2.3"));
    EXPECT_EQ(child<QLineEdit>(&range, "editStartIP")->text(), field("300.1.2.3"));
    EXPECT_EQ(shownTips(&range), (QMap<QString, QString>{{field("startIpErrorFrame"), field("The IP address is invalid.")}}));
}

// Mode 2 turns the same form into the domain form: editIP then holds a host name, but its error
// frame keeps the name ipErrorFrame. A name without any dot, such as localhost, is accepted, while
// a slash, an inner blank or a leading hyphen is not.
TEST(SingleIPWidget, DomainModeTakesOnlyHostNames)
{
    SingleIPWidget form;
    form.setMode(2);
    EXPECT_EQ(child<QLabel>(&form, "labelIP")->text(), field("Domain Mode"));
    const QList<QPair<const char *, QString>> valid = {
        {"editDeviceName", field("Gate")}, {"editIP", field("gate.example")}, {"editPort", field("8000")},
        {"editUserName", field("admin")}, {"editPassword", field("pw")}, {"deviceStreamCtrlLineEdit", QString()}};
    runCases(&form, [&] { return form.validate(); }, [&] { form.clearErrors(); }, valid,
             {{"editIP", QString(), "ipErrorFrame", "Domain can not be empty.", "editIP"},
              {"editIP", field("gate/../x"), "ipErrorFrame", "The domain name is invalid.", "editIP"},
              {"editIP", field("gate example"), "ipErrorFrame", "The domain name is invalid.", "editIP"},
              {"editIP", field("-gate.example"), "ipErrorFrame", "The domain name is invalid.", "editIP"},
              {"editIP", field("localhost"), "", "", ""}});
    // 70 letters are typed and only 64 arrive, so the length is limited during typing and needs no
    // message.
    type(&form, "editIP", QString(70, QLatin1Char('a')));
    EXPECT_EQ(child<QLineEdit>(&form, "editIP")->text().size(), 64);
    // Blanks around the name can be typed and are trimmed on the way out. In this mode the text
    // goes to Domain and DeviceIP stays empty, because getDeviceInfo() does not resolve the name.
    type(&form, "editIP", field(" gate.example "));
    ADD_DEVICE_INFO entry;
    form.getDeviceInfo(entry);
    EXPECT_EQ(entry.Domain, field("gate.example"));
    EXPECT_TRUE(entry.DeviceIP.isEmpty());
}

TEST(IPSegmentWidget, ChecksTheRangeAndMakesOneEntryPerAddress)
{
    IPSegmentWidget form;
    const QList<QPair<const char *, QString>> valid = {
        {"editStartIP", field("192.0.2.10")}, {"editEndIP", field("192.0.2.12")}, {"editPort", field("8000")},
        {"editUserName", field("admin")}, {"editPassword", field("pw")}, {"deviceStreamCtrlLineEdit", QString()}};
    runCases(&form, [&] { return form.validate(); }, [&] { form.clearErrors(); }, valid,
             {{"editStartIP", QString(), "startIpErrorFrame", "The IP address cannot be empty.", "editStartIP"},
              {"editStartIP", field("192.0.2"), "startIpErrorFrame", "The IP address is invalid.", "editStartIP"},
              {"editEndIP", QString(), "ipErrorFrame", "The IP address cannot be empty.", "editEndIP"},
              {"editEndIP", field("192.1.2.10"), "ipErrorFrame",
               "The first 2 decimal numbers of the two IP addresses should be the same.", ""},
              {"editEndIP", field("192.0.2.9"), "ipErrorFrame",
               "The end IP address cannot be smaller than the start IP address.", ""},
              {"editEndIP", field("192.0.6.10"), "ipErrorFrame",
               "The IP segment holds 1025 addresses; at most 1024 devices can be added.", ""},
              {"editEndIP", field("192.0.6.9"), "", "", ""},
              {"editPort", field("70000"), "portErrorFrame", "Device port ranges [2000~65535].", "editPort"},
              {"editUserName", QString(), "usernameErrorFrame", "User name cannot be empty.", "editUserName"},
              {"editPassword", QString(), "pwdErrorFrame", "Password cannot be empty.", "editPassword"},
              {"deviceStreamCtrlLineEdit", field("31"), "flowCtrlErrorFrame",
               "Flow control can not be smaller than 32, or input nothing do not limit the speed.", ""}});

    // A stale range message goes once the addresses are right.
    type(&form, "editEndIP", field("192.0.2.9"));
    form.clearErrors();
    EXPECT_FALSE(form.validate());
    // There is no clearErrors() after this, so the old range message has to disappear through the
    // typing or the next validate().
    type(&form, "editEndIP", field("192.0.3.5"));
    type(&form, "editPort", field("1"));
    EXPECT_FALSE(form.validate());
    // The flow control field still holds the 31 from the last table case, but the port is checked
    // before it, so the port's tip stands alone.
    EXPECT_EQ(shownTips(&form).keys(), QStringList{field("portErrorFrame")});
    QTest::mouseClick(child<QLineEdit>(&form, "deviceStreamCtrlLineEdit"), Qt::LeftButton);
    QTest::mouseClick(child<QLineEdit>(&form, "editPort"), Qt::LeftButton);
    EXPECT_TRUE(shownTips(&form).isEmpty());

    type(&form, "editStartIP", field("192.0.2.200"));
    type(&form, "editPort", field("8001"));
    // Replaces the 31 left by the table, which would otherwise make the next validate() fail.
    type(&form, "deviceStreamCtrlLineEdit", field("64"));
    ASSERT_TRUE(form.validate());
    QVector<ADD_DEVICE_INFO> entries;
    form.collectDevices(entries);
    ASSERT_EQ(entries.size(), 56 + 6);
    EXPECT_EQ(entries.first().DeviceName, field("192.0.2.200"));
    EXPECT_EQ(entries.first().DeviceIP, field("192.0.2.200"));
    EXPECT_EQ(entries.last().DeviceName, field("192.0.3.5"));
    EXPECT_EQ(entries.last().Port, 8001);
    EXPECT_EQ(entries.last().FlowCtrlValue, 64);

    // Start and end are now equal, which is a valid range of one address, since the end is
    // included.
    type(&form, "editEndIP", field("192.0.2.200"));
    entries.clear();
    ASSERT_TRUE(form.validate());
    form.collectDevices(entries);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().DeviceName, field("192.0.2.200"));
}

// A temporary folder with a helper to fill it; the folder and its files are deleted together with
// the object. Tests that need the files must keep it alive as long as they use the paths.
struct CsvFiles {
    QString write(const char *name, const QByteArray &content)
    {
        // Writing to a name again truncates the old file, which tests use to mend a file under the
        // same path. The local QFile closes when the function returns, so the content is complete
        // on disk before the caller gets the path.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QTemporaryDir dir;
};

// validate() looks only at the path and the first line, while the rows are read in
// collectDevices(). A first line of five commas passes, so the number of fields decides and not
// their titles.
TEST(CsvDeviceWidget, ChecksThePathAndTheHeaderLine)
{
    velui::testing::ScopedHook hook;
    CsvFiles files;
    CsvDeviceWidget form;
    form.show();
    auto *path = child<velui::PathComboBox>(&form, "pathComboBox");
    auto *error = child<TipMessageItem>(&form, "errorFrame");
    // One slash and 259 letters make 260 characters, the longest path that gets past the length
    // check. It then fails because no such file exists, whereas one character more is refused for
    // its length.
    const QString longPath = QStringLiteral("/") + QString(259, QLatin1Char('x'));
    struct Case {
        QString path;
        const char *message;
    };
    // The files are written while this table is built, so every path in it is ready before the
    // loop starts. The folder itself is one of the cases: it exists but is not a file.
    const Case cases[] = {
        {QString(), "The file path cannot be empty."},
        {longPath + QLatin1Char('x'), "The file path is too long."},
        {longPath, "The file path is incorrect."},
        {files.dir.path(), "The file path is incorrect."},
        {files.write("five.csv", ",,,,\nA,127.0.0.1,8000,admin,pw\n"), "Incorrect file content."},
        {files.write("seven.csv", "a,b,c,d,e,f,g\n"), "Incorrect file content."},
        // Six parts, but a first line no header has: it is not read to its end.
        {files.write("endless.csv", "a,b,c,d,e," + QByteArray(1 << 20, 'x') + "\n"), "Incorrect file content."},
        {files.write("six.csv", ",,,,,\r\n"), ""},
        {files.write("header.csv", "DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\n"), ""},
    };
    for (const Case &c : cases) {
        path->setEditText(c.path);
        form.clearErrors();
        EXPECT_EQ(form.validate(), c.message[0] == '\0') << qPrintable(c.path.left(40));
        EXPECT_EQ(error->isVisible(), c.message[0] != '\0');
        if (c.message[0]) {
            EXPECT_EQ(error->text(), field(c.message));
            EXPECT_TRUE(path->errorState());
        }
    }
    // Focusing the path takes the message away.
    path->setEditText(QString());
    // Puts the message up again with an empty path, so that there is something for the focus and
    // the click to remove.
    EXPECT_FALSE(form.validate());
    path->setFocus();
    QApplication::processEvents();
    form.activateWindow();
    QTest::mouseClick(path->lineEdit(), Qt::LeftButton);
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(path->errorState());

    // A file the reader cannot read: its reason shows and nothing is taken.
    const QString gone = files.write("gone.csv", "DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\n");
    path->setEditText(gone);
    ASSERT_TRUE(form.validate());
    // The file is removed between the two steps on purpose. validate() has already accepted it, so
    // collectDevices() is the one that has to notice and report the failure.
    QFile::remove(gone);
    // Starts with one entry in the list; a failed collectDevices() must leave the list at that
    // size.
    QVector<ADD_DEVICE_INFO> out(1);
    EXPECT_FALSE(form.collectDevices(out));
    EXPECT_EQ(out.size(), 1);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), field("Open the file failed."));

    // A message of two lines shows both, in a form as narrow as the panel's.
    const QString unclosed = files.write("unclosed.csv", "DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\n\"North,x\n");
    // The narrow width forces the message to wrap. Its cause is a quote that is opened in the
    // second line and never closed, which validate() cannot see because the header is fine.
    form.resize(560, 300);
    path->setEditText(unclosed);
    ASSERT_TRUE(form.validate());
    EXPECT_FALSE(form.collectDevices(out));
    QApplication::processEvents();
    auto *text = error->findChild<QLabel *>(QStringLiteral("textLabel"));
    ASSERT_NE(text, nullptr);
    // heightForWidth() is the height the wrapped text needs at the label's present width; a
    // smaller label would cut off a line. The events processed above let the layout apply the new
    // text first.
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
}

TEST(CsvDeviceWidget, TheTemplateReadsBack)
{
    velui::testing::ScopedHook hook;
    CsvFiles files;
    CsvDeviceWidget form;
    auto *exportButton = child<QPushButton>(&form, "exportButton");
    const QString path = files.dir.filePath(QStringLiteral("template.csv"));

    // The answer has to be queued before the click, because the click runs the whole export,
    // including the file dialog, before it returns.
    velui::testing::pushFileAnswer(path);
    exportButton->click();
    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{field("Export successful.")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    EXPECT_TRUE(content.startsWith("DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\n"));
    // The template ends with an empty line. The reader must skip it, which the single entry
    // expected below confirms.
    EXPECT_TRUE(content.endsWith("\n\n"));
    CSVController reader;
    QVector<ADD_DEVICE_INFO> entries;
    ASSERT_TRUE(reader.importFile(entries, path));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].DeviceName, field("DeviceName"));
    EXPECT_EQ(entries[0].Port, 8000);
    EXPECT_EQ(entries[0].Username, field("admin"));
    EXPECT_EQ(entries[0].FlowCtrlValue, 1000);
    EXPECT_TRUE(velui::ParseIp4(entries[0].DeviceIP));
    // ... and passes the form's checks of every row.
    child<velui::PathComboBox>(&form, "pathComboBox")->setEditText(path);
    ASSERT_TRUE(form.validate());
    // The list still holds the row the reader delivered; emptied here, its size afterwards speaks
    // for the form's own import alone.
    entries.clear();
    ASSERT_TRUE(form.collectDevices(entries)) << child<TipMessageItem>(&form, "errorFrame")->text().toStdString();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Password, field("pluvo86203"));

    // An existing file: kept when the user declines, replaced when he agrees.
    velui::testing::clearRecords();
    // The same name as the exported file, so the template is overwritten with a short text that is
    // easy to tell apart from it.
    files.write("template.csv", "old");
    velui::testing::pushFileAnswer(path);
    // Answer 0 declines the question about replacing the file and answer 1 further down agrees.
    // The file answer comes first in both rounds, since the question depends on the chosen name.
    velui::testing::pushAnswer(0);
    exportButton->click();
    EXPECT_EQ(velui::testing::texts(Kind::Question), QStringList{field("The file name has been used; replace it?")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    file.close();
    velui::testing::pushFileAnswer(path);
    velui::testing::pushAnswer(1);
    exportButton->click();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared with the bytes of the first export, so a replaced file must hold the template
    // alone, with nothing left over from the old text.
    EXPECT_EQ(file.readAll(), content);
    file.close();

    velui::testing::clearRecords();
    // This path has 5 + 214 + 4 = 223 characters. The export refuses it although the import check
    // lets paths of up to 260 characters through, so the two limits must not be taken for one.
    velui::testing::pushFileAnswer(QStringLiteral("/tmp/") + QString(214, QLatin1Char('t')) + QStringLiteral(".csv"));
    exportButton->click();
    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{field("Export failed:The file path is too long.")});
}

// Every row passes the address form's checks, or the file is refused with a
// message that names the row and the field, and nothing is taken from it.
TEST(CsvDeviceWidget, EveryRowPassesTheAddressFormsChecksOrNothingIsTaken)
{
    velui::testing::ScopedHook hook;
    CsvFiles files;
    CsvDeviceWidget form;
    form.show();
    auto *path = child<velui::PathComboBox>(&form, "pathComboBox");
    auto *error = child<TipMessageItem>(&form, "errorFrame");
    const QByteArray header = "DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\r\n";
    // A good row, with one field replaced.
    auto row = [](int column, const QByteArray &text) {
        QList<QByteArray> fields = {"Gate", "192.0.2.10", "8000", "admin", "pw", "64"};
        // The column counts from 0 while the messages count from 1: row(2, "abc") spoils the port,
        // reported as column 3. The text is inserted as it is, without quoting, so a case that
        // wants quotes brings them along.
        fields[column] = text;
        return fields.join(',') + "\r\n";
    };
    const char *port = "Row 2, column 3 (Port): Device port ranges [2000~65535].";
    const char *flowRange = "Row 2, column 6 (FlowControl(KB/S)): Flow control ranges [32~99999]; leave it empty "
                            "for no limit.";
    const char *flowSmall = "Row 2, column 6 (FlowControl(KB/S)): Flow control can not be smaller than 32, or "
                            "input nothing do not limit the speed.";
    const char *latin1 = "Row 2, column 5 (Password): Only Latin-1 characters can be stored in this field.";
    struct Case {
        QByteArray rows;
        const char *message;
    };
    // A flow control that is no number gets the same message as one that is too small; only one
    // above 99999 gets the range message. Lengths are tried one past the limit: 33 characters for
    // the name, 17 for the password. In the last case the byte E9 is followed by a comma, which
    // neither UTF-8 nor GB18030 allows, so the text cannot be decoded at all.
    const Case cases[] = {
        {row(2, "abc"), port},
        {row(2, "70000"), port},
        {row(2, "-5"), port},
        {row(2, "1999"), port},
        {row(5, "xyz"), flowSmall},
        {row(5, "31"), flowSmall},
        {row(5, "100000"), flowRange},
        {row(1, "999.1.1.1"), "Row 2, column 2 (Ip): The IP address is invalid."},
        {row(1, "\"not an ip\""), "Row 2, column 2 (Ip): The IP address is invalid."},
        {row(1, ""), "Row 2, column 2 (Ip): The IP address cannot be empty."},
        {row(0, ""), "Row 2, column 1 (DeviceName): The device name cannot be empty."},
        {row(0, QByteArray(33, 'n')),
         "Row 2, column 1 (DeviceName): The device name may have at most 32 characters, none of them a control "
         "character."},
        {row(3, ""), "Row 2, column 4 (Admin): User name cannot be empty."},
        {row(3, "ad:min"),
         "Row 2, column 4 (Admin): The user name may have at most 32 characters, none of them \" / * : < > ? \\ "
         "or |."},
        {row(4, ""), "Row 2, column 5 (Password): Password cannot be empty."},
        {row(4, QByteArray(17, 'p')),
         "Row 2, column 5 (Password): The password may have at most 16 characters, none of them a control "
         "character."},
        // 密码 in GBK: read right, but a device's password is Latin-1 text.
        {row(4, "\xc3\xdc\xc2\xeb"), latin1},
        {row(4, "\xe5\xaf\x86\xe7\xa0\x81"), latin1},
        // The row is named by its line, blank lines counted.
        {row(5, "") + "\r\n" + row(2, "0"), "Row 4, column 3 (Port): Device port ranges [2000~65535]."},
        // The reader's own refusals name the row too.
        {row(5, "") + "Short,192.0.2.11,8000,admin\r\n",
         "Row 3 is incomplete: a device needs at least 5 fields (name, IP address, port, user name, password)."},
        {row(0, "Caf\xe9"),
         "Row 2 is neither UTF-8 nor GB18030 text. Save the file as UTF-8 and import it again."},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString file = files.write(qPrintable(QStringLiteral("case%1.csv").arg(++n)), header + c.rows);
        path->setEditText(file);
        form.clearErrors();
        // The header is good in every case, so validate() has to pass and the refusal must come
        // from collectDevices(). If this failed, the checks after it would test the wrong step.
        ASSERT_TRUE(form.validate()) << n;
        QVector<ADD_DEVICE_INFO> out(1);
        // A marked entry shows more than the size does: the list must not have been emptied and
        // refilled either.
        out[0].DeviceName = field("kept");
        EXPECT_FALSE(form.collectDevices(out)) << n;
        ASSERT_EQ(out.size(), 1) << n;
        EXPECT_EQ(out[0].DeviceName, field("kept")) << n;
        EXPECT_TRUE(error->isVisible()) << n;
        EXPECT_EQ(error->text(), field(c.message)) << n;
    }

    // What the form takes passes: the limits themselves, a missing or blank
    // flow control, Latin-1 text, an address with blanks around it; and a
    // GBK name in a file of its own.
    const QByteArray good = header + row(2, "2000") + "\r\n" + row(2, "65535") + row(5, "32") + row(5, "99999") +
                            "Five,192.0.2.12,8000,admin,pw\r\n" + row(5, "\"  \"") + ",,,,,\r\n" +
                            row(4, "p\xc3\xa4sswort") + row(1, "\" 192.0.2.13 \"");
    // Kept apart from the other rows because those contain UTF-8 text. The bytes B4 F3 C3 C5 are
    // not valid UTF-8, so this file has to be recognised as the other encoding as a whole.
    const QByteArray gbk = header + row(0, "\xb4\xf3\xc3\xc5");
    QVector<ADD_DEVICE_INFO> out, gate;
    // Each file goes with the list it fills. The counter n runs on from the loop above, so the
    // file names stay distinct.
    for (const auto &file : {qMakePair(good, &out), qMakePair(gbk, &gate)}) {
        path->setEditText(files.write(qPrintable(QStringLiteral("good%1.csv").arg(++n)), file.first));
        form.clearErrors();
        ASSERT_TRUE(form.validate());
        ASSERT_TRUE(form.collectDevices(*file.second)) << error->text().toStdString();
        EXPECT_FALSE(error->isVisible());
    }
    // Ten lines follow the header, but the blank one and the one made of commas are skipped, which
    // leaves eight devices. The indexes below count devices, not lines: out[4] is the row with
    // five fields and out[5] the one whose flow control is two quoted blanks.
    ASSERT_EQ(out.size(), 8);
    EXPECT_EQ(out[0].Port, 2000);
    EXPECT_EQ(out[1].Port, 65535);
    EXPECT_EQ(out[3].FlowCtrlValue, 99999);
    EXPECT_EQ(out[4].FlowCtrlValue, -1);
    EXPECT_EQ(out[5].FlowCtrlValue, -1);
    EXPECT_EQ(out[6].Password, QStringLiteral("p\u00e4sswort"));
    EXPECT_EQ(out[7].DeviceIP, field("192.0.2.13"));
    ASSERT_EQ(gate.size(), 1);
    EXPECT_EQ(gate[0].DeviceName, QStringLiteral("\u5927\u95e8"));
    EXPECT_EQ(gate[0].Password, field("pw"));
}

// The save dialog opens in the folder chosen last while it exists, else in
// the home folder; a name without ".csv" gets it (any case counts).
TEST(CsvDeviceWidget, TheTemplateDialogStartsInTheLastFolderOrHomeAndAddsTheExtension)
{
    velui::testing::ScopedHook hook;
    CsvDeviceWidget form;
    auto *exportButton = child<QPushButton>(&form, "exportButton");
    const QString proposed = field("Template");
    // Exports to the given path and returns the path the save dialog proposed at its opening,
    // which the test hook records as the icon of a File entry. The records are cleared first, so
    // the first entry belongs to this export.
    auto exportAs = [&](const QString &path) {
        velui::testing::clearRecords();
        velui::testing::pushFileAnswer(path);
        exportButton->click();
        EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{field("Export successful.")});
        const QStringList starts = velui::testing::icons(Kind::File);
        return starts.isEmpty() ? QString() : starts.first();
    };
    QString gone;
    {
        // The inner block ends the life of the temporary folder while the form lives on; its path
        // is saved in "gone" for the check after the block.
        CsvFiles files;
        gone = files.dir.path();
        // The proposal of this first export is not checked, as no folder has been chosen in this
        // test yet. It only sets the last folder for the exports that follow.
        exportAs(files.dir.filePath(QStringLiteral("first.csv")));
        const struct {
            const char *answer;
            const char *written;
        } names[] = {{"plain", "plain.csv"}, {"upper.CSV", "upper.CSV"}, {"done.csv", "done.csv"}};
        for (const auto &name : names) {
            EXPECT_EQ(exportAs(files.dir.filePath(QString::fromLatin1(name.answer))),
                      QDir(files.dir.path()).filePath(proposed));
            EXPECT_TRUE(QFile::exists(files.dir.filePath(QString::fromLatin1(name.written)))) << name.written;
        }
        // The exact list shows that no stray "plain" was written and that "upper.CSV" did not
        // receive a second extension.
        EXPECT_EQ(QDir(files.dir.path()).entryList(QDir::Files),
                  (QStringList{"done.csv", "first.csv", "plain.csv", "upper.CSV"}));
    }
    // The folder is gone: the home folder.
    ASSERT_FALSE(QFileInfo::exists(gone));
    // The export needs an existing folder to succeed, so a new one is made. Its own location plays
    // no part in the proposal, which is fixed before the answer is given.
    CsvFiles other;
    EXPECT_EQ(exportAs(other.dir.filePath(QStringLiteral("t.csv"))), QDir(QDir::homePath()).filePath(proposed));
}

// A disk that fills up while the template is written: the failure is shown,
// no cut-off file stays, and the file it was to replace is left as it was.
TEST(CsvDeviceWidget, ATemplateThatCannotBeWrittenCompletelyFailsAndLeavesNoFile)
{
    velui::testing::ScopedHook hook;
    CsvFiles files;
    CsvDeviceWidget form;
    const QString path = files.write("template.csv", "old");
    velui::testing::pushFileAnswer(path);
    velui::testing::pushAnswer(1);
    {
        // 20 bytes are fewer than the template's header line alone, so the write cannot complete.
        // The limit holds only inside this block and is lifted before the results are examined.
        harbrook_test::FileSizeLimit full(20);
        // Without a working limit the export would succeed and the checks below would fail for a
        // misleading reason, so the test stops here.
        ASSERT_TRUE(full.ok());
        child<QPushButton>(&form, "exportButton")->click();
    }
    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{field("Export failed.")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    // Hidden files are listed too, so a temporary file with a leading dot would also be found.
    EXPECT_EQ(QDir(files.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"template.csv"});
}

// The add panel as the main window uses it: reset, show, fill, OK, pull.
struct Panel {
    Panel()
    {
        panel.resize(640, 700);
        panel.reset();
        panel.show();
        // The signal carries no data, so the receiver pulls the list and the mode while handling
        // it. Qt calls slots in the order they were connected: a test that connects its own slot
        // after building a Panel finds devices and mode already filled.
        QObject::connect(&panel, &AddDeviceWidget::signalImportDevice, [this] {
            ++confirmed;
            panel.getDevices(devices, mode);
        });
    }
    QWidget *form(const char *name) { return panel.findChild<QWidget *>(QString::fromLatin1(name)); }
    void choose(const char *radio) { child<QRadioButton>(&panel, radio)->click(); }
    // click() does nothing on a disabled button, just as a user's press would, so the tests can
    // tell whether the panel still accepts a confirmation.
    void ok() { child<QPushButton>(&panel, "m_okBtn")->click(); }

    AddDeviceWidget panel;
    int confirmed = 0;
    QVector<ADD_DEVICE_INFO> devices;
    int mode = -1;
};

TEST(AddDeviceWidget, ModesKeepTheirFormsAndOneConfirmationSendsOneList)
{
    velui::testing::ScopedHook hook;
    Panel p;
    AddModeWidget *modes = p.panel.modeWidget();
    EXPECT_TRUE(modes->addressForm()->isVisible());
    type(modes->addressForm(), "editDeviceName", field("Gate"));
    p.ok();
    // Only the name is filled in, so the missing address must hold the confirmation back.
    EXPECT_EQ(p.confirmed, 0);
    EXPECT_FALSE(shownTips(modes->addressForm()).isEmpty());

    p.choose("radioIPSegment");
    EXPECT_TRUE(modes->rangeForm()->isVisible());
    EXPECT_FALSE(modes->addressForm()->isVisible());
    type(modes->rangeForm(), "editStartIP", field("192.0.2.1"));
    p.choose("radioIP");
    // Typed text stays, the error tips of the form shown go.
    EXPECT_EQ(child<QLineEdit>(modes->addressForm(), "editDeviceName")->text(), field("Gate"));
    EXPECT_TRUE(shownTips(modes->addressForm()).isEmpty());
    p.choose("radioIPSegment");
    EXPECT_EQ(child<QLineEdit>(modes->rangeForm(), "editStartIP")->text(), field("192.0.2.1"));
    p.choose("radioIP");

    type(modes->addressForm(), "editIP", field("192.0.2.7"));
    type(modes->addressForm(), "editUserName", field("operator"));
    type(modes->addressForm(), "editPort", field("9000"));
    type(modes->addressForm(), "editPassword", field("pw"));
    p.ok();
    // The second press stands for an impatient double click. It must not send the list again; the
    // button is expected to be usable once more after the panel has been reopened.
    p.ok();
    EXPECT_EQ(p.confirmed, 1);
    EXPECT_EQ(p.mode, 0);
    ASSERT_EQ(p.devices.size(), 1);
    EXPECT_EQ(p.devices[0].DeviceIP, field("192.0.2.7"));

    // Shown again: the address form, emptied but for the user name and port.
    p.choose("radioDomainMode");
    // The domain form is selected at this point, so reopening has to switch back to the address
    // form and not merely keep it.
    p.panel.hide();
    p.panel.show();
    EXPECT_TRUE(child<QPushButton>(&p.panel, "m_okBtn")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&p.panel, "radioIP")->isChecked());
    EXPECT_TRUE(modes->addressForm()->isVisible());
    EXPECT_TRUE(child<QLineEdit>(modes->addressForm(), "editDeviceName")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(modes->addressForm(), "editPassword")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(modes->addressForm(), "editUserName")->text(), field("operator"));
    EXPECT_EQ(child<QLineEdit>(modes->addressForm(), "editPort")->text(), field("9000"));

    // Domain mode resolves the name to a loopback address.
    p.choose("radioDomainMode");
    QWidget *domain = modes->domainForm();
    // The user name and the port are not typed, so the domain form must supply usable values
    // itself.
    type(domain, "editDeviceName", field("Local"));
    type(domain, "editIP", field("localhost"));
    type(domain, "editPassword", field("pw"));
    p.ok();
    EXPECT_EQ(p.confirmed, 2);
    EXPECT_EQ(p.mode, 4);
    ASSERT_EQ(p.devices.size(), 1);
    EXPECT_EQ(p.devices[0].Domain, field("localhost"));
    // Unlike the single form's getDeviceInfo(), the panel delivers a resolved address along with
    // the name. Only the start is compared, as any address of the 127 block is a loopback address.
    EXPECT_TRUE(p.devices[0].DeviceIP.startsWith(field("127."))) << qPrintable(p.devices[0].DeviceIP);
}

using FormsTest = StoreTest;

// A file with a row that is no device is refused in the panel and nothing
// reaches the page; mended, it imports every device; a list saved in GBK
// stores its names as they were written.
TEST_F(FormsTest, ACsvFileImportsTheRightDevicesThroughThePage)
{
    // The simulator stands in for three recorders, each with its password and number of channels.
    // The comma in the second password has to survive the quoting in the CSV file, or the login to
    // that recorder fails.
    RecorderSim sim(R"(
        device north password=pw analog=2
        device east password="p,w" analog=1
        device gate password=pw analog=1
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Yields "address,port" for a simulated recorder, ready to be placed between the name and the
    // user name of a row.
    auto at = [&](const char *device) {
        return QByteArray::fromStdString(sim.address(device)) + "," + QByteArray::number(sim.port(device));
    };
    CsvFiles files;
    const QByteArray header = "DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\n";
    const QByteArray north = "\"Gate, north\"," + at("north") + ",admin,pw,64\n";
    const QByteArray east = "Caf\xc3\xa9 \xe6\x9d\xb1," + at("east") + ",admin,\"p,w\",  \n";
    // The incomplete row stands between two good ones, so the test also shows that the good row
    // before it is not passed on.
    const QString path = files.write("devices.csv", header + north + "Short,127.0.0.1,9000,admin\n" + east);

    Panel p;
    p.choose("radioBatchImport");
    QTest::keyClicks(child<velui::PathComboBox>(&p.panel, "pathComboBox")->lineEdit(), path);
    p.ok();
    // The refusal happens inside the panel: no signal is sent, and the list the page would receive
    // is never pulled.
    EXPECT_EQ(p.confirmed, 0);
    auto *error = child<TipMessageItem>(&p.panel, "errorFrame");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith(field("Row 3 is incomplete"))) << error->text().toStdString();
    EXPECT_TRUE(child<QPushButton>(&p.panel, "m_okBtn")->isEnabled());

    // Mended: the short row gone, a blank one and one of empty fields instead.
    files.write("devices.csv", header + north + "\n,,,,,\n" + east);
    // The path in the field is unchanged, so this press has to read the file afresh instead of
    // using the result of the first attempt.
    p.ok();
    ASSERT_EQ(p.confirmed, 1);
    EXPECT_EQ(p.mode, 3);
    ASSERT_EQ(p.devices.size(), 2);

    DeviceManagementWidget page;
    // Called directly with what the panel delivered, which is the step a main window would take on
    // the import signal.
    page.importDevice(p.devices, p.mode);
    DeviceAddResultModel *rows = page.resultWidget()->model();
    ASSERT_EQ(rows->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(rows->item(r, DeviceAddResultModel::ResultColumn)->data(Qt::UserRole + 1).toInt(), 1) << r;

    const DEVICE_INFO *stored = g_dataCenter->device(static_cast<unsigned>(g_dataCenter->findDevice("Gate, north")));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->FlowCtrlValue, 64);
    // The file says nothing about channels. The count of 2 matches the simulated recorder, so it
    // shows that the import really reached that device.
    EXPECT_EQ(stored->ChannelCount, 2);
    stored = g_dataCenter->device(static_cast<unsigned>(g_dataCenter->findDevice("Caf\xc3\xa9 \xe6\x9d\xb1")));
    ASSERT_NE(stored, nullptr);
    // The flow control column of this row held two blanks, which means no limit and is stored as
    // -1.
    EXPECT_EQ(stored->FlowCtrlValue, -1);
    EXPECT_STREQ(stored->Password, "p,w");
    EXPECT_EQ(testenv::count("Device_Table"), 2);

    // 大门 in GBK, as a spreadsheet program on a Chinese system saves it.
    const QString gbk = files.write("gbk.csv", header + "\xb4\xf3\xc3\xc5," + at("gate") + ",admin,pw\r\n");
    // Reopening makes OK usable again but also returns to the address form, so the batch import
    // has to be chosen once more.
    p.panel.hide();
    p.panel.show();
    p.choose("radioBatchImport");
    QTest::keyClicks(child<velui::PathComboBox>(&p.panel, "pathComboBox")->lineEdit(), gbk);
    p.ok();
    ASSERT_EQ(p.confirmed, 2);
    page.importDevice(p.devices, p.mode);
    // The store is searched with the UTF-8 form of the name that the file held as GBK bytes, so
    // the text must have been converted and not copied byte by byte.
    stored = g_dataCenter->device(static_cast<unsigned>(g_dataCenter->findDevice("\xe5\xa4\xa7\xe9\x97\xa8")));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->ChannelCount, 1);
    EXPECT_EQ(testenv::count("Device_Table"), 3);
}

TEST(ModifyDeviceWidget, LoadsAndWritesTheRecord)
{
    velui::testing::ScopedHook hook;
    ModifyDeviceWidget panel;
    QSignalSpy update(&panel, &ModifyDeviceWidget::signalUpdateDevice);
    SingleIPWidget *form = panel.mainWidget()->form();

    // Only the fields set below are filled. The flow control keeps the value a new record has, and
    // the panel must show that as an empty field.
    std::unique_ptr<DEVICE_INFO> stored(new DEVICE_INFO);
    std::strcpy(stored->DeviceName, "Gate");
    std::strcpy(stored->DeviceIP, "192.0.2.7");
    stored->Port = 8000;
    std::strcpy(stored->Username, "admin");
    std::strcpy(stored->Password, "pw");
    panel.setDevice(*stored);
    panel.show();
    EXPECT_EQ(child<QLabel>(form, "labelIP")->text(), field("IP Mode"));
    EXPECT_TRUE(child<QLineEdit>(form, "deviceStreamCtrlLineEdit")->text().isEmpty());

    // A cleared name is refused; the tip is gone when the panel opens again.
    type(form, "editDeviceName", QString());
    child<QPushButton>(&panel, "m_okBtn")->click();
    EXPECT_EQ(update.count(), 0);
    EXPECT_EQ(shownTips(form).value(field("deviceNameErrorFrame")), field("The device name cannot be empty."));
    // Hiding and showing without another setDevice() keeps the record in the form, so only the tip
    // is expected to vanish.
    panel.hide();
    panel.show();
    EXPECT_TRUE(shownTips(form).isEmpty());

    type(form, "editDeviceName", field("Gate 2"));
    // One character more than the record keeps: the form accepts 32, and the record read back
    // below holds 31 of them as a terminated string.
    type(form, "editUserName", QString(32, QLatin1Char('u')));
    child<QPushButton>(&panel, "m_okBtn")->click();
    EXPECT_EQ(update.count(), 1);
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO);
    panel.getDevice(*record);
    EXPECT_STREQ(record->DeviceName, "Gate 2");
    EXPECT_EQ(record->ConnectMode, CONNECT_MODE_IP);
    EXPECT_STREQ(record->DeviceIP, "192.0.2.7");
    EXPECT_EQ(std::string(record->Username), std::string(31, 'u'));
    EXPECT_EQ(record->FlowCtrlValue, -1);
    // The panel does not know the number of channels, so its record says -1. The page's update has
    // to supply the real count.
    EXPECT_EQ(record->ChannelCount, -1);

    // A device reached through a resolve server is edited by its domain and
    // saved in domain mode with the resolved address.
    stored->ConnectMode = CONNECT_MODE_RESOLVE_SERVER;
    std::strcpy(stored->Domain, "localhost");
    stored->FlowCtrlValue = 128;
    panel.setDevice(*stored);
    EXPECT_EQ(child<QLabel>(form, "labelIP")->text(), field("Domain Mode"));
    EXPECT_EQ(child<QLineEdit>(form, "editIP")->text(), field("localhost"));
    EXPECT_EQ(child<QLineEdit>(form, "deviceStreamCtrlLineEdit")->text(), field("128"));
    // A new record, so that nothing written by the first getDevice() can satisfy the checks below.
    record.reset(new DEVICE_INFO);
    // Called without pressing OK: getDevice() reads the form directly and also resolves the domain
    // name to an address.
    panel.getDevice(*record);
    EXPECT_EQ(record->ConnectMode, CONNECT_MODE_DOMAIN);
    EXPECT_STREQ(record->Domain, "localhost");
    // rfind with position 0 is a test for the beginning of the string: it gives 0 only if the
    // address starts with "127.".
    EXPECT_EQ(std::string(record->DeviceIP).rfind("127.", 0), 0u) << record->DeviceIP;
    EXPECT_EQ(record->FlowCtrlValue, 128);
}

TEST_F(FormsTest, AModifyThroughThePanelChangesTheStoredDeviceAndKeepsItsPlansChannels)
{
    RecorderSim sim("device gate password=pw analog=3\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    DeviceManagementWidget page;
    page.importDevice({entry(field("Gate"), QString::fromStdString(sim.address("gate")), sim.port("gate"))}, 0);
    // The slot number serves as the device's ID in the plan below, so the import has to come first
    // and must have succeeded.
    const int slot = g_dataCenter->findDevice("Gate");
    ASSERT_GE(slot, 0);
    MANUAL_PLAN_INFO plan;
    std::strcpy(plan.GroupName, "Once");
    plan.FileStartTime = {2024, 1, 1, 0, 0, 0};
    plan.FileEndTime = {2024, 1, 2, 0, 0, 0};
    plan.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(slot), 3);
    // The plan is stored under number 4, which is where the memory copy and the camera table are
    // examined at the end of the test.
    ASSERT_EQ(g_dataCenter->addManualPlan(plan, 4), 0);

    // The main window's part: Modify on the row opens the panel with the
    // record; OK hands a fresh record filled by the panel to the page.
    ModifyDeviceWidget panel;
    // Connected to the outer widget although the signal is emitted on its main page further down,
    // so the test also covers the passing on from one to the other.
    QObject::connect(&page, &DeviceManagementWidget::signalModifyDevice,
                     [&](const DEVICE_INFO &d) { panel.setDevice(d); });
    QObject::connect(&panel, &ModifyDeviceWidget::signalUpdateDevice, [&] {
        std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO);
        panel.getDevice(*record);
        panel.hide();
        page.updateDevice(*record);
    });
    emit page.mainPage()->signalModifyDevice(page.mainPage()->model()->device(0));
    panel.show();
    SingleIPWidget *form = panel.mainWidget()->form();
    type(form, "editDeviceName", field("Gate West"));
    type(form, "deviceStreamCtrlLineEdit", field("512"));
    // The connections are direct, so this click runs the whole chain from the panel's signal to
    // the store before it returns, and the results can be read at once.
    child<QPushButton>(&panel, "m_okBtn")->click();

    // The old name must be gone: the change has to rename the device rather than add a second one
    // beside it.
    EXPECT_EQ(g_dataCenter->findDevice("Gate"), -1);
    const DEVICE_INFO *west = g_dataCenter->device(static_cast<unsigned>(g_dataCenter->findDevice("Gate West")));
    ASSERT_NE(west, nullptr);
    EXPECT_EQ(west->FlowCtrlValue, 512);
    // The record from the panel carried -1 here. The stored device must still end up with the
    // three channels of the recorder.
    EXPECT_EQ(west->ChannelCount, 3);
    EXPECT_STREQ(west->Password, "pw");
    // Compared with the ID of the changed device rather than the old slot, so the check holds even
    // if the update assigns another ID; the plan must follow it.
    EXPECT_EQ(g_dataCenter->m_manualPlans[4].Channels[0].DeviceID, west->DeviceID);
    EXPECT_EQ(g_dataCenter->m_manualPlans[4].Channels[0].CameraIndex, 3);
    EXPECT_EQ(testenv::count("Camera_Table WHERE IsAddToManual = 4"), 1);
    EXPECT_EQ(page.mainPage()->model()->item(0, 2)->text(), field("Gate West"));
}

// A password (or user name) that is not Latin-1 would be kept with '?' in
// place of its other characters: the add and the modify panel refuse it with
// the form's message under the field, nothing is sent to the recorder, and
// nothing is stored.
TEST_F(FormsTest, ALoginThatIsNotLatin1IsRefusedByBothPanelsAndNothingIsStored)
{
    RecorderSim sim("device gate password=pw analog=1\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const QString address = QString::fromStdString(sim.address("gate"));
    const QString port = QString::number(sim.port("gate"));
    // Both panels must show exactly this one tip, so the expectation is written once and compared
    // with each form.
    const QMap<QString, QString> refused = {
        {field("pwdErrorFrame"), field("Only Latin-1 characters can be stored in this field.")}};
    DeviceManagementWidget page;

    Panel p;
    // Connected after the Panel's own slot and therefore called after it, when p.devices already
    // holds the pulled list.
    QObject::connect(&p.panel, &AddDeviceWidget::signalImportDevice, [&] { page.importDevice(p.devices, p.mode); });
    QWidget *add = p.panel.modeWidget()->addressForm();
    type(add, "editDeviceName", field("Gate"));
    type(add, "editIP", address);
    type(add, "editPort", port);
    type(add, "editPassword", field("密码"));
    p.ok();
    EXPECT_EQ(p.confirmed, 0);
    EXPECT_EQ(shownTips(add), refused);
    EXPECT_EQ(testenv::count("Device_Table"), 0);
    // Even a failed login would mean that the password had been sent, so the counter of failures
    // has to stay at zero.
    EXPECT_EQ(sim.counters("gate").loginFailures, 0u);

    // Only the password is corrected; the other fields must have survived the refusal for this
    // press to go through.
    type(add, "editPassword", field("pw"));
    p.ok();
    ASSERT_EQ(p.confirmed, 1);
    ASSERT_EQ(testenv::count("Device_Table"), 1);
    // Adding the device has logged in already, so the number is noted here and the refused change
    // must not raise it.
    const uint64_t logins = sim.counters("gate").logins;

    ModifyDeviceWidget panel;
    QSignalSpy update(&panel, &ModifyDeviceWidget::signalUpdateDevice);
    panel.setDevice(page.mainPage()->model()->device(0));
    panel.show();
    SingleIPWidget *modify = panel.mainWidget()->form();
    // The text starts with the correct password, so a check of the first characters alone would
    // let it pass.
    type(modify, "editPassword", field("pw密码"));
    child<QPushButton>(&panel, "m_okBtn")->click();
    EXPECT_EQ(update.count(), 0);
    EXPECT_EQ(shownTips(modify), refused);
    EXPECT_EQ(sim.counters("gate").logins, logins);
    EXPECT_EQ(sim.counters("gate").loginFailures, 0u);
    const DEVICE_INFO *gate = g_dataCenter->device(static_cast<unsigned>(g_dataCenter->findDevice("Gate")));
    ASSERT_NE(gate, nullptr);
    // The login in the store is still the one the device was added with, without a trace of the
    // refused text.
    EXPECT_STREQ(gate->Password, "pw");
}

} // namespace
