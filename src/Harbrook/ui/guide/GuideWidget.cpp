/*
 * Walks the user through four set-up pages in a fixed order. m_currentPage records where the guide
 * stands: onNext and onPrevious work out the neighbouring page from it, ask the page switcher
 * whether it may move, and leave the move to goTo, which brings the switcher, the title marks and
 * the buttons into line. Going forward from the disk page stores its settings and from the device
 * page needs a listed device; a refusal leaves the guide on its step. Requests that the pages
 * cannot meet themselves are passed on as the guide's own signals, and the results come back
 * through its public methods.
 */
#include "GuideWidget.h"

#include "config/DiskParametersWidget.h"
#include "device/DeviceManagementWidget.h"
#include "guide/BackupConfigWidget.h"
#include "guide/GuideFinishWidget.h"
#include "guide/GuideTitle.h"
#include "ui_GuideWidget.h"

#include <settings/settings.h>
#include <utils/utils.h>
#include <core/velui_core.h>
#include <core/velui_singleton.h>
#include <velui_dialogs.h>
#include <widgets/AnimationGroupWidget.h>
#include <widgets/ConnectReport.h>

#include <openssl/crypto.h>

namespace {

const char kTipIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png";
const char kErrorIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/error.png";
const char kStyleSheet[] = ":/Quayhold/Qss/Quayhold/GuideWidget.qss";

} // namespace

GuideWidget::GuideWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GuideWidget)
{
    ui->setupUi(this);
    // The style sheet paints the background of this plain widget.
    setAttribute(Qt::WA_StyledBackground, true);
    // The pages must exist before initConnection, which connects to them, and updateButtons needs
    // the buttons that setupUi made.
    initPages();
    initConnection();
    // Lifts any size limit the form may have set, so it has to follow setupUi.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    updateButtons();
}

GuideWidget::~GuideWidget()
{
    delete ui;
}

void GuideWidget::initPages()
{
    m_title = new GuideTitle;
    ui->verticalLayout->addWidget(m_title);

    // The pages rest at the top; the next step comes in from the right.
    m_pages = new AnimationGroupWidget(this, 0);
    m_pages->setSlideDirection(0);

    m_diskPage = new DiskParametersWidget(this);
    m_diskPage->setGuideMode(true);
    m_devicePage = new DeviceManagementWidget(this);
    m_devicePage->hideTitle();
    m_devicePage->setLayoutFrameVisible(true);
    m_backupConfigPage = new BackupConfigWidget(this);
    m_finishPage = new GuideFinishWidget(this);

    // The ids double as step numbers: onNext and onPrevious add or subtract one, and goTo hands
    // the same number to the title, so they must stay consecutive from 0.
    m_pages->addPage(DiskPage, m_diskPage);
    m_pages->addPage(DevicePage, m_devicePage);
    m_pages->addPage(BackupTypePage, m_backupConfigPage);
    m_pages->addPage(FinishPage, m_finishPage);
    ui->verticalLayout->addWidget(m_pages);

    setStyleSheet(velui::File::ReadAll(QString::fromLatin1(kStyleSheet)));
}

void GuideWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(ui->m_previousBtn, SIGNAL(clicked()), this, SLOT(onPrevious())));
    HARBROOK_CHECK_CONNECT(connect(ui->m_nextBtn, SIGNAL(clicked()), this, SLOT(onNext())));
    // The finish page's timer stops before the guide ends, so that it does not end it again.
    HARBROOK_CHECK_CONNECT(connect(m_title, SIGNAL(signalExitGuid()), m_finishPage, SLOT(stopCompletion())));
    // Qt calls the slots of one signal in the order they were connected, so this line has to stay
    // after the one that stops the timer.
    HARBROOK_CHECK_CONNECT(connect(m_title, SIGNAL(signalExitGuid()), this, SIGNAL(signalExitGuid())));
    HARBROOK_CHECK_CONNECT(connect(m_devicePage, SIGNAL(signalAddDevice()), this, SIGNAL(signalAddDevice())));
    HARBROOK_CHECK_CONNECT(connect(m_devicePage, SIGNAL(signalModifyDevice(const DEVICE_INFO&)), this,
                                   SIGNAL(signalModifyDevice(const DEVICE_INFO&))));
    HARBROOK_CHECK_CONNECT(
        connect(m_backupConfigPage, SIGNAL(signalImmediateBackup()), this, SLOT(onDisplayImmediateBackup())));
    HARBROOK_CHECK_CONNECT(connect(m_backupConfigPage, SIGNAL(signalPlanBackup()), this, SLOT(onDisplayPlanBackup())));
    HARBROOK_CHECK_CONNECT(connect(m_finishPage, SIGNAL(signalExitGuide()), this, SIGNAL(signalExitGuid())));
    HARBROOK_CHECK_CONNECT(connect(m_finishPage, SIGNAL(signalAddChannel()), this, SIGNAL(signalAddChannel())));
    // The vector travels by reference over a direct call, as both ends live in the GUI thread: the
    // finish page has dealt with it by the time the emit returns.
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalSelectedChannelGuide(QVector<SELECTED_CHANNEL>&)), m_finishPage,
                                   SLOT(onSelectedChannelGuide(QVector<SELECTED_CHANNEL>&))));
    HARBROOK_CHECK_CONNECT(connect(m_finishPage, SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&)), this,
                                   SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&))));
    HARBROOK_CHECK_CONNECT(connect(m_finishPage, SIGNAL(signalShowDetails()), this, SIGNAL(signalShowDetails())));
}

// ---------------------------------------------------------------- what the main window calls

