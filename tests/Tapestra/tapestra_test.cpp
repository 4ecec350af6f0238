// Loads the skin plug-in from the program folder and checks what it makes
// available while it is loaded, and that unloading takes it away again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QWidget>

namespace {

// The folder macro must expand to a string literal, because it is joined to the file name while
// compiling. The path is therefore fixed when the test is built and does not depend on an
// environment variable.
QString pluginPath()
{
    return QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so");
}

// Each test loads the library and unloads it again, so that the last unload
// really releases it. QPluginLoader keeps a plug-in mapped by default; the
// hint is cleared so that unloading is observable.
class TapestraTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on a loaded
    // library without checking for it. TearDown still runs after such a failure.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(pluginPath())) << qPrintable(pluginPath());
        // Has to come before load(), since the hints are applied at the moment of loading.
        m_loader.setLoadHints(QLibrary::LoadHints());
        ASSERT_TRUE(m_loader.load()) << qPrintable(m_loader.errorString());
    }

    // The loader may hold nothing at this point, if SetUp failed or if UnloadTakesTheResourcesAway
    // stopped between its unload and its second load; hence the question first.
    void TearDown() override
    {
        if (m_loader.isLoaded())
            m_loader.unload();
    }

    // GoogleTest builds a new fixture for each test, so each test gets its own loader. Naming the
    // file here loads nothing yet.
    QPluginLoader m_loader{pluginPath()};
};

// One resource folder and the pictures expected in it. A name may hold blanks inside, as
// "ic_backnow .png" does, but no comma and no blank at either end, because names() splits at
// commas and trims.
struct Folder
{
    // Ends in a slash, since the picture's name is appended to it directly.
    const char *path;
    const char *names; // comma separated, as the resources are named
};

