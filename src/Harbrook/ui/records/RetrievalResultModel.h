#pragma once
// The rows of the record search's result table: one recording per row, with
// its tick, its number, the camera's names, its times and size, and the three
// action pixmaps (shared by every row). The rows are kept as plain records;
// the table asks for what it shows, so a search's rows cost no item objects.

#include <QAbstractTableModel>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

class RetrievalResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, as the page names them.
    enum Column {
        CheckColumn = 0,
        IdColumn,
        ChannelNameColumn,
        OsdNameColumn,
        StartTimeColumn,
        EndTimeColumn,
        SizeColumn,
        OperatorColumn,
        ColumnCount
    };

    // One listed recording. The times are read from the file name when shown.
    struct Row {
        QString path;        // as the storage returned it
        QString channelName; // the camera's display name
        QString osdName;     // the camera's on-screen name
        qint64 bytes = 0;    // the file's size when it was listed
        bool checked = false;
    };

    explicit RetrievalResultModel(QObject* parent = nullptr);

    // The action pixmaps (playback, list, export) and their tips.
    void setActions(const QPixmap (&pixmaps)[3], const QStringList& tips);

    // Appends the rows after those listed (one insertion).
    void appendRows(const QVector<Row>& rows);
    // Removes every row.
    void clear();

    int checkedCount() const { return m_checked; }
    QString path(int row) const;
    bool isChecked(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // "yyyyMMddhhmmss" as "yyyy-MM-dd hh:mm:ss"; any other length gives "".
    static QString storedTimeText(const QString& digits);
    // The start and end parts of a stored file name (start_end_rest); false
    // when the name does not have exactly three parts.
    static bool nameTimes(const QString& path, QString* start, QString* end);

private:
    QString text(const Row& row, int rowNumber, int column) const;

    QVector<Row> m_rows;
    int m_checked = 0;
    QPixmap m_pixmaps[3];
    QStringList m_tips;
    QMap<QPair<int, int>, QVariant> m_header; // (section, role) -> value
};
