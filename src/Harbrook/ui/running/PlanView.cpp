/*
 * Shows the plan cards as a vertical list inside a graphics scene, each PlanItem carried by a
 * proxy that also makes it draggable. The scene keeps the proxies in m_proxies, whose order gives
 * the rows, and looks cards up there by their plan slot and flag, sometimes with the backup type.
 * Calls enter at the view, pass to the scene and end in the matching card, while a card's button
 * signals travel back the same way. Adding or dropping a card through the view also recomputes the
 * scene rectangle, from which the cards take their width.
 */
#include "running/PlanView.h"

#include <widgets/ConnectReport.h>

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

// ------------------------------------------------------------- GraphicsProxyWidget

GraphicsProxyWidget::GraphicsProxyWidget()
    : QGraphicsProxyWidget(nullptr, Qt::WindowFlags())
{
    // ItemIsMovable is what lets the QGraphicsItem handlers called below drag the card.
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable
             | QGraphicsItem::ItemSendsGeometryChanges);
}

GraphicsProxyWidget::~GraphicsProxyWidget() = default;

PlanItem* GraphicsProxyWidget::card()
{
    // The widget is set only after the proxy has been constructed, so the cast is made on first
    // use and tried again while it yields null.
    if (!m_card)
        m_card = qobject_cast<PlanItem*>(widget());
    return m_card;
}

bool GraphicsProxyWidget::onButton(QGraphicsSceneMouseEvent* event)
{
    PlanItem* item = card();
    // The card fills its proxy from the origin, so the event's item position can serve directly as
    // card coordinates.
    return item && item->isOnButton(event->pos().toPoint());
}

void GraphicsProxyWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The embedded card sees the press only when it falls on one of its buttons. QGraphicsItem's
    // handler is then called in either case, bypassing the proxy's own, because that one selects
    // the card and prepares the drag.
    if (onButton(event))
        QGraphicsProxyWidget::mousePressEvent(event);
    // Lifts the held card above its neighbours, which lie at 0, until the release puts it back.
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
    // A button's slot may process events (the delete question) and the card
    // may leave the list meanwhile; the card keeps this proxy until its slot
    // has returned, so the proxy is still here afterwards.
    if (onButton(event))
        QGraphicsProxyWidget::mouseReleaseEvent(event);
    setZValue(0);
    QGraphicsItem::mouseReleaseEvent(event);
}

// ------------------------------------------------------------------------ PlanScene

PlanScene::PlanScene()
    : QGraphicsScene(nullptr)
{
}

PlanScene::~PlanScene()
{
    // The cards report their end to this scene: let them go while it is whole.
    m_proxies.clear();
    // Deletes the proxies still in the scene, and their cards with them. A card dropped earlier
    // has already left the scene and goes through its own deferred deletion.
    clear();
}

QList<PlanItem*> PlanScene::cards() const
{
    QList<PlanItem*> out;
    for (GraphicsProxyWidget* proxy : m_proxies)
        out.append(proxy->card());
    return out;
}

// Ignores the backup type. Since addPlan checks with this form, the list holds at most one card
// for each pair of slot and flag.
PlanItem* PlanScene::find(int planId, int flag) const
{
    for (GraphicsProxyWidget* proxy : m_proxies) {
        PlanItem* card = proxy->card();
        if (card && card->info().planId == planId && card->info().flag == flag)
            return card;
    }
    return nullptr;
}

PlanItem* PlanScene::find(int planId, int backupType, int flag) const
{
    for (GraphicsProxyWidget* proxy : m_proxies) {
        PlanItem* card = proxy->card();
        if (card && card->info().planId == planId && card->info().backupType == backupType
            && card->info().flag == flag)
            return card;
    }
    return nullptr;
}

