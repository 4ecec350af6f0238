/*
 * Keeps the visible list of plans and turns clicks into requests to an owner, which holds the
 * plans themselves. A name typed in either popup goes out as signalNewPlanName; the owner's answer
 * comes back through this widget to the popup that routeAnswers chose, and the popup's OK then
 * leads to signalAddNewPlan or signalModifyPlanName. Rows are identified by the plan slot stored
 * in the item, not by their position.
 */
#include "plan/PlanListWidget.h"

#include "plan/PlanItemWidget.h"
#include "plan/SetPlanNameWidget.h"
#include "ui_PlanListWidget.h"

#include <widgets/ConnectReport.h>

#include <QListWidgetItem>

namespace {

// Matches the number of plan records in the owner's working copy.
const int kMaxPlans = 32;

} // namespace

PlanListWidget::PlanListWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::PlanListWidget)
{
    ui->setupUi(this);
    m_addNameWidget = new SetPlanNameWidget(this);
    m_modifyNameWidget = new SetPlanNameWidget(this);
    initConnection();
}

PlanListWidget::~PlanListWidget()
{
    delete ui;
}

void PlanListWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(ui->m_addPlanBtn, SIGNAL(clicked()), this, SLOT(onAddPlan())));
    HARBROOK_CHECK_CONNECT(connect(ui->listWidget, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectionChanged())));
    HARBROOK_CHECK_CONNECT(connect(m_addNameWidget, SIGNAL(signalNewNameOk()), this, SLOT(onAddNewPlanOK())));
    HARBROOK_CHECK_CONNECT(
        connect(m_addNameWidget, SIGNAL(signalNewName(const QString&)), this, SIGNAL(signalNewPlanName(const QString&))));
    HARBROOK_CHECK_CONNECT(connect(m_modifyNameWidget, SIGNAL(signalNewNameOk()), this, SLOT(onModifyNewPlanName())));
    HARBROOK_CHECK_CONNECT(connect(m_modifyNameWidget, SIGNAL(signalNewName(const QString&)), this,
                                   SIGNAL(signalNewPlanName(const QString&))));
}

QListWidget* PlanListWidget::listWidget() const
{
    return ui->listWidget;
}

QPushButton* PlanListWidget::addPlanButton() const
{
    return ui->m_addPlanBtn;
}

int PlanListWidget::currentPage() const
{
    return ui->stackedWidget->currentIndex();
}

void PlanListWidget::addPlanlist(const QString& name, int planSlot)
{
    auto* item = new QListWidgetItem(name);
    item->setSizeHint(QSize(0, 32));
    // The slot stays with the item while row numbers shift: with slots 0, 1 and 2 listed, removing
    // slot 1 leaves slot 2 in row 1.
    item->setData(Qt::UserRole, planSlot);
    ui->listWidget->addItem(item);
    auto* row = new PlanItemWidget;
    // The item has to be in the list already; from here on the list owns the row widget.
    ui->listWidget->setItemWidget(item, row);
    // Page 1 goes with at least one row, page 0 with an empty list.
    ui->stackedWidget->setCurrentIndex(1);
    HARBROOK_CHECK_CONNECT(connect(row, SIGNAL(signalEdit()), this, SLOT(onEditPlanName())));
    HARBROOK_CHECK_CONNECT(connect(row, SIGNAL(signalRemove()), this, SLOT(onRemovePlan())));
}

int PlanListWidget::planCount() const
{
    return ui->listWidget->count();
}

void PlanListWidget::selectLastPlan()
{
    ui->listWidget->setCurrentRow(ui->listWidget->count() - 1);
}

void PlanListWidget::selectFirstPlan()
{
    if (ui->listWidget->count() > 0)
        ui->listWidget->setCurrentRow(0);
    else
        ui->stackedWidget->setCurrentIndex(0);
}

// Binds by name, so the owner must have these six slots and two signals. Call it once per owner,
// since a second call would deliver every signal twice. All connects are tried before failures are
// reported under the caller's name in function.
void PlanListWidget::connectOwner(QObject* owner, const char* function)
{
    const bool connected[] = {
        bool(connect(this, SIGNAL(signalNoPlan()), owner, SLOT(onNoPlan()))),
        bool(connect(this, SIGNAL(signalSelectPlan(int)), owner, SLOT(onSelectPlan(int)))),
        bool(connect(this, SIGNAL(signalNewPlanName(const QString&)), owner, SLOT(onCheckPlanName(const QString&)))),
        bool(connect(this, SIGNAL(signalAddNewPlan(const QString&)), owner, SLOT(onAddNewPlan(const QString&)))),
        bool(connect(this, SIGNAL(signalModifyPlanName(int, const QString&)), owner,
                     SLOT(onModifyPlanName(int, const QString&)))),
        bool(connect(this, SIGNAL(signalDelPlan(int)), owner, SLOT(onDelPlan(int)))),
        bool(connect(owner, SIGNAL(signalPlanNameRepeat()), this, SIGNAL(signalPlanNameRepeat()))),
        bool(connect(owner, SIGNAL(signalPlanNameValid()), this, SIGNAL(signalPlanNameValid()))),
    };
    for (bool ok : connected)
        if (!ok)
            reportConnectFailure(__FILE__, __LINE__, function);
}

