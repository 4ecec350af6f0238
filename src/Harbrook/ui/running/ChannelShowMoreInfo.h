#pragma once
// The content of the "Channel Infomation" panel: the channels of one plan
// (scheduled or manual) as a grid of thumbnail cards, four to a row. The user
// removes channels and takes new thumbnails here; all changes go to a copy of
// the 32 plan records until applyChanges writes the copy back to its source.
//
// New thumbnails are taken by a CLoadPicThread; the panel does not wait for
// it but looks for the picture files every two seconds while loading.

#include <QList>
#include <QMap>
#include <QVector>
#include <QWidget>

#include <memory>

#include "records/records.h"
#include "thumbnail/LoadPicThread.h"

class ChannelItem;
class QGridLayout;
class QMovie;
class QTimer;

namespace Ui {
class ChannelShowMoreInfo;
}

class ChannelShowMoreInfo : public QWidget {
    Q_OBJECT
public:
    explicit ChannelShowMoreInfo(QWidget* parent = nullptr);
    // Stops the thumbnail loader and waits for it.
    ~ChannelShowMoreInfo() override;

    // Copies the caller's 32 records and remembers them as the target of
    // applyChanges. A null pointer is ignored.
    void setPlanData(GROUP_INFO* plans);
    void setManualPlanData(MANUAL_PLAN_INFO* plans);
    void setCurrentPlan(int slot) { m_currentPlan = slot; }
    int getCurrentPlan() const { return m_currentPlan; }
    // Rebuilds the grid for the current plan: kind 1 scheduled, 0 manual.
    void showChannels(int kind);
    // Writes the copy of the kind shown back over the caller's 32 records.
    void applyChanges();
    // Ends the loading display and drops every pending picture request.
    void stopLoading();
    void clearCards();
    // Shows or hides the loading display.
    void setLoading(bool on);
    // Sorts the current plan's leading used entries by device slot, then
    // camera index (kind 0 manual copy, 1 scheduled copy).
    void sortChannels(int kind);

    const QVector<ChannelItem*>& cards() const { return m_cards; }
    // Plan entry (0..31) that card i shows; -1 when there is no such card.
    int entryOfCard(int i) const { return i >= 0 && i < m_cardEntries.size() ? m_cardEntries[i] : -1; }
    CLoadPicThread* pictureLoader() const { return m_loader.get(); }

public slots:
    void onRefreshChannel();
    void onDelChannel();
    void onLoadPicture();

private:
    void initUi();
    void initConnection();
    // The current plan's 32 entries in the copy of the kind; null when there
    // is none.
    PLAN_CHANNEL* currentEntries(int kind);
    void showLoadingDisplay(bool on);

    QVector<ChannelItem*> m_cards;
    // The plan entry each card shows, in card order: two devices may share a
    // camera number, so a card is traced by its entry, not by its camera.
    QVector<int> m_cardEntries;
    std::unique_ptr<GROUP_INFO[]> m_groups;
    std::unique_ptr<MANUAL_PLAN_INFO[]> m_manualPlans;
    GROUP_INFO* m_groupSource = nullptr;
    MANUAL_PLAN_INFO* m_manualSource = nullptr;
    Ui::ChannelShowMoreInfo* m_ui;
    QGridLayout* m_cardGrid = nullptr;
    std::unique_ptr<CLoadPicThread> m_loader;
    QTimer* m_pictureTimer = nullptr;
    // Key: position of the device among the used devices at the last
    // refresh; value: the requests queued for its channels.
    QMap<int, QList<PICTURE_REQUEST>> m_pending;
    int m_currentPlan = -1;
    int m_kind = 2;
    QMovie* m_movie = nullptr;
};
