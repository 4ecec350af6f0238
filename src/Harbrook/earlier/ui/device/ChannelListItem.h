#pragma once
// The earlier one-line channel row of the plan page: check box, camera icon
// (from the skin's style sheet) and the channel's name, cut to the row's
// width with the program's name rule (the whole name as tool tip while it is
// cut). It keeps no camera number and emits nothing; the page asks for its
// check state.

#include <widgets/NameElide.h>

#include <QString>
#include <QWidget>

namespace Ui {
class ChannelListItem;
}

class ChannelListItem : public QWidget {
    Q_OBJECT
public:
    explicit ChannelListItem(QWidget* parent = nullptr);
    ~ChannelListItem() override;

    // The name label's text, as one of a list's names that may mix devices.
    void setChannelName(const QString& name, const NameElide::DeviceMix& mix = NameElide::DeviceMix());
    bool isChecked() const;

private:
    Ui::ChannelListItem* m_ui;
};
