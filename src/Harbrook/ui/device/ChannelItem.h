#pragma once
// The thumbnail card of one channel: a check box carrying the channel's name
// above a 128 by 72 picture of the channel. A click on the card outside the
// check box toggles it; the card's frame shows plain, hovered or checked.

#include <QString>
#include <QWidget>

class QMovie;

namespace NameElide {
class DeviceMix;
}


namespace Ui {
class ChannelItem;
}

class ChannelItem : public QWidget {
    Q_OBJECT
public:
    explicit ChannelItem(QWidget* parent = nullptr);
    ~ChannelItem() override;

    int channelId() const { return m_channelId; }
    void setChannelId(int cameraIndex) { m_channelId = cameraIndex; }
    QString picturePath() const { return m_picturePath; }
    QString channelName() const { return m_channelName; }

    // The name becomes the check box's text; then setPicture(picturePath).
    void setChannel(const QString& name, const QString& picturePath);
    // The name shown among the names of a list that mixes many devices'
    // channels.
    void setChannelName(const QString& name, const NameElide::DeviceMix& mix);
    // Keeps the path; shows the file stretched over the picture when it
    // exists (backslashes count as slashes), else the default picture.
    void setPicture(QString path);
    void setDefaultPicture();
    // true: the waiting animation plays on the picture; false: it stops and
    // is taken off. All cards share one animation, which runs only while a
    // card that waits is shown.
    void setLoading(bool on);
    bool isLoading() const { return m_loading; }
    // Whether this card keeps the shared animation running.
    bool holdsAnimation() const { return m_holdsMovie; }

    bool isChecked() const;
    // Sets the check box (emitting signalChannelCheck on a change) and the
    // frame: checked or plain. The selected flag stays as it is.
    void setChecked(bool checked);
    // A card whose check box is disabled ignores hover and clicks.
    void setCheckBoxEnabled(bool enabled);
    bool isCheckBoxEnabled() const;
    void setTips(QString text);

    // The shared waiting animation; null until a card first waits.
    static QMovie* waitingAnimation();

    static const char* const kPlainStyle;
    static const char* const kCheckedStyle;

signals:
    // The check box's state change, passed on (0 unchecked, 2 checked).
    void signalChannelCheck(int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initConnect();
    void holdMovie(bool hold);

    Ui::ChannelItem* m_ui;
    QString m_picturePath;
    QString m_channelName;
    bool m_loading = false;
    bool m_holdsMovie = false;
    int m_channelId = -1;
    // Set and cleared only by clicks on the card: a selected card keeps its
    // checked frame when the pointer leaves it.
    bool m_selected = false;
};
