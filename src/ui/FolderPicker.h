// The folder pickers: one for the game folder (OK only while the selected folder holds
// resfiles_01.bin) and one for any existing folder.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace visagist {

// Whether the picker's OK button is enabled for a selected folder.
using FolderTest = std::function<bool(const QString& folder)>;
// The folder holds the file resfiles_01.bin (matched without regard to case), not a folder of
// that name. A root folder is tested without doubling its separator.
bool GameFolderAccepts(const QString& folder);
bool ExistingFolderAccepts(const QString& folder);

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    FolderPicker(QWidget* owner, const QString& title, const QString& initialFolder,
                 FolderTest test);

    // Selects the folder in the tree (and in the path field) as a click would.
    void SelectFolder(const QString& folder);
    // The selection as the platform gives it: no trailing separator except for the root.
    QString SelectedFolder() const;
    bool OkEnabled() const;

private:
    void SelectionChanged();
    void PathEdited(const QString& text);
    void UpdateOk(const QString& folder);

    FolderTest test_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QLineEdit* path_;
    QPushButton* ok_;
};

// Modal; "" when the user cancels or closes the picker.
QString BrowseForGameFolder(QWidget* owner, const QString& title, const QString& initialFolder);
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder);

} // namespace visagist
