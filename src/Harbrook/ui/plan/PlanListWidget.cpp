/*
 * Shows the plans as list rows and turns clicks into signals, with the plan slot stored both in
 * the list item and in its row widget. For a new or changed name, a popup's signalNewName is
 * passed on as signalNewPlanName, the answer returns to that popup through routeNameAnswers, and
 * signalNewNameOk then triggers the add or rename. Stack page 1 holds the rows and page 0 the
 * empty state. A removal empties the list and relies on the receiver of signalDelPlan to fill it
 * again.
 */
#include "plan/PlanListWidget.h"

#include "ui_PlanListWidget.h"

#include "plan/PlanItemWidget.h"
#include "plan/SetPlanNameWidget.h"

#include <velui_controls.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QListWidgetItem>

namespace {

const char kTipIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png";

} // namespace

PlanListWidget::PlanListWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::PlanListWidget)
    , m_addPopup(nullptr)
    , m_renamePopup(nullptr)
{
    m_ui->setupUi(this);
    m_ui->hintWidget->hide();
    m_ui->listWidget->setVerticalScrollBar(new velui::VerScrollBar(m_ui->listWidget));
    m_addPopup = new SetPlanNameWidget(this);
    m_renamePopup = new SetPlanNameWidget(this);
    m_ui->stackedWidget->setCurrentIndex(1);
    // Runs last because it connects both popups, which must exist by then.
    initConnection();
}

PlanListWidget::~PlanListWidget()
{
    delete m_ui;
}

void PlanListWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_addPlanBtn, SIGNAL(clicked()), this, SLOT(onAddPlan())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->listWidget, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectionChanged())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->listWidget, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)),
                                   this, SLOT(onCurrentItemChanged(QListWidgetItem*, QListWidgetItem*))));
    HARBROOK_CHECK_CONNECT(connect(m_addPopup, SIGNAL(signalNewNameOk()), this, SLOT(onAddNewPlanOK())));
    HARBROOK_CHECK_CONNECT(
        connect(m_addPopup, SIGNAL(signalNewName(QString, int)), this, SIGNAL(signalNewPlanName(QString, int))));
    HARBROOK_CHECK_CONNECT(connect(m_renamePopup, SIGNAL(signalNewNameOk()), this, SLOT(onModifyNewPlanName())));
    HARBROOK_CHECK_CONNECT(
        connect(m_renamePopup, SIGNAL(signalNewName(QString, int)), this, SIGNAL(signalNewPlanName(QString, int))));
}

void PlanListWidget::addPlanlist(const QString& name, int planId)
{
    QListWidgetItem* item = new QListWidgetItem;
    // The height of 32 leaves 4 pixels above and below the row's 24 pixel images; the width of 0
    // keeps a long name from widening the list.
    item->setSizeHint(QSize(0, 32));
    item->setData(Qt::UserRole, planId);
    m_ui->listWidget->addItem(item);

    PlanItemWidget* row = new PlanItemWidget;
    row->setPlanId(planId);
    row->setName(name);
    // The item has to be in the list before a widget can be set on it. The list then owns both the
    // item and the row.
    m_ui->listWidget->setItemWidget(item, row);
    m_ui->stackedWidget->setCurrentIndex(1);

    HARBROOK_CHECK_CONNECT(connect(row, SIGNAL(signalEdit(int)), this, SLOT(onEditPlanName(int))));
    HARBROOK_CHECK_CONNECT(connect(row, SIGNAL(signalRemove(int)), this, SLOT(onRemovePlan(int))));
    // Sent for every appended row, so filling the list with three plans reports 1, 2 and 3.
    emit signalPlanNumChanged(count());
    // The 32nd row disables the button; with 31 it stays usable.
    if (count() >= kMaxPlans) {
        limitAddButton();
    }
}

void PlanListWidget::clearPlans()
{
    m_ui->listWidget->clear();
    m_ui->stackedWidget->setCurrentIndex(0);
    enableAddButton();
    emit signalPlanNumChanged(0);
}

// Order and exact text count: the same plans in another order, or a name differing only by a
// trailing blank, give false. The size check comes first so that the row index is valid for both
// sides.
bool PlanListWidget::showsPlans(const QVector<QPair<int, QString>>& plans) const
{
    if (plans.size() != count()) {
        return false;
    }
    for (int row = 0; row < plans.size(); ++row) {
        const PlanItemWidget* widget = rowWidget(row);
        if (!widget || planIdAt(row) != plans[row].first || widget->name() != plans[row].second) {
            return false;
        }
    }
    return true;
}

