#pragma once
// The row card of one channel: a check box, a small video icon and the
// channel's name in a 128 by 32 strip. A press on the card toggles the box.

#include <QWidget>

#include <widgets/NameElide.h>

namespace Ui {
class ChannelListItem;
}

class ChannelListItem : public QWidget {
    Q_OBJECT
public:
    explicit ChannelListItem(QWidget* parent = nullptr);
    ~ChannelListItem() override;

    int channelId() const { return m_channelId; }
    void setChannelId(int cameraIndex) { m_channelId = cameraIndex; }
    // The name's text and tooltip; with a mix, shown among the names of a
    // list that mixes many devices' channels.
    void setChannelName(const QString& name, const NameElide::DeviceMix& mix = NameElide::DeviceMix());
    bool isChecked() const;
    // Sets the check box and the look: checked grey, unchecked white.
    void setChecked(bool checked);

    static const char* const kPlainStyle;
    static const char* const kCheckedStyle;

signals:
    // The check box's state change, passed on (0 unchecked, 2 checked).
    void signalChannelCheck(int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void initConnect();
    void showLook(bool checked);

    Ui::ChannelListItem* m_ui;
    int m_channelId = -1;
};
