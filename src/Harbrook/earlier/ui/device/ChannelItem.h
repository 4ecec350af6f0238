#pragma once
// The earlier thumbnail card of one channel: a check box carrying the
// channel's name above a 128 x 72 picture. It keeps no channel number and
// draws no hover frame; its owner asks for its state, or hears of a changed
// tick (toggled).
//
// The name is cut to the card's width with the program's name rule (the part
// that tells channels apart stays, the whole name is the tool tip).
//
// The picture is the background of the picture label (drawn at its own size
// from the top left corner): the file of the stored picture path, or the
// skin's default picture while there is none. The waiting animation plays on
// the same label while the owner says the picture is loading; all cards share
// one animation, which runs only while a card that waits is shown.

#include <widgets/NameElide.h>
#include <widgets/WaitingAnimation.h>

#include <QString>
#include <QWidget>

class QCheckBox;

namespace Ui {
class ChannelItem;
}

class ChannelItem : public QWidget {
    Q_OBJECT
public:
    explicit ChannelItem(QWidget* parent = nullptr);
    ~ChannelItem() override;

    // Keeps the name (through the local 8-bit form), shows it beside the
    // check box, keeps path as the card's thumbnail file, then
    // setPicture(path).
    void setChannel(const QString& name, const QString& path);
    // The same as one of a list's names that mixes devices.
    void setChannel(const QString& name, const QString& path, const NameElide::DeviceMix& mix);
    // A file at path: keeps path and shows the file (backslashes read as
    // slashes). Otherwise: an empty path and the default picture.
    void setPicture(QString path);
    // The waiting animation on the picture (on) or off.
    void setLoading(bool on);

    // The picture shown: empty while the default picture shows.
    QString picturePath() const { return m_picturePath; }
    // The thumbnail file given with the channel, which the owner looks for
    // until it exists (picturePath stays empty until then).
    QString pictureFile() const { return m_pictureFile; }
    QString name() const { return m_name; }
    bool isChecked() const;
    // Ticks or clears the box (toggled follows a change).
    void setChecked(bool checked);
    bool isLoading() const { return m_loading; }
    // Whether this card keeps the shared animation running.
    bool holdsAnimation() const { return m_animation.isHeld(); }

    // A channel that a plan holds: its box unticked and disabled, the card's
    // tooltip "this channel have been add to plan <name>". An empty name
    // frees the card again.
    void setHeldByPlan(const QString& planName);
    // The same with the tip already made (heldTip); an empty tip frees it.
    void setHeld(const QString& tip);
    bool isCheckable() const;
    // "this channel have been add to plan <name>".
    static QString heldTip(const QString& planName);

    QCheckBox* checkBox() const;

    // The style of the picture label while the default picture shows.
    static QString defaultPictureStyle();

signals:
    void toggled(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Sets the picture label's style sheet when it differs.
    void setPictureStyle(const QString& style);

    Ui::ChannelItem* m_ui;
    QString m_picturePath;
    QString m_pictureFile;
    QString m_name;
    bool m_loading = false;
    WaitingAnimation::Hold m_animation;
};
