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
// A list that mixes the channels of many devices ("Recorder 0001_IPCamera 02",
// "Recorder 0011_IPCamera 02", ...) is another matter: there the names
// differ in the device's part as well, mostly right after what all the
// devices' names share ("Recorder "). Shown among such names (DeviceMix), a
// name keeps what follows that shared start and the channel's part whole
// ("Rec…0001_IPCamera 02", "…0001_IPCamera 02"); with less room the
// device's part keeps its first word or number and the channel's part its
// end ("…0001…Camera 02").
// The widgets that show a name this way follow their width (a wider widget
// shows more of the name) and carry the whole name as their tool tip while
// it is cut.

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractButton;
class QFontMetrics;
class QLabel;
class QWidget;

namespace NameElide {

// What the channel names of one list ("<device>_<channel>") tell of their
// devices: whether they are of more than one, and the start that all their
// devices' names share, cut back to the start of a word or number
// ("Recorder " for "Recorder 0001" and "Recorder 0002").
class DeviceMix
{
public:
    // Names of one device: the ordinary rule.
    DeviceMix() = default;
    // The names shown together in one list.
    explicit DeviceMix(const QStringList& names);
    // A mixed list whose devices' names all start with shared.
    static DeviceMix mixedWith(const QString& shared);

    bool isMixed() const { return m_mixed; }
    const QString& sharedStart() const { return m_shared; }

private:
    bool m_mixed = false;
    QString m_shared;
};

// The name as it fits into width pixels of that font.
QString elided(const QString& name, const QFontMetrics& metrics, int width);
// The same among the names of a list; a list of one device's channels gets
// the ordinary rule.
QString elided(const QString& name, const QFontMetrics& metrics, int width, const DeviceMix& mix);

// Shows the name in the label, or as the text of the button (a check box's
// label, for instance), cut to the room the widget has now and whenever its
// size changes; with a mix, as a name among the names of that list.
void show(QLabel* label, const QString& name, const DeviceMix& mix = DeviceMix());
void show(QAbstractButton* button, const QString& name, const DeviceMix& mix = DeviceMix());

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
