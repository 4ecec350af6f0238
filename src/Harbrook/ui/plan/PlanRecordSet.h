#pragma once
// A plan page's working copy of the data store's 32 plans of one kind
// (GROUP_INFO or MANUAL_PLAN_INFO), and the store operations the page's save
// needs on them: replace a stored plan, and keep and put back the store's
// plans around a save that may fail.
//
// What the user changed is told against the plans as the page loaded them
// (or last saved them), not against the live store: the running-backup panel
// changes the store behind an open page (it deletes a finished manual plan,
// a run sets its plan's State), and those changes are not the user's to save
// back.

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>

#include "datacenter/DataCenter.h"
#include "plan/PlanRecords.h"
#include "records/records.h"

// What the shared page code asks of the records, whatever their kind.
class PlanRecordAccess {
public:
    virtual ~PlanRecordAccess() = default;

    virtual char* name(int slot) = 0;
    virtual PLAN_CHANNEL* channels(int slot) = 0;
    // The slot becomes a fresh (free) record.
    virtual void reset(int slot) = 0;
    // The working record differs in any field from the one loaded (or last
    // saved) by the page.
    virtual bool isChanged(int slot) const = 0;
    // The working copy is read again from the store.
    virtual void reload() = 0;
    // The working copy has been stored: it is what the page compares with
    // from now on.
    virtual void markSaved() = 0;

    virtual void keepStored() = 0;
    virtual void restoreStored() = 0;
    virtual QByteArray storedName(int slot) const = 0;
    virtual bool deleteStored(int slot) = 0;
    // Stores the working record of the slot.
    virtual bool addStored(int slot) = 0;
};

// The store's side of each kind.
template <class Record>
struct PlanStore;

template <>
struct PlanStore<GROUP_INFO> {
    static GROUP_INFO* plans() { return g_dataCenter->m_groups; }
    static int remove(int slot) { return g_dataCenter->deleteGroup(slot); }
    static int add(const GROUP_INFO& plan, int slot) { return g_dataCenter->addGroup(plan, slot); }
};

template <>
struct PlanStore<MANUAL_PLAN_INFO> {
    static MANUAL_PLAN_INFO* plans() { return g_dataCenter->m_manualPlans; }
    static int remove(int slot) { return g_dataCenter->deleteManualPlan(slot); }
    static int add(const MANUAL_PLAN_INFO& plan, int slot) { return g_dataCenter->addManualPlan(plan, slot); }
};

template <class Record>
class PlanRecordSet : public PlanRecordAccess {
public:
    static const int kSlots = MAX_GROUP_NUM;

    PlanRecordSet()
        : m_working(new Record[kSlots])
        , m_loaded(new Record[kSlots])
        , m_kept(new Record[kSlots])
    {
        reload();
    }

    Record* records() { return m_working.get(); }
    Record& operator[](int slot) { return m_working[slot]; }

    char* name(int slot) override { return m_working[slot].GroupName; }
    PLAN_CHANNEL* channels(int slot) override { return m_working[slot].Channels; }
    void reset(int slot) override { m_working[slot] = Record(); }
    bool isChanged(int slot) const override
    {
        return !PlanRecords::samePlan(m_working[slot], m_loaded[slot]);
    }
    void reload() override
    {
        std::copy(store(), store() + kSlots, m_working.get());
        std::copy(store(), store() + kSlots, m_loaded.get());
    }
    void markSaved() override { std::copy(m_working.get(), m_working.get() + kSlots, m_loaded.get()); }

    void keepStored() override { std::copy(store(), store() + kSlots, m_kept.get()); }
    void restoreStored() override { std::copy(m_kept.get(), m_kept.get() + kSlots, store()); }
    QByteArray storedName(int slot) const override
    {
        const char* text = store()[slot].GroupName;
        return QByteArray(text, static_cast<int>(strnlen(text, PlanRecords::kNameWidth)));
    }
    bool deleteStored(int slot) override { return PlanStore<Record>::remove(slot) == DC_OK; }
    bool addStored(int slot) override { return PlanStore<Record>::add(m_working[slot], slot) == DC_OK; }

private:
    static Record* store() { return PlanStore<Record>::plans(); }

    std::unique_ptr<Record[]> m_working;
    std::unique_ptr<Record[]> m_loaded; // as loaded or last saved
    std::unique_ptr<Record[]> m_kept;
};