int PlanListWidget::count() const
{
    return m_ui->listWidget->count();
}

// The slot is not the row number: after slot 1 is removed from slots 0, 1 and 2, row 1 can hold
// slot 2. A row outside the list gives -1.
int PlanListWidget::planIdAt(int row) const
{
    QListWidgetItem* item = m_ui->listWidget->item(row);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void PlanListWidget::setCurrentRow(int row)
{
    if (row >= 0 && row < count()) {
        // A real change of row runs onCurrentItemChanged and so emits signalSelectPlan; choosing
        // the row that is already current emits nothing.
        m_ui->listWidget->setCurrentRow(row);
    }
}

void PlanListWidget::selectFirst()
{
    if (count() > 0) {
        m_ui->listWidget->setCurrentRow(0);
    } else {
        m_ui->stackedWidget->setCurrentIndex(0);
    }
}

void PlanListWidget::selectLast()
{
    if (count() > 0) {
        m_ui->listWidget->setCurrentRow(count() - 1);
    }
}

void PlanListWidget::setNoChannelTip(int row, bool visible)
{
    // Without a current row this stays -1, rowWidget returns null and nothing happens.
    if (row == -1) {
        row = currentRow();
    }
    if (PlanItemWidget* widget = rowWidget(row)) {
        widget->setNoChannelTipVisible(visible);
    }
}

bool PlanListWidget::isCurrentNoChannel() const
{
    PlanItemWidget* widget = currentRowWidget();
    return widget && widget->isNoChannelTipVisible();
}

int PlanListWidget::currentRow() const
{
    return m_ui->listWidget->currentRow();
}

PlanItemWidget* PlanListWidget::rowWidget(int row) const
{
    QListWidgetItem* item = (row >= 0 && row < count()) ? m_ui->listWidget->item(row) : nullptr;
    return item ? qobject_cast<PlanItemWidget*>(m_ui->listWidget->itemWidget(item)) : nullptr;
}

PlanItemWidget* PlanListWidget::currentRowWidget() const
{
    QListWidgetItem* item = m_ui->listWidget->currentItem();
    return item ? qobject_cast<PlanItemWidget*>(m_ui->listWidget->itemWidget(item)) : nullptr;
}

QListWidget* PlanListWidget::listWidget() const
{
    return m_ui->listWidget;
}

QPushButton* PlanListWidget::addButton() const
{
    return m_ui->m_addPlanBtn;
}

void PlanListWidget::limitAddButton()
{
    m_ui->m_addPlanBtn->setEnabled(false);
    m_ui->m_addPlanBtn->setToolTip(tr("32 schedules are already added. No more schedules can be added."));
}

void PlanListWidget::enableAddButton()
{
    m_ui->m_addPlanBtn->setEnabled(true);
    m_ui->m_addPlanBtn->setToolTip(QString());
}

// Both popups are detached before one is attached. This keeps an answer from reaching the other
// popup, and keeps repeated openings from stacking connections that would deliver each answer
// several times.
void PlanListWidget::routeNameAnswers(SetPlanNameWidget* popup)
{
    for (SetPlanNameWidget* each : {m_addPopup, m_renamePopup}) {
        disconnect(this, SIGNAL(signalPlanNameRepeat()), each, SLOT(onNameRepeat()));
        disconnect(this, SIGNAL(signalPlanNameValid()), each, SLOT(onNameValid()));
    }
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalPlanNameRepeat()), popup, SLOT(onNameRepeat())));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalPlanNameValid()), popup, SLOT(onNameValid())));
}

void PlanListWidget::onAddPlan()
{
    // Checked here as well as through the disabled button, since the slot is public and can be
    // called without a click.
    if (count() >= kMaxPlans) {
        velui::TipDialogWithButtom::showWarnMessageInfo(QString::fromLatin1(kTipIcon),
                                                        tr("The backup plan cannot exceed 32."), this);
        return;
    }
    routeNameAnswers(m_addPopup);
    m_addPopup->setPlanName(QString());
    const QPoint corner = m_ui->m_addPlanBtn->mapToGlobal(QPoint(0, 0));
    // Places the popup 8 pixels above the button: with the button's top at y 600 and a popup 100
    // high, it starts at y 492.
    m_addPopup->move(corner.x(), corner.y() - m_addPopup->height() - 8);
    m_addPopup->show();
    m_addPopup->activateWindow();
}

