/*
 * Shows one channel as a row whose background follows its check box. Presses and setChecked both
 * change the box first, which emits signalChannelCheck, and then apply the look through showLook.
 * Hovering borrows the checked look without touching the box, and leaving restores the look from
 * the box's actual state.
 */
#include "device/ChannelListItem.h"

#include "ui_ChannelListItem.h"

#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>

#include <QPixmap>

// A QFrame selector also matches classes derived from it, such as QLabel, so labels inside the
// card take the same background.
const char* const ChannelListItem::kPlainStyle = "QFrame{background: #ffffff; border-radius: 2px;}";
const char* const ChannelListItem::kCheckedStyle = "QFrame{background: #f0f0f0; border-radius: 2px;}";

ChannelListItem::ChannelListItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ChannelListItem)
{
    m_ui->setupUi(this);
    initConnect();
    const QString noBorder = QStringLiteral("border:none;");
    m_ui->channelName->setStyleSheet(noBorder);
    m_ui->vedioLabel->setStyleSheet(noBorder);
    m_ui->channelCheckBox->setStyleSheet(noBorder);
    // Wide enough for a device's name and its camera on most chips.
    setFixedSize(216, 32);
    // Without a look of its own the frame would draw a raised panel until
    // the pointer first leaves the card.
    showLook(false);
    m_ui->vedioLabel->setPixmap(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_liveview.png")));
}

ChannelListItem::~ChannelListItem()
{
    delete m_ui;
}

void ChannelListItem::initConnect()
{
    // The box's signal is passed straight on, so receivers hear of changes made by code as well as
    // by clicks.
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->channelCheckBox, SIGNAL(stateChanged(int)), this, SIGNAL(signalChannelCheck(int))));
}

void ChannelListItem::setChannelName(const QString& name, const NameElide::DeviceMix& mix)
{
    NameElide::show(m_ui->channelName, name, mix);
}

bool ChannelListItem::isChecked() const
{
    return m_ui->channelCheckBox->isChecked();
}

void ChannelListItem::setChecked(bool checked)
{
    m_ui->channelCheckBox->setChecked(checked);
    showLook(checked);
}

void ChannelListItem::showLook(bool checked)
{
    setStyleSheet(QString::fromLatin1(checked ? kCheckedStyle : kPlainStyle));
}

void ChannelListItem::mousePressEvent(QMouseEvent* event)
{
    const bool checked = !m_ui->channelCheckBox->isChecked();
    // The signal is emitted inside this call, so receivers run before the new look is applied.
    m_ui->channelCheckBox->setChecked(checked);
    showLook(checked);
    QWidget::mousePressEvent(event);
}

void ChannelListItem::enterEvent(QEvent* event)
{
    showLook(true);
    QWidget::enterEvent(event);
}

void ChannelListItem::leaveEvent(QEvent* event)
{
    // Reads the box instead of a flag of its own, so a tick set through setChecked while the
    // pointer was inside is kept.
    showLook(m_ui->channelCheckBox->isChecked());
    QWidget::leaveEvent(event);
}