void PlanScene::addPlan(const PLAN_ITEM_INFO& info)
{
    // A repeated add leaves the existing card and its figures untouched.
    if (find(info.planId, info.flag))
        return;
    // The card must have no parent, since a proxy accepts only a top-level widget; setWidget then
    // makes the proxy its owner.
    auto* card = new PlanItem(info, nullptr);
    card->setFixedWidth(static_cast<int>(sceneRect().width()));
    auto* proxy = new GraphicsProxyWidget;
    proxy->setWidget(card);
    addItem(proxy);

    // Scheduled and manual cards go to the end, so no other card has to move: with three cards
    // present and a pitch of 100, the new one gets index 3 and y = 300.
    const int position = (info.backupType == 0 || info.backupType == 1) ? m_proxies.size() : 0;
    m_proxies.insert(position, proxy);
    proxy->setPos(0, position * m_pitch);

    // Signals are connected to signals, so the scene passes the card's slot, type and flag on
    // unchanged.
    HARBROOK_CHECK_CONNECT(connect(card, SIGNAL(signalDelete(int, int, int)), this, SIGNAL(signalDelete(int, int, int))));
    HARBROOK_CHECK_CONNECT(
        connect(card, SIGNAL(signalShowDetail(int, int, int)), this, SIGNAL(signalShowDetail(int, int, int))));
    HARBROOK_CHECK_CONNECT(connect(card, SIGNAL(signalPause(int, int, int)), this, SIGNAL(signalPause(int, int, int))));
    HARBROOK_CHECK_CONNECT(
        connect(card, SIGNAL(signalContinue(int, int, int)), this, SIGNAL(signalContinue(int, int, int))));
    HARBROOK_CHECK_CONNECT(connect(card, SIGNAL(destroyed()), this, SLOT(onDestroyed())));
}

// The caller must have taken the proxy out of m_proxies first, because its deletion may come at
// any later turn of the event loop.
void PlanScene::removeProxy(GraphicsProxyWidget* proxy)
{
    // Gives ownership back from the scene, so the scene's clear() can no longer delete this proxy
    // while a button slot of its card is still running.
    removeItem(proxy);
    // The card goes with its proxy, once none of its button slots (which
    // wait with events processed) is under way any more.
    if (PlanItem* card = proxy->card())
        card->release();
    else
        proxy->deleteLater();
}

void PlanScene::clearPlans()
{
    // The list is emptied before the first card is released, so lookups can no longer reach a card
    // that is on its way out.
    const QList<GraphicsProxyWidget*> proxies = m_proxies;
    m_proxies.clear();
    for (GraphicsProxyWidget* proxy : proxies)
        removeProxy(proxy);
}

void PlanScene::deletePlan(int planId, int backupType, int flag)
{
    for (int i = 0; i < m_proxies.size(); ++i) {
        PlanItem* card = m_proxies.at(i)->card();
        if (card && card->info().planId == planId && card->info().backupType == backupType
            && card->info().flag == flag) {
            // takeAt shifts the later indexes, so the loop has to end here.
            removeProxy(m_proxies.takeAt(i));
            break;
        }
    }
    // Closes the gap: after index 1 of three is removed, the last card moves from twice the pitch
    // to one pitch.
    placeCards();
}

// Also returns a dragged card to its row, as the position comes from the index alone.
void PlanScene::placeCards()
{
    for (int i = 0; i < m_proxies.size(); ++i)
        m_proxies.at(i)->setPos(0, i * m_pitch);
}

void PlanScene::onDestroyed()
{
    qDebug("a planitem destroyed");
}

void PlanScene::updateProgress(int planId, int flag, int backupMB, int percent, int channelMB, int channelPercent)
{
    // Figures for a plan without a card are dropped silently; the setters below do the same.
    if (PlanItem* card = find(planId, flag))
        card->updateProgress(backupMB, percent, channelMB, channelPercent);
}

void PlanScene::setChannelInfo(int planId, int flag, const QString& channelName, int channelTotalMB)
{
    if (PlanItem* card = find(planId, flag))
        card->setChannelInfo(channelName, channelTotalMB);
}

