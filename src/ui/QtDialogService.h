// The dialog service as the program shows it: Qt message boxes and dialogs, our own folder
// pickers, input box and name-font dialog.
#pragma once

#include "ui/DialogService.h"

namespace visagist {

// "desc|patterns|…" (patterns separated by ';') as a Qt name filter list; every pattern is
// offered in upper and lower case, since Linux file names keep the case they were given.
QString ToQtNameFilters(const QString& filter);

class QtDialogService : public DialogService {
public:
    MsgResult MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons, MsgResult defaultButton) override;
    QString OpenFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& initialFolder) override;
    QString SaveFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& initialPath, int& filterIndex) override;
    QString BrowseForGameFolder(QWidget* owner, const QString& title,
                                const QString& initialFolder) override;
    QString BrowseForFolder(QWidget* owner, const QString& title,
                            const QString& initialFolder) override;
    bool QueryText(QWidget* owner, const QString& caption, const QString& prompt,
                   QString& value) override;
    std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override;
    std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& initial) override;
    bool OpenDocument(const QString& path) override;
};

} // namespace visagist
