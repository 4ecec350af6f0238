#include "device/ChannelItem.h"

#include "ui_ChannelItem.h"

#include <core/velui_core.h>
#include <velui_views.h>

#include <QCheckBox>
#include <QFile>
#include <QMovie>

namespace {
const char kDefaultPictureStyle[] =
    "QLabel{background-image:url(:/Tapestra/Harbrook/Images/Harbrook/icon/videodefaulf.png);}";
const char kWaitingAnimation[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/waiting.gif";
} // namespace

ChannelItem::ChannelItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ChannelItem)
    , m_movie(new QMovie(QString::fromLatin1(kWaitingAnimation)))
{
    m_ui->setupUi(this);
    setPictureStyle(QString::fromLatin1(kDefaultPictureStyle));
    connect(m_ui->checkBox, &QCheckBox::toggled, this, &ChannelItem::toggled);
}

ChannelItem::~ChannelItem()
{
    m_movie->stop();
    delete m_ui;
    delete m_movie;
}

void ChannelItem::setChannel(const QString& name, const QString& path)
{
    m_name = QString::fromUtf8(velui::ConvertFromUnicode(name));
    m_ui->checkBox->setText(m_name);
    m_pictureFile = path;
    setPicture(path);
}

void ChannelItem::setPicture(QString path)
{
    if (!path.isEmpty() && QFile::exists(path)) {
        m_picturePath = path;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        setPictureStyle(QStringLiteral("QLabel{background-image:url(") + velui::ParseUrl(path) +
                        QStringLiteral(");}"));
    } else {
        m_picturePath.clear();
        setPictureStyle(QString::fromLatin1(kDefaultPictureStyle));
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
    if (on == isLoading())
        return;
    if (on) {
        m_ui->pictureLabel->setMovie(m_movie);
        m_movie->start();
    } else {
        m_movie->stop();
        m_ui->pictureLabel->setMovie(nullptr);
        m_ui->pictureLabel->clear();
    }
}

bool ChannelItem::isChecked() const
{
    return m_ui->checkBox->isChecked();
}

bool ChannelItem::isLoading() const
{
    return m_movie->state() == QMovie::Running;
}

void ChannelItem::setHeldByPlan(const QString& planName)
{
    if (planName.isEmpty()) {
        m_ui->checkBox->setEnabled(true);
        setToolTip(QString());
        return;
    }
    m_ui->checkBox->setChecked(false);
    m_ui->checkBox->setEnabled(false);
    setToolTip(tr("this channel have been add to plan %1").arg(planName));
}

bool ChannelItem::isCheckable() const
{
    return m_ui->checkBox->isEnabled();
}
