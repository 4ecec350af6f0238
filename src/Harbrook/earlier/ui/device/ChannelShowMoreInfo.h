#pragma once
// The earlier channel details panel of a scheduled plan: the plan's channels
// as thumbnail cards, four a row, card j standing for the plan's pair j.
// "Del Channel" frees the pairs of the ticked cards in the caller's plan
// records at once and closes up the plan's pairs; "Refresh" deletes every
// thumbnail file and has the picture thread take those of every used device
// again. Nothing is written to the database here: the plan page saves.
//
// The panel works on the plan page's own 32 records (setPlanData), which must
// outlive it.
//
// Cards share one waiting animation, which runs only while a shown card
// waits. The 500 ms picture timer stops once the picture thread has ended
// and the cards show what it left; release (the panel slid out) drops the
// cards and the queued pictures.

#include "records/records.h"
#include "thumbnail/LoadPicThread.h"

#include <QVector>
#include <QWidget>

class ChannelItem;
class QGridLayout;
class QTimer;

namespace Ui {
class ChannelShowMoreInfo;
}

class ChannelShowMoreInfo : public QWidget {
    Q_OBJECT
public:
    explicit ChannelShowMoreInfo(QWidget* parent = nullptr);
    // Stops the timer and the picture thread and waits for the thread (it
    // ends after the capture in hand).
    ~ChannelShowMoreInfo() override;

    // Keeps the address of the caller's 32 plan records; null is ignored.
    void setPlanData(GROUP_INFO* plans);
    void setCurrentPlan(int plan) { m_currentPlan = plan; }
    int getCurrentPlan() const { return m_currentPlan; }
    // Rebuilds the cards of the current plan: one per taken pair whose device
    // is in the data store. None without records or without a plan 0..31.
    void showChannels();
    // The panel has gone: the cards, the queued pictures and the timer go.
    void release();

    const QVector<ChannelItem*>& cards() const { return m_cards; }
    CLoadPicThread* pictureThread() const { return m_pictureThread; }
    QTimer* pictureTimer() const { return m_pictureTimer; }

public slots:
    void onRefreshChannel();
    void onDelChannel();
    void onLoadPicture();

private:
    void initConnect();
    void removeCards();

    QVector<ChannelItem*> m_cards;
    // The pair slot each card stands for.
    QVector<int> m_cardSlots;
    GROUP_INFO* m_plans = nullptr;
    Ui::ChannelShowMoreInfo* m_ui;
    QGridLayout* m_cardGrid;
    CLoadPicThread* m_pictureThread;
    QTimer* m_pictureTimer;
    // Whether the last Refresh queued any picture.
    bool m_picturesQueued = false;
    int m_currentPlan = -1;
};
