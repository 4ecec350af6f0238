#pragma once
// The form of an address range: a start and an end IPv4 address in one /16
// block, one port, user name, password and optional flow-control limit; each
// address of the range becomes one device named after its address.

#include "records/records.h"

#include <QList>
#include <QPair>
#include <QVector>
#include <QWidget>

class QLineEdit;
class TipMessageItem;

namespace Ui {
class IPSegmentWidget;
}

class IPSegmentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit IPSegmentWidget(QWidget *parent = nullptr);
    ~IPSegmentWidget() override;

    bool validate();
    // Appends one entry per address of the range. Always true.
    bool collectDevices(QVector<ADD_DEVICE_INFO> &devices);
    void clearErrors();
    // Empties the addresses, the password and the flow-control field.
    void clear();
    void focusFirstField();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalEnterHited();

private:
    QList<QPair<QLineEdit *, TipMessageItem *>> fields() const;

    Ui::IPSegmentWidget *m_ui;
};
