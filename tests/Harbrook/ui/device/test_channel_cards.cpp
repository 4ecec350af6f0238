// The channel cards (thumbnail card and row card) and the panel of rows.

#include "device/ChannelItem.h"
#include "device/ChannelListItem.h"
#include "device/ChannelWidget.h"

#include <velui_controls.h>
#include <widgets/NameElide.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMovie>
#include <QPluginLoader>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

namespace {

// The skin carries the default picture and the icons.
class Skin : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(m_skin.load()) << m_skin.errorString().toStdString(); }

private:
    QPluginLoader m_skin{QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")};
};

// The variable exists so that the registration runs during static initialisation, before the tests
// start. gtest takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* g_skin = ::testing::AddGlobalTestEnvironment(new Skin);

// Delivers the event directly, without moving a real pointer. sendEvent() returns after handling
// and does not take the event, so it can live on the stack.
void hover(QWidget* widget, bool enter)
{
    QEvent event(enter ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The centre is taken from the grabbed image's own size, which differs from the widget's on a
// scaled display.
QColor centreOf(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// JPEG is lossy and scaling blends pixels, so each colour part may be off by up to 23: a red of
// 200 accepts 177 to 223.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

QString frameLook(const ChannelItem& card)
{
    return card.styleSheet();
}

// ---- ChannelItem ---------------------------------------------------------------

TEST(ChannelItem, StartsUncheckedAndPlainWithTheFormsNames)
{
    ChannelItem card;
    EXPECT_EQ(card.objectName(), QStringLiteral("ChannelItem"));
    EXPECT_EQ(card.size(), QSize(138, 105));
    // -1 marks a card that has no channel yet.
    EXPECT_EQ(card.channelId(), -1);
    EXPECT_FALSE(card.isChecked());
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kPlainStyle));
    ASSERT_NE(card.findChild<QFrame*>(QStringLiteral("bottomFrame")), nullptr);
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("pictureLabel"))->size(), QSize(128, 72));

    card.setChannel(QStringLiteral("nvr_Camera 01"), QString());
    card.setChannelId(7);
    // The check box shows the name, cut to its width when it must be.
    const auto* box = card.findChild<velui::CheckBox*>(QStringLiteral("checkBox"));
    // The box's text may be shortened, so the whole name is kept apart from it; channelName() has
    // to return the whole one too.
    EXPECT_EQ(NameElide::fullName(box), QStringLiteral("nvr_Camera 01"));
    // The cut must spare the end of the name, where the camera number stands.
    EXPECT_TRUE(box->text().endsWith(QStringLiteral("01"))) << box->text().toStdString();
    EXPECT_EQ(card.channelName(), QStringLiteral("nvr_Camera 01"));
    EXPECT_EQ(card.channelId(), 7);
}

TEST(ChannelItem, PictureAppearsOnceItsFileExistsWhicheverSeparators)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString slashed = dir.path() + QStringLiteral("/pictures/127.0.0.1_8000_0.jpg");
    QString backslashed = slashed;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));

    ChannelItem card;
    QLabel* picture = card.findChild<QLabel*>(QStringLiteral("pictureLabel"));
    card.show();
    // Taken before any picture is set, as the reference for the return to the default at the end.
    const QColor defaultCentre = centreOf(picture);

    // The file does not exist yet: the path is remembered, but the default picture stays on.
    card.setPicture(slashed);
    EXPECT_EQ(card.picturePath(), slashed);
    EXPECT_TRUE(picture->styleSheet().contains(QStringLiteral("videodefaulf.png")));

    const QColor red(200, 30, 40);
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(red);
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/pictures")));
    ASSERT_TRUE(image.save(slashed, "JPG"));

    for (const QString& path : {slashed, backslashed}) {
        // Clearing first makes the second round prove something; otherwise the red left by the
        // first path would satisfy the checks.
        card.setPicture(QString());
        card.setPicture(path);
        // The path is returned as it was given, backslashes included, whatever form is used to
        // load the file.
        EXPECT_EQ(card.picturePath(), path);
        EXPECT_TRUE(picture->styleSheet().startsWith(QStringLiteral("QLabel{border-image:url("))) << path.toStdString();
        EXPECT_TRUE(near(centreOf(picture), red)) << path.toStdString();
    }

    card.setDefaultPicture();
    EXPECT_FALSE(near(centreOf(picture), red));
    // Both grabs come from the same default picture, so exact equality holds here, unlike for the
    // JPEG.
    EXPECT_EQ(centreOf(picture), defaultCentre);
}