// Every picture the program and the toolkit name, by folder.
const Folder kImageFolders[] = {
    {":/Tapestra/CheckBox/Images/Public/Control/CheckBox/",
     "checkbox_dis.png, checkbox_hover.png, checkbox_nor.png, checkboxon_dis.png, checkboxon_hover.png, "
     "checkboxon_nor.png, halfcheckbox_dis.png, halfcheckbox_hover.png, halfcheckbox_nor.png, Off.png, "
     "Off_dis.png, Off_hov.png, On.png, On_dis.png"},
    {":/Tapestra/ComboBox/Images/Public/Control/ComboBox/",
     "dropdown_btn.png, dropdown_btn_click.png, dropdown_btn_dis.png, dropdown_btn_hover.png, ic_arrowdown.png, "
     "icon_drop-down.png, icon_drop-down_click.png, icon_drop-down_dis.png, icon_drop-down_hover.png, "
     "browse_btn.png, browse_btn_click.png, browse_btn_dis.png, browse_btn_hover.png"},
    {":/Tapestra/Dialog/Images/Public/Control/Dialog/",
     "bg.png, system-info_bg.png, tipbox_close.png, tipbox_close_hover.png"},
    {":/Tapestra/Harbrook/Images/Harbrook/", "ic_calendar.png, logo.png, 96.png"},
    {":/Tapestra/Harbrook/Images/Harbrook/icon/",
     "add_nor.png, alarm.png, confrim.png, down.png, error.png, ic_add dis.png, ic_add nor.png, ic_arrowdown.png, "
     "ic_backnow .png, ic_backupexception.png, ic_backupexpiredtip.png, ic_bakcupdetails.png, "
     "ic_bakcupexpired.png, ic_calendar.png, ic_correct.png, ic_delete.png, ic_device.png, ic_download.png, "
     "ic_edit.png, ic_empty.png, ic_exception.png, ic_export.png, ic_fauls.png, ic_file.png, ic_forwardBack.png, "
     "ic_help.png, ic_light.png, ic_list.png, ic_liveview.png, ic_logsearch.png, ic_next nor.png, "
     "ic_piechart.png, ic_planbackup.png, ic_play_1.png, ic_playback.png, ic_recordsearch.png, "
     "ic_reduce dis.png, ic_reduce.png, ic_refresh dis.png, ic_refresh nor.png, ic_remind.png, ic_setting.png, "
     "ic_stop_3.png, ic_success.png, ic_time.png, ic_tip.png, ic_tree_camera_nor.png, ic_tree_device_nor.png, "
     "ic_video default.png, ic_video.png, ic_下拉展开.png, ic_下拉收起.png, ic_开源许可证.png, ic_正在等待.png, "
     "message_down.png, message_up.png, nowbackup.png, planbackup.png, right.png, success.png, tip.png, "
     "videodefaulf.png, visible dis.png, visible nor.png, waiting.gif, "
     // named by the program beyond the toolkit's set
     "ic_stop_3_dis.png, ic_play_1_dis.png, ic_empty_dis.png, refreshWating.gif, ic_waiting.png, ic_past.png, "
     "ic_minutes.png, ic_source.png, ic_Open.png, ic_noOpen.png, ic_abnormal.png, ic_delete_white.png, "
     "ic_edit_white.png, ic_export_dis.png, ic_close.png, ic_folder.png, 1_click.png, 2_click.png, 2_nor.png, 3_click.png, 3_nor.png, "
     "4_click.png, 4_nor.png, title_success.png"},
    {":/Tapestra/Harbrook/Images/Harbrook/img/",
     "anchor_nor.png, anchorselected.png, img_empty.png, img_noplan.png, img_resouce_empty_34x42.png, "
     "img_首页empty.png, img_empty"},
    {":/Tapestra/LineEdit/Images/Public/Control/LineEdit/",
     "inputbox.png, inputbox_dis.png, inputbox_hover.png, inputbox_selected.png"},
    {":/Tapestra/Loading/Images/Public/Control/Loading/", "Obj-1.png"},
    {":/Tapestra/Other/Images/Public/Control/Other/",
     "bg_list.png, icon_listsort_down.png, icon_listsort_down_hover.png, icon_listsort_up.png, "
     "icon_listsort_up_hover.png, icon_listtitle_line.png"},
    {":/Tapestra/Password/Images/Public/Control/Password/", "green.png, grey.png, red.png, yellow.png"},
    {":/Tapestra/Radio/Images/Public/Control/Radio/",
     "Off.png, Off_dis.png, Off_hov.png, On.png, On_dis.png, Radio.png, Radio_dis.png, Radio_hover.png, "
     "Radio_sel.png, Radio_sel_dis.png, Radio_sel_hover.png"},
    {":/Tapestra/ScrollBar/Images/Public/Control/ScrollBar/horizontal/",
     "sliderbar_btn.png, sliderbar_btn_click.png, sliderbar_btn_dis.png, sliderbar_btn_hover.png, "
     "sliderbar_left.png, sliderbar_left_click.png, sliderbar_left_dis.png, sliderbar_left_hover.png, "
     "sliderbar_right.png, sliderbar_right_click.png, sliderbar_right_dis.png, sliderbar_right_hover.png"},
    {":/Tapestra/ScrollBar/Images/Public/Control/ScrollBar/vertical/",
     "scrollbar_btn.png, scrollbar_btn_click.png, scrollbar_btn_hover.png, sliderbar_btn.png, "
     "sliderbar_btn_click.png, sliderbar_btn_dis.png, sliderbar_btn_hover.png, sliderbar_down.png, "
     "sliderbar_down_click.png, sliderbar_down_dis.png, sliderbar_down_hover.png, sliderbar_up.png, "
     "sliderbar_up_click.png, sliderbar_up_dis.png, sliderbar_up_hover.png"},
    {":/Tapestra/Slider/Images/Public/Control/Slider/",
     "slider-dis.png, slider-normal.png, thumb.png, thumb_hover.png, thumb_sel.png"},
    {":/Tapestra/SpinBox/Images/Public/Control/SpinBox/",
     "add_nor.png, down_btn.png, down_btn_dis.png, down_btn_hover.png, ic_add dis.png, ic_add nor.png, "
     "ic_reduce dis.png, ic_reduce.png, inputbox.png, inputbox_dis.png, inputbox_hover.png, inputbox_yellow.png, "
     "up_btn.png, up_btn_dis.png, up_btn_hover.png"},
    {":/Tapestra/StrangeControl/Images/Public/Control/StrangeControl/",
     "images_selected_bg.png, label_left.png, label_left_hover.png, label_left_sel.png, label_right.png, "
     "label_right_hover.png, label_right_sel.png, scenetag.png, scenetag_hover.png, scenetag_sel.png"},
    {":/Tapestra/Title/Images/Public/Control/Title/",
     "close.png, close_click.png, icon_s.png, maximize.png, maximize_click.png, menubar_bg.png, minimize.png, "
     "minimize_click.png, recover.png, recover_click.png, systeminfo.png, systeminfo_click.png"},
    {":/Tapestra/Calendar/Images/Harbrook/icon/", "ic_delete_dis.png"},
    {":/Trevale/Public/Image/Public/", "warn.png"},
};

