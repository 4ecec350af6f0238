/*
 * Lists the drives with a check box each and lets the user pick the backup disks and what happens
 * when they are full. Two states live side by side: what the controls show, and the kept choice in
 * m_keptLetters and m_keptMode, which is the last one loaded or accepted. setParams copies the
 * kept choice to the controls. getParams compares the controls with it, asks the user if they
 * differ and sets the proceed and changed flags, so a caller must read those after getParams.
 * m_driveTexts runs parallel to the table rows and is the source of each row's letter.
 */
#include "DiskParametersWidget.h"

#include "config/TabChain.h"
#include "ui_DiskParametersWidget.h"

#include <settings/settings.h>
#include <utils/utils.h>
#include <core/velui_core.h>
#include <velui.h>
#include <widgets/ConnectReport.h>

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

const char kTipIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png";
const char kStyleFolder[] = ":/Quayhold/Qss/Quayhold/";

// Whole GB, as every size is shown.
int wholeGigabytes(qint64 bytes)
{
    return static_cast<int>(wholeUnits(bytes, kBytesPerGB));
}

QString sizeText(int gigabytes)
{
    return QString::number(gigabytes) + QStringLiteral("GB");
}

QTableWidgetItem* textItem(const QString& text, const QString& toolTip)
{
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(toolTip);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

} // namespace

DiskParametersWidget::DiskParametersWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DiskParametersWidget)
{
    ui->setupUi(this);
    initDiskTable();
    HARBROOK_CHECK_CONNECT(connect(ui->stopDownloadRadioButton, SIGNAL(clicked()), this, SLOT(onSwitchBackupType())));
    HARBROOK_CHECK_CONNECT(connect(ui->overwriteRadioButton, SIGNAL(clicked()), this, SLOT(onSwitchBackupType())));
    ui->stopDownloadRadioButton->installEventFilter(this);
    ui->overwriteRadioButton->installEventFilter(this);
    ui->tableWidget->setMouseTracking(true);
}

DiskParametersWidget::~DiskParametersWidget()
{
    delete ui;
}

QVector<DiskDrive> DiskParametersWidget::enumerateDrives()
{
    return listDiskDrives();
}

QChar DiskParametersWidget::driveLetter(const QString& driveText)
{
    return driveLetterOfText(driveText);
}

void DiskParametersWidget::initDiskTable()
{
    ui->warmFrame->hide();
    initTableSettings();
    ui->stopDownloadRadioButton->setChecked(true);
    // The rows must exist before setParams below, which can only check boxes that are there.
    setDrives(enumerateDrives());

    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    DISK_PARAMETERS stored;
    stored.diskMode = config.DiskMode;
    stored.diskLetters = QString::fromLatin1(fieldText(config.Disk).c_str());
    setParams(stored);

    QString sheet;
    const QDir styles(QString::fromLatin1(kStyleFolder));
    // The files are joined in name order, and with equal specificity a later rule wins, so their
    // names decide which one prevails.
    for (const QString& file : styles.entryList(QDir::Files, QDir::Name))
        sheet += velui::File::ReadAll(styles.filePath(file));
    setStyleSheet(sheet);
}

void DiskParametersWidget::initTableSettings()
{
    QTableWidget* table = ui->tableWidget;
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({QString(), QString(), tr("Disk Name"), tr("Total Size"), tr("Free Space")});
    QHeaderView* header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Header and frame take the 38 pixels beside the rows.
    header->setFixedHeight(kRowHeight);
    // The last column takes what the fixed widths leave (less the scroll bar
    // when it shows).
    header->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setShowGrid(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The first four take 471 of the table's 635 pixels. The last is stretched over the remaining
    // 164 less frame and scroll bar, so its 155 does not decide its width.
    const int widths[] = {110, 50, 161, 150, 155};
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, widths[column]);
    table->setFixedWidth(635);
}

