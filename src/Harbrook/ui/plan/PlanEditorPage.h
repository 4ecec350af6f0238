#pragma once
// What the scheduled plan page and the manual backup page share: a private
// working copy of the store's 32 plans of their kind, the plan list on the
// left, the channel rows of the current plan with their three buttons and
// the no-channel tip, the name check, and the save sequence.
//
// Each page supplies its form (the weekly table or the file time and type),
// its records and the store operations of its kind through the protected
// hooks. Nothing reaches the data store before save(), which stores the form,
// checks every plan, asks once for confirmation (not inside the first-run
// guide) and replaces every changed plan in one database transaction. A
// failed write rolls the transaction back, puts the store's plans back as
// they were, keeps the working copy and the change list, says "Save failed."
// and sends nothing; a successful one sends the slot of every stored record
// that changed (signalPlanChanged) and empties the change list.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <vector>

#include "device/SelectedChannel.h"
#include "records/group_changed.h"
#include "records/records.h"

class ChannelListItem;
class PlanRecordAccess;
class ChannelWidget;
class PlanListWidget;
class QStackedWidget;
class TipMessageItem;

namespace velui {
class BaseConfigButon;
class ComboBox;
}

class PlanEditorPage : public QWidget {
    Q_OBJECT
public:
    // The store's plans are read at construction by the page itself.
    explicit PlanEditorPage(QWidget* parent = nullptr);
    ~PlanEditorPage() override;

    // True when the page may be left: nothing to save, or saved.
    bool save();
    void clearChangedPlans();
    // Any working plan differs from the plans as the page loaded (or last
    // saved) them; what the running panel changed in the store meanwhile
    // does not count.
    bool hasChanges() const;
    // Stores the form of the shown plan when the list has rows.
    void storeCurrentPlan();
    // Rebuilds the channel rows of the plan (nothing more for a negative one).
    void displayPlanChannel(int planIndex);
    void displaySelectedChannel(QVector<SELECTED_CHANNEL>& channels);
    // The working copy is read again from the store and shown.
    void reloadPlans();

    int currentPlanIndex() const { return m_currentPlan; }
    bool inGuide() const { return m_inGuide; }
    void setInGuide(bool inGuide) { m_inGuide = inGuide; }
    const std::vector<GROUP_CHANGED>& changedPlans() const { return m_changedPlans; }
    PlanListWidget* planList() const { return m_planList; }
    const QVector<ChannelListItem*>& channelRows() const { return m_channelRows; }
    bool isNoChannelShown() const;

signals:
    void signalPlanNameRepeat();
    void signalPlanNameValid();
    void signalAddChannel();
    void signalShowMore();
    void signalStopAThread(std::vector<int> slots);
    void signalPlanChanged(std::vector<GROUP_CHANGED>& changed);

public slots:
    void onNoPlan();
    void onSelectPlan(int planID);
    void onCheckPlanName(const QString& name, int planID);
    void onAddNewPlan(const QString& name);
    void onModifyPlanName(int planID, const QString& name);
    void onDelPlan(int planID);
    void onDisplaySelectedChannel(QVector<SELECTED_CHANNEL>& channelVector);
    void onDelChannel();
    void onSetDelChannel(int checkState);

protected:
    // The widgets of the page's form that the shared parts drive.
    struct ChannelArea {
        QStackedWidget* stack = nullptr;      // page 0 empty state, page 1 the plan
        QWidget* listHolder = nullptr;        // the plan list goes in here
        ChannelWidget* channelWidget = nullptr;
        velui::BaseConfigButon* addChannelBtn = nullptr;
        velui::BaseConfigButon* delChannelBtn = nullptr;
        velui::BaseConfigButon* showMoreBtn = nullptr;
        QWidget* tipFrame = nullptr;
        TipMessageItem* errorFrame = nullptr;
        QWidget* channelFrame = nullptr;      // gets the normal or the no-channel frame
    };
    // The shared widgets of a page form, which name them alike.
    template <class Form>
    static ChannelArea channelAreaOf(Form* form, QWidget* listHolder, QWidget* channelFrame)
    {
        ChannelArea area;
        area.stack = form->stackedWidget;
        area.listHolder = listHolder;
        area.channelWidget = form->channelWidget;
        area.addChannelBtn = form->addChannelBtn;
        area.delChannelBtn = form->delChannelBtn;
        area.showMoreBtn = form->showMoreBtn;
        area.tipFrame = form->tipFrame;
        area.errorFrame = form->errorFrame;
        area.channelFrame = channelFrame;
        return area;
    }
    // Creates the plan list, gives the channel buttons their looks and
    // connects the shared parts; the records are the page's working copy.
    // The page calls it from its own set-up.
    void setUpChannelArea(const ChannelArea& area, PlanRecordAccess* records);
    // The working copy is shown from the first plan (the list rebuilt).
    void showPlans();
    void showNoChannel(bool on);
    void updateChannelButtons();
    // The first working slot whose name is empty; -1 when all are named.
    int firstFreeSlot();
    // The working plan differs in any field from the one loaded (or last saved).
    bool isPlanChanged(int slot) const;
    // The plan's leading channels in the order of device slot, then camera.
    void sortPlanChannels(int slot);
    // Runs a step on the plan list while its signalSelectPlan does not reach
    // onSelectPlan; the select functions make a row current that way.
    void withoutSelectSlot(const std::function<void()>& step);
    void selectRowQuietly(int row);
    void selectFirstQuietly();
    void selectLastQuietly();
    // A field caption with a red star in front.
    static QString starredCaption(const QString& caption);
    // "Main Stream", "Sub Stream", "Adaptive": item index = StreamType.
    void addStreamTypes(velui::ComboBox* box);
    bool question(const QString& text);
    void warning(const char* iconName, const QString& text);

    // A new plan with that name fills the slot.
    virtual void createPlan(int slot, const QString& name) = 0;

    // ---- The form ----------------------------------------------------------
    // Reads the form into the plan (nothing for a negative slot).
    virtual void storeForm(int slot) = 0;
    // Shows the plan in the form; firstShow is set when the list was rebuilt.
    virtual void showPlanForm(int slot, bool firstShow) = 0;
    // The form of a new plan, and the form while no plan is left.
    virtual void showNewPlanForm(int slot) = 0;
    virtual void showEmptyForm() = 0;
    // The page's time rules over every named plan; shows its own message.
    virtual bool checkTimes() = 0;
    virtual QString refusedChannelsText(const QString& names) const = 0;

    int m_currentPlan = -1;

private:
    bool isNamed(int slot);
    void storePlanForm(int slot);
    bool isChannelInOtherPlan(int deviceSlot, int cameraIndex);
    bool checkChannels();
    bool writeChanges(const std::vector<int>& changedSlots);
    void clearChannelRows();
    void setDelButtonEnabled(bool enabled);

    PlanRecordAccess* m_records = nullptr;
    ChannelArea m_area;
    PlanListWidget* m_planList = nullptr;
    QVector<ChannelListItem*> m_channelRows;
    QVector<PLAN_CHANNEL> m_rowPairs; // the pair each row was built from
    std::vector<GROUP_CHANGED> m_changedPlans;
    int m_checkedRows = 0;
    bool m_inGuide = false;
};