// Turns "add_nor.png, alarm.png" into two names without the blank after the comma. The text is
// read as UTF-8 because some picture names are Chinese. Empty parts are kept: a comma at the end
// of a list would add an empty name, and a comma forgotten between two literals would join two
// names into one.
QStringList names(const char *list)
{
    QStringList out;
    for (const QString &n : QString::fromUtf8(list).split(QLatin1Char(',')))
        out << n.trimmed();
    return out;
}

// The full content expected in the Tavrix folder. The comparison covers the whole list, so a sheet
// added to or dropped from the folder needs the same change here.
const char *const kToolkitSheets =
    "Bar.qss, Button.qss, Calendar.qss, CheckBox.qss, ComboBox.qss, Dialog.qss, Edit.qss, MacSpecial.qss, "
    "Menu.qss, Radio.qss, ScheduleWidget.qss, Slider.qss, SpinBox.qss, StrangeControls.qss, Tab.qss, "
    "TimeSlider.qss, Title.qss, ToolBox.qss, Tree.qss, Views.qss, VolumeWidget.qss, Widget.qss";

// Differs from the list above in one name: it has Line.qss where the other has Views.qss. Both of
// these are the sheets that StyleSheetFolders expects to be empty.
const char *const kOlderToolkitSheets =
    "Bar.qss, Button.qss, Calendar.qss, CheckBox.qss, ComboBox.qss, Dialog.qss, Edit.qss, Line.qss, "
    "MacSpecial.qss, Menu.qss, Radio.qss, ScheduleWidget.qss, Slider.qss, SpinBox.qss, StrangeControls.qss, "
    "Tab.qss, TimeSlider.qss, Title.qss, ToolBox.qss, Tree.qss, VolumeWidget.qss, Widget.qss";

// Takes its list by value, so that it can sort a temporary and hand it back within one expression.
// Sorting both sides the same way keeps the order that QDir chooses out of the comparison.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Gives full resource paths, ready for readAll(). The plug-in must be loaded when this is called.
// A folder that does not exist adds nothing and raises no error; StyleSheetFolders is the test
// that pins down what each folder holds.
QStringList styleSheetPaths()
{
    QStringList paths;
    for (const char *folder :
         {":/Quayhold/Qss/Quayhold/", ":/Tavrix/Qss/Tavrix/", ":/Tessin8800/Qss/Qss/TessinGUIToolkit/"}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString &n : dir.entryList(QDir::Files))
            paths << dir.filePath(n);
    }
    return paths;
}

// Returns an empty text both for an empty file and for one that cannot be opened. A check that the
// result is not empty thus covers both cases, but a check that it is empty would not show that the
// file exists.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST_F(TapestraTest, PluginObjectAndMetadata)
{
    // Read from the data embedded in the library, without creating the plug-in object. The class
    // name stands here without its namespace, while the meta-object below gives it in full.
    const QJsonObject meta = m_loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), "com.qt-project.Qt.Tapestra.QFactoryInterface");
    EXPECT_EQ(meta.value("className").toString(), "TapestraPlugin");
    // "debug" is left out: Qt sets it from the build type, not the plug-in.
    // The plug-in carries no metadata of its own: readers get an empty object.
    EXPECT_TRUE(meta.value("MetaData").toObject().isEmpty());

    // The first call creates the root object and later calls return the same one. It belongs to
    // the plug-in machinery, which deletes it on unloading, so the test must not delete it.
    QObject *first = m_loader.instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_loader.instance(), first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_STREQ(first->metaObject()->className(), "Tapestra::TapestraPlugin");

    // The lookup goes by name and returns an untyped pointer already adjusted to the interface
    // part of the object, which is why a static_cast is enough. Casting the QObject pointer itself
    // without that adjustment could give a wrong address.
    auto *factory = static_cast<QFactoryInterface *>(first->qt_metacast("QFactoryInterface"));
    ASSERT_NE(factory, nullptr);
    // The interface identifier is the name that qobject_cast looks up; it has to lead to the same
    // address as the plain class name.
    EXPECT_EQ(first->qt_metacast("org.qt-project.Qt.QFactoryInterface"), static_cast<void *>(factory));
    EXPECT_EQ(factory->keys(), QStringList{"Tapestra"});

}

