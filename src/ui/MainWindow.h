// The main window: the portrait list on the left, the four images of the selected entry on the
// right, and every command in its menus. It owns the loaded game and shows it. Its code:
//   MainWindow.cpp          construction, the menu table, the list and the status bar
//   MainWindowLoad.cpp      loading the game, changing its place, resetting the program's data,
//                           what closing saves
//   MainWindowPreview.cpp   the selected row's images, their drawing, row colours, the menus'
//                           states, the view options
//   MainWindowCommands.cpp  rename, switch on or off, find, the name's font and colour, about
//   MainWindowEditing.cpp   restore, delete, swap by number; the batch and maker commands
//   MainWindowReplace.cpp   placing pictures, the replace command, the mask options
//   MainWindowDragDrop.cpp  dropped picture files, rows dragged onto rows
//   MainWindowRebuild.cpp   the rebuild of the resource file
//   MainWindowPaintTimes.cpp  the moments of the first frames, for the start-up benchmark
#pragma once

#include "game/HistoryOutcome.h"
#include "game/LoadedGame.h"
#include "ui/DialogService.h"

#include <QColor>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QTreeView;

namespace visagist {

class HistoryDialog;
class PaintTimes;
class PortraitListModel;
class PortraitView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // homeOverride: the program's folder (--home); "" for the usual places.
    MainWindow(DialogService& dialogs, const QString& homeOverride = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the other windows work on: paths, rows, the working images.
    LoadedGame& game() { return game_; }
    const LoadedGame& game() const { return game_; }
    // The rebuild's copy runs: no command may write the game's files.
    bool isBusy() const { return busy_; }

    // The list: the selected row (−1 when none); selecting a row shows its images.
    int selectedRow() const;
    void selectRow(int row);
    QTreeView* listView() const { return listView_; }
    // The display image of a type, drawn from the working image.
    PortraitView* displayImage(PortraitType type) const;
    // The colour behind the blended view; also the window's.
    QColor backgroundColour() const { return background_; }
    // The text of a status-bar panel: 0 hints and progress, 1 "row / rows", 2 kind and state.
    QString statusText(int panel) const;
    // "文件：%s ( %d 字节 )" for the resource file as last loaded or written.
    QString fileHint() const { return fileHint_; }
    // The last text of the find box.
    QString searchText() const { return searchText_; }
    // The list's pop-up menu opens on a right click once a game is loaded.
    bool listMenuEnabled() const { return listMenuEnabled_; }

    // A row dragged over the list (positions in the viewport's pixels): true when a drop there
    // is accepted; the list scrolls near its edges.
    bool rowDragOver(const QPoint& position);
    // The dragged (selected) row dropped there: the two rows' entries are exchanged.
    void rowDropped(const QPoint& position);

signals:
    // Each progress text the rebuild shows in panel 0.
    void rebuildProgressShown(const QString& text);
    // "制作图像(&M)...", or "修改图像" while a picture is pending: the maker is shown as it is.
    void makerRequested();
    // "修改图像": the maker takes the selected entry's half-body working image.
    void entrySentToMaker(int entry);

public slots:
    // The maker wrote four new working images: they become the pending picture.
    void takeGeneratedImages();
    // At start: loads the game when its folder is known (beside the program or the stored
    // GamePath holding the container); never asks for a folder.
    void loadKnownGame();
    // Makes the wait cursor of a load ready, while the window waits for the user.
    void prepareBusyCursor();
    // Runs the work once the shown window's first frame is drawn (at once when it is drawn
    // already, or the window is not shown), so that work at start does not keep the window from
    // the screen.
    void runAfterFirstFrame(std::function<void()> work);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    // "文件(&F)"
    void loadGame();
    void exportAll();
    void importAll();
    void rebuildContainer();
    void exitProgram();
    // "编辑(&E)"
    void undoChange();
    void redoChange();
    void showHistory();
    void openMaker();
    void editInMaker();
    void replaceImages();
    void restoreImages();
    void find();
    void findNext();
    // "查看(&V)"
    void setNormalView();
    void setBlendedView();
    void showAllToggled();
    // "选项(&O)"
    void storeApplyMask();
    void storeDefaultMask();
    void chooseMask();
    void viewMask();
    void redrawDisplayImages();
    void chooseNameFont();
    void chooseNameColour();
    void resetProgramData();
    void changeGameFolder();
    void chooseLanguage(); // the action's data: 0 the system's, 1 Chinese, 2 English
    // "帮助(&H)"
    void showAbout();
    // The list's pop-up menu.
    void exportImage(); // the action's data: the file kind 1 to 4
    void deleteImages();
    void swapWithEntry();
    void renameOwner();
    void switchOnOff(); // the action's data: 1 switches on, 0 off
    // Menus about to open.
    void prepareEditMenu();
    void prepareOptionsMenu();
    void prepareListMenu();

private:
    void createMenus();
    void createControls();
    // The change history: undo or redo steps, then show the files as they are now; the captions
    // of "撤销" and "重做" name the steps they would take.
    void moveThroughHistory(HistoryMove move, int steps);
    // Runs a long change off the window's thread: the menus, the list and closing the window are
    // locked out meanwhile, the status bar shows what the change posts.
    void runLockedOut(const std::function<void()>& work);
    void updateHistoryActions();
    // Says in the status bar when a change was done without an undo step.
    void tellUnkeptStep(HistoryOutcome outcome);
    // Reads the program's folder and the stored options; creates Faces/ and Backup/.
    void prepareProgramFolder();
    void enableLoadedMenus();
    // A game opened read-only: every command that would change its files is switched off.
    void disableChangeMenus();
    void showListMenu(const QPoint& position);
    // Runs the work once the list is painted next (at once when the window is not on the
    // screen), so that the list shows before work that can wait.
    void runAfterListPainted(std::function<void()> work);
    // With VISAGIST_PAINT_TIMES set, the moments the start-up benchmark measures are written on
    // stderr (MainWindowPaintTimes.cpp): the first frame, a load's start and the list's first
    // frame after it.
    void watchPaintTimes();
    void paintTimeOfLoad();
    void paintTimeOfLoadedList();
    void setStatusText(int panel, const QString& text);
    void updateFileHint();
    void setBackgroundColour(const QColor& colour);
    void chooseBackgroundColour();
    // Closing: saves the name display option and, on request, the edited owner names.
    void saveOnClose();
    // Before the rows go (closing, any reload): asks whether to save edited owner names and
    // saves them when the user says so.
    void saveEditedNames();
    // No entry on show: empty display images and status panels 1 and 2.
    void clearPreview();
    // Before anything of the game is read: a change a crash interrupted is rolled back, and the
    // status bar says so. When it cannot be, the game is opened read-only with a warning in
    // panel 0 (readOnlyGame_). Returns whether there was an interrupted change; openingNote_
    // then says what was done.
    bool rollBackInterruptedChange();
    // After loading: the game's files checked; problems are one warning in panel 0, whose
    // "详情" link shows them all, after the note of what the opening did.
    void checkGameFiles();
    void showCheckDetails();
    // Panel 0 shows the hint of what lies under the pointer, unless an outcome is held there.
    void showPointerHint(const QString& hint);
    // The hint of the control under the pointer, else the file hint.
    QString hintUnderPointer() const;
    // Shows a command's outcome in panel 0 until the pointer moves onto another element.
    void holdStatusOutcome(const QString& outcome);
    // The restore command is offered exactly when the selected entry has a backup.
    void updateRestoreAction();

    // The row's entry: its images become the working images, unless kept or the user keeps a
    // pending picture.
    void showRow(int row);
    void scrollRowNearTop(int row);
    // Draws the display images from the working images: blended over the background colour or
    // not, framed, the owner's name on the half-body.
    void drawDisplayImages(bool blended);
    bool blendedView() const;
    // The text colour of a row: blue for an extended entry, red when an image lies at or beyond
    // 2 GiB, invalid (the list's own) otherwise. Read afresh at every redraw.
    QColor rowColour(int row) const;
    int rowEntry(int row) const { return game_.Row(row).Entry; }
    int rowIcon(int row) const { return game_.Row(row).IconIndex; }
    bool rowIsBlank(int row) const { return IsBlank(game_.Row(row)); }
    // Gives the row the micro head as its icon.
    void setRowIcon(int row, Bitmap microHead);

    // Reads picture files into the working images (by type 1 to 4, "" for none); false
    // (reported) when one gives no picture, and then nothing changes.
    bool placePictureFiles(const std::array<std::string, 4>& files);
    void openPictureFor(PortraitView* view);
    // Files dropped on a display image: one as if chosen after a double-click, several each
    // placed by the type digit its name ends with.
    void picturesDropped(PortraitView* view, const QStringList& paths);
    // Exchanges the two rows' entries in the container and their icons; false (reported) when
    // an image set could not be exchanged.
    bool swapRowEntries(int row, int otherRow);
    void setUpDragAndDrop();

    DialogService& dialogs_;
    LoadedGame game_;
    bool busy_ = false;
    QString searchText_;
    QString fileHint_;
    QString checkDetails_; // the findings of the last check, empty when the files were sound
    QColor background_;
    bool listMenuEnabled_ = false;
    bool statusOutcomeHeld_ = false;
    QWidget* statusOutcomeUnder_ = nullptr; // what lay under the pointer when it was shown

    QWidget* client_ = nullptr;
    QTreeView* listView_ = nullptr;
    PortraitListModel* listModel_ = nullptr;
    std::array<PortraitView*, SlotCount> displayImages_{}; // by slot
    std::array<QLabel*, 3> statusPanels_{};
    QString openingNote_; // what opening the game did about an interrupted change
    bool readOnlyGame_ = false;
    QObject* listDragDrop_ = nullptr;        // the list viewport's drag-and-drop filter
    PaintTimes* paintTimes_ = nullptr;       // only with VISAGIST_PAINT_TIMES set
    std::function<void()> afterFirstFrame_;  // runAfterFirstFrame's work, until the first expose
    std::function<void()> afterListPainted_; // runAfterListPainted's work, until the list's paint

    // Menus and commands, made from the table in MainWindow.cpp.
    QMenu *fileMenu_ = nullptr, *editMenu_ = nullptr, *viewMenu_ = nullptr, *optionsMenu_ = nullptr,
          *maskMenu_ = nullptr, *nameMenu_ = nullptr, *helpMenu_ = nullptr, *listMenu_ = nullptr,
          *exportMenu_ = nullptr, *languageMenu_ = nullptr;
    QAction *loadAction_ = nullptr, *exportAllAction_ = nullptr, *importAllAction_ = nullptr,
            *rebuildAction_ = nullptr, *exitAction_ = nullptr;
    QAction *makeAction_ = nullptr, *editPictureAction_ = nullptr, *replaceAction_ = nullptr,
            *restoreAction_ = nullptr, *findAction_ = nullptr, *findNextAction_ = nullptr;
    QAction *normalViewAction_ = nullptr, *blendedViewAction_ = nullptr, *showAllAction_ = nullptr;
    QAction *keepImagesAction_ = nullptr, *dragSwapAction_ = nullptr,
            *halfBodyAlphaOnlyAction_ = nullptr, *autoEnableAction_ = nullptr,
            *applyMaskAction_ = nullptr, *defaultMaskAction_ = nullptr,
            *chooseMaskAction_ = nullptr, *viewMaskAction_ = nullptr, *showNameAction_ = nullptr,
            *nameFontAction_ = nullptr, *nameColourAction_ = nullptr, *resetDataAction_ = nullptr,
            *changeGameFolderAction_ = nullptr;
    QAction *systemLanguageAction_ = nullptr, *chineseLanguageAction_ = nullptr,
            *englishLanguageAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction *undoAction_ = nullptr, *redoAction_ = nullptr, *historyAction_ = nullptr;
    HistoryDialog* historyDialog_ = nullptr;
    QAction *listEditAction_ = nullptr, *deleteAction_ = nullptr, *swapToAction_ = nullptr,
            *renameAction_ = nullptr, *switchOnOffAction_ = nullptr;
    std::array<QAction*, 4> exportImageActions_{}; // BMP, PNG, JPEG, TGA

    friend class ListDragDrop;
};

} // namespace visagist
