#pragma once
// The page frame around a plan page (scheduled or manual): title, content
// and OK/Cancel. It passes the page's requests for the channel picker and
// the channel details panel on to the main window, the picked channels back
// to the page and saved plan changes on to the running-backup panel. OK saves
// and leaves; Cancel (and the title's home link, which the main window
// connects to onBtnClickedClose) offers to save unsaved changes and leaves.

#include "frame/ToolWidget.h"

#include <QVector>

#include <vector>

#include "device/SelectedChannel.h"
#include "records/group_changed.h"

class PlanEditorPage;

class PlanEditorWindow : public ToolWidget {
    Q_OBJECT
public:
    // The current plan of the page (-1 when none).
    int currentPlanIndex() const;
    // The page's working copy is read again from the store.
    void reloadPlans();
    void displayPlanChannel(int planIndex);

signals:
    void signalAddChannel();
    void signalShowMore();
    void signalSelectedChannel(QVector<SELECTED_CHANNEL>& channels);
    void signalPlanChanged(std::vector<GROUP_CHANGED>& changed);
    void signalConfirmHomePage();

public slots:
    void onBtnClickedOk();
    void onBtnClickedClose();

protected:
    explicit PlanEditorWindow(QWidget* parent = nullptr);
    // Puts the page into the content area and wires it to the window.
    void setPage(PlanEditorPage* page);
    // The question asked on Cancel when the page holds changes.
    virtual QString saveQuestion() const = 0;

private:
    void initConnect();

    PlanEditorPage* m_page = nullptr;
};