TEST(ChannelItem, ClicksOnTheCardToggleItAndKeepTheCheckedFrame)
{
    ChannelItem card;
    card.show();
    QSignalSpy spy(&card, &ChannelItem::signalChannelCheck);
    QLabel* picture = card.findChild<QLabel*>(QStringLiteral("pictureLabel"));

    // The click lands on the picture, a child of the card, and still has to toggle the card.
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_TRUE(card.isChecked());
    hover(&card, false); // selected by a click: stays marked
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kCheckedStyle));

    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_FALSE(card.isChecked());
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kPlainStyle));

    ASSERT_EQ(spy.count(), 2);
    // The argument is the Qt check state: 2 is Qt::Checked and 0 is Qt::Unchecked.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 0);

    // A click on the box itself checks it but does not select the card.
    QTest::mouseClick(card.findChild<velui::CheckBox*>(QStringLiteral("checkBox")), Qt::LeftButton);
    EXPECT_TRUE(card.isChecked());
    // Entering and leaving makes the card choose its frame anew. Being checked and being selected
    // are separate states, and the frame that remains after leaving follows the second.
    hover(&card, true);
    hover(&card, false);
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kPlainStyle));
}

TEST(ChannelItem, SetCheckedShowsTheCheckedFrameUntilThePointerLeaves)
{
    ChannelItem card;
    QSignalSpy spy(&card, &ChannelItem::signalChannelCheck);
    card.setChecked(true);
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kCheckedStyle));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);

    // setChecked() checks the card without selecting it, so one pass of the pointer takes the
    // frame away while the check stays.
    hover(&card, true);
    hover(&card, false);
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kPlainStyle));
    EXPECT_TRUE(card.isChecked());

    card.setChecked(true); // no change, no signal
    EXPECT_EQ(spy.count(), 1);
}

TEST(ChannelItem, DisabledCheckBoxIgnoresHoverAndClicksButKeepsItsTip)
{
    ChannelItem card;
    card.show();
    // This disables the check box alone; the card stays enabled and still receives the hover and
    // the click, which it must ignore itself.
    card.setCheckBoxEnabled(false);
    card.setTips(QStringLiteral("this channel have been add to plan night"));
    EXPECT_FALSE(card.isCheckBoxEnabled());

    hover(&card, true);
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kPlainStyle));
    QTest::mouseClick(card.findChild<QLabel*>(QStringLiteral("pictureLabel")), Qt::LeftButton);
    EXPECT_FALSE(card.isChecked());
    EXPECT_EQ(frameLook(card), QString::fromLatin1(ChannelItem::kPlainStyle));
    EXPECT_EQ(card.toolTip(), QStringLiteral("this channel have been add to plan night"));
}

TEST(ChannelItem, LoadingPutsTheAnimationOnThePictureAndTakesItOff)
{
    ChannelItem card;
    QLabel* picture = card.findChild<QLabel*>(QStringLiteral("pictureLabel"));
    EXPECT_EQ(picture->movie(), nullptr);
    card.setLoading(true);
    ASSERT_NE(picture->movie(), nullptr);
    card.setLoading(false);
    EXPECT_EQ(picture->movie(), nullptr);
}