void PlanListWidget::onAddNewPlanOK()
{
    if (!m_addPopup->isVisible()) {
        return;
    }
    emit signalAddNewPlan(m_addPopup->planName());
    // The count is read again because a receiver of the signal may have appended the new row
    // during the emit.
    if (count() >= kMaxPlans) {
        limitAddButton();
    }
}

void PlanListWidget::onEditPlanName(int planID)
{
    Q_UNUSED(planID); // the pressed row is the current one
    routeNameAnswers(m_renamePopup);
    QListWidgetItem* item = m_ui->listWidget->currentItem();
    PlanItemWidget* widget = currentRowWidget();
    if (!item || !widget) {
        return;
    }
    // The slot is remembered until the name is confirmed, when onModifyNewPlanName reports it with
    // the new name.
    m_editPlanId = item->data(Qt::UserRole).toInt();
    m_renamePopup->setPlanName(widget->planName());
    m_renamePopup->setPlanId(m_editPlanId);
    const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
    // The popup overlaps the row's bottom by 4 pixels and starts 63 pixels left of its right edge:
    // a row at (100, 200) sized 220 by 32 gives (257, 228).
    m_renamePopup->move(corner.x() + widget->width() - 63, corner.y() + widget->height() - 4);
    m_renamePopup->show();
    m_renamePopup->activateWindow();
}

void PlanListWidget::onModifyNewPlanName()
{
    PlanItemWidget* widget = currentRowWidget();
    if (!m_renamePopup->isVisible() || !widget) {
        return;
    }
    // The row is updated here directly; the signal lets the page change its own plan, so no
    // rebuild is needed to show the name.
    widget->setName(m_renamePopup->planName());
    emit signalModifyPlanName(m_editPlanId, m_renamePopup->planName());
}

void PlanListWidget::onRemovePlan(int planID)
{
    if (planID < 0) {
        return;
    }
    if (velui::TipDialogWithButtom::showMessageInfo(QString::fromLatin1(kTipIcon), tr("Confirm to Delete Schedule?"),
                                                    this)
        != 1) {
        return;
    }
    // Detached while the rows go, so that clearing cannot select a neighbouring plan and emit
    // signalSelectPlan for it. It is connected again before signalDelPlan, because rows made
    // current during the refill need their selected look.
    disconnect(m_ui->listWidget, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)), this,
               SLOT(onCurrentItemChanged(QListWidgetItem*, QListWidgetItem*)));
    m_ui->listWidget->clear();
    HARBROOK_CHECK_CONNECT(connect(m_ui->listWidget, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)),
                                   this, SLOT(onCurrentItemChanged(QListWidgetItem*, QListWidgetItem*))));
    emit signalDelPlan(planID);
    enableAddButton();
    // Read after signalDelPlan, so the number includes the rows a receiver has put back by then.
    emit signalPlanNumChanged(count());
}

void PlanListWidget::onSelectionChanged()
{
}

void PlanListWidget::onCurrentItemChanged(QListWidgetItem* curItem, QListWidgetItem* previousItem)
{
    // There is no current item when the list becomes empty, and no plan to report.
    if (!curItem) {
        return;
    }
    const int planId = curItem->data(Qt::UserRole).toInt();
    if (planId < 0) {
        return;
    }
    if (PlanItemWidget* current = qobject_cast<PlanItemWidget*>(m_ui->listWidget->itemWidget(curItem))) {
        current->setNameColor(QStringLiteral("#FFFFFF"));
        current->setSelectedIcons(true);
    }
    // The first selection after a fill has no previous item. Otherwise the old row returns to grey
    // text and grey images.
    if (previousItem) {
        if (PlanItemWidget* previous = qobject_cast<PlanItemWidget*>(m_ui->listWidget->itemWidget(previousItem))) {
            previous->setNameColor(QStringLiteral("#666666"));
            previous->setSelectedIcons(false);
        }
    }
    // Emitted last: a receiver may rebuild the list, and no item or row is touched afterwards.
    emit signalSelectPlan(planId);
}
