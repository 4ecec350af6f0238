/*
 * Lists the other named plans and overwrites the current plan's schedule with the chosen one's.
 * The plans array belongs to the caller and is changed in place, so setPlans must run before the
 * pop-up is shown and the array must outlive the pop-up's use of it. The signal tells the owner to
 * redraw from that array.
 */
#include "plan/CopyBackupTimeWidget.h"

#include "plan/PlanNames.h"
#include "ui_CopyBackupTimeWidget.h"

#include <core/velui_core.h>
#include <widgets/ConnectReport.h>

#include <QDir>
#include <QEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

const char kStyleFolder[] = ":/Quayhold/Qss/Quayhold/";

} // namespace

CopyBackupTimeWidget::CopyBackupTimeWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CopyBackupTimeWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    // The widget filters its own events, which is how eventFilter gets to see WindowDeactivate.
    installEventFilter(this);
    m_buttonLayout = new QVBoxLayout(ui->checkBoxWidget);
    m_buttonLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    initConnect();

    QString styleSheet;
    const QDir styles(QString::fromLatin1(kStyleFolder));
    for (const QString& name : styles.entryList(QDir::Files, QDir::Unsorted))
        styleSheet += velui::File::ReadAll(styles.filePath(name));
    setStyleSheet(styleSheet);
}

CopyBackupTimeWidget::~CopyBackupTimeWidget()
{
    delete ui;
}

void CopyBackupTimeWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(ui->okButton, SIGNAL(clicked()), this, SLOT(onOkBtnClicked())));
}

void CopyBackupTimeWidget::setPlans(int currentPlan, GROUP_INFO* plans)
{
    for (QRadioButton* button : m_buttons) {
        m_buttonLayout->removeWidget(button);
        delete button;
    }
    m_buttons.clear();
    // The old buttons are gone by now, so OK does nothing until a later call lists plans.
    if (currentPlan < 0)
        return;
    m_currentPlan = currentPlan;
    if (!plans)
        return;
    m_plans = plans;
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (m_plans[slot].GroupName[0] == '\0' || slot == m_currentPlan)
            continue;
        auto* button = new QRadioButton(planNameText(m_plans[slot].GroupName), ui->checkBoxWidget);
        m_buttonLayout->addWidget(button);
        m_buttons.append(button);
    }
}

int CopyBackupTimeWidget::findPlan(const QString& text) const
{
    if (!m_plans)
        return -1;
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot)
        if (planNameText(m_plans[slot].GroupName) == text)
            return slot;
    return -1;
}

void CopyBackupTimeWidget::onOkBtnClicked()
{
    if (m_buttons.isEmpty())
        return;
    bool chosen = false;
    // Radio buttons under one parent exclude each other, so at most one pass copies.
    for (QRadioButton* button : m_buttons) {
        if (!button->isChecked())
            continue;
        chosen = true;
        const int source = findPlan(button->text());
        // The copied rows still carry the source's GroupID; the plan page's storeSchedule writes
        // the current slot into them.
        if (source >= 0 && isPlanSlot(m_currentPlan))
            std::copy(std::begin(m_plans[source].Schedule), std::end(m_plans[source].Schedule),
                      m_plans[m_currentPlan].Schedule);
    }
    if (chosen) {
        emit signalDiapalySchedule();
        hide();
    }
}

bool CopyBackupTimeWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only hides: the base class call returns false, so the event still reaches the widget.
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        hide();
    return QObject::eventFilter(watched, event);
}