// Cards share one animation; it runs only while a shown card waits.
TEST(ChannelItem, TheWaitingAnimationRunsOnlyWhileAShownCardWaits)
{
    // A null animation counts as not running, so this can be asked before any card has waited.
    auto running = [] {
        QMovie* movie = ChannelItem::waitingAnimation();
        return movie && movie->state() == QMovie::Running;
    };
    // Declared before the cards so that it is destroyed after them. A deleted card leaves its
    // parent; in the other order the page would delete its children and the unique_ptrs would then
    // delete them a second time.
    QWidget page;
    std::vector<std::unique_ptr<ChannelItem>> cards;
    for (int i = 0; i < 3; ++i) {
        cards.emplace_back(new ChannelItem(&page));
    }
    EXPECT_FALSE(running()) << "a new card runs no animation";

    cards[0]->setLoading(true);
    cards[1]->setLoading(true);
    EXPECT_FALSE(running()) << "the cards are not shown";
    // Same pointer, so both pictures show one QMovie and stopping it for one card would freeze the
    // other.
    EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("pictureLabel"))->movie(),
              cards[1]->findChild<QLabel*>(QStringLiteral("pictureLabel"))->movie());

    // Showing the page shows its cards. From here the number of shown waiting cards goes 2, 1, 0
    // with the page hidden, 1, 0, 1, 0, and the animation must run exactly while it is above 0.
    page.show();
    EXPECT_TRUE(running());
    cards[0]->setLoading(false);
    EXPECT_TRUE(running()) << "the second card still waits";
    page.hide();
    EXPECT_FALSE(running());
    page.show();
    EXPECT_TRUE(running());
    // The card is destroyed while still waiting, without setLoading(false), so its destruction has
    // to give up its share in the animation.
    cards[1].reset();
    EXPECT_FALSE(running()) << "the last waiting card is gone";
    // This card is already visible, so the wait itself starts the animation and no show event
    // follows.
    cards[2]->setLoading(true);
    EXPECT_TRUE(running());
    // Hides the card alone under a shown page; its own visibility counts, not just the page's.
    cards[2]->hide();
    EXPECT_FALSE(running());
}

// ---- ChannelListItem -----------------------------------------------------------

TEST(ChannelListItem, FormAndName)
{
    ChannelListItem row;
    EXPECT_EQ(row.objectName(), QStringLiteral("ChannelListItem"));
    EXPECT_EQ(row.size(), QSize(216, 32));
    EXPECT_EQ(row.channelId(), -1);
    EXPECT_EQ(row.styleSheet(), QString::fromLatin1(ChannelListItem::kPlainStyle));
    QLabel* name = row.findChild<QLabel*>(QStringLiteral("channelName"));
    ASSERT_NE(name, nullptr);
    // The form's placeholder, seen until a name is set.
    EXPECT_EQ(name->text(), QStringLiteral("device-channel"));
    ASSERT_NE(row.findChild<QLabel*>(QStringLiteral("vedioLabel")), nullptr);
    ASSERT_NE(row.findChild<velui::CheckBox*>(QStringLiteral("channelCheckBox")), nullptr);

    row.setChannelName(QStringLiteral("hall_IPCamera 02"));
    EXPECT_EQ(name->text(), QStringLiteral("hall_IPCamera 02"));
    EXPECT_TRUE(name->toolTip().isEmpty());
    // A name wider than the chip keeps its camera in sight and shows whole
    // as the tool tip.
    const QString wide = QStringLiteral("recorder-of-the-north-entrance_IPCamera 02");
    // The tool tip appears just when the text had to be cut; the shorter name above leaves it
    // empty.
    row.setChannelName(wide);
    // 0x2026 is the ellipsis character. The device part gives way to it, while the part from the
    // underscore on stays whole.
    EXPECT_TRUE(name->text().contains(QChar(0x2026)) && name->text().endsWith(QStringLiteral("_IPCamera 02")))
        << name->text().toStdString();
    EXPECT_EQ(name->toolTip(), wide);
}