void PlanScene::setVideoTime(int planId, int flag, const QString& start, const QString& end)
{
    if (PlanItem* card = find(planId, flag))
        card->setVideoTime(start, end);
}

void PlanScene::setTotalSize(int planId, int flag, int totalMB)
{
    if (PlanItem* card = find(planId, flag))
        card->setTotalSize(totalMB);
}

void PlanScene::setPlanState(int planId, int backupType, int flag, int state)
{
    // Unlike the progress calls, this one must match the backup type too.
    if (PlanItem* card = find(planId, backupType, flag))
        card->setPlanState(state);
}

void PlanScene::setRetryWait(int planId, int flag, const QString& channelName, const QString& at)
{
    if (PlanItem* card = find(planId, flag))
        card->setRetryWait(channelName, at);
}

// Names come in row order, and a name occurs twice when two cards wait on channels of the same
// name.
QStringList PlanScene::retryChannels() const
{
    QStringList channels;
    for (GraphicsProxyWidget* proxy : m_proxies) {
        PlanItem* card = proxy->card();
        if (card && !card->retryChannel().isEmpty())
            channels.append(card->retryChannel());
    }
    return channels;
}

void PlanScene::setPaused(bool paused)
{
    for (GraphicsProxyWidget* proxy : m_proxies) {
        // Setting the checked state from code does not emit clicked(), so this changes the button
        // without sending a pause or continue request back.
        if (PlanItem* card = proxy->card())
            card->setPauseState(paused);
    }
}

// Adds up megabytes over the cards with the given flag: two current cards with totals of 500 and
// 1200 give 1700, and no matching card gives 0.
int PlanScene::sum(int flag, bool backedUp) const
{
    int total = 0;
    for (GraphicsProxyWidget* proxy : m_proxies) {
        PlanItem* card = proxy->card();
        if (card && card->info().flag == flag)
            total += backedUp ? card->backupSize() : card->totalSize();
    }
    return total;
}

int PlanScene::currentBackupSize() const
{
    // Flag 0 covers manual runs as well as current windows; flag 1 below is yesterday's windows.
    return sum(0, true);
}

int PlanScene::currentTotalSize() const
{
    return sum(0, false);
}

int PlanScene::pastBackupSize() const
{
    return sum(1, true);
}

int PlanScene::pastTotalSize() const
{
    return sum(1, false);
}

void PlanScene::resizeCards()
{
    // Reads the scene rectangle, so that must be up to date before this is called.
    const int width = static_cast<int>(sceneRect().width());
    for (GraphicsProxyWidget* proxy : m_proxies) {
        if (PlanItem* card = proxy->card())
            card->setFixedWidth(width);
    }
}

void PlanScene::onProgress(PlanProgress& progress)
{
    // PlanProgress names no plan, so its figures go to every card.
    for (GraphicsProxyWidget* proxy : m_proxies) {
        if (PlanItem* card = proxy->card())
            card->applyProgress(progress);
    }
}

void PlanScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mousePressEvent(event);
}

void PlanScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseMoveEvent(event);
}

void PlanScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
}

void PlanScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    // Covers the whole scene area in light grey, over whatever the base class painted.
    painter->fillRect(QRectF(0, 0, width(), height()), QBrush(QColor(QStringLiteral("#f5f5f5"))));
}

// ------------------------------------------------------------------------- PlanView

