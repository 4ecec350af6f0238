/*
 * Shows one channel as a card and keeps its check box, frame and picture in step with clicks and
 * hovering. State changes of the box leave through signalChannelCheck, whether a click or
 * setChecked caused them. The waiting animation is shared, so a card takes a hold on it only while
 * it is both loading and visible, and holdMovie keeps holds and releases in pairs.
 */
#include "device/ChannelItem.h"

#include "ui_ChannelItem.h"

#include <velui_views.h>
#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>
#include <widgets/WaitingAnimation.h>

#include <QFile>
#include <QMovie>

// Both frames have a 2px border, so the content does not shift when the look changes. The selector
// limits the border to bottomFrame and leaves the other frames in the card alone.
const char* const ChannelItem::kPlainStyle = "QFrame#bottomFrame{border: 2px solid #ffffff;}";
const char* const ChannelItem::kCheckedStyle =
    "QFrame#bottomFrame{background: #e5e5e5; border: 2px solid #d9d9d9; border-radius: 1px;}";

namespace {
const char kDefaultPictureStyle[] =
    "QLabel{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/videodefaulf.png);}";
} // namespace

QMovie* ChannelItem::waitingAnimation()
{
    return WaitingAnimation::existing();
}

ChannelItem::ChannelItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ChannelItem)
{
    m_ui->setupUi(this);
    setDefaultPicture();
    setStyleSheet(QString::fromLatin1(kPlainStyle));
    initConnect();
    setFixedSize(138, 105);
}

ChannelItem::~ChannelItem()
{
    // Gives back a hold that is still open, since the shared animation outlives the card.
    holdMovie(false);
    delete m_ui;
}

void ChannelItem::initConnect()
{
    // SIGNAL strings are matched at run time: renaming a signal or changing its parameters still
    // compiles, but the connection fails.
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->checkBox, SIGNAL(stateChanged(int)), this, SIGNAL(signalChannelCheck(int))));
}

void ChannelItem::setChannel(const QString& name, const QString& picturePath)
{
    setChannelName(name, NameElide::DeviceMix());
    setPicture(picturePath);
}

void ChannelItem::setChannelName(const QString& name, const NameElide::DeviceMix& mix)
{
    m_channelName = name;
    NameElide::show(m_ui->checkBox, name, mix);
}

void ChannelItem::setPicture(QString path)
{
    // The path is kept as given, before the separators are changed, so picturePath() returns the
    // caller's spelling.
    m_picturePath = path;
    // A path may come with Windows separators; the file is the same.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && QFile::exists(path)) {
        m_ui->pictureLabel->setStyleSheet(QStringLiteral("QLabel{border-image:url(") + velui::ParseUrl(path) +
                                          QStringLiteral(");}"));
    } else {
        setDefaultPicture();
    }
}

void ChannelItem::setDefaultPicture()
{
    m_ui->pictureLabel->setStyleSheet(QString::fromLatin1(kDefaultPictureStyle));
}

void ChannelItem::setLoading(bool on)
{
    m_loading = on;
    if (on) {
        m_ui->pictureLabel->setMovie(WaitingAnimation::movie());
        // A hidden card only remembers that it waits; showEvent takes the hold once the card
        // appears.
        holdMovie(isVisible());
    } else {
        holdMovie(false);
        if (m_ui->pictureLabel->movie()) {
            m_ui->pictureLabel->setMovie(nullptr);
        }
    }
}

// Calling it twice with the same value does nothing, so setLoading, the show and hide events and
// the destructor may overlap without unbalancing the shared count.
void ChannelItem::holdMovie(bool hold)
{
    if (hold == m_holdsMovie) {
        return;
    }
    m_holdsMovie = hold;
    if (hold) {
        WaitingAnimation::hold();
    } else {
        WaitingAnimation::release();
    }
}

void ChannelItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loading) {
        holdMovie(true);
    }
}

void ChannelItem::hideEvent(QHideEvent* event)
{
    // m_loading stays set, so a card that still waits takes its hold again when it is next shown.
    holdMovie(false);
    QWidget::hideEvent(event);
}

bool ChannelItem::isChecked() const
{
    return m_ui->checkBox->isChecked();
}

void ChannelItem::setChecked(bool checked)
{
    m_ui->checkBox->setChecked(checked);
    // Set even when the box did not change, so the call also replaces a frame left by hovering.
    setStyleSheet(QString::fromLatin1(checked ? kCheckedStyle : kPlainStyle));
}

void ChannelItem::setCheckBoxEnabled(bool enabled)
{
    m_ui->checkBox->setEnabled(enabled);
}

bool ChannelItem::isCheckBoxEnabled() const
{
    return m_ui->checkBox->isEnabled();
}

void ChannelItem::setTips(QString text)
{
    setToolTip(text);
}

void ChannelItem::mousePressEvent(QMouseEvent* event)
{
    if (m_ui->checkBox->isEnabled()) {
        const bool check = !m_ui->checkBox->isChecked();
        // signalChannelCheck goes out during this call, before m_selected and the frame are
        // updated.
        m_ui->checkBox->setChecked(check);
        m_selected = check;
        setStyleSheet(QString::fromLatin1(check ? kCheckedStyle : kPlainStyle));
    }
    QWidget::mousePressEvent(event);
}

void ChannelItem::enterEvent(QEvent* event)
{
    if (m_ui->checkBox->isEnabled()) {
        setStyleSheet(QString::fromLatin1(kCheckedStyle));
    }
    QWidget::enterEvent(event);
}

void ChannelItem::leaveEvent(QEvent* event)
{
    if (!m_selected) {
        setStyleSheet(QString::fromLatin1(kPlainStyle));
    }
    QWidget::leaveEvent(event);
}
