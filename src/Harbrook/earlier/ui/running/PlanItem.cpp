/*
 * Shows one plan as a card and reports clicks on its two buttons by plan number. setPlanInfo
 * stores the description and resets the overall bar, setChannelInfo starts a new channel, and
 * updateProgress or applyProgress then moves the bars. The first of these takes ready percentages;
 * the second computes them from sizes and reuses the time label for those sizes. The stored copy
 * is what the scene reads to find a card, so it must hold the right number and flag.
 */
#include "running/PlanItem.h"

#include "ui_PlanItem.h"

#include <widgets/ConnectReport.h>

#include <QButtonGroup>

namespace {

// The card's own sheet. Rules for parts the earlier card lacks are kept: the
// sheet is the one both builds' cards were drawn with.
const char kCardStyle[] =
    "PlanItem QFrame#frame{border:1px solid #E0E0E0;border-radius:2px;background:#FFFFFF;}"
    "PlanItem QLabel{color:#666666;border:none;}"
    "PlanItem QLabel#planNameLabel,PlanItem QLabel#m_startTimePreLabel,PlanItem QLabel#m_timeLabel{color:#333333;}"
    "PlanItem QLabel#planNameLabel{font-size:14px;color:#333333;line-height:22px;}"
    "PlanItem QLabel#channelNameLabel_2{color:#FA3239;}"
    "PlanItem QLabel#m_pastIconLabel{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/"
    "ic_backupexpiredtip.png);}"
    "PlanItem QLabel#m_channelIconLabel_1{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_video.png);}"
    "PlanItem QLabel#m_channelIconLabel_2{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/"
    "ic_bakcupexpired.png);}"
    "PlanItem QLabel#m_startTimeIconLabel{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_time.png);}"
    "PlanItem QLabel#m_backupSizeIconLabel{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/"
    "ic_piechart.png);}"
    "PlanItem QLabel#m_videoTimeIconLabel{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/"
    "ic_playback.png);}"
    "PlanItem QPushButton{background:#FFFFFF;border:none;}"
    "PlanItem QPushButton:hover{background:#F2F2F2;}"
    "PlanItem QPushButton:pressed{background:#EBEBEB;}"
    "PlanItem QPushButton#deleteBtn{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_empty.png);}"
    "PlanItem QPushButton#detailBtn{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_list.png);}"
    "PlanItem QProgressBar{background:#CCCCCC;border-radius:2px;border:none;}"
    "PlanItem QProgressBar::chunk{border:none;background:qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
    "stop:0 #06BB6C, stop:1 #3BCD8D);}";

// Up to 6 significant digits, shortest form.
QString number(double value)
{
    // 1536.5 stays "1536.5", while 1234567 becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}

} // namespace

PlanItem::PlanItem(const PLAN_ITEM_INFO& info, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::PlanItem)
{
    m_ui->setupUi(this);
    // The rules select by class name and object name, so renaming the class or a form widget
    // silently drops its styling.
    setStyleSheet(QString::fromLatin1(kCardStyle));
    setPlanInfo(info);
    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->addButton(m_ui->deleteBtn);
    m_buttonGroup->addButton(m_ui->detailBtn);
    HARBROOK_CHECK_CONNECT(connect(m_buttonGroup, SIGNAL(buttonClicked(QAbstractButton*)), this,
                                   SLOT(onClickButton(QAbstractButton*))));
}

PlanItem::~PlanItem()
{
    delete m_ui;
}

void PlanItem::setPlanInfo(const PLAN_ITEM_INFO& info)
{
    m_info = info;
    m_ui->planNameLabel->setText(info.name);
    m_ui->m_timeLabel->setText(info.startTime + QStringLiteral(" / ") + info.endTime);
    m_ui->m_totalProgressBar->setValue(0);
}

void PlanItem::setChannelInfo(QString channelName, int channelTotalMB)
{
    m_ui->channelNameLabel_1->setText(channelName);
    // The slash continues the text of the backup size label: "512MB" followed by "/2048MB".
    m_ui->m_channelTotalSizeLabel->setText(QLatin1Char('/') + QString::number(channelTotalMB) + QStringLiteral("MB"));
    m_ui->m_channelProgressBar->setValue(0);
}

void PlanItem::updateProgress(int totalBackupSize, int totalPercent, int channelBackupSize, int channelPercent)
{
    Q_UNUSED(totalBackupSize);
    // QProgressBar ignores a value outside its range, while the label shows whatever number is
    // given.
    m_ui->m_totalProgressBar->setValue(totalPercent);
    m_ui->m_percentLabel->setText(QString::number(totalPercent) + QLatin1Char('%'));
    // A run's closing report carries no channel figures (-1).
    if (channelBackupSize < 0 || channelPercent < 0)
        return;
    m_ui->m_channelBackupSizeLabel->setText(QString::number(channelBackupSize) + QStringLiteral("MB"));
    m_ui->m_channelProgressBar->setValue(channelPercent);
    m_ui->m_channelPercentLabel->setText(QString::number(channelPercent) + QLatin1Char('%'));
}

void PlanItem::applyProgress(const PlanProgress& progress)
{
    // Replaces the start and end times set by setPlanInfo: 512.5 of 2048 reads "512.5MB/2048MB".
    m_ui->m_timeLabel->setText(number(progress.backupSize) + QStringLiteral("MB/") + number(progress.totalSize)
                               + QStringLiteral("MB"));
    m_ui->channelNameLabel_1->setText(progress.channelName);
    // The division is in floating point and the cast cuts the fraction, so 512.5 of 2048 gives 25.
    // A total of 0 has no meaningful quotient, hence the check.
    if (progress.totalSize != 0)
        m_ui->m_totalProgressBar->setValue(static_cast<int>(progress.backupSize / progress.totalSize * 100));
    if (progress.channelTotalSize != 0)
        m_ui->m_channelProgressBar->setValue(
            static_cast<int>(progress.channelBackupSize / progress.channelTotalSize * 100));
}

void PlanItem::onClickButton(QAbstractButton* button)
{
    // The signals carry the plan number without the past flag, so a receiver cannot tell the two
    // cards of one plan apart.
    if (button == m_ui->deleteBtn)
        emit signalDelete(m_info.planId);
    else if (button == m_ui->detailBtn)
        emit signalShowDetail(m_info.planId);
}

bool PlanItem::isOnButton(QPoint point) const
{
    // childAt gives the visible child under the point, or null on the bare card; a label or bar
    // therefore counts as not on a button.
    const QWidget* under = childAt(point);
    return under && (under == m_ui->deleteBtn || under == m_ui->detailBtn);
}
