#pragma once
// The error panel's table: the model that turns each reported failure into
// one row (newest on top, at most 2000 rows), the proxy that filters and
// sorts it, and the view that goes on striping below the last row.

#include <widgets/CMutilColumnFilterProxyModel.h>
#include <velui_views.h>

#include <QStandardItemModel>
#include <QString>

class ErrorModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Column {
        IdColumn = 0,
        TimeColumn = 1,
        WeekColumn = 2,
        PlanColumn = 3,
        AddressColumn = 4,
        DeviceColumn = 5,
        DetailsColumn = 6,
        ColumnCount = 7
    };

    explicit ErrorModel(QObject *parent = nullptr);

    // One failure of plan iGroupID (kind backupMode: 0 scheduled, 1 manual)
    // on device slot iDeviceID; -1 for plan and device when none is
    // concerned. Values outside the plan and device slots are dropped.
    void addError(int iGroupID, int backupMode, int iFlag, int iDeviceID, QString content);
    // The next accepted error is numbered 0001 again.
    void resetSerial() { m_serial = 0; }
    int rowCap() const { return m_rowCap; }

signals:
    void signalSpread();
    // Rows after the insertion, then the new row's seven texts.
    void signalNewError(QString num, QString index, QString time, QString week, QString planName,
                        QString ip, QString deviceName, QString content);

private:
    static QString planName(int iGroupID, int backupMode);

    int m_serial = 0;
    int m_rowCap = 2000;
};

// The panel's filter proxy. The serial numbers have four digits until 9999
// and more after, so the ID column orders by number rather than by text.
class ErrorFilterProxyModel : public CMutilColumnFilterProxyModel
{
    Q_OBJECT
public:
    explicit ErrorFilterProxyModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

class ErrorView : public velui::TableView
{
    Q_OBJECT
public:
    explicit ErrorView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
