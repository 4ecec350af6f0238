#pragma once
// Detail widgets kept beside the detail popup; nothing in the program creates
// them.

#include <QWidget>

#include <widgets/QRoundProgressBar.h>

namespace Ui {
class NowDetailWidget;
class SingleDetailWidget;
class BackupDetailsWidget;
}

class NowDetailWidget : public QWidget {
    Q_OBJECT
public:
    explicit NowDetailWidget(QWidget* parent = nullptr);
    ~NowDetailWidget() override;

private:
    Ui::NowDetailWidget* m_ui;
};

class SingleDetailWidget : public QWidget {
    Q_OBJECT
public:
    explicit SingleDetailWidget(QWidget* parent = nullptr);
    ~SingleDetailWidget() override;

private:
    Ui::SingleDetailWidget* m_ui;
};

class BackupDetailsWidget : public QWidget {
    Q_OBJECT
public:
    explicit BackupDetailsWidget(QWidget* parent = nullptr);
    ~BackupDetailsWidget() override;

private:
    Ui::BackupDetailsWidget* m_ui;
};

// A ring bar from 0 to 100 without decimals.
class BackupRoundProgressBar : public QRoundProgressBar {
    Q_OBJECT
public:
    explicit BackupRoundProgressBar(QWidget* parent = nullptr);

    // Applies the ring settings again.
    void init();
};
