#pragma once
// The form of one device: name, address or domain name, port, user name,
// password and an optional flow-control limit. Mode 1 reads the address field
// as a dotted IPv4 address, any other mode as a domain name. The checks stop
// at the first problem and show it in the red tip line under its field.

#include "records/records.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QLineEdit;
class TipMessageItem;

namespace Ui {
class SingleIPWidget;
}

class SingleIPWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SingleIPWidget(QWidget *parent = nullptr);
    ~SingleIPWidget() override;

    bool validate();
    // The checks OK makes of the name and (in address mode) the address
    // field's text: the message, or an empty text when the text passes.
    static QString nameError(const QString &name);
    static QString addressError(const QString &address);
    // Writes the fields into the record (the address in mode 1, the domain
    // otherwise; the other one is left as it was). Always true.
    bool getDeviceInfo(ADD_DEVICE_INFO &info);
    void setDeviceInfo(const ADD_DEVICE_INFO &info, int mode);
    void setMode(int mode);
    int mode() const { return m_mode; }
    void clearErrors();
    // Empties the name, address, password and flow-control fields.
    void clear();
    void focusFirstField();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalEnterHited();

private:
    void initUi();
    void initConnection();
    QList<QPair<QLineEdit *, TipMessageItem *>> fields() const;

    Ui::SingleIPWidget *m_ui;
    int m_mode = 1;
};
