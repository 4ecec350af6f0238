/*
 * Lets the user edit the names of the manual plans in a private copy of the data store's records.
 * The plan list shows each named record under its slot number, and its requests come back to the
 * slots here, which change m_plans by that number. An empty name marks a free slot, and the
 * stacked widget shows page 1 for a plan and page 0 when there is none.
 */
#include "plan/ImmediateBackupMainPage.h"

#include "datacenter/DataCenter.h"
#include "plan/PlanListWidget.h"
#include "plan/PlanNames.h"
#include "ui_ImmediateBackupMainPage.h"

#include <widgets/ConnectReport.h>

#include <QFontMetrics>
#include <QVBoxLayout>

ImmediateBackupMainPage::ImmediateBackupMainPage(QWidget* parent)
    : QWidget(parent)
    , m_plans(new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM])
    , ui(new Ui::ImmediateBackupMainPage)
{
    ui->setupUi(this);
    g_dataCenter->copyManualPlans(m_plans.get());

    m_planList = new PlanListWidget(ui->m_leftWidget);
    auto* listLayout = new QVBoxLayout(ui->m_leftWidget);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(8, 0, 8, 0);
    listLayout->addWidget(m_planList);
    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot)
        if (m_plans[slot].GroupName[0] != '\0')
            m_planList->addPlanlist(planNameText(m_plans[slot].GroupName), slot);

    initLabels();
    // Connected after the list is filled, so filling it calls none of the page's slots.
    initConnection();
}

ImmediateBackupMainPage::~ImmediateBackupMainPage()
{
    delete ui;
}

void ImmediateBackupMainPage::initLabels()
{
    const QString star = tr("<font color = red>%1</font>").arg(QStringLiteral("*"));
    const QString key = tr("<font color = #333333>%1</font>");
    ui->m_fileTypeLabel->setText(star + key.arg(tr("FileType")));
    ui->m_fileTimeLabel->setText(star + key.arg(tr("FileTime")));
    ui->m_streamTypeLabel->setText(star + key.arg(tr("StreamType")));
    // Fixed to the text's width in the button's own font plus 30 pixels: a 52 pixel text gives 82.
    for (QRadioButton* button : {static_cast<QRadioButton*>(ui->m_allRadioBtn),
                                 static_cast<QRadioButton*>(ui->m_continuousRadioBtn),
                                 static_cast<QRadioButton*>(ui->m_alarmRadioBtn),
                                 static_cast<QRadioButton*>(ui->m_motionRadioBtn),
                                 static_cast<QRadioButton*>(ui->m_manualRadioBtn)})
        button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 30);
}

void ImmediateBackupMainPage::initConnection()
{
    m_planList->connectOwner(this, "ImmediateBackupMainPage::initConnection");
}

void ImmediateBackupMainPage::onCheckPlanName(QString name)
{
    // Exactly one of the two signals leaves each call, the first match ending the search.
    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot) {
        if (isStoredPlanName(m_plans[slot].GroupName, name)) {
            emit signalPlanNameRepeat();
            return;
        }
    }
    emit signalPlanNameValid();
}

void ImmediateBackupMainPage::onAddNewPlan(QString name)
{
    // The lowest free slot is taken: with 0, 1 and 3 named the new plan goes into 2. With all
    // slots named nothing is added.
    int slot = 0;
    while (slot < MAX_MANUAL_PLAN_NUM && m_plans[slot].GroupName[0] != '\0')
        ++slot;
    if (slot == MAX_MANUAL_PLAN_NUM)
        return;
    MANUAL_PLAN_INFO plan;
    setPlanName(plan.GroupName, name);
    m_plans[slot] = plan;
    m_currentPlan = slot;
    m_planList->addPlanlist(name, slot);
    m_planList->selectLastPlanQuietly(this, "ImmediateBackupMainPage::onAddNewPlan");
    ui->stackedWidget->setCurrentIndex(1);
}

void ImmediateBackupMainPage::onModifyPlanName(int planID, QString name)
{
    if (planID >= 0 && planID < MAX_MANUAL_PLAN_NUM)
        setPlanName(m_plans[planID].GroupName, name);
}

void ImmediateBackupMainPage::onDelPlan(int planID)
{
    // The whole record is replaced, so neither the name nor other data stay behind for the slot's
    // next plan.
    if (planID >= 0 && planID < MAX_MANUAL_PLAN_NUM)
        m_plans[planID] = MANUAL_PLAN_INFO();
}

void ImmediateBackupMainPage::onSelectPlan(int id)
{
    ui->stackedWidget->setCurrentIndex(1);
    m_currentPlan = id;
}

void ImmediateBackupMainPage::onNoPlan()
{
    ui->stackedWidget->setCurrentIndex(0);
}
