/*
 * Draws plan cards as movable items and routes calls and signals between them and the owner.
 * PlanView passes its calls to PlanScene, which looks the card up by plan number and past flag and
 * updates it; button signals travel the opposite way, from card to scene to view. Each card is
 * embedded in a proxy that decides, per mouse event, whether the card's widgets see it. A card
 * must be added before its channel or progress calls have an effect.
 */
#include "running/PlanView.h"

#include <widgets/ConnectReport.h>

#include <QGraphicsSceneMouseEvent>

// ------------------------------------------------------------- GraphicsProxyWidget

GraphicsProxyWidget::GraphicsProxyWidget()
    : QGraphicsProxyWidget(nullptr, Qt::WindowFlags())
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
}

bool GraphicsProxyWidget::onButton(QGraphicsSceneMouseEvent* event)
{
    // The card is attached after construction, so it is looked up on first use and then kept.
    // Event positions are in item coordinates, which match the card's own.
    if (!m_card)
        m_card = qobject_cast<PlanItem*>(widget());
    return m_card && m_card->isOnButton(event->pos().toPoint());
}

void GraphicsProxyWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Over a button the proxy forwards the press to the embedded widget. The plain item handler
    // runs in either case, as it does the selecting and dragging.
    if (onButton(event))
        QGraphicsProxyWidget::mousePressEvent(event);
    setZValue(2000);
    QGraphicsItem::mousePressEvent(event);
}

void GraphicsProxyWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (onButton(event))
        QGraphicsProxyWidget::mouseMoveEvent(event);
    QGraphicsItem::mouseMoveEvent(event);
}

void GraphicsProxyWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (onButton(event))
        QGraphicsProxyWidget::mouseReleaseEvent(event);
    setZValue(0);
    QGraphicsItem::mouseReleaseEvent(event);
}

// ------------------------------------------------------------------------ PlanScene

PlanScene::PlanScene(QObject* parent)
    : QGraphicsScene(parent)
{
}

PlanScene::~PlanScene()
{
    // The scene frees the cards it holds; the ones taken out go here.
    qDeleteAll(m_removed);
}

QList<PlanItem*> PlanScene::cards() const
{
    QList<PlanItem*> out;
    for (GraphicsProxyWidget* proxy : m_proxies)
        out.append(qobject_cast<PlanItem*>(proxy->widget()));
    return out;
}

PlanItem* PlanScene::find(int plan, int pastFlag) const
{
    for (PlanItem* card : cards()) {
        // The flag is compared as a number, so callers must pass exactly 0 or 1 as stored.
        if (card && card->planInfo().planId == plan && card->planInfo().flag == pastFlag)
            return card;
    }
    return nullptr;
}

void PlanScene::addPlan(const PLAN_ITEM_INFO& info)
{
    if (find(info.planId, info.flag))
        return;
    // Created without a parent, because a proxy accepts top-level widgets; the proxy then owns the
    // card, and the scene owns the proxy after addItem.
    auto* card = new PlanItem(info, nullptr);
    auto* proxy = new GraphicsProxyWidget;
    proxy->setWidget(card);
    addItem(proxy);
    proxy->setPos(0, 0);
    proxy->setZValue(0);
    m_proxies.append(proxy);

    HARBROOK_CHECK_CONNECT(connect(card, SIGNAL(signalDelete(int)), this, SIGNAL(signalDelete(int))));
    HARBROOK_CHECK_CONNECT(connect(card, SIGNAL(signalShowDetail(int)), this, SIGNAL(signalShowDetail(int))));
}

void PlanScene::setChannelInfo(int plan, int pastFlag, QString channelName, int channelTotalMB)
{
    if (PlanItem* card = find(plan, pastFlag))
        card->setChannelInfo(channelName, channelTotalMB);
}

void PlanScene::updateTaskInfo(int plan, int pastFlag, int totalBackupSize, int totalPercent,
                               int channelBackupSize, int channelPercent)
{
    if (PlanItem* card = find(plan, pastFlag))
        card->updateProgress(totalBackupSize, totalPercent, channelBackupSize, channelPercent);
}

void PlanScene::deletePlan(int planId)
{
    for (int i = 0; i < m_proxies.size(); ++i) {
        auto* card = qobject_cast<PlanItem*>(m_proxies.at(i)->widget());
        if (card && card->planInfo().planId == planId) {
            // With cards (7, 0) and (7, 1) added in that order, the first call for plan 7 takes
            // (7, 0) and a second takes (7, 1).
            GraphicsProxyWidget* proxy = m_proxies.takeAt(i);
            // removeItem gives ownership back. Keeping the proxy lets a card's own delete signal
            // lead here without destroying the sender during its click.
            removeItem(proxy);
            m_removed.append(proxy);
            return;
        }
    }
}

void PlanScene::onProgress(const PlanProgress& progress)
{
    // The progress record names no plan, so every card shows the same figures.
    for (PlanItem* card : cards()) {
        if (card)
            card->applyProgress(progress);
    }
}

void PlanScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Selected items are dragged together; clearing the selection first leaves just the pressed
    // card to move.
    for (GraphicsProxyWidget* proxy : m_proxies)
        proxy->setSelected(false);
    QGraphicsScene::mousePressEvent(event);
}

// ------------------------------------------------------------------------- PlanView

PlanView::PlanView(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new PlanScene)
{
    setScene(m_scene);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("padding:0px;border:0px"));
    HARBROOK_CHECK_CONNECT(
        connect(this, SIGNAL(signalProgress(PlanProgress)), m_scene, SLOT(onProgress(PlanProgress))));
    HARBROOK_CHECK_CONNECT(connect(m_scene, SIGNAL(signalDelete(int)), this, SIGNAL(signalDelete(int))));
    HARBROOK_CHECK_CONNECT(connect(m_scene, SIGNAL(signalShowDetail(int)), this, SIGNAL(signalShowDetail(int))));
}

PlanView::~PlanView()
{
    // A view does not own the scene set on it.
    setScene(nullptr);
    delete m_scene;
}

void PlanView::addPlan(const PLAN_ITEM_INFO& info)
{
    m_scene->addPlan(info);
}

void PlanView::setChannelInfo(int plan, int pastFlag, QString channelName, int channelTotalMB)
{
    m_scene->setChannelInfo(plan, pastFlag, channelName, channelTotalMB);
}

void PlanView::updateTaskInfo(int plan, int pastFlag, int totalBackupSize, int totalPercent, int channelBackupSize,
                              int channelPercent)
{
    m_scene->updateTaskInfo(plan, pastFlag, totalBackupSize, totalPercent, channelBackupSize, channelPercent);
}

int PlanView::planCount() const
{
    return m_scene->items().size();
}

void PlanView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // A fixed rectangle keeps the scene from growing as cards are dragged outwards; an 800 by 600
    // view is centred on (400, 300).
    m_scene->setSceneRect(0, 0, width(), height());
    centerOn(width() / 2, height() / 2);
}
