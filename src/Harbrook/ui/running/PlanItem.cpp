#include "running/PlanItem.h"

#include "ui_PlanItem.h"

#include "datacenter/DataCenter.h"
#include "qrm_clock.h"

#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>

#include <QButtonGroup>
#include <QGraphicsProxyWidget>
#include <QProgressBar>
#include <QStringList>
#include <QTime>
#include <QTimer>

namespace {

const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";
const char kRunningColor[] = "background-color: #3BCD8D";
const char kPastColor[] = "background-color: #FA3239";
// The words of a channel that waits to retry, and the strip of such a card.
const char kRetryTextStyle[] = "color: #E6A23C; margin-left: 16px;";
const char kRetryColor[] = "background-color: #E6A23C";

QDateTime clockNow()
{
    return QDateTime::fromMSecsSinceEpoch(qrm::nowMs());
}

QString iconPath(const char* name)
{
    return QLatin1String(kIconFolder) + QLatin1String(name);
}

} // namespace

// Marks a button slot of the card as under way; at its end, a card that its
// list dropped meanwhile is deleted (later, with its proxy).
class PlanItemBusy
{
public:
    explicit PlanItemBusy(PlanItem* card) : m_card(card) { ++m_card->m_busy; }
    ~PlanItemBusy()
    {
        if (--m_card->m_busy == 0 && m_card->m_released)
            m_card->disposeWhenIdle();
    }
    PlanItemBusy(const PlanItemBusy&) = delete;
    PlanItemBusy& operator=(const PlanItemBusy&) = delete;

private:
    PlanItem* m_card;
};

PlanItem::PlanItem(const PLAN_ITEM_INFO& info, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::PlanItem)
{
    m_ui->setupUi(this);
    setInfo(info);
    initUi();
    initConnection();
    m_ui->deleteBtn->setToolTip(tr("Delete"));
    showFirstTexts();
}

PlanItem::~PlanItem()
{
    delete m_ui;
}

void PlanItem::setInfo(const PLAN_ITEM_INFO& info)
{
    m_info = info;
    NameElide::show(m_ui->planNameLabel, info.name);
    if (info.backupType == 0)
        m_ui->m_timeLabel->setText(info.timeTexts[0] + QStringLiteral(" / ") + info.timeTexts[1]);
    else if (info.backupType == 1)
        m_ui->m_timeLabel->setText(QStringLiteral("00:00:00"));
    else
        m_ui->m_timeLabel->clear();
    m_ui->m_totalProgressBar->setValue(0);
    m_totalMB = static_cast<int>(info.totalSize);
}

void PlanItem::showFirstTexts()
{
    const QString unknown(QChar(0x2014));
    m_ui->m_channelBackupSizeLabel->setText(unknown);
    m_ui->m_channelTotalSizeLabel->clear();
    m_ui->m_videoTimeLabel->setText(unknown);

    // The plan as the store holds it; its channels in the order its run
    // takes them.
    const PLAN_CHANNEL* pairs = nullptr;
    GROUP_INFO group;
    MANUAL_PLAN_INFO manual;
    const int plan = m_info.planId;
    if (m_info.backupType == 0 && g_dataCenter && g_dataCenter->copyGroup(plan, group)) {
        pairs = group.Channels;
    } else if (m_info.backupType == 1 && g_dataCenter && g_dataCenter->copyManualPlan(plan, manual)) {
        pairs = manual.Channels;
        const auto timeText = [](const KVX_TIME& t) {
            const QDateTime at(QDate(t.dwYear, t.dwMonth, t.dwDay), QTime(t.dwHour, t.dwMinute, t.dwSecond));
            return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
        };
        const QString start = timeText(manual.FileStartTime);
        const QString end = timeText(manual.FileEndTime);
        if (!start.isEmpty() && !end.isEmpty())
            m_ui->m_videoTimeLabel->setText(start + QLatin1Char('/') + end);
    }
    QStringList names;
    for (int entry = 0; pairs && entry < MAX_GROUP_CHANNEL_NUM; ++entry) {
        const PLAN_CHANNEL& pair = pairs[entry];
        if (pair.DeviceID >= 0 && pair.CameraIndex >= 0 && g_dataCenter->device(static_cast<unsigned>(pair.DeviceID)))
            names.append(g_dataCenter->channelName(pair.DeviceID, pair.CameraIndex));
    }
    m_channelMix = NameElide::DeviceMix(names);
    NameElide::show(m_ui->channelNameLabel_1, names.value(0), m_channelMix);
}