void DiskParametersWidget::setDrives(const QVector<DiskDrive>& drives)
{
    QVector<DiskDrive> rows = drives;
    // Each group must be one unbroken run, because its title cell spans consecutive rows. E and C
    // fixed with D not fixed become C, E, D: m_fixedCount is 2 and m_otherCount 1, so the first
    // title covers rows 0 and 1 and the second starts at row 2.
    std::stable_sort(rows.begin(), rows.end(), [](const DiskDrive& a, const DiskDrive& b) {
        if (a.fixed != b.fixed)
            return a.fixed;
        return a.letter < b.letter;
    });
    m_fixedCount = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const DiskDrive& d) { return d.fixed; }));
    m_otherCount = rows.size() - m_fixedCount;
    m_driveTexts.clear();
    m_totalSizes.clear();
    m_freeSizes.clear();

    QTableWidget* table = ui->tableWidget;
    table->clearSpans();
    // Going through zero rows drops the old items and check boxes; the new boxes get their marks
    // from the kept letters at the end, not from what was checked before.
    table->setRowCount(0);
    table->setRowCount(rows.size());
    table->setFixedHeight(std::min(rows.size() * kRowHeight + 38, kMaxTableHeight));

    QFont groupFont(QStringLiteral("Microsoft YaHei"));
    groupFont.setPixelSize(14);
    groupFont.setBold(true);
    auto addGroup = [&](int firstRow, int count, const QString& text) {
        // Without drives of one kind, its title would land on a row of the other group or past the
        // last row.
        if (count <= 0)
            return;
        auto* item = new QTableWidgetItem(text);
        item->setFont(groupFont);
        item->setForeground(QColor(QStringLiteral("#333333")));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(firstRow, 0, item);
        // Qt refuses a span of a single cell with a warning.
        if (count > 1)
            table->setSpan(firstRow, 0, count, 1);
    };
    addGroup(0, m_fixedCount, tr("Local Disk"));
    addGroup(m_fixedCount, m_otherCount, tr("Net Disk"));

    for (int row = 0; row < rows.size(); ++row) {
        const DiskDrive& drive = rows.at(row);
        const QString label = drive.label.isEmpty() ? tr("Local Disk") : drive.label;
        // A drive D labelled Data gives "Data(D:)". driveLetter later takes the letter back out of
        // this text, so the form must stay one it can read.
        const QString text = label + QLatin1Char('(') + drive.letter + QStringLiteral(":)");
        const int total = wholeGigabytes(drive.totalBytes);
        const int free = wholeGigabytes(drive.freeBytes);
        m_driveTexts << text;
        m_totalSizes << total;
        m_freeSizes << free;

        auto* cell = new QWidget(table);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new velui::CheckBox(cell), 0, Qt::AlignCenter);
        table->setCellWidget(row, 1, cell);
        // The folder behind the letter, since letters are the program's own.
        table->setItem(row, 2, textItem(text, drive.folder.isEmpty() ? text : text + QLatin1Char('\n') + drive.folder));
        table->setItem(row, 3, textItem(sizeText(total), sizeText(total)));
        table->setItem(row, 4, textItem(sizeText(free), sizeText(free)));
    }
    checkKeptRows();
}

