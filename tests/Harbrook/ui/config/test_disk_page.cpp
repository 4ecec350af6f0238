// The backup disk page: the drive table over the drive map and the disk
// selection rule that the configuration window and the guide share.

#include "config_fixture.h"

#include "config/DiskParametersWidget.h"

#include <velui.h>

#include <QCheckBox>
#include <QFrame>
#include <QRadioButton>
#include <QStorageInfo>
#include <QTableWidget>
#include <QTest>

using namespace config_test;

namespace {

using velui::testing::Kind;

// Columns as these tests read them: 0 holds the group label, 1 a cell widget with the check box, 2
// the name with its letter, 3 the total space and 4 the free space.
QTableWidget* table(const DiskParametersWidget& page)
{
    return child<QTableWidget>(&page, "tableWidget");
}

// The box sits inside a container set as the cell widget, hence the extra findChild(). Nothing
// here guards against a missing row, so the row must exist before this is called.
QCheckBox* rowBox(const DiskParametersWidget& page, int row)
{
    return table(page)->cellWidget(row, 1)->findChild<QCheckBox*>();
}

QString rowText(const DiskParametersWidget& page, int row)
{
    return table(page)->item(row, 2)->text();
}

DiskDrive drive(char letter, bool fixed, const char* label = "")
{
    DiskDrive d;
    d.letter = QLatin1Char(letter);
    d.fixed = fixed;
    d.label = QString::fromUtf8(label);
    // The cast comes before the shift because 931 << 30 does not fit a 32-bit int.
    d.totalBytes = qint64(931) << 30;
    // 600 MB is more than half a GB, so rounding to the nearest gives 13 where plain truncation
    // would give 12.
    d.freeBytes = (qint64(12) << 30) + (qint64(600) << 20); // 12.6 GB, shown as 13
    return d;
}

} // namespace

TEST_F(ConfigTest, TheTableListsTheMappedDrivesWithTheirSpace)
{
    DiskParametersWidget page;
    QTableWidget* t = table(page);
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("Local Disk"));
    EXPECT_EQ(t->rowSpan(0, 0), 3);
    // Three rows give 3 * 36 + 38 = 146 pixels.
    EXPECT_EQ(t->height(), 3 * 36 + 38);
    // The rows for D, E and F are all compared with the volume under the first drive folder, so
    // the test relies on the three mapped folders lying on one file system.
    const QStorageInfo storage(paths().driveFolder[0]);
    const QString label = storage.name().isEmpty() ? QStringLiteral("Local Disk") : storage.name();
    const char letters[] = {'D', 'E', 'F'};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rowText(page, row), label + QStringLiteral("(%1:)").arg(QLatin1Char(letters[row])));
        // Adding 1 << 29, half a GB, before the shift by 30 rounds to the nearest: 1.5 GB becomes
        // 2, 1.4 GB becomes 1.
        EXPECT_EQ(t->item(row, 3)->text(),
                  QStringLiteral("%1GB").arg((storage.bytesTotal() + (qint64(1) << 29)) >> 30));
        // Free space can move between the page's reading and this check, so the unit alone is
        // compared.
        EXPECT_TRUE(t->item(row, 4)->text().endsWith(QStringLiteral("GB")));
    }
    // The stored Disk "D" checks D alone; the stop policy is the stored 1.
    EXPECT_TRUE(rowBox(page, 0)->isChecked());
    EXPECT_FALSE(rowBox(page, 1)->isChecked());
    EXPECT_FALSE(rowBox(page, 2)->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&page, "stopDownloadRadioButton")->isChecked());
    // The page is never shown here, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the frame would appear along with the page.
    EXPECT_FALSE(child<QFrame>(&page, "warmFrame")->isVisibleTo(&page));
}