void PlanItem::initUi()
{
    m_timer = new QTimer(this);
    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->addButton(m_ui->deleteBtn);
    m_buttonGroup->addButton(m_ui->detailBtn);
    m_ui->m_pauseBtn->setCheckable(true);
    m_ui->m_backupSizeIconLabel->setToolTip(tr("Backup Size/Total Size"));
    m_ui->m_videoTimeIconLabel->setToolTip(tr("Video start time/Video end time"));

    if (m_info.totalSize == -1) {
        setLook("ic_waiting.png", kRunningColor, true);
        m_state = StateWaiting;
    } else {
        if (m_info.flag == 1)
            setLook("ic_past.png", kPastColor, true);
        else if (m_info.flag == 0)
            setLook("ic_minutes.png", kRunningColor, true);
        m_state = StateRunning;
    }
    m_ui->detailBtn->hide();
    if (m_info.backupType == 0) {
        m_ui->m_startTimeIconLabel->setToolTip(tr("Backup Duration"));
        m_ui->deleteBtn->hide();
        m_ui->m_pauseBtn->hide();
    } else if (m_info.backupType == 1) {
        m_ui->m_startTimeIconLabel->setToolTip(tr("Backup Time"));
    }
}

void PlanItem::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_timer, SIGNAL(timeout()), this, SLOT(onUpdateTime())));
    HARBROOK_CHECK_CONNECT(connect(m_buttonGroup, SIGNAL(buttonClicked(QAbstractButton*)), this,
                                   SLOT(onClickButton(QAbstractButton*))));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_pauseBtn, SIGNAL(clicked()), this, SLOT(onClickPauseBtn())));
    // A bar repaints itself at once on a new value, which never reaches the
    // plan view the card is shown in (only regions other updates expose get
    // redrawn, so the fill showed from somewhere inside the bar): each new
    // value asks for the whole bar to be drawn again.
    for (QProgressBar* bar : {m_ui->m_totalProgressBar, m_ui->m_channelProgressBar})
        connect(bar, &QProgressBar::valueChanged, bar, QOverload<>::of(&QWidget::update));
}

void PlanItem::setLook(const char* icon, const char* color, bool asRule)
{
    // One picture in the middle of the 48-pixel label, not tiled.
    const QString image =
        QStringLiteral("background-image: url(%1); background-repeat: no-repeat; background-position: center;")
            .arg(iconPath(icon));
    m_ui->m_flagIconLabel->setStyleSheet(asRule ? QStringLiteral("QLabel{%1}").arg(image) : image);
    m_ui->m_colorFlagFrame->setStyleSheet(QLatin1String(color));
}

void PlanItem::setTotalSize(int mb)
{
    m_totalMB = mb;
}

void PlanItem::updateProgress(int backupMB, int percent, int channelMB, int channelPercent)
{
    m_ui->m_totalProgressBar->setValue(percent);
    m_ui->m_percentLabel->setText(QString::number(percent) + QLatin1Char('%'));
    if (channelPercent >= 0 && channelMB >= 0) {
        m_ui->m_channelBackupSizeLabel->setText(QString::number(channelMB) + QStringLiteral("MB"));
        m_ui->m_channelProgressBar->setValue(channelPercent);
        m_ui->m_channelPercentLabel->setText(QString::number(channelPercent) + QLatin1Char('%'));
    }
    if (percent == 100) {
        // Completion stays: a later lower figure does not undo it.
        m_ui->m_pauseBtn->hide();
        m_ui->m_percentLabel->setStyleSheet(QStringLiteral("color: #3BCD8D"));
    }
    m_backupMB = backupMB;
    if (!m_timer->isActive() && m_info.backupType == 1) {
        m_timer->start(1000);
        m_startTime = clockNow();
    }
    if (!m_retryChannel.isEmpty()) {
        // The run works again: the waiting words go (through NameElide, which
        // keeps the shown text: a plain clear would bring them back at the
        // card's next resize), and the card takes its run's look.
        m_retryChannel.clear();
        NameElide::show(m_ui->m_speedLabel, QString());
        if (m_info.flag == 1)
            setLook("ic_past.png", kPastColor, true);
        else
            setLook("ic_minutes.png", kRunningColor, true);
        m_state = StateRunning;
    } else if (m_state == StateWaiting) {
        setLook("ic_minutes.png", kRunningColor, false);
        m_state = StateRunning;
    }
}

void PlanItem::setChannelInfo(const QString& channelName, int channelTotalMB)
{
    NameElide::show(m_ui->channelNameLabel_1, channelName, m_channelMix);
    m_ui->m_channelTotalSizeLabel->setText(QLatin1Char('/') + QString::number(channelTotalMB) + QStringLiteral("MB"));
    m_ui->m_channelProgressBar->setValue(0);
}

