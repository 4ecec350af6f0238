#pragma once
// The "About" popup: product picture, name and version, and a close button
// in the top right corner.

#include <velui_widget.h>

class QPushButton;

namespace Ui {
class AboutPopupDialog;
}

class AboutPopupDialog : public velui::ShadowEffectDialog {
    Q_OBJECT
public:
    explicit AboutPopupDialog(QWidget* parent = nullptr);
    ~AboutPopupDialog() override;

    // The version text shown: "v3.0.1.1 build" followed by buildDate().
    QString version() const;
    void setName(const QString& name);
    void setVersion(const QString& version);

    // The day this program was built as yyyymmdd, for example 20190305.
    static unsigned buildDate();
    // The same number from a date text in the compiler's form "Mar  5 2019"
    // (English month, day padded with a blank to two characters, year); 0
    // when the month is not one of the twelve English names.
    static unsigned buildDate(const QString& dateText);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onClose();

private:
    Ui::AboutPopupDialog* m_ui;
    QPushButton* m_closeButton = nullptr;
};
