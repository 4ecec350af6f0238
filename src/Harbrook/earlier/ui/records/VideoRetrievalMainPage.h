#pragma once
// The content of the earlier "Record Search" page: the devices and channels
// of the data store as a tree with check boxes, the file types, the time
// range, "Search", and an empty result table with its header. Recordings are
// searched in the storage object, which the earlier program never creates:
// "Search" ends at once, and "Export File" and "|" do nothing.
//
// The tree is built once, from the data store as it is when the page is
// made. Each channel keeps its key, "<address>_<port>_<camera>", under
// ChannelKeyRole.

#include <QWidget>

class QStandardItemModel;

namespace Ui {
class VideoRetrievalMainPage;
}

class VideoRetrievalMainPage : public QWidget {
    Q_OBJECT
public:
    enum { ChannelKeyRole = Qt::UserRole + 1 };

    explicit VideoRetrievalMainPage(QWidget* parent = nullptr);
    ~VideoRetrievalMainPage() override;

    void initUi();
    // One checkable row per used device, in slot order, with one checkable
    // row per channel under it.
    void initChannelTree();
    // The eight columns of the result table, without rows.
    void initResultTable();
    // Needs the storage object; without one it returns at once.
    void search();

    QStandardItemModel* treeModel() const { return m_treeModel; }
    QStandardItemModel* resultModel() const { return m_resultModel; }

private:
    Ui::VideoRetrievalMainPage* m_ui;
    QStandardItemModel* m_treeModel = nullptr;
    QStandardItemModel* m_resultModel = nullptr;
};
