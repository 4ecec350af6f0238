// The running-backup panel: its form, the cards and the two one-second meters.
// The modes, schedulers and plan runs are in PlanWidgetRuns.cpp.
#include "running/PlanWidget.h"

#include "ui_PlanWidget.h"

#include "backup/AutoBackupControlThread.h"
#include "backup/DeviceLogin.h"
#include "datacenter/DataCenter.h"
#include "log/OperationLog.h"
#include "netspeed/net_speed_meter.h"
#include "running/PlanDetailWidget.h"
#include "running/PlanView.h"
#include "utils/utils.h"

#include <core/velui_core.h>
#include <widgets/ConnectReport.h>

#include <QDateTime>
#include <QMetaType>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";

QString icon(const char* name)
{
    return QLatin1String(kIconFolder) + QLatin1String(name);
}

// Local time text of a device time record; out-of-range fields are
// normalised by the calendar conversion (month 13 is January of the next year).
QString deviceTimeText(const KVX_TIME& time)
{
    std::tm local{};
    local.tm_year = time.dwYear - 1900;
    local.tm_mon = time.dwMonth - 1;
    local.tm_mday = time.dwDay;
    local.tm_hour = time.dwHour;
    local.tm_min = time.dwMinute;
    local.tm_sec = time.dwSecond;
    local.tm_isdst = -1;
    return QString::fromStdString(timeText(static_cast<int64_t>(std::mktime(&local))));
}

// The addresses of the stored devices, each once, as the engine reaches
// them (a login through a domain or a resolve server stores the address it
// found, under the device's login lock).
QStringList recorderAddresses()
{
    QStringList addresses;
    if (!g_dataCenter)
        return addresses;
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        const DEVICE_INFO& device = g_dataCenter->m_devices[slot];
        if (device.IsUsed != 1)
            continue;
        QMutexLocker lock(deviceLoginMutex(slot));
        addresses.append(QString::fromLatin1(device.DeviceIP, int(::strnlen(device.DeviceIP, sizeof device.DeviceIP))));
    }
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

} // namespace

QString PlanWidget::storedPlanName(int kind, int slot)
{
    if (slot < 0 || slot >= MAX_GROUP_NUM)
        return QString();
    const char* name = kind == ModeScheduled ? g_dataCenter->m_groups[slot].GroupName
                                             : g_dataCenter->m_manualPlans[slot].GroupName;
    return fieldQString(name, sizeof g_dataCenter->m_groups[slot].GroupName);
}

PlanWidget::PlanWidget(QWidget* parent)
    : velui::Widget(parent)
    , m_ui(new Ui::PlanWidget)
{
    m_flowTimer = new QTimer(this);
    m_speedMeter = new NetSpeedMeter;
    m_detailTimer = new QTimer(this);
    m_ui->setupUi(this);
    setStorageErrorSink(this);
    initUi();
    initConnection();
}

void PlanWidget::initUi()
{
    setObjectName(QStringLiteral("PlanWidget"));
    m_planView = new PlanView(this);
    m_planView->setObjectName(QStringLiteral("m_planView"));
    m_detailWidget = new PlanDetailWidget(this);
    m_detailWidget->hide();
    m_ui->m_mainLoyout->addWidget(m_planView);

    m_ui->m_detailsBtn->setData(tr("Details"), icon("ic_bakcupdetails.png"), QString(), QString());
    m_ui->m_pauseBtn->setData(tr("Pause"), icon("ic_stop_3.png"), QString(), QString());
    m_ui->m_pauseBtn->setDisabledStyle(QString(), icon("ic_stop_3_dis.png"));
    m_ui->m_continueBtn->setData(tr("Continue"), icon("ic_play_1.png"), QString(), QString());
    m_ui->m_continueBtn->setDisabledStyle(QString(), icon("ic_play_1_dis.png"));
    for (velui::BaseConfigButon* button : {m_ui->m_detailsBtn, m_ui->m_pauseBtn, m_ui->m_continueBtn})
        button->setNormalStyle(QStringLiteral("#f5f5f5"), QStringLiteral("#e6e6e6"), QStringLiteral("#e4e4e4"));

    m_ui->m_remindIconLabel->hide();
    m_ui->label_6->hide();
    m_ui->stackedWidget->setCurrentIndex(0);
    setStyleSheet(velui::File::ReadAll(QStringLiteral(":/Quayhold/Qss/Quayhold/PlanWidget.qss")));
}

void PlanWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_detailsBtn, SIGNAL(clicked()), this, SLOT(onDetails())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_pauseBtn, SIGNAL(clicked()), this, SLOT(onPause())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_continueBtn, SIGNAL(clicked()), this, SLOT(onContinue())));

    HARBROOK_CHECK_CONNECT(
        connect(m_planView, SIGNAL(signalDelete(int, int, int)), this, SLOT(onDeletePlan(int, int, int))));
    HARBROOK_CHECK_CONNECT(
        connect(m_planView, SIGNAL(signalPause(int, int, int)), this, SLOT(onPause(int, int, int))));
    HARBROOK_CHECK_CONNECT(
        connect(m_planView, SIGNAL(signalContinue(int, int, int)), this, SLOT(onContinue(int, int, int))));

    // Before any run exists: the file times travel in queued signals.
    qRegisterMetaType<KVX_TIME>("KVX_TIME");

    HARBROOK_CHECK_CONNECT(connect(m_flowTimer, SIGNAL(timeout()), this, SLOT(onUpdateFlow())));
    m_flowTimer->start(1000);
    HARBROOK_CHECK_CONNECT(connect(m_detailTimer, SIGNAL(timeout()), this, SLOT(onUpdateDetail())));
    m_detailTimer->start(1000);
}

// ------------------------------------------------------------------------ cards

void PlanWidget::onAddPlan(int iGroudID, int flag, int size)
{
    if (isStaleRun(iGroudID, flag))
        return;
    addCard(iGroudID, flag, size);
}

void PlanWidget::addCard(int slot, int flag, int size)
{
    if (slot < 0 || slot >= MAX_GROUP_NUM)
        return;
    PLAN_ITEM_INFO info;
    if (m_backupMode == ModeScheduled) {
        info.name = storedPlanName(ModeScheduled, slot);
        info.planId = slot;
        if (AutoBackupControlThread* thread = m_controlThreads[slot]) {
            info.timeTexts[0] = thread->windowStartText();
            info.timeTexts[1] = thread->windowEndText();
        }
        info.backupType = 0;
        info.flag = flag;
        info.totalSize = size;
        m_planView->deletePlan(slot, 0, flag);
        m_detailWidget->setMode(ModeScheduled);
        if (flag == 1)
            m_detailWidget->setPastVisible(true);
        writeLog(LOG_TYPE_OPERATION, LOG_SUB_PLAN_RUN, tr("Start to download scheduled Plan %1.").arg(info.name));
    } else if (m_backupMode == ModeManual) {
        info.name = storedPlanName(ModeManual, slot);
        info.planId = slot;
        info.backupType = 1;
        info.flag = flag;
        info.totalSize = size;
        m_planView->deletePlan(slot, 1, flag);
        m_detailWidget->setMode(ModeManual);
        // A manual run may wait for a free place: its download start is
        // logged when it reports its total (onSetPlanTotalSize).
    }
    m_planView->addPlan(info);
    refreshCount(false);
}

void PlanWidget::onSetPlanTotalSize(int iGroupID, int flag, int size)
{
    if (isStaleRun(iGroupID, flag))
        return;
    m_planView->setTotalSize(iGroupID, flag, size);
    // A manual run reports its total once, as its download begins.
    writeLog(LOG_TYPE_OPERATION, LOG_SUB_PLAN_RUN,
             tr("Start to download manual Plan %1.").arg(storedPlanName(ModeManual, iGroupID)));
}

void PlanWidget::onPlanTotalChanged(int iGroupID, int flag, int size)
{
    // A later total of a run under way (a file larger or smaller than listed,
    // recordings found by a resumed search): the card follows, the log has
    // said all it says of the run's start.
    if (isStaleRun(iGroupID, flag))
        return;
    m_planView->setTotalSize(iGroupID, flag, size);
}

