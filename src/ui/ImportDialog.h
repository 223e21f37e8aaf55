// The batch import window: the files of a folder named "DDDD_*_T.EEE" with check marks, their
// target entry and type (which the user may change), a preview of the file or of the image it
// would replace, and "开始替换", which writes the ticked files through the import engine on a
// worker thread while the window keeps repainting and its progress bar advances.
#pragma once

#include "game/Import.h"
#include "game/LoadedGame.h"
#include "ui/BatchDialog.h"
#include "ui/DialogService.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace visagist {

class ImportDialog : public BatchDialog {
    Q_OBJECT
public:
    // List columns.
    enum Column { FileColumn = 0, EntryColumn = 1, TypeColumn = 2, StatusColumn = 3 };
    // Preview tabs.
    enum Tab { FileTab = 0, ImageTab = 1 };

    ImportDialog(const LoadedGame& game, DialogService& dialogs, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Set by an import run, cleared by a search: the main list must be read again on closing.
    bool needsReload() const { return needsReload_; }
    bool isImporting() const { return running(); }
    // What the last import did (empty before the first).
    const ImportResult& lastResult() const { return lastResult_; }

signals:
    // After each ticked row of a running import.
    void importProgressed(int done, int total);

protected:
    void showStep(int done, int total) override;
    void setChecks(bool highlightedOnly, bool checked) override;

private slots:
    void chooseFolder();
    void searchFiles();
    void showPreview();
    void changeEntry();
    void changeType();
    void startImport();

private:
    void createControls();
    void createListMenu();
    QTreeWidgetItem* firstSelected() const;
    // The row of the list shown by an item (its index in rows_).
    ImportRow& rowOf(const QTreeWidgetItem* item);
    void showRowResults(const ImportRequest& request);
    QString summaryText(const ImportRequest& request, double seconds) const;
    QString folder() const;
    void runImport(ImportRequest& request, int total);

    const LoadedGame& game_;
    DialogService& dialogs_;

    QTabBar* previewTabs_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* patternLabel_ = nullptr;
    QTreeWidget* fileList_ = nullptr;
    QLineEdit* folderField_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QComboBox* kindChoice_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QCheckBox* backupBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QMenu* listMenu_ = nullptr;

    // The folder the list was searched in, ending with '/', and its rows in list order: the
    // targets as found or changed; the ticks are the list's check marks.
    QString searchedFolder_;
    std::vector<ImportRow> rows_;
    bool needsReload_ = false;
    ImportResult lastResult_;
};

} // namespace visagist
