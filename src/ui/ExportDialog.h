// The batch export window: the listed entries with check marks, the portrait types, the size
// choice, the file kind, the output folder and the names option; "开始" writes the checked
// entries' pictures through the export engine on worker threads while the window keeps
// repainting and its progress bar advances.
#pragma once

#include "game/Export.h"
#include "game/LoadedGame.h"
#include "ui/BatchDialog.h"
#include "ui/DialogService.h"

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;

namespace visagist {

class ExportDialog : public BatchDialog {
    Q_OBJECT
public:
    ExportDialog(const LoadedGame& game, DialogService& dialogs, QWidget* parent = nullptr);
    ~ExportDialog() override;

    int checkedCount() const { return checkedCount_; }
    bool isExporting() const { return running(); }
    // What the last export did (empty before the first).
    const ExportResult& lastResult() const { return lastResult_; }

signals:
    // After each entry of a running export.
    void exportProgressed(int done, int total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showStep(int done, int total) override;
    bool confirmStopOnClose() override;
    void setChecks(bool highlightedOnly, bool checked) override;

private slots:
    void showPreview();
    void countCheckedLines();
    void flipCurrentLine();
    void applySizeCaptions();
    void chooseFolder();
    void startExport();
    void stopExport();

private:
    QCheckBox* typeBox(PortraitType type) const { return typeBoxes_[std::size_t(SlotOf(type))]; }
    void createControls();
    void fillEntryList();
    void setLines(int first, int last, bool checked);
    void updateCaption();
    void showFolder(const QString& folder);
    ExportOptions exportOptions(unsigned types) const;
    void runExport(ExportOptions options, int total);

    const LoadedGame& game_;
    DialogService& dialogs_;

    QListWidget* entryList_ = nullptr;
    QLabel* preview_ = nullptr;
    std::array<QCheckBox*, 4> typeBoxes_{}; // by portrait type
    QComboBox* sizeChoice_ = nullptr;
    QComboBox* kindChoice_ = nullptr;
    QLineEdit* folderField_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QCheckBox* namesBox_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* stopButton_ = nullptr; // "取消", shown while an export runs
    QProgressBar* progressBar_ = nullptr;
    QMenu* listMenu_ = nullptr;

    int checkedCount_ = 0;
    // The line under the pointer when the left button went down, and its check state then.
    int pressedLine_ = -1;
    bool pressedWasChecked_ = false;
    ExportResult lastResult_;
};

// The single export of the list's pop-up menu: the four textures of the row's entry, at texture
// size, into the program's Faces folder (made when missing), then the list of their paths after
// "文件保存为：". Nothing at all when the entry's small head is blank.
void ExportEntryImages(const LoadedGame& game, int row, ExportKind kind, DialogService& dialogs,
                       QWidget* owner);

} // namespace visagist
