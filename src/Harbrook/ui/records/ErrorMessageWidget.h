#pragma once
// The error panel along the bottom edge of the main window: the failures the
// backup engine reports while it runs (logins, work lists, channels without
// recordings, disks that cannot be written). Folded it is a one-line strip
// with the newest error and the count; spread open it shows the table of all
// listed errors with "Clear" and a filter field. The main window places and
// slides it; the panel only says when to.

#include <velui_widget.h>

#include <QString>

class ErrorFilterProxyModel;
class ErrorModel;
class ErrorView;

namespace velui {
class TreeViewWithLeftPixmapDelegate;
}

namespace Ui {
class ErrorMessageWidget;
}

class ErrorMessageWidget : public velui::ShadowEffectWidget
{
    Q_OBJECT
public:
    enum SpreadSection { SectionStrip = 0, SectionTable = 1 };
    Q_ENUM(SpreadSection)

    explicit ErrorMessageWidget(QWidget *parent = nullptr);
    ~ErrorMessageWidget() override;

    // The list holds at least one error.
    bool hasError() const;
    bool isSpread() const { return m_spread; }

    ErrorModel *model() const { return m_model; }
    ErrorView *view() const;

signals:
    void signalSpreadChanged();
    void signalStickChanged(ErrorMessageWidget::SpreadSection section);
    // The user raised (true) or lowered (false) the panel with its arrow.
    void signalPopupErrWidget(bool raise);
    // An error arrived while the list was empty: bring the strip into view.
    void signalShowSimple();

public slots:
    void onSpread();
    // Connected (queued) to the running-backup panel's failure signal: plan
    // slot, kind (0 scheduled, 1 manual), window, device slot, message; all
    // four numbers -1 for a storage error.
    void onError(int iGroupID, int backupMode, int iFlag, int iDeviceID, QString qstrContent);
    void onClearBtnClicked();
    void onSignalSpread();
    void onFilter(QString ipAndPort);
    void onFilterTextChanged(QString text);
    void onSortTable(int index);
    void onPopErrorWidget(bool flag);
    void onSetNewError(QString num, QString index, QString time, QString week, QString planName, QString ip,
                       QString deviceName, QString content);

private:
    void initUi();
    void initConnection();

    Ui::ErrorMessageWidget *m_ui;
    ErrorModel *m_model = nullptr;
    bool m_spread = false;
    ErrorFilterProxyModel *m_proxy = nullptr;
    velui::TreeViewWithLeftPixmapDelegate *m_delegate = nullptr;
};
