// The folder pickers: one for the game folder (OK only while the selected folder holds
// resfiles_01.bin) and one for any existing folder.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace visagist {

// Why the picker's OK button is disabled for a selected folder, "" when it is enabled.
using FolderTest = std::function<QString(const QString& folder)>;
// The folder holds the file resfiles_01.bin (matched without regard to case), not a folder of
// that name. A root folder is tested without doubling its separator.
QString WhyNotGameFolder(const QString& folder);
QString WhyNotExistingFolder(const QString& folder);
bool GameFolderAccepts(const QString& folder);
bool ExistingFolderAccepts(const QString& folder);

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    // Opens on initialFolder with its row selected; on the user's home folder when initialFolder
    // is empty or no longer exists.
    FolderPicker(QWidget* owner, const QString& title, const QString& initialFolder,
                 FolderTest test);

    // Selects the folder in the tree (and in the path field) as a click would.
    void SelectFolder(const QString& folder);
    // The selection as the platform gives it: no trailing separator except for the root.
    QString SelectedFolder() const;
    bool OkEnabled() const;
    // The line under the path that says why OK is disabled ("" while it is enabled).
    QString Reason() const;

private:
    void SelectionChanged();
    void PathEdited(const QString& text);
    void UpdateOk(const QString& folder);

    FolderTest test_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QLineEdit* path_;
    QLabel* reason_;
    QPushButton* ok_;
};

// Modal; "" when the user cancels or closes the picker.
QString BrowseForGameFolder(QWidget* owner, const QString& title, const QString& initialFolder);
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder);

} // namespace visagist
