#pragma once
// The content of the record search page: a device and camera tree, a file
// type, a time range and "Search" on the left; the recordings found in
// storage on the right, each with playback, open-folder and copy actions, and
// a copy of every ticked recording.

#include <QDateTime>
#include <QIcon>
#include <QMap>
#include <QModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>

#include "cellarix.h"
#include "records/RetrievalResultModel.h"

class DeviceTreeModel;
class DeviceTreeView;
class ExportFileThread;
class QStandardItem;
class QThread;
class RetrievalResultView;

namespace velui {
class ChaseDialog;
}

namespace Ui {
class VideoRetrievalMainPage;
}

// The storage library's date-time of a local date-time.
STORAGE_TIME toStorageTime(const QDateTime& dateTime);

class VideoRetrievalMainPage : public QWidget {
    Q_OBJECT
public:
    // Item data of a camera in the tree, and the slot of a device.
    enum TreeRole { ChannelKeyRole = Qt::UserRole + 1, OsdNameRole = Qt::UserRole + 2, DeviceSlotRole = Qt::UserRole + 3 };
    // Up to this many cameras in all, the tree is made whole and shown open;
    // with more, a device's camera rows are made when it is first opened or
    // ticked, and the devices are shown closed.
    static const int kOpenTreeCameras = 2048;

    explicit VideoRetrievalMainPage(QWidget* parent = nullptr);
    ~VideoRetrievalMainPage() override;

    // Brings the tree up to the stored devices: a device whose name, address,
    // port or cameras changed (or that came or went) is shown anew; nothing
    // is ticked afterwards.
    void initChannelTree();

    // A search runs on a worker thread; its rows are listed when it ends.
    bool isSearching() const { return m_searchThread != nullptr; }

    // The first file type code of the chosen radio button (0 when none).
    int fileType() const;

    // Appends one row per listed recording of a search result (head: the
    // list's head node, null for none).
    void addResultRows(const STORAGE_RESULT_NODE* head, const QString& channelName,
                       const QString& osdChannelName);
    // Starts the external player "Player.exe" of the program folder with the
    // path.
    void playFile(const QString& path);
    // Asks for a folder and copies the recordings into it on the copy thread.
    void exportFiles(const QStringList& paths);
    void onExportOver(bool ok);

signals:
    void signalCover(bool isCover);

private:
    void initUi();
    void initConnection();
    void initResultTable();
    void onChannelItemChanged(QStandardItem* item);
    void checkSearch();
    void search();
    struct SearchRequest;
    void startSearch(std::shared_ptr<SearchRequest> request);
    void onSearchOver();
    void fillCameras(QStandardItem* device);
    void onResultClicked(const QModelIndex& index, int role);
    void updateExportButton();
    void exportCheckedRows();
    void showTip(const QString& icon, const QString& text);
    // What stops a recording from being played or its folder opened: a
    // warning that stays until it is closed, the folder on a line of its
    // own. Shown once the caller's handling is over.
    void showOpenFailure(const QString& text, const QString& folder);
    QString icon(const QString& name) const;

    Ui::VideoRetrievalMainPage* m_ui;
    ExportFileThread* m_exportThread = nullptr;
    DeviceTreeView* m_treeView = nullptr;
    RetrievalResultView* m_resultView = nullptr;
    DeviceTreeModel* m_treeModel = nullptr;
    RetrievalResultModel* m_resultModel = nullptr;
    QMap<QString, QString> m_icons;
    velui::ChaseDialog* m_chaseDialog = nullptr;

    // The tree's pictures, loaded once.
    QIcon m_deviceIcon;
    QIcon m_cameraIcon;
    // What the tree shows: per device row its slot and a digest of what its
    // rows show; whether the tree is shown open.
    QVector<QPair<int, quint64>> m_treeDevices;
    bool m_openTree = true;

    // The running search (null when none), the one asked for while it ran,
    // and the number of the newest search: only its rows are listed.
    QThread* m_searchThread = nullptr;
    std::shared_ptr<SearchRequest> m_runningSearch;
    std::shared_ptr<SearchRequest> m_pendingSearch;
    quint64 m_searchNumber = 0;
};
