#pragma once
// One device's panel in the earlier channel picker: a header (a fold button
// and the device's name) over a grid of thumbnail cards, three a row, card i
// standing for the device's channel entry i.

#include "records/records.h"

#include <QVector>
#include <QWidget>

class ChannelItem;
class QGridLayout;

namespace Ui {
class SingleDeviceChannelWidget;
}

class SingleDeviceChannelWidget : public QWidget {
    Q_OBJECT
public:
    explicit SingleDeviceChannelWidget(QWidget* parent = nullptr);
    ~SingleDeviceChannelWidget() override;

    // One card per channel entry of the device (the first ChannelCount),
    // named by the data store's channel name, with the channel's thumbnail.
    void setDeviceChannels(const DEVICE_INFO& device);
    const QVector<ChannelItem*>& channelItems() const { return m_cards; }
    // The header's text.
    void setTitle(const QString& text);
    // Whether the cards are folded away.
    bool isFolded() const;
    void setFolded(bool folded);

signals:
    // The fold button folded the cards away (true) or showed them (false).
    void signalFolded(bool folded);

public slots:
    // Folds the cards away, or shows them again.
    void onOpenDevice();

private:
    void initConnect();

    QVector<ChannelItem*> m_cards;
    Ui::SingleDeviceChannelWidget* m_ui;
    QGridLayout* m_cardGrid;
};