// Selects the last row without onSelectPlan running in this owner; other receivers still hear
// signalSelectPlan. It works because the selection signal is emitted inside selectLastPlan, before
// the connection is restored.
void PlanListWidget::selectLastPlanQuietly(QObject* owner, const char* function)
{
    disconnect(this, SIGNAL(signalSelectPlan(int)), owner, SLOT(onSelectPlan(int)));
    selectLastPlan();
    if (!connect(this, SIGNAL(signalSelectPlan(int)), owner, SLOT(onSelectPlan(int))))
        reportConnectFailure(__FILE__, __LINE__, function);
}

void PlanListWidget::routeAnswers(SetPlanNameWidget* popup, const char* function)
{
    // Both popups are cut off first, so an answer reaches just the one in use, and opening the
    // same popup repeatedly does not stack up connections.
    for (SetPlanNameWidget* p : {m_addNameWidget, m_modifyNameWidget}) {
        disconnect(this, SIGNAL(signalPlanNameRepeat()), p, SLOT(onNameRepeat()));
        disconnect(this, SIGNAL(signalPlanNameValid()), p, SLOT(onNameValid()));
    }
    if (!connect(this, SIGNAL(signalPlanNameRepeat()), popup, SLOT(onNameRepeat())))
        reportConnectFailure(__FILE__, __LINE__, function);
    if (!connect(this, SIGNAL(signalPlanNameValid()), popup, SLOT(onNameValid())))
        reportConnectFailure(__FILE__, __LINE__, function);
}

void PlanListWidget::onAddPlan()
{
    routeAnswers(m_addNameWidget, "PlanListWidget::onAddPlan");
    const QPoint buttonTopLeft = ui->m_addPlanBtn->mapToGlobal(QPoint(0, 0));
    m_addNameWidget->setName(QString());
    // Leaves a gap of 8 pixels above the button: with the button at y 500 and a popup 120 high,
    // the popup's top is at 372.
    m_addNameWidget->move(buttonTopLeft.x(), buttonTopLeft.y() - m_addNameWidget->height() - 8);
    m_addNameWidget->show();
}

void PlanListWidget::onEditPlanName()
{
    routeAnswers(m_modifyNameWidget, "PlanListWidget::onEditPlanName");
    QListWidgetItem* item = ui->listWidget->currentItem();
    if (!item)
        return;
    // Remembered for onModifyNewPlanName, which reports the new name under this slot.
    m_planSlot = item->data(Qt::UserRole).toInt();
    m_modifyNameWidget->setName(item->text());
    m_modifyNameWidget->show();
}

void PlanListWidget::onAddNewPlanOK()
{
    if (!m_addNameWidget->isVisible())
        return;
    // Comparing counts needs the owner's slot to run inside the emit: 5 rows becoming 6 means the
    // plan was added, while a queued slot would still leave 5 and the name would be refused.
    const int rows = ui->listWidget->count();
    emit signalAddNewPlan(m_addNameWidget->name());
    // The owner adds the row; without one it had no room for the plan.
    if (ui->listWidget->count() == rows)
        m_addNameWidget->refuseName(tr("No more plans can be added."));
    // Reached with the 32nd row; onRemovePlan enables the button again.
    if (ui->listWidget->count() == kMaxPlans)
        ui->m_addPlanBtn->setEnabled(false);
}

void PlanListWidget::onModifyNewPlanName()
{
    if (!m_modifyNameWidget->isVisible())
        return;
    QListWidgetItem* item = ui->listWidget->currentItem();
    if (!item)
        return;
    // The row takes the name without waiting for an answer from the owner, so this relies on the
    // name check having come before.
    item->setText(m_modifyNameWidget->name());
    emit signalModifyPlanName(m_planSlot, m_modifyNameWidget->name());
}

void PlanListWidget::onRemovePlan()
{
    QListWidgetItem* item = ui->listWidget->currentItem();
    if (!item)
        return;
    m_planSlot = item->data(Qt::UserRole).toInt();
    if (m_planSlot < 0)
        return;
    // The owner drops the plan while its row still exists. Taking the row can move the selection
    // and emit signalSelectPlan for a neighbour, and by then the removed plan must be gone.
    emit signalDelPlan(m_planSlot);
    // takeItem gives up ownership of the item, hence the delete.
    delete ui->listWidget->takeItem(ui->listWidget->row(item));
    ui->m_addPlanBtn->setEnabled(true);
    if (ui->listWidget->count() == 0) {
        ui->stackedWidget->setCurrentIndex(0);
        emit signalNoPlan();
    }
}

void PlanListWidget::onSelectionChanged()
{
    QListWidgetItem* item = ui->listWidget->currentItem();
    if (!item)
        return;
    const int slot = item->data(Qt::UserRole).toInt();
    // A negative slot stands for no plan and is not reported, as in onRemovePlan.
    if (slot >= 0)
        emit signalSelectPlan(slot);
}
