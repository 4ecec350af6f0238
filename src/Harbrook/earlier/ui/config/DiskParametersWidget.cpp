/*
 * Lists the drives in a table with a check box in each row and gathers the letters of the ticked
 * ones. Drives are first sorted and turned into parallel lists of texts and sizes, from which the
 * table is then built, so row numbers, list indices and the two group counts must agree. Clicking
 * the radio button reads the check boxes and takes each letter back out of the row's text.
 */
#include "DiskParametersWidget.h"

#include "ui_DiskParametersWidget.h"

#include <velui.h>
#include <widgets/ConnectReport.h>

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

constexpr int kColumnWidths[] = {110, 45, 155, 155, 150};

// Whole GB, rounded down.
int wholeGigabytes(qint64 bytes)
{
    // The shift divides by 1073741824, so a drive of 2000000000 bytes shows as 1GB.
    return static_cast<int>(bytes >> 30);
}

QString sizeText(int gigabytes)
{
    return QString::number(gigabytes) + QStringLiteral("GB");
}

} // namespace

DiskParametersWidget::DiskParametersWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DiskParametersWidget)
{
    ui->setupUi(this);
    initDiskTable();
    HARBROOK_CHECK_CONNECT(connect(ui->stopDownloadRadioButton, SIGNAL(clicked()), this, SLOT(getSelectDisk())));
}

DiskParametersWidget::~DiskParametersWidget()
{
    delete ui;
}

void DiskParametersWidget::enumerateDrives()
{
    // Refreshes only the lists; the table changes when buildTable runs afterwards.
    takeDrives(listDiskDrives());
}

void DiskParametersWidget::initDiskTable()
{
    enumerateDrives();
    QTableWidget* table = ui->tableWidget;
    table->setShowGrid(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The last column takes what the table is wider than the fixed widths.
    header->setStretchLastSection(true);
    // The header and the frame take the 38 pixels beside the rows.
    header->setFixedHeight(kRowHeight);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({QString(), QString(), tr("Disk Name"), tr("Total Size"), tr("Free Space")});
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, kColumnWidths[column]);
    ui->stopDownloadRadioButton->setChecked(true);
    // Comes last because the cells can be filled only once the five columns exist.
    buildTable();
}

void DiskParametersWidget::setDrives(const QVector<DiskDrive>& drives)
{
    takeDrives(drives);
    buildTable();
}

void DiskParametersWidget::takeDrives(QVector<DiskDrive> drives)
{
    // Fixed drives come first, then letters ascending: Z (not fixed), D and C (both fixed) become
    // C, D, Z with counts 2 and 1. buildTable relies on this, as it treats the first m_fixedCount
    // rows as one group. The list is passed by value, so the caller's order stays as it was.
    std::stable_sort(drives.begin(), drives.end(), [](const DiskDrive& a, const DiskDrive& b) {
        if (a.fixed != b.fixed)
            return a.fixed;
        return a.letter < b.letter;
    });
    m_fixedCount = 0;
    m_otherCount = 0;
    m_driveTexts.clear();
    m_totalGB.clear();
    m_freeGB.clear();
    for (const DiskDrive& drive : drives) {
        const QString label = drive.label.isEmpty() ? tr("Local Disk") : drive.label;
        // Gives a text such as "Local Disk(C:)". getSelectDisk gets the letter back from it
        // through driveLetterOfText, so the two must agree on the format.
        m_driveTexts << label + QLatin1Char('(') + drive.letter + QStringLiteral(":)");
        m_freeGB << wholeGigabytes(drive.freeBytes);
        m_totalGB << wholeGigabytes(drive.totalBytes);
        ++(drive.fixed ? m_fixedCount : m_otherCount);
    }
}

void DiskParametersWidget::buildTable()
{
    QTableWidget* table = ui->tableWidget;
    const int rows = m_driveTexts.size();
    table->clearSpans();
    // Going through zero rows discards the old items and check boxes, so ticks do not survive a
    // rebuild.
    table->setRowCount(0);
    table->setRowCount(rows);
    table->setFixedHeight(rows * kRowHeight + 38);

    QFont groupFont(QStringLiteral("PingFangSC-Semibold"));
    groupFont.setPixelSize(14);
    groupFont.setWeight(75);
    auto addGroup = [&](int firstRow, int count, const QString& text) {
        // An empty group adds no heading. Without this check, a list with no net drives would
        // address the row after the last one.
        if (count <= 0)
            return;
        auto* item = new QTableWidgetItem(text);
        item->setFont(groupFont);
        item->setForeground(QColor(QStringLiteral("#333333")));
        table->setItem(firstRow, 0, item);
        // A span of a single cell is pointless, and Qt warns about it.
        if (count > 1)
            table->setSpan(firstRow, 0, count, 1);
    };
    addGroup(0, m_fixedCount, tr("Local Disk"));
    addGroup(m_fixedCount, m_otherCount, tr("Net Disk"));

    for (int row = 0; row < rows; ++row) {
        auto* cell = new QWidget(table);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new velui::CheckBox(cell), 0, Qt::AlignCenter);
        table->setCellWidget(row, 1, cell);
        table->setItem(row, 2, new QTableWidgetItem(m_driveTexts.at(row)));
        table->setItem(row, 3, new QTableWidgetItem(sizeText(m_totalGB.at(row))));
        table->setItem(row, 4, new QTableWidgetItem(sizeText(m_freeGB.at(row))));
    }
}

// The box sits inside the container widget that buildTable puts in column 1, so it is looked up as
// a child. Null when the row has no such widget.
QCheckBox* DiskParametersWidget::rowCheckBox(int row) const
{
    QWidget* cell = ui->tableWidget->cellWidget(row, 1);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

void DiskParametersWidget::getSelectDisk()
{
    m_selectedLetters.clear();
    // The two counts add up to the size of m_driveTexts, as takeDrives counts each drive once, so
    // at(row) stays in range.
    for (int row = 0; row < m_fixedCount + m_otherCount; ++row) {
        QCheckBox* box = rowCheckBox(row);
        const QChar letter = driveLetterOfText(m_driveTexts.at(row));
        // Rows without a box or without a readable letter are skipped.
        if (box && box->isChecked() && !letter.isNull())
            m_selectedLetters << QString(letter);
    }
    qDebug() << m_selectedLetters;
}
