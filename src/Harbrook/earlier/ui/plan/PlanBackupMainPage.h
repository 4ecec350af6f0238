#pragma once
// The earlier editor of the scheduled (weekly) plans: the plan list on the
// left and, for the current plan, a stream-type choice (showing the type the
// current build stored with the plan; a choice is kept nowhere), the
// plan's channels as rows, five a line, the weekly schedule table and "Copy
// Time", which copies another plan's schedule into the current plan.
//
// All editing happens on a private working copy of the data store's 32 plan
// records, read once at construction. The schedule table reaches the working
// copy when another plan is selected or added, before "Copy Time" and at
// save. save checks every named plan and writes every changed plan in one
// database transaction: named plans are deleted and written again, removed
// plans are deleted. A failed write rolls the whole save back (database and
// data store), is shown as a warning and keeps the working copy, so nothing
// is half-saved.
//
// Plan names: local 8-bit text cut to 32 bytes (plan/PlanNames.h); a name
// check compares the stored forms, and every slot takes part, so giving a
// plan its own name again is answered as taken.
//
// Durations: the backup time's end lies after its start, on the next day
// when it is earlier on the clock; Duration holds the seconds in between,
// (end - start) modulo 86400.

#include "device/SelectedChannel.h"
#include "records/group_changed.h"
#include "records/records.h"

#include <QVector>
#include <QWidget>

#include <memory>
#include <vector>

class ChannelListItem;
class CopyBackupTimeWidget;
class PlanListWidget;

namespace Ui {
class PlanBackupMainPage;
}

Q_DECLARE_METATYPE(std::vector<int>)

class PlanBackupMainPage : public QWidget {
    Q_OBJECT
public:
    explicit PlanBackupMainPage(QWidget* parent = nullptr);
    ~PlanBackupMainPage() override;

    // Stores the shown schedule, checks every named plan and writes the
    // changed ones. False when a check fails (nothing written, no message)
    // or when writing failed (shown; the database and the data store stay
    // as they were).
    bool save();
    // Rebuilds the channel rows of planIndex (pairs from the first, up to
    // the first free one).
    void displayPlanChannel(int planIndex);

    int currentPlan() const { return m_currentPlan; }
    // The working copy (32 records); the channel details panel removes
    // channels through it.
    GROUP_INFO* groups() { return m_groups.get(); }

    PlanListWidget* planList() const { return m_planList; }
    CopyBackupTimeWidget* copyPopup() const { return m_copyWidget; }
    const QVector<ChannelListItem*>& channelCards() const { return m_channelItems; }

signals:
    void signalPlanNameRepeat();
    void signalPlanNameValid();
    void signalAddChannel();
    void signalStopAThread(std::vector<int> planSlots);
    void signalPlanChanged(std::vector<GROUP_CHANGED> changed);
    void signalShowMore();

public slots:
    void onNoPlan();
    void onSelectPlan(int planID);
    void onCheckPlanName(const QString& name);
    void onAddNewPlan(const QString& name);
    void onModifyPlanName(int planID, const QString& name);
    void onDelPlan(int planID);
    void onDisplaySelectedChannel(QVector<SELECTED_CHANNEL> channelVector);
    void onDelChannel();
    void onBtnCopy();
    void onUpdateSchedule();

private:
    void initUi();
    void initConnection();
    void showSchedule(int planIndex);
    // The stream type stored with the plan.
    void showStreamType(int planIndex);
    void storeSchedule(int planIndex);
    bool checkSchedule() const;
    // The data store's records, taken afresh.
    static std::unique_ptr<GROUP_INFO[]> storedPlans();
    bool isPlanChanged(int slot, const GROUP_INFO* stored) const;
    bool isModified(const GROUP_INFO* stored) const;
    // The changed slots in one transaction; false (everything rolled back)
    // when any part failed.
    bool writePlans(const std::vector<int>& planSlots, std::vector<GROUP_CHANGED>& written);
    void sortChannels(int planIndex);
    void updateChannelButtons();
    void removeChannelCards();
    QString channelText(int planIndex, int pair) const;
    bool isChannelHeld(int device, int camera) const;

    std::unique_ptr<GROUP_INFO[]> m_groups;
    QVector<ChannelListItem*> m_channelItems;
    // The pair each row shows.
    QVector<PLAN_CHANNEL> m_channelPairs;
    int m_currentPlan = -1;
    Ui::PlanBackupMainPage* ui;
    PlanListWidget* m_planList = nullptr;
    CopyBackupTimeWidget* m_copyWidget = nullptr;
};
