#pragma once
// The content of the record search page: a device and camera tree, a file
// type, a time range and "Search" on the left; the recordings found in
// storage on the right, each with playback, open-folder and copy actions, and
// a copy of every ticked recording.

#include <QDateTime>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "cellarix.h"

class DeviceTreeView;
class ExportFileThread;
class QStandardItem;
class QStandardItemModel;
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
    // Columns of the result table.
    enum ResultColumn {
        CheckColumn = 0,
        IdColumn,
        ChannelNameColumn,
        OsdNameColumn,
        StartTimeColumn,
        EndTimeColumn,
        SizeColumn,
        OperatorColumn,
        ResultColumnCount
    };
    // Item data of a camera in the tree.
    enum TreeRole { ChannelKeyRole = Qt::UserRole + 1, OsdNameRole = Qt::UserRole + 2 };

    explicit VideoRetrievalMainPage(QWidget* parent = nullptr);
    ~VideoRetrievalMainPage() override;

    // Rebuilds the tree from the stored devices; nothing is ticked afterwards.
    void initChannelTree();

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
    void onResultClicked(const QModelIndex& index, int role);
    void updateExportButton();
    void exportCheckedRows();
    void showTip(const QString& icon, const QString& text);
    QString icon(const QString& name) const;

    Ui::VideoRetrievalMainPage* m_ui;
    ExportFileThread* m_exportThread = nullptr;
    DeviceTreeView* m_treeView = nullptr;
    RetrievalResultView* m_resultView = nullptr;
    QStandardItemModel* m_treeModel = nullptr;
    QStandardItemModel* m_resultModel = nullptr;
    QMap<QString, QString> m_icons;
    velui::ChaseDialog* m_chaseDialog = nullptr;
};
