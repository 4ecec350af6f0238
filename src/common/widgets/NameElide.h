#pragma once
// How names (of channels, plans, devices) are shown in places narrower than
// the name. Names shown side by side mostly differ at their end: the
// channels of one device ("Gate NVR_Camera 01", "Gate NVR_Camera 02"), the
// plans of one kind ("Weekly night", "Weekly noon"). So the end stays
// visible and an ellipsis replaces what is left out:
//   - a name with a "_" keeps the part from its last "_" whole and cuts the
//     part before it at its end ("Gate N…_Camera 01"); when not even two
//     characters of that part fit, the name is cut at its start
//     ("…_Camera 01");
//   - any other name is cut in its middle ("Weekly n…backup").
// The widgets that show a name this way follow their width (a wider widget
// shows more of the name) and carry the whole name as their tool tip while
// it is cut.

#include <QString>
#include <QStyledItemDelegate>

class QAbstractButton;
class QFontMetrics;
class QLabel;
class QWidget;

namespace NameElide {

// The name as it fits into width pixels of that font.
QString elided(const QString& name, const QFontMetrics& metrics, int width);

// Shows the name in the label, or as the text of the button (a check box's
// label, for instance), cut to the room the widget has now and whenever its
// size changes.
void show(QLabel* label, const QString& name);
void show(QAbstractButton* button, const QString& name);

// The whole name last shown in the widget through show (empty when none).
QString fullName(const QWidget* widget);

// Shows the names of a view's cells this way, the whole name as the cell's
// tool tip while it is cut.
class ItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace NameElide
