/*
 * Shows a channel as a check box over a picture label whose style-sheet background is the
 * thumbnail. setPicture() changes only that background and setLoading() only the movie on top, so
 * a picture that arrives during loading appears once loading ends. The hold on the shared
 * animation needs both m_loading and a visible card, which setLoading(), showEvent() and
 * hideEvent() maintain together.
 */
#include "device/ChannelItem.h"

#include "ui_ChannelItem.h"

#include <core/velui_core.h>
#include <velui_views.h>
#include <widgets/NameElide.h>

#include <QCheckBox>
#include <QFile>
#include <QMovie>

namespace {
const char kDefaultPictureStyle[] =
    "QLabel{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/videodefaulf.png);}";
} // namespace

QString ChannelItem::defaultPictureStyle()
{
    return QString::fromLatin1(kDefaultPictureStyle);
}

ChannelItem::ChannelItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ChannelItem)
{
    m_ui->setupUi(this);
    setPictureStyle(defaultPictureStyle());
    connect(m_ui->checkBox, &QCheckBox::toggled, this, &ChannelItem::toggled);
}

ChannelItem::~ChannelItem()
{
    m_animation.set(false);
    delete m_ui;
}

void ChannelItem::setChannel(const QString& name, const QString& path)
{
    setChannel(name, path, NameElide::DeviceMix());
}

void ChannelItem::setChannel(const QString& name, const QString& path, const NameElide::DeviceMix& mix)
{
    m_name = QString::fromUtf8(velui::ConvertFromUnicode(name));
    NameElide::show(m_ui->checkBox, m_name, mix);
    m_pictureFile = path;
    setPicture(path);
}

void ChannelItem::setPicture(QString path)
{
    if (!path.isEmpty() && QFile::exists(path)) {
        m_picturePath = path;
        // A style sheet reads a backslash as an escape, so C:\a\b.png becomes C:/a/b.png in the
        // url; picturePath() keeps the path as given.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        setPictureStyle(QStringLiteral("QLabel{background-image:url(") + velui::ParseUrl(path) +
                        QStringLiteral(");}"));
    } else {
        m_picturePath.clear();
        setPictureStyle(defaultPictureStyle());
    }
}

void ChannelItem::setPictureStyle(const QString& style)
{
    // The owners show the same picture again on every tick: a style sheet
    // set anew would restyle and repaint the card each time.
    if (m_ui->pictureLabel->styleSheet() != style)
        m_ui->pictureLabel->setStyleSheet(style);
}

void ChannelItem::setLoading(bool on)
{
    // The animation is on the label only while it plays: a stopped one would
    // keep its last frame over the picture.
    if (on == m_loading)
        return;
    m_loading = on;
    if (on) {
        m_ui->pictureLabel->setMovie(WaitingAnimation::movie());
        // A hidden card only notes that it is loading; showEvent() takes the hold later.
        m_animation.set(isVisible());
    } else {
        m_animation.set(false);
        m_ui->pictureLabel->setMovie(nullptr);
        m_ui->pictureLabel->clear();
    }
}

void ChannelItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loading)
        m_animation.set(true);
}

void ChannelItem::hideEvent(QHideEvent* event)
{
    // m_loading stays set, so the animation resumes when the card is shown again.
    m_animation.set(false);
    QWidget::hideEvent(event);
}

bool ChannelItem::isChecked() const
{
    return m_ui->checkBox->isChecked();
}

void ChannelItem::setChecked(bool checked)
{
    m_ui->checkBox->setChecked(checked);
}

QCheckBox* ChannelItem::checkBox() const
{
    return m_ui->checkBox;
}

QString ChannelItem::heldTip(const QString& planName)
{
    return tr("this channel have been add to plan %1").arg(planName);
}

void ChannelItem::setHeldByPlan(const QString& planName)
{
    setHeld(planName.isEmpty() ? QString() : heldTip(planName));
}

void ChannelItem::setHeld(const QString& tip)
{
    if (tip.isEmpty()) {
        // Freeing the card does not bring back a tick that was cleared when it was held.
        m_ui->checkBox->setEnabled(true);
        setToolTip(QString());
        return;
    }
    // Clearing a ticked box emits toggled(false), so the owner hears that the channel is no longer
    // chosen.
    m_ui->checkBox->setChecked(false);
    m_ui->checkBox->setEnabled(false);
    setToolTip(tip);
}

bool ChannelItem::isCheckable() const
{
    return m_ui->checkBox->isEnabled();
}
