#pragma once
// The content of the earlier "Record Search" page: the devices and channels
// of the data store as a tree with check boxes, the file types, the time
// range, "Search", and an empty result table with its header. Recordings are
// searched in the storage object, which the earlier program never creates:
// "Search" ends at once, and "Export File" and "|" do nothing.
//
// The tree is built once, from the data store as it is when the page is
// first shown. Each channel keeps its key, "<address>_<port>_<camera>", under
// ChannelKeyRole. A tree of up to kExpandedCameras channels shows expanded;
// a larger one (a full store holds 65,536) shows its devices collapsed, and
// a device's channel rows are made when it is first opened.

#include <QStandardItemModel>
#include <QWidget>

namespace Ui {
class VideoRetrievalMainPage;
}

class VideoRetrievalMainPage : public QWidget {
    Q_OBJECT
public:
    enum { ChannelKeyRole = Qt::UserRole + 1 };
    static constexpr int kExpandedCameras = 2048;

    explicit VideoRetrievalMainPage(QWidget* parent = nullptr);
    ~VideoRetrievalMainPage() override;

    void initUi();
    // One checkable row per used device, in slot order, with one checkable
    // row per channel under it (made when the device is opened in a large
    // tree). Called when the page is first shown.
    void initChannelTree();
    bool isTreeBuilt() const { return m_treeBuilt; }
    // The eight columns of the result table, without rows.
    void initResultTable();
    // Needs the storage object; without one it returns at once.
    void search();

    QStandardItemModel* treeModel() const { return m_treeModel; }
    QStandardItemModel* resultModel() const { return m_resultModel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::VideoRetrievalMainPage* m_ui;
    QStandardItemModel* m_treeModel = nullptr;
    bool m_treeBuilt = false;
    QStandardItemModel* m_resultModel = nullptr;
};
