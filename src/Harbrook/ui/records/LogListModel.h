#pragma once
// The rows of the log page: one per operation-log entry of the last search,
// six columns (tick box, number, time, type, contents, action icons). The
// export writes the display texts of columns 1 to 4.

#include "LogRows.h"

#include <QPixmap>

class LogListModel : public LogRowsModel
{
    Q_OBJECT
public:
    explicit LogListModel(QObject *parent = nullptr);

signals:
    void signalCheckBoxClicked();

protected:
    // The action icons for the toolkit's pixmap delegate: export and delete,
    // each with its tool tip.
    QVariant operationData(int role) const override;

private:
    QPixmap m_exportIcon;
    QPixmap m_deleteIcon;
    QString m_exportTip;
    QString m_deleteTip;
};
