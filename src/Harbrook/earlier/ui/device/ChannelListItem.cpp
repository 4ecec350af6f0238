/*
 * Wraps the generated form of one channel row: the constructor builds the widgets, and the name
 * and check state then live in them alone, with no copy kept here.
 */
#include "device/ChannelListItem.h"

#include "ui_ChannelListItem.h"

#include <widgets/NameElide.h>

ChannelListItem::ChannelListItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ChannelListItem)
{
    m_ui->setupUi(this);
}

ChannelListItem::~ChannelListItem()
{
    delete m_ui;
}

void ChannelListItem::setChannelName(const QString& name, const NameElide::DeviceMix& mix)
{
    NameElide::show(m_ui->channelName, name, mix);
}

bool ChannelListItem::isChecked() const
{
    return m_ui->channelCheckBox->isChecked();
}
