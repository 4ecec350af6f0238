#pragma once
// The second page of the earlier configuration window ("Backup Disk"): the
// drives of the drive-letter map in a table with a check box each, their
// total and free space, and the two low-space choices. Nothing on the page is
// stored: the window neither fills nor reads it. Its one slot collects the
// ticked drives' letters and writes them to the debug output.

#include <drives/DiskDrives.h>

#include <QString>
#include <QVector>
#include <QWidget>

class QCheckBox;

namespace Ui {
class DiskParametersWidget;
}

class DiskParametersWidget : public QWidget {
    Q_OBJECT
public:
    explicit DiskParametersWidget(QWidget* parent = nullptr);
    ~DiskParametersWidget() override;

    // Takes the drive listing (listDiskDrives) into the counters and the
    // per-drive lists: fixed drives first, then the others, each group in
    // letter order, so that each group label covers its own drives.
    void enumerateDrives();
    // Lists the drives and builds the table; run once by the constructor.
    void initDiskTable();
    // Rebuilds the table from the given drives instead of the drive map.
    void setDrives(const QVector<DiskDrive>& drives);

    int fixedCount() const { return m_fixedCount; }
    int otherCount() const { return m_otherCount; }
    // Letters collected by the last getSelectDisk.
    QVector<QString> selectedLetters() const { return m_selectedLetters; }

    static constexpr int kRowHeight = 36;

public slots:
    // The letters of the ticked drives, in row order, into selectedLetters
    // and the debug output.
    void getSelectDisk();

private:
    void takeDrives(QVector<DiskDrive> drives);
    void buildTable();
    QCheckBox* rowCheckBox(int row) const;

    Ui::DiskParametersWidget* ui;
    int m_fixedCount = 0;
    int m_otherCount = 0;
    QVector<QString> m_driveTexts; // label, then "(", the letter, ":" and ")"
    QVector<int> m_totalGB;
    QVector<int> m_freeGB;
    QVector<QString> m_selectedLetters;
};
