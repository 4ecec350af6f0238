#pragma once
// The left column of the channel picker: a header that counts the checked
// channels ("slect channel", the count, "-32") above a tree with one row per
// device (and the "All Device" row when the picker adds one). A click on a
// row asks the picker to show that device's page.

#include <QModelIndex>
#include <QString>
#include <QWidget>

class QStandardItemModel;

namespace velui {
class TreeView;
}

namespace Ui {
class DeviceListWidget;
}

class DeviceListWidget : public QWidget {
    Q_OBJECT
public:
    explicit DeviceListWidget(QWidget* parent = nullptr);
    ~DeviceListWidget() override;

    // Appends a row; the first row since the last clear becomes current.
    void addDevice(int id, QString name);
    // Removes every row; the count label shows 0.
    void clear();
    // The id of the current row; -2 when there is none.
    int currentDevice() const;
    // Makes row 0 current, without any signal.
    void selectFirst();
    // The count label: grey up to 32, red above.
    void setChannelNum(int n);

    velui::TreeView* treeView() const;
    QStandardItemModel* model() const { return m_model; }

    // Role of a row's id.
    static const int kIdRole = Qt::UserRole + 1;

signals:
    void signalSelectDevice(int id);

public slots:
    void onSelectionChanged(const QModelIndex& index);

private:
    void initConnect();

    Ui::DeviceListWidget* m_ui;
    QStandardItemModel* m_model;
    int m_rowCount = 0;
};
