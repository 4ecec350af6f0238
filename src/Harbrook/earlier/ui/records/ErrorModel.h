#pragma once
// The earlier error panel's table: the model that turns each reported error
// into one row (by device address, port and camera; newest on top; no row
// limit) and the view that goes on in empty stripes below the last row.

#include <velui_views.h>

#include <QStandardItemModel>
#include <QString>

class ErrorModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Column {
        IdColumn = 0,
        TimeColumn = 1,
        AddressColumn = 2,
        PortColumn = 3,
        CameraColumn = 4,
        StatusColumn = 5,
        DetailsColumn = 6,
        AddressAndPortColumn = 7,   // hidden: the filter finds "address port" here
        ColumnCount = 8
    };

    explicit ErrorModel(QObject* parent = nullptr);

    // One error of a device's camera (-1: "N/A").
    void addError(QString ip, int port, int mainType, int subType, int channelNumber, int error);
    // One error of a device: no camera, status or details.
    void addOstrandError(QString ip, int port, int type, int channelNumber, int error);

    // The texts of the status and details columns: empty for every code.
    static QString statusText(int mainType, int subType);
    static QString detailsText(int mainType, int error);

signals:
    void signalSpread();

private:
    // Inserts the row on top; the camera, status and details texts given.
    void insertError(const QString& ip, int port, const QString& camera, const QString& status,
                     const QString& details);
};

class ErrorView : public velui::TableView {
    Q_OBJECT
public:
    static constexpr int kStripeHeight = 36;

    explicit ErrorView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