QCheckBox* DiskParametersWidget::rowCheckBox(int row) const
{
    QWidget* cell = ui->tableWidget->cellWidget(row, 1);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

void DiskParametersWidget::checkKeptRows()
{
    for (int row = 0; row < m_driveTexts.size(); ++row) {
        const QChar letter = driveLetter(m_driveTexts.at(row));
        if (QCheckBox* box = rowCheckBox(row))
            box->setChecked(!letter.isNull() && m_keptLetters.contains(letter, Qt::CaseSensitive));
    }
}

QString DiskParametersWidget::selectedLetters() const
{
    QString letters;
    // Letters follow the row order, fixed drives first, and this order counts when getSelectDisk
    // compares the strings. A kept drive that is not listed now is left out.
    for (int row = 0; row < m_driveTexts.size(); ++row) {
        QCheckBox* box = rowCheckBox(row);
        const QChar letter = driveLetter(m_driveTexts.at(row));
        if (box && box->isChecked() && !letter.isNull())
            letters += letter;
    }
    return letters;
}

void DiskParametersWidget::getSelectDisk()
{
    // Reset on each call, so the flags speak of the latest one: an unchanged choice leaves
    // m_proceed at 1 and m_diskChanged at 0.
    m_diskChanged = 0;
    m_proceed = 1;
    const QString letters = selectedLetters();
    const int16_t mode = ui->stopDownloadRadioButton->isChecked() ? 1 : 0;
    if (letters == m_keptLetters && mode == m_keptMode)
        return;

    // In guide mode the choice is taken without a question.
    bool accepted = m_guideMode;
    if (!accepted) {
        accepted = velui::TipDialogWithButtom::showMessageInfo(
                       QString::fromLatin1(kTipIcon), tr("Modify Disk need to reboot Backup,Are you sure?"), this)
            == 1;
    }
    if (accepted) {
        m_keptLetters = letters;
        m_keptMode = mode;
        m_diskChanged = 1;
    } else {
        // The kept choice stays, and so do the user's check marks; saveConfig sees the refusal
        // through proceed() and stops.
        m_proceed = 0;
    }
}

DISK_PARAMETERS DiskParametersWidget::getParams()
{
    // May open the question. After a refusal the result is the earlier choice, not what the
    // controls show.
    getSelectDisk();
    return keptParams();
}

void DiskParametersWidget::setParams(const DISK_PARAMETERS& params)
{
    keepParams(params);
    checkKeptRows();
    if (params.diskMode == 1)
        ui->stopDownloadRadioButton->setChecked(true);
    else
        ui->overwriteRadioButton->setChecked(true);
}

DISK_PARAMETERS DiskParametersWidget::keptParams() const
{
    DISK_PARAMETERS params;
    params.diskMode = m_keptMode;
    params.diskLetters = m_keptLetters;
    return params;
}

void DiskParametersWidget::keepParams(const DISK_PARAMETERS& params)
{
    // Leaves the controls alone: after a failed store saveConfig puts the old choice back here
    // while the page still shows the user's new one.
    m_keptMode = params.diskMode;
    m_keptLetters = params.diskLetters;
}

bool DiskParametersWidget::hasSelectedDisk() const
{
    for (int row = 0; row < m_driveTexts.size(); ++row) {
        QCheckBox* box = rowCheckBox(row);
        if (box && box->isChecked())
            return true;
    }
    return false;
}

void DiskParametersWidget::setGuideMode(bool guideMode)
{
    m_guideMode = guideMode;
    ui->warmFrame->setVisible(guideMode);
}

void DiskParametersWidget::setOkButton(QWidget* button)
{
    m_okButton = button;
    updateTabOrder();
}

void DiskParametersWidget::setCancelButton(QWidget* button)
{
    m_cancelButton = button;
    updateTabOrder();
}

QWidget* DiskParametersWidget::firstFocusWidget() const
{
    // The tab chain enters the pair at the checked button, so the start of the chain moves with
    // the choice.
    if (ui->overwriteRadioButton->isChecked())
        return ui->overwriteRadioButton;
    return ui->stopDownloadRadioButton;
}

void DiskParametersWidget::onSwitchBackupType()
{
    updateTabOrder();
}

bool DiskParametersWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still goes on to the base class.
    if (event->type() == QEvent::FocusIn
        && (watched == ui->stopDownloadRadioButton || watched == ui->overwriteRadioButton))
        updateTabOrder();
    return QWidget::eventFilter(watched, event);
}

void DiskParametersWidget::updateTabOrder()
{
    // The first of the two button setters leaves the order as it is; the second one builds the
    // chain.
    if (!m_okButton || !m_cancelButton)
        return;
    chainTabOrder({firstFocusWidget(), m_okButton, m_cancelButton});
}