PlanView::PlanView(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new PlanScene)
{
    setScene(m_scene);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("padding:0px;border:0px"));

    // The argument is a non-const reference, which Qt cannot queue, so the signal has to be
    // emitted in the scene's thread.
    HARBROOK_CHECK_CONNECT(
        connect(this, SIGNAL(signalProgress(PlanProgress&)), m_scene, SLOT(onProgress(PlanProgress&))));
    HARBROOK_CHECK_CONNECT(
        connect(m_scene, SIGNAL(signalDelete(int, int, int)), this, SIGNAL(signalDelete(int, int, int))));
    HARBROOK_CHECK_CONNECT(
        connect(m_scene, SIGNAL(signalShowDetail(int, int, int)), this, SIGNAL(signalShowDetail(int, int, int))));
    HARBROOK_CHECK_CONNECT(
        connect(m_scene, SIGNAL(signalPause(int, int, int)), this, SIGNAL(signalPause(int, int, int))));
    HARBROOK_CHECK_CONNECT(
        connect(m_scene, SIGNAL(signalContinue(int, int, int)), this, SIGNAL(signalContinue(int, int, int))));
}

PlanView::~PlanView()
{
    // The view does not own a scene set on it.
    setScene(nullptr);
    delete m_scene;
}

void PlanView::updateSceneRect()
{
    const int needed = m_scene->cardCount() * m_scene->pitch();
    // The rectangle is never shorter than the view, because a view centres a smaller scene and a
    // short list would then float in the middle. At a pitch of 100 and a view height of 400, two
    // cards give 400 and five give 500, which scrolls.
    const int height = this->height() >= needed ? this->height() : needed;
    m_scene->setSceneRect(0, 0, width() - 30, height);
}

void PlanView::addPlan(PLAN_ITEM_INFO& info)
{
    // The new card takes its width from the rectangle as it stands now; the height is recomputed
    // afterwards so that the card is counted.
    m_scene->addPlan(info);
    updateSceneRect();
}

void PlanView::clearPlans()
{
    m_scene->clearPlans();
    updateSceneRect();
}

void PlanView::deletePlan(int planId, int backupType, int flag)
{
    m_scene->deletePlan(planId, backupType, flag);
    updateSceneRect();
}

// This and the following forwarders leave the number of cards alone, so the scene rectangle needs
// no update.
void PlanView::updateProgress(int planId, int flag, int backupMB, int percent, int channelMB, int channelPercent)
{
    m_scene->updateProgress(planId, flag, backupMB, percent, channelMB, channelPercent);
}

void PlanView::setChannelInfo(int planId, int flag, const QString& channelName, int channelTotalMB)
{
    m_scene->setChannelInfo(planId, flag, channelName, channelTotalMB);
}

void PlanView::setVideoTime(int planId, int flag, const QString& start, const QString& end)
{
    m_scene->setVideoTime(planId, flag, start, end);
}

void PlanView::setTotalSize(int planId, int flag, int totalMB)
{
    m_scene->setTotalSize(planId, flag, totalMB);
}

void PlanView::setPlanState(int planId, int backupType, int flag, int state)
{
    m_scene->setPlanState(planId, backupType, flag, state);
}

void PlanView::setRetryWait(int planId, int flag, const QString& channelName, const QString& at)
{
    m_scene->setRetryWait(planId, flag, channelName, at);
}

QStringList PlanView::retryChannels() const
{
    return m_scene->retryChannels();
}

void PlanView::setPaused(bool paused)
{
    m_scene->setPaused(paused);
}

int PlanView::currentBackupSize() const
{
    return m_scene->currentBackupSize();
}

int PlanView::currentTotalSize() const
{
    return m_scene->currentTotalSize();
}

int PlanView::pastBackupSize() const
{
    return m_scene->pastBackupSize();
}

int PlanView::pastTotalSize() const
{
    return m_scene->pastTotalSize();
}

int PlanView::planCount() const
{
    // Counts items in the scene, which a dropped proxy leaves at once, so a card still waiting for
    // its deletion is not included.
    return m_scene->items().size();
}

void PlanView::resizeEvent(QResizeEvent* /*event*/)
{
    // Must precede resizeCards, which reads the new width from the rectangle.
    updateSceneRect();
    // Scrolls back to the top of the list: in a view of 600 by 400 the centre becomes (300, 200),
    // which shows the scene from y = 0.
    centerOn(width() / 2, height() / 2);
    m_scene->resizeCards();
}