// Decodes each picture in the table instead of only asking whether it exists, so a damaged file
// fails too. The checks are EXPECTs, so one run reports all the bad pictures.
TEST_F(TapestraTest, EveryNamedPictureOpensAsAnImage)
{
    for (const Folder &folder : kImageFolders) {
        for (const QString &name : names(folder.names)) {
            const QString path = QString::fromUtf8(folder.path) + name;
            // A reader is used in place of a plain QImage because it can say why reading failed.
            // For a name without an extension, such as "img_empty", it also tries the supported
            // extensions in turn.
            QImageReader reader(path);
            const QImage img = reader.read();
            EXPECT_FALSE(img.isNull()) << qPrintable(path) << ": " << qPrintable(reader.errorString());
            if (name.endsWith(".gif")) {
                // A second reader starts at the beginning again; the first has already consumed a
                // frame.
                QImageReader anim(path);
                EXPECT_TRUE(anim.supportsAnimation()) << qPrintable(path);
                // Support for animation is a property of the format, so a GIF with a single frame
                // could pass the check before this one. Only the count shows that there is
                // something to play.
                EXPECT_GT(anim.imageCount(), 1) << qPrintable(path);
            }
        }
    }
    // Sizes the forms rely on.
    EXPECT_EQ(QImage(":/Tapestra/Harbrook/Images/Harbrook/96.png").size(), QSize(96, 96));
    // QSize takes the width first, as the file name does: 34 wide and 42 high. A picture that
    // fails to load has the size 0 by 0 and so fails these checks as well.
    EXPECT_EQ(QImage(":/Tapestra/Harbrook/Images/Harbrook/img/img_resouce_empty_34x42.png").size(), QSize(34, 42));
    EXPECT_EQ(QImage(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_video.png").size(), QSize(24, 24));
    // The guide's step marks are the backgrounds of 32 by 32 labels; its two
    // choice buttons show 96 by 96 icons.
    for (const char *mark : {"1_click", "2_click", "2_nor", "3_click", "3_nor", "4_click", "4_nor", "title_success"})
        EXPECT_EQ(QImage(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/%1.png").arg(QLatin1String(mark)))
                      .size(),
                  QSize(32, 32))
            << mark;
    EXPECT_EQ(QImage(":/Tapestra/Harbrook/Images/Harbrook/icon/nowbackup.png").size(), QSize(96, 96));
    EXPECT_EQ(QImage(":/Tapestra/Harbrook/Images/Harbrook/icon/planbackup.png").size(), QSize(96, 96));
}

TEST_F(TapestraTest, StyleSheetFolders)
{
    // Compared without sorting, so the expected names must stand in the order QDir gives by
    // default, which is by name.
    EXPECT_EQ(QDir(":/Quayhold/Qss/Quayhold/").entryList(QDir::Files),
              (QStringList{"BackupPlan.qss", "GuideWidget.qss", "Quayhold.qss"}));
    EXPECT_FALSE(readAll(":/Quayhold/Qss/Quayhold/Quayhold.qss").isEmpty());
    // The about box's sheet: its pop-up's close button.
    EXPECT_TRUE(readAll(":/Quayhold/Qss/Quayhold/BackupPlan.qss").contains("AboutPopupDialog_CloseButton"));
    EXPECT_FALSE(readAll(":/Quayhold/Qss/Quayhold/GuideWidget.qss").isEmpty());

    // QDir and QStringList::sort() may treat upper and lower case differently, so both sides go
    // through sorted().
    EXPECT_EQ(sorted(QDir(":/Tavrix/Qss/Tavrix/").entryList(QDir::Files)), sorted(names(kToolkitSheets)));
    EXPECT_EQ(sorted(QDir(":/Tessin8800/Qss/Qss/TessinGUIToolkit/").entryList(QDir::Files)),
              sorted(names(kOlderToolkitSheets)));

    // The two empty sheets exist and are empty; the others carry rules.
    for (const char *empty : {":/Tavrix/Qss/Tavrix/Views.qss", ":/Tessin8800/Qss/Qss/TessinGUIToolkit/Line.qss"}) {
        // Adds the sheet's path to a failure message, which would otherwise not tell which round
        // of the loop failed.
        SCOPED_TRACE(empty);
        // Opened directly because readAll() could not tell an empty sheet from a missing one.
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.size(), 0);
    }
    // In a Qt style sheet selector "--" stands for "::", so this rule is for the class
    // velui::VerScrollBar. Finding it shows that the sheet has its real content and not merely the
    // right name.
    EXPECT_TRUE(readAll(":/Tavrix/Qss/Tavrix/Bar.qss").contains("velui--VerScrollBar"));
    EXPECT_TRUE(readAll(":/Tessin8800/Qss/Qss/TessinGUIToolkit/CheckBox.qss").contains("TessinGUIToolkit--CCheckBox"));
}

TEST_F(TapestraTest, EveryStyleSheetImageResolves)
{
    // Capture 1 is the target without quotes: url( ":/a/b.png" ) gives :/a/b.png. The capture is
    // lazy, so blanks before the closing bracket stay out of it while blanks inside the path are
    // kept. The raw string needs its "re" delimiter because the pattern itself contains a bracket
    // followed by a quote, which would end a plain one.
    static const QRegularExpression url(QStringLiteral(R"re(url\(\s*"?([^")]+?)"?\s*\))re"));
    int references = 0;
    for (const QString &sheet : styleSheetPaths()) {
        auto it = url.globalMatch(readAll(sheet));
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            ++references;
            // The target is opened exactly as written in the sheet, so it has to be a full
            // resource path; a relative one would be looked up from the working directory.
            EXPECT_FALSE(QImageReader(target).read().isNull()) << qPrintable(sheet) << " names " << qPrintable(target);
        }
    }
    // Without this the test would pass when no sheet was found or the pattern matched nothing.
    EXPECT_GT(references, 0);
}

TEST_F(TapestraTest, StyleSheetsParse)
{
    // Qt reports a sheet it cannot parse through a warning; none may appear.
    static QStringList warnings;
    // The list is static because the handler must be a plain function, so its lambda can capture
    // nothing. A static list outlives the test, and repeated runs in one process would otherwise
    // start with old messages.
    warnings.clear();
    // Collects information, warning and critical messages alike; only debug output is let go.
    // While it is installed these messages are not printed, so the final check prints them.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            warnings << msg;
    });
    for (const QString &sheet : styleSheetPaths()) {
        // A new widget for each sheet, so that no sheet is applied on top of another.
        QWidget w;
        w.setStyleSheet(readAll(sheet));
        // The widget is never shown, so polishing has to be requested. That is the step in which
        // the sheet takes effect on it.
        w.ensurePolished();
    }
    // Nothing between installing and restoring may leave the function early, such as an ASSERT, or
    // later tests would keep writing into this list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

TEST_F(TapestraTest, UnloadTakesTheResourcesAway)
{
    const QString image = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_backnow .png");
    const QString sheet = QStringLiteral(":/Quayhold/Qss/Quayhold/Quayhold.qss");
    // Both files must be there first, or their absence after unloading would prove nothing.
    ASSERT_TRUE(QFile::exists(image));
    ASSERT_TRUE(QFile::exists(sheet));

    // Succeeds only if no other loader still holds the library. Pointers obtained from instance()
    // would be invalid from here on.
    ASSERT_TRUE(m_loader.unload()) << qPrintable(m_loader.errorString());
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_FALSE(QFile::exists(sheet));
    // Listing a folder that no longer exists gives an empty list, not an error.
    EXPECT_TRUE(QDir(":/Quayhold/Qss/Quayhold/").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QImage(":/Tapestra/Harbrook/Images/Harbrook/logo.png").isNull());

    // Loading again brings them back.
    ASSERT_TRUE(m_loader.load()) << qPrintable(m_loader.errorString());
    // The test ends with the library loaded, and TearDown unloads it.
    EXPECT_TRUE(QFile::exists(image));
    EXPECT_TRUE(QFile::exists(sheet));
}

// Has its own main because widgets need a QApplication, which must exist before the first test and
// outlive the last.
int main(int argc, char **argv)
{
    // Removes the arguments Qt recognises from argc and argv, so GoogleTest sees what is left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result becomes the exit code: 0 if all tests passed, 1 otherwise.
    return RUN_ALL_TESTS();
}