TEST(ChannelListItem, PressTogglesAndCheckedRowStaysGreyOnLeave)
{
    ChannelListItem row;
    row.show();
    QSignalSpy spy(&row, &ChannelListItem::signalChannelCheck);
    const QString white = QString::fromLatin1(ChannelListItem::kPlainStyle);
    const QString grey = QString::fromLatin1(ChannelListItem::kCheckedStyle);

    hover(&row, true);
    EXPECT_EQ(row.styleSheet(), grey);
    hover(&row, false);
    EXPECT_EQ(row.styleSheet(), white);

    // A press on the name label must count as a press on the row.
    QTest::mouseClick(row.findChild<QLabel*>(QStringLiteral("channelName")), Qt::LeftButton);
    EXPECT_TRUE(row.isChecked());
    // The synthetic click brings no leave event, so it is sent by hand. Unlike the card, a checked
    // row keeps its look on leaving, however it was checked.
    hover(&row, false);
    EXPECT_EQ(row.styleSheet(), grey);

    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_FALSE(row.isChecked());
    EXPECT_EQ(row.styleSheet(), white);

    row.setChecked(true);
    EXPECT_EQ(row.styleSheet(), grey);
    row.setChecked(false);
    EXPECT_EQ(row.styleSheet(), white);

    // Two clicks and two setChecked() calls that changed the state: changes made by code are
    // signalled as well. The hovers add nothing.
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 0);
}

// ---- ChannelWidget -------------------------------------------------------------

QVector<ChannelListItem*> makeRows(int n)
{
    QVector<ChannelListItem*> rows;
    for (int i = 0; i < n; ++i) {
        rows.append(new ChannelListItem);
        rows.last()->setChannelId(i + 1);
    }
    return rows;
}

TEST(ChannelWidget, RowsFlowLeftToRightAndWrap)
{
    ChannelWidget panel;
    // Two rows take 2 * 216 = 432 of the 500 pixels and three would take 648, so five rows break
    // into lines of 2, 2 and 1.
    panel.resize(500, 200); // room for two rows of 216 side by side
    panel.show();
    const QVector<ChannelListItem*> rows = makeRows(5);
    panel.setItems(rows);
    QApplication::processEvents(); // the rows show, then the layout places them
    // Forces the placing now, so the positions read below are final.
    panel.layout()->activate();

    // The map sorts the lines from top to bottom. Within a line the ids follow the order of the
    // items, so the later comparison of x values is what shows that the first line runs left to
    // right.
    std::map<int, QVector<int>> lines; // y -> channel ids in x order
    for (ChannelListItem* row : rows) {
        // The panel becomes the parent and with it the owner of the rows.
        EXPECT_EQ(row->parentWidget(), &panel);
        lines[row->y()].append(row->channelId());
    }
    ASSERT_EQ(lines.size(), 3u);
    auto line = lines.begin();
    EXPECT_EQ(line->second, (QVector<int>{1, 2}));
    EXPECT_EQ((++line)->second, (QVector<int>{3, 4}));
    EXPECT_EQ((++line)->second, (QVector<int>{5}));
    EXPECT_LT(rows[0]->x(), rows[1]->x());
    EXPECT_EQ(panel.items(), rows);
}

TEST(ChannelWidget, ClearDeletesEveryRowAndAnEmptyPanelStaysEmpty)
{
    ChannelWidget panel;
    // Clearing a panel that never had rows, and setting an empty list, must both be harmless.
    panel.clear();
    panel.setItems({});
    EXPECT_EQ(panel.layout()->count(), 0);
    EXPECT_TRUE(panel.items().isEmpty());

    const QVector<ChannelListItem*> first = makeRows(2);
    const QVector<ChannelListItem*> second = makeRows(3);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QList<QPointer<ChannelListItem>> watched;
    for (ChannelListItem* row : first + second) {
        watched.append(row);
    }
    panel.setItems(first);
    // Replacing the rows has to delete the old ones too, or the first two would remain as children
    // of the panel.
    panel.setItems(second); // without a clear in between
    panel.clear();
    EXPECT_EQ(panel.layout()->count(), 0);
    EXPECT_TRUE(panel.items().isEmpty());
    for (const QPointer<ChannelListItem>& row : watched) {
        // No events are run after clear(), so the five rows have to be gone at once; a row merely
        // queued with deleteLater() would still be seen here.
        EXPECT_TRUE(row.isNull());
    }
    EXPECT_TRUE(panel.findChildren<ChannelListItem*>().isEmpty());
}

} // namespace