void PlanWidget::onSetTaskChannelInfo(int iGroupID, int flag, int channelID, int channelTotalSize)
{
    if (isStaleRun(iGroupID, flag))
        return;
    const QString name = g_dataCenter->channelNameOfSlot(iGroupID, m_backupMode, channelID);
    m_planView->setChannelInfo(iGroupID, flag, name, channelTotalSize);
}

void PlanWidget::onUpdateTaskInfo(int iGroupID, int flag, int totalBackupSize, int totalPercent,
                                  int channelBackupSize, int channelPercent)
{
    if (isStaleRun(iGroupID, flag))
        return;
    m_planView->updateProgress(iGroupID, flag, totalBackupSize, totalPercent, channelBackupSize, channelPercent);
    // A finished run leaves the panel; a finished manual plan leaves the store.
    if (totalPercent == 100)
        onDeletePlan(iGroupID, m_backupMode, flag, RunEnd::Finished);
}

void PlanWidget::onUpdateVideoTime(int iGroupID, int flag, KVX_TIME videoStartTime, KVX_TIME videoStopTime)
{
    if (isStaleRun(iGroupID, flag))
        return;
    m_planView->setVideoTime(iGroupID, flag, deviceTimeText(videoStartTime), deviceTimeText(videoStopTime));
}

void PlanWidget::onWaitingToRetry(int iGroupID, int flag, int channelID, qint64 retryAtMs)
{
    if (isStaleRun(iGroupID, flag))
        return;
    const QString name = g_dataCenter->channelNameOfSlot(iGroupID, m_backupMode, channelID);
    const QString at = QDateTime::fromMSecsSinceEpoch(retryAtMs).toString(QStringLiteral("hh:mm"));
    m_planView->setRetryWait(iGroupID, flag, name, at);
    m_detailWidget->setRetryChannels(m_planView->retryChannels());
}

void PlanWidget::refreshCount(bool showPlanPage)
{
    const int count = m_planView->planCount();
    m_ui->m_numberLabel->setText(QString::number(count));
    m_detailWidget->setParallelNum(count);
    if (count == 0) {
        m_ui->stackedWidget->setCurrentIndex(0);
        m_detailWidget->reset();
    } else if (showPlanPage) {
        m_ui->stackedWidget->setCurrentIndex(1);
    }
}

// ----------------------------------------------------------------------- meters

void PlanWidget::onUpdateFlow()
{
    // The meter counts the interfaces that reach the recorders (loopback for
    // a recorder on it), which change as devices are added.
    m_speedMeter->setRecorderAddresses(recorderAddresses());
    m_ui->m_downLoadSpeedLabel->setText(m_speedMeter->speedText());
}

void PlanWidget::onUpdateDetail()
{
    if (m_planView->planCount() == 0)
        return;
    // Each total before its backed-up size: the popup divides by the total it holds.
    m_detailWidget->setTotalSize(m_planView->currentTotalSize());
    m_detailWidget->setBackupSize(m_planView->currentBackupSize());
    m_detailWidget->setPastTotalSize(m_planView->pastTotalSize());
    m_detailWidget->setPastBackupSize(m_planView->pastBackupSize());
    m_detailWidget->setRetryChannels(m_planView->retryChannels());
}

void PlanWidget::onDetails()
{
    m_detailWidget->move(m_ui->m_detailsBtn->mapTo(this, QPoint(0, 0)) + QPoint(0, 48));
    m_detailWidget->show();
    m_detailWidget->raise();
}

void PlanWidget::onStart()
{
    static int counter = 0;
    PLAN_ITEM_INFO info;
    info.name = QStringLiteral("Plan B");
    info.planId = counter++;
    info.timeTexts[0] = QStringLiteral("2018-03-15 14:00:00");
    info.timeTexts[1] = QStringLiteral("2018-03-15 16:00:00");
    m_planView->addPlan(info);
    refreshCount(false);
}