TEST_F(ConfigTest, FixedDrivesComeFirstUnderTheirOwnGroupLabels)
{
    DiskParametersWidget page;
    // Given as E, F, D and expected as D, F, E: fixed drives go first, and inside that group the
    // letters are in order.
    page.setDrives({drive('E', false, "Stick"), drive('F', true), drive('D', true, "Data")});
    QTableWidget* t = table(page);
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(rowText(page, 0), QStringLiteral("Data(D:)"));
    EXPECT_EQ(rowText(page, 1), QStringLiteral("Local Disk(F:)"));   // empty label
    EXPECT_EQ(rowText(page, 2), QStringLiteral("Stick(E:)"));
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("Local Disk"));
    EXPECT_EQ(t->rowSpan(0, 0), 2);
    // A group label sits on the first row of its group, which is row 2 once two fixed drives stand
    // above it.
    EXPECT_EQ(t->item(2, 0)->text(), QStringLiteral("Net Disk"));
    EXPECT_EQ(t->item(0, 3)->text(), QStringLiteral("931GB"));
    EXPECT_EQ(t->item(0, 4)->text(), QStringLiteral("13GB"));

    // A second call replaces the list. With no fixed drive the network group starts at row 0, and
    // the table pointer taken earlier must still be the page's table.
    page.setDrives({drive('G', false), drive('H', false)});
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("Net Disk"));

    QVector<DiskDrive> many;
    for (char letter = 'C'; letter <= 'L'; ++letter)
        many << drive(letter, true);
    page.setDrives(many);
    EXPECT_EQ(t->rowCount(), 10);
    // Ten rows would need 10 * 36 + 38 = 398; 326 is 8 * 36 + 38, so the table stops growing at
    // the height of eight rows.
    EXPECT_EQ(t->height(), 326);
}

TEST(DiskPage, TheLetterIsReadAfterTheLastParenthesis)
{
    const struct {
        const char* text;
        char letter; // 0: none
    } cases[] = {{"Data(D:)", 'D'}, {"Backup (old)(E:)", 'E'}, {"Local Disk(F:)", 'F'}, {"no letter", 0}, {"Odd(:)", 0}};
    // A null QChar stands for "no letter". In "Backup (old)(E:)" a search from the first
    // parenthesis would hit the o of "old", and "Odd(:)" has the brackets but nothing before the
    // colon.
    for (const auto& c : cases)
        EXPECT_EQ(DiskParametersWidget::driveLetter(QString::fromUtf8(c.text)), c.letter ? QChar(QLatin1Char(c.letter)) : QChar())
            << c.text;
}

TEST_F(ConfigTest, TheSelectionRuleAsksOnlyAboutARealChange)
{
    DiskParametersWidget page;
    DISK_PARAMETERS stored;
    stored.diskMode = 1;
    stored.diskLetters = QStringLiteral("DE");
    page.setParams(stored);
    EXPECT_TRUE(rowBox(page, 0)->isChecked());
    EXPECT_TRUE(rowBox(page, 1)->isChecked());
    EXPECT_FALSE(rowBox(page, 2)->isChecked());

    // The same disks again, whatever the order of clicks: no question.
    clickIndicator(rowBox(page, 0));
    // The checked set goes from E to EF, DEF and back to DE. D was clicked last but one, yet the
    // letters come back in drive order and equal the stored string.
    clickIndicator(rowBox(page, 2));
    clickIndicator(rowBox(page, 0));
    clickIndicator(rowBox(page, 2));
    DISK_PARAMETERS params = page.getParams();
    EXPECT_EQ(params.diskLetters, QStringLiteral("DE"));
    EXPECT_TRUE(velui::testing::texts(Kind::Question).isEmpty());
    EXPECT_FALSE(page.disksChanged());
    EXPECT_TRUE(page.proceed());

    // Only the policy: asked; declined keeps the kept values.
    clickIndicator(child<QRadioButton>(&page, "overwriteRadioButton"));
    // The answer is queued before getParams() because that call puts the question; proceed() and
    // disksChanged() are read afterwards to see how it ended.
    velui::testing::pushAnswer(0);
    params = page.getParams();
    EXPECT_FALSE(page.proceed());
    EXPECT_FALSE(page.disksChanged());
    EXPECT_EQ(params.diskMode, 1);
    EXPECT_EQ(velui::testing::icons(Kind::Question),
              QStringList{QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png")});

    // Accepted: kept, and flagged.
    velui::testing::pushAnswer(1);
    // The radio button still stands on overwrite after the refusal, so the same difference is
    // found and asked about again without another click.
    params = page.getParams();
    EXPECT_TRUE(page.proceed());
    EXPECT_TRUE(page.disksChanged());
    EXPECT_EQ(params.diskMode, 0);

    // In the guide nothing is asked; the change is still flagged.
    page.setGuideMode(true);
    EXPECT_TRUE(child<QFrame>(&page, "warmFrame")->isVisibleTo(&page));
    clickIndicator(rowBox(page, 2));
    params = page.getParams();
    // The two questions are the declined and the accepted one above; adding F in guide mode
    // brought no third.
    EXPECT_EQ(velui::testing::texts(Kind::Question).size(), 2);
    EXPECT_TRUE(page.disksChanged());
    EXPECT_EQ(params.diskLetters, QStringLiteral("DEF"));
}
