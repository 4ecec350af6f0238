#pragma once
// Page 0 of the system configuration window, and the first step of the
// first-run guide: the drives that receive the backups and what happens when
// their space runs low.
//
// The drives are those of the drive-letter map (fixed ones under "Local
// Disk", network and removable ones under "Net Disk"), listed once when the
// page is built, each with a check box.

#include "config/ConfigParameters.h"

#include <drives/DiskDrives.h>

#include <QList>
#include <QStringList>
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

    // The readable drives of the drive map, in letter order.
    static QVector<DiskDrive> enumerateDrives();
    // The drive letter of a drive text such as "Data(D:)": the text between
    // the last "(" and the ":" after it; a null character when there is none.
    static QChar driveLetter(const QString& driveText);

    // Rebuilds the table from a drive listing (fixed drives first, then the
    // others, each group in letter order) and checks the rows of the kept
    // letters. The constructor runs it with enumerateDrives().
    void setDrives(const QVector<DiskDrive>& drives);

    // Runs getSelectDisk, then returns the kept values.
    DISK_PARAMETERS getParams();
    void setParams(const DISK_PARAMETERS& params);
    bool hasSelectedDisk() const;

    // Flags of the last getSelectDisk: the selection changed and was
    // accepted; the user did not decline the change.
    bool disksChanged() const { return m_diskChanged != 0; }
    bool proceed() const { return m_proceed != 0; }

    // The values last loaded or accepted; keepParams puts earlier ones back
    // (after a save that failed) without touching the rows.
    DISK_PARAMETERS keptParams() const;
    void keepParams(const DISK_PARAMETERS& params);

    void setGuideMode(bool guideMode);
    bool guideMode() const { return m_guideMode; }
    void setOkButton(QWidget* button);
    void setCancelButton(QWidget* button);
    QWidget* firstFocusWidget() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    static constexpr int kRowHeight = 36;
    static constexpr int kMaxTableHeight = 326;

public slots:
    void getSelectDisk();
    void onSwitchBackupType();

signals:
    // Declared for the page's users; the page itself never emits it.
    void signalDiskChanged();

private:
    void initDiskTable();
    void initTableSettings();
    void checkKeptRows();
    QCheckBox* rowCheckBox(int row) const;
    QString selectedLetters() const;
    void updateTabOrder();

    Ui::DiskParametersWidget* ui;
    uint8_t m_diskChanged = 0;
    uint8_t m_proceed = 1;
    int m_fixedCount = 0;
    int m_otherCount = 0;
    QStringList m_driveTexts;
    QList<int> m_totalSizes;
    QList<int> m_freeSizes;
    int16_t m_keptMode = 1;
    QString m_keptLetters;
    QWidget* m_okButton = nullptr;
    QWidget* m_cancelButton = nullptr;
    bool m_guideMode = false;
};
