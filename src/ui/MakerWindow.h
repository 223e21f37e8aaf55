// The portrait maker's window: a picture unscaled in a scroll area with the half-body frame and
// the head frame over it, the commands that edit its layers, and the generation of the four
// portrait images, handed to the main window or saved as files. It exists for the whole run
// beside the main window, is not modal, and closing it hides it. Every rule lives in the
// window-free maker model (maker/PortraitMaker.h); the window shows it and asks the user.
//   MakerWindow.cpp          construction, the menu table, settings, status bar, keys
//   MakerWindowCommands.cpp  open, restore, views, copy and paste, zoom, crop, import,
//                            generate and save
//   MakerCanvas.cpp    the picture area: drawing the view and the frames, dragging
#pragma once

#include "maker/PortraitMaker.h"
#include "ui/DialogService.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSlider;
class QToolButton;

namespace visagist {

class LoadedGame;
class MainWindow;
class MakerCanvas;

class MakerWindow : public QWidget {
    Q_OBJECT
public:
    MakerWindow(LoadedGame& game, DialogService& dialogs);
    ~MakerWindow() override;

    // The list row the main window has selected, for the proposed file name of a picture taken
    // from the game; no row: std::nullopt.
    void setSelectedRowSource(std::function<std::optional<maker::EntryLabel>()> source) {
        selectedRow_ = std::move(source);
    }

    const maker::PortraitMaker& model() const { return maker_; }
    // The text of a status-bar panel 0 to 4.
    QString statusText(int panel) const;
    MakerCanvas* canvas() const { return canvas_; }
    QWidget* sizePanel() const { return sizePanel_; }
    QWidget* zoomPanel() const { return zoomPanel_; }
    QScrollArea* pictureArea() const { return scrollArea_; }

public slots:
    // Shows the window as it is, in front.
    void showMaker();
    // A picture file given to the program ("Open with"): opened as "打开图像" opens one, then
    // the window is shown; a file that gives no picture is reported.
    void openPictureFile(const QString& path);
    // The entry's half-body working image becomes the picture (source "ResFilePath [ N ]"),
    // in the normal view, frames where they are; then the window is shown.
    void editEntry(int entry);

signals:
    // The four images were written into the game's working images and marked pending.
    void portraitsGenerated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    // "文件(&F)"
    void openPicture();
    void saveHalfBody();
    void saveAllTypes();
    void restorePicture();
    void generateAndReturn();
    // "编辑(&E)"
    void copyPicture();
    void pastePicture();
    void showSizePanel();
    void showZoomPanel();
    void cropPicture();
    void locateFace();
    void toggleAutoFace();
    void importIntoLayer();
    // "查看(&V)"
    void showNormalView();
    void showForegroundView();
    void showBackgroundView();
    void showAlphaView();
    // Menus about to open.
    void prepareEditMenu();
    void hidePanels();
    // The zoom panel.
    void toggleAspectLock();
    void applyZoom();
    // The size slider moved.
    void headSideChanged(int side);

private:
    void createMenus();
    // Opens the file as a new picture; false (and told) when it gives none.
    bool loadPictureFile(const QString& path);
    void createControls();
    void createSizePanel();
    void createZoomPanel();
    // After any change of the pictures: the canvas, the menus' states and the status bar.
    void pictureChanged();
    void refreshStatus();
    void enableLoadedMenus(bool loaded);
    void showView(maker::LayerView view);
    // The save dialog; "" when cancelled. extension: from the chosen filter.
    QString chooseSaveTarget(const QString& title, QString& extension);
    // The model's SaveAllTypes or SaveHalfBody.
    using SaveCommand = maker::SaveResult (maker::PortraitMaker::*)(const std::string&,
                                                                    const std::string&,
                                                                    const std::function<bool()>&,
                                                                    const PictureOptions&) const;
    // The save dialog titled title, then save to the chosen path and kind; failures are told.
    void saveWithDialog(const QString& title, SaveCommand save);
    bool askOverwrite();
    void reportSaveFailures(const maker::SaveResult& result);
    void reportUnreadable(const QString& path, const PictureResult& read);
    // Places the frames on a face (the next one without an index) and tells the outcome in the
    // status bar; the view follows the frames.
    void placeOnFace(std::optional<int> index);
    // After a new picture: on its largest face when the AutoFace setting is on.
    void placeOnFaceIfAutomatic();
    maker::Point visibleOrigin() const;
    // The outer size read from the settings, given to the window once the platform tells the
    // size of its frame (the settings hold the outer size, resize() sets the inner one).
    void applyStoredOuterSize();
    bool zoomFieldsOrSliderFocused() const;

    LoadedGame& game_;
    DialogService& dialogs_;
    maker::PortraitMaker maker_;
    std::function<std::optional<maker::EntryLabel>()> selectedRow_;
    bool aspectLocked_ = true;
    maker::FrameDrag panelDrag_;
    QSize storedOuterSize_;
    bool outerSizeApplied_ = false;

    QMenuBar* menuBar_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    MakerCanvas* canvas_ = nullptr;
    QLabel* emptyHint_ = nullptr; // in place of the picture area before the first picture
    std::array<QLabel*, 5> statusPanels_{};
    QWidget* sizePanel_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QWidget* zoomPanel_ = nullptr;
    QLineEdit* widthField_ = nullptr;
    QLineEdit* heightField_ = nullptr;
    QToolButton* lockButton_ = nullptr;
    QToolButton* applyButton_ = nullptr;

    QMenu *fileMenu_ = nullptr, *saveMenu_ = nullptr, *editMenu_ = nullptr, *viewMenu_ = nullptr;
    QAction *openAction_ = nullptr, *saveHalfBodyAction_ = nullptr, *saveAllAction_ = nullptr,
            *restoreAction_ = nullptr, *generateAction_ = nullptr, *fromGameAction_ = nullptr;
    QAction *copyAction_ = nullptr, *pasteAction_ = nullptr, *sizeAction_ = nullptr,
            *zoomAction_ = nullptr, *cropAction_ = nullptr, *importAction_ = nullptr,
            *locateFaceAction_ = nullptr, *autoFaceAction_ = nullptr;
    QAction *normalViewAction_ = nullptr, *foregroundViewAction_ = nullptr,
            *backgroundViewAction_ = nullptr, *alphaViewAction_ = nullptr;
    QActionGroup* viewGroup_ = nullptr;
};

// Wires the two windows: the main window's maker commands show the maker or send it the
// selected entry, the maker reads the selected row for its file names, and generated images
// reach the main window.
void ConnectMaker(MainWindow& mainWindow, MakerWindow& maker);

} // namespace visagist
