#pragma once
// The "Backup Log" dialog of the log page: one path to write the export to.

#include <velui_dialogs.h>

#include <QString>

namespace velui {
class PathComboBox;
}

class FileExpertDialog : public velui::BaseDialog
{
    Q_OBJECT
public:
    explicit FileExpertDialog(QWidget *parent = nullptr);

    // The path as it stands in the path field.
    QString filePath() const;
    velui::PathComboBox *pathBox() const { return m_pathBox; }

public slots:
    void onAccepted();

private:
    velui::PathComboBox *m_pathBox = nullptr;
};
