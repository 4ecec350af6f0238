/*
 * Turns a press and release on a row into an edit or remove request carrying the plan id. Entering
 * the row shows the images and arms the hit test, a press records which rectangle was hit, and the
 * release consumes that record and emits the signal. The rectangles are computed from the row
 * width, independently of the form's layout.
 */
#include "plan/PlanItemWidget.h"

#include "ui_PlanItemWidget.h"

#include <widgets/NameElide.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyleOption>

namespace {

const char kEditSheet[] = "QWidget{image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_edit.png);}";
const char kRemoveSheet[] = "QWidget{image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_delete.png)};";
const char kEditSelectedSheet[] = "QWidget{image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_edit_white.png);}";
const char kRemoveSelectedSheet[] =
    "QWidget{image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_delete_white.png)};";
const int kImageSize = 24;

} // namespace

PlanItemWidget::PlanItemWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::PlanItemWidget)
{
    m_ui->setupUi(this);
    setMouseTracking(true);
    // A long name gives way to the images instead of widening the row.
    m_ui->nameLabel->setMinimumWidth(1);
    m_ui->m_writeNameBtn->hide();
    m_ui->m_removeBtn->hide();
    m_ui->noChannelTipLabel->setPixmap(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_abnormal.png")));
    m_ui->noChannelTipLabel->hide();
    m_ui->m_writeNameBtn->setToolTip(tr("Edit"));
    m_ui->m_removeBtn->setToolTip(tr("Delete"));
    setSelectedIcons(false);
}

PlanItemWidget::~PlanItemWidget()
{
    delete m_ui;
}

void PlanItemWidget::setPlanId(int planId)
{
    m_planId = planId;
}

// The full name is kept apart from the label, so comparisons and renaming do not depend on what
// the label displays.
void PlanItemWidget::setName(const QString& name)
{
    m_name = name;
    NameElide::show(m_ui->nameLabel, name);
}

QString PlanItemWidget::planName() const
{
    return m_name.trimmed();
}

// Each call replaces the label's whole style sheet, not only its colour.
void PlanItemWidget::setNameColor(const QString& color)
{
    m_ui->nameLabel->setStyleSheet(QStringLiteral("color:%1;").arg(color));
}

void PlanItemWidget::setSelectedIcons(bool selected)
{
    m_ui->m_writeNameBtn->setStyleSheet(QString::fromLatin1(selected ? kEditSelectedSheet : kEditSheet));
    m_ui->m_removeBtn->setStyleSheet(QString::fromLatin1(selected ? kRemoveSelectedSheet : kRemoveSheet));
}

void PlanItemWidget::setNoChannelTipVisible(bool visible)
{
    m_ui->noChannelTipLabel->setVisible(visible);
}

// isVisible() would be false whenever a parent is hidden; isHidden() reflects the mark's own
// state.
bool PlanItemWidget::isNoChannelTipVisible() const
{
    // Asked also while the list is not on screen.
    return !m_ui->noChannelTipLabel->isHidden();
}

// Counted from the right edge: in a row 200 wide the edit area covers x 142 to 165 and the remove
// area x 172 to 195, with 6 pixels between them. Both cover y 4 to 27.
QRect PlanItemWidget::editRect() const
{
    return QRect(width() - 58, 4, kImageSize, kImageSize);
}

QRect PlanItemWidget::removeRect() const
{
    return QRect(width() - 28, 4, kImageSize, kImageSize);
}

void PlanItemWidget::setImagesVisible(bool visible)
{
    m_ui->m_writeNameBtn->setVisible(visible);
    m_ui->m_removeBtn->setVisible(visible);
}

void PlanItemWidget::enterEvent(QEvent* event)
{
    m_hovered = true;
    setImagesVisible(true);
    QWidget::enterEvent(event);
}

void PlanItemWidget::leaveEvent(QEvent* event)
{
    m_hovered = false;
    setImagesVisible(false);
    QWidget::leaveEvent(event);
}

void PlanItemWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_hovered) {
        if (editRect().contains(event->pos())) {
            m_editPressed = true;
        } else if (removeRect().contains(event->pos())) {
            m_removePressed = true;
        }
    }
    // Ignored by the base, the press goes on to the list: the row becomes current.
    QWidget::mousePressEvent(event);
}

// The release position is not tested again; the flag set by the press alone picks the action.
void PlanItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A removal rebuilds the list, which lets this row go.
    QPointer<PlanItemWidget> self(this);
    if (m_hovered) {
        if (m_editPressed) {
            m_editPressed = false;
            emit signalEdit(m_planId);
        } else if (m_removePressed) {
            // Cleared before the signal, because the row may be gone when the emit returns and no
            // member may be touched then.
            m_removePressed = false;
            emit signalRemove(m_planId);
        }
    }
    // The guard is null once the row has been deleted, and the base handler must then not run.
    if (self) {
        QWidget::mouseReleaseEvent(event);
    }
}

void PlanItemWidget::paintEvent(QPaintEvent* event)
{
    // A plain QWidget subclass does not draw its style sheet background by itself; this primitive
    // does it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