void PlanItem::setVideoTime(const QString& start, const QString& end)
{
    m_ui->m_videoTimeLabel->setText(start + QLatin1Char('/') + end);
}

void PlanItem::setPlanState(int state)
{
    if (state == StateWaiting) {
        setLook("ic_waiting.png", kRunningColor, true);
        m_state = StateWaiting;
    } else if (state == StateRunning) {
        setLook("ic_minutes.png", kRunningColor, true);
        m_state = StateRunning;
    }
}

void PlanItem::setRetryWait(const QString& channelName, const QString& at)
{
    m_retryChannel = channelName;
    setLook("ic_waiting.png", kRetryColor, true);
    m_state = StateWaiting;
    // The channel row names the channel that waits (nothing downloads meanwhile).
    NameElide::show(m_ui->channelNameLabel_1, channelName, m_channelMix);
    const QString text = tr("%1: waiting to retry at %2").arg(channelName, at);
    m_ui->m_speedLabel->setStyleSheet(QLatin1String(kRetryTextStyle));
    NameElide::show(m_ui->m_speedLabel, text);
    m_ui->m_speedLabel->setToolTip(text);
}

void PlanItem::setPauseState(bool paused)
{
    m_ui->m_pauseBtn->setChecked(paused);
    m_ui->m_pauseBtn->setToolTip(paused ? tr("Continue") : tr("Pause"));
}

void PlanItem::applyProgress(const PlanProgress& progress)
{
    auto ratio = [](double part, double whole) {
        return whole == 0 ? 0 : static_cast<int>(part / whole * 100);
    };
    m_ui->m_totalProgressBar->setValue(ratio(progress.backupSize, progress.totalSize));
    m_ui->m_channelProgressBar->setValue(ratio(progress.channelBackupSize, progress.channelTotalSize));
    NameElide::show(m_ui->channelNameLabel_1, progress.channelName, m_channelMix);
    m_ui->m_timeLabel->setText(QString::number(progress.backupSize) + QStringLiteral("MB/")
                               + QString::number(progress.totalSize) + QStringLiteral("MB"));
}

bool PlanItem::isOnButton(const QPoint& point) const
{
    const QWidget* child = childAt(point);
    return child && (child == m_ui->deleteBtn || child == m_ui->detailBtn || child == m_ui->m_pauseBtn);
}

void PlanItem::release()
{
    if (m_released)
        return;
    m_released = true;
    m_timer->stop();
    if (m_busy == 0)
        disposeWhenIdle();
}

void PlanItem::disposeWhenIdle()
{
    // The proxy takes its card with it.
    if (QGraphicsProxyWidget* proxy = graphicsProxyWidget())
        proxy->deleteLater();
    else
        deleteLater();
}

void PlanItem::onClickButton(QAbstractButton* button)
{
    // The question runs an event loop and deleting the run waits with events
    // processed: the card stays until this returns, and after the question
    // it acts only when its list still holds it (its run may have reached
    // 100 % and left meanwhile).
    PlanItemBusy busy(this);
    if (button == m_ui->deleteBtn) {
        const int answer = velui::TipDialogWithButtom::showMessageInfo(
            iconPath("tip.png"), tr("Confirm to Delete Schedule?"), nullptr);
        if (answer == 1 && !m_released) {
            emit signalDelete(m_info.planId, m_info.backupType, m_info.flag);
            m_timer->stop();
        }
    } else if (button == m_ui->detailBtn) {
        emit signalShowDetail(m_info.planId, m_info.backupType, m_info.flag);
    }
}

void PlanItem::onClickPauseBtn()
{
    // Pausing a run waits for it with events processed.
    PlanItemBusy busy(this);
    if (m_released)
        return;
    if (m_ui->m_pauseBtn->isChecked())
        emit signalPause(m_info.planId, m_info.backupType, m_info.flag);
    else
        emit signalContinue(m_info.planId, m_info.backupType, m_info.flag);
}

void PlanItem::onUpdateTime()
{
    const int plan = m_info.planId;
    // The runs set the state from their own threads.
    const bool stopped = plan >= 0 && plan < MAX_MANUAL_PLAN_NUM && g_dataCenter
                         && g_dataCenter->manualPlanState(plan) != 0;
    if (stopped) {
        ++m_pausedSeconds;
        return;
    }
    m_lastTick = clockNow();
    m_elapsedSeconds = static_cast<int>(m_startTime.secsTo(m_lastTick)) - m_pausedSeconds;
    m_ui->m_timeLabel->setText(QTime(0, 0).addSecs(m_elapsedSeconds).toString(QStringLiteral("hh:mm:ss")));
}

void PlanItem::onSetPauseBtnEnabled()
{
    m_ui->m_pauseBtn->setEnabled(true);
}