void GuideWidget::importDevice(const QVector<ADD_DEVICE_INFO> &devices, int mode)
{
    if (m_devicePage)
        m_devicePage->importDevice(devices, mode);
}

void GuideWidget::updateDevice(const DEVICE_INFO &device)
{
    if (m_devicePage)
        m_devicePage->updateDevice(device);
}

int GuideWidget::planType() const
{
    return m_finishPage ? m_finishPage->planType() : GuideFinishWidget::Completion;
}

GROUP_INFO *GuideWidget::groups() const
{
    return m_finishPage ? m_finishPage->groups() : nullptr;
}

MANUAL_PLAN_INFO *GuideWidget::manualPlans() const
{
    return m_finishPage ? m_finishPage->manualPlans() : nullptr;
}

int GuideWidget::currentPlanIndex() const
{
    return m_finishPage ? m_finishPage->currentPlanIndex() : 0;
}

void GuideWidget::displayPlanChannel(int planIndex)
{
    if (m_finishPage)
        m_finishPage->displayPlanChannel(planIndex);
}

// ---------------------------------------------------------------- the steps

void GuideWidget::onNext()
{
    // The last step has no page after it, so "OK" saves the editor instead of moving. When save()
    // fails, the editor and both buttons stay for another try; when it succeeds, the completion
    // view takes over without buttons, and m_currentPage remains FinishPage.
    if (m_currentPage == FinishPage) {
        if (m_finishPage->save()) {
            m_finishPage->displayPlanType(GuideFinishWidget::Completion);
            ui->m_nextBtn->hide();
            ui->m_previousBtn->hide();
        }
        return;
    }
    // A click while a slide runs neither stores nor moves.
    const int target = m_currentPage + 1;
    if (!m_pages->canSwitchTo(target))
        return;
    if (m_currentPage == DiskPage && !saveDiskSettings())
        return;
    if (m_currentPage == DevicePage && !checkDevice())
        return;
    goTo(target);
}

void GuideWidget::onPrevious()
{
    // Step 0 has nothing before it; the target would be -1.
    if (m_currentPage == DiskPage)
        return;
    const int target = m_currentPage - 1;
    if (!m_pages->canSwitchTo(target))
        return;
    goTo(target);
}

void GuideWidget::onDisplayImmediateBackup()
{
    // The editor is chosen before the move, so the last page already shows it as it slides in.
    // From step 2, onNext goes to 2 + 1 = 3 with nothing to store or check.
    m_finishPage->displayPlanType(GuideFinishWidget::ManualEditor);
    onNext();
}

void GuideWidget::onDisplayPlanBackup()
{
    m_finishPage->displayPlanType(GuideFinishWidget::ScheduleEditor);
    onNext();
}

void GuideWidget::goTo(int page)
{
    m_pages->switchToPage(page);
    m_title->setStep(page);
    m_currentPage = page;
    // Comes last because it reads the m_currentPage just set.
    updateButtons();
}

void GuideWidget::updateButtons()
{
    ui->m_previousBtn->setVisible(m_currentPage != DiskPage);
    // This step has no "Save and Next": picking one of the two backup kinds moves on by itself.
    if (m_currentPage == BackupTypePage) {
        ui->m_nextBtn->hide();
        return;
    }
    ui->m_nextBtn->setText(m_currentPage == FinishPage ? tr("OK") : tr("Save and Next"));
    ui->m_nextBtn->show();
}

bool GuideWidget::saveDiskSettings()
{
    if (!m_diskPage)
        return false;
    // The page keeps the values it last accepted; a refused step puts them
    // back, so that they still match what is stored.
    const DISK_PARAMETERS kept = m_diskPage->keptParams();
    // Read only after the copy above is taken, so that kept holds the values from before this
    // attempt.
    const DISK_PARAMETERS params = m_diskPage->getParams();
    if (params.diskLetters.isEmpty()) {
        m_diskPage->keepParams(kept);
        showTip(tr("Select at least one disk."));
        return false;
    }

    SYSTEM_CONFIG old;
    g_systemConfig->get(&old);
    // Starts from the whole stored record, so that set() writes the settings this page does not
    // show back unchanged.
    SYSTEM_CONFIG config = old;
    config.DiskMode = params.diskMode;
    copyTextCut(config.Disk, params.diskLetters.toLatin1());
    const bool stored = g_systemConfig->set(config);
    if (!stored) {
        // The record held in memory follows the database again.
        g_systemConfig->set(old);
        m_diskPage->keepParams(kept);
    }
    // Both copies are wiped on success and failure alike, before either return. A plain memset on
    // variables about to go out of scope may be optimised away; this call is not.
    OPENSSL_cleanse(&old, sizeof old);
    OPENSSL_cleanse(&config, sizeof config);
    if (!stored) {
        velui::UiSingleton<velui::LightTipDialogManager>::Instance()->showLightTipInfo(
            QString::fromLatin1(kErrorIcon), tr("Save failed."), this);
        return false;
    }
    // Sent only once the settings are stored, so a receiver that reads them finds the new disks.
    if (m_diskPage->disksChanged())
        emit signalDiskChanged();
    return true;
}

bool GuideWidget::checkDevice()
{
    if (!m_devicePage)
        return false;
    if (m_devicePage->deviceCount() > 0)
        return true;
    showTip(tr("Please add at least one device."));
    return false;
}

void GuideWidget::showTip(const QString &text)
{
    velui::UiSingleton<velui::LightTipDialogManager>::Instance()->showLightTipInfo(QString::fromLatin1(kTipIcon),
                                                                                  text, this);
}
