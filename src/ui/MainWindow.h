// The main window: the portrait list on the left, the four images of the selected entry on the
// right, and every command in its menus. Its handlers are spread over several files:
//   MainWindow.cpp          construction, menus, FormCreate, hints
//   MainWindowLoad.cpp      loading the game (N2Click), C4Click, R2Click, FormCloseQuery
//   MainWindowPreview.cpp   selection change, DoBlend, row colours, view and option handlers
//   MainWindowCommands.cpp  rename, switch on/off, find, name font and colour, exit, about
//   MainWindowEditing.cpp   restore, delete, swap by number; the batch and maker handlers
//   MainWindowReplace.cpp   placing pictures, the replace command, the mask options
//   MainWindowDragDrop.cpp  dropped picture files, rows dragged onto rows
//   MainWindowRebuild.cpp   the rebuild of the resource file
#pragma once

#include "imaging/Bitmap.h"
#include "ui/DialogService.h"

#include <QColor>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QTreeView;

namespace visagist {

class PortraitListModel;
class TPortraitImage;

class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    // homeOverride: the program's folder (--home); "" for the usual places.
    TMainFrm(DialogService& dialogs, const QString& homeOverride = {}, QWidget* parent = nullptr);
    ~TMainFrm() override;

    DialogService& Dialogs;

    // ---- Working values, read by every window ----
    std::string ProgramDir;   // ends with '/'
    std::string IniPath;      // ProgramDir + "visagist.Ini"
    std::string DocumentsDir; // ends with '/', or ""
    std::string GameDir;      // ends with '/', "" before loading
    std::string GameExeName;
    std::string ResFilePath;
    int GameLanguage = 0;
    std::uint16_t EntryCount = 0;
    std::vector<std::uint16_t> EntryRow; // list row of each entry, 0xFFFF when not listed
    bool ShowAllImages = false;
    bool NamesChanged = false;
    bool NewImagePending = false; // the working images hold a picture not yet written
    bool Rebuilding = false;      // the rebuild's copy runs: no command may write the files

    // ---- Pictures ----
    // The hidden working images: the entry's textures as read, or a new picture to write.
    Bitmap Image5;                  // type 3, half-body, slot 2, 512 × 512
    Bitmap Image6;                  // type 4, medium head, slot 3, 128 × 128
    Bitmap Image7;                  // type 1, small head, slot 0, 64 × 64
    Bitmap Image8;                  // type 2, micro head, slot 1, 32 × 32
    Bitmap& WorkingImage(int slot); // slot 0 → Image7, 1 → Image8, 2 → Image5, 3 → Image6
    // The display images, redrawn from the working images by DoBlend.
    TPortraitImage* Image1; // half-body, Tag 3
    TPortraitImage* Image2; // medium head, Tag 4
    TPortraitImage* Image3; // small head, Tag 1
    TPortraitImage* Image4; // micro head, Tag 2
    // The window colour, also the background of the blended view.
    QColor Color;
    void SetColor(const QColor& color);

    // ---- The list ----
    QTreeView* ListView1;
    PortraitListModel* ListModel; // rows and the icon store ImageList1
    int RowCount() const;
    int SelectedRow() const; // −1 when none
    // Makes the row the selected one; the selection change runs when it was not selected.
    void SelectRow(int row);
    int RowEntry(int row) const; // the number of column 1
    QString RowName(int row) const;
    int RowIconIndex(int row) const;
    // Scrolls the list by the row's top position minus 25 pixels, bringing it near the top.
    void ScrollRowNearTop(int row);
    bool PopupEnabled = false; // the list's pop-up menu opens on right click

    // ---- Status bar and hints ----
    QString Hint; // the window's own hint: the resource file and its size
    QString StatusPanel(int panel) const;
    void SetStatusPanel(int panel, const QString& text);

    // ---- Menus: items by their names ----
    QMenu *nFile, *N3, *View1, *O1, *M1, *S2, *H1, *PopupMenu1, *O2;
    QAction *N2, *Build1, *N10, *Rebuild1, *X1;
    QAction *Make1, *F1, *N5, *tSave, *S1, *R1;
    QAction *Normal1, *Alpha1, *N7;
    QAction *C1, *T1, *AlphaA1, *U3, *mXuHua, *lD1, *U1, *V1, *W1, *F2, *C2, *R2, *C4;
    QAction* A1;
    QAction *E1, *D1, *C3, *N13, *U2;
    std::array<QAction*, 4> ExportItems{}; // under O2: "img0" … "img3", Tag 1 to 4
    QCheckBox* CheckBox1; // hidden mirror of C1 "保持右侧图像", read by the selection change
    QString SearchText;   // the last text of the find box

    // ---- Handlers ----
public slots:
    void N2Click(); // load the game
    void C4Click(); // change the game location
    void R2Click(); // reset the program's data
    void ListView1SelectItem(int row, bool selected);
    void DoBlend(bool sBlend);
    void Normal1Click();
    void Alpha1Click();
    void W1Click();
    void N7Click();
    void C1Click();
    void FormDblClick();
    void O1Click(); // the Options menu opens
    void PopupMenu1Popup();
    void N3Click(); // the Edit menu opens
    void A1Click(); // about box
    void X1Click();
    void U2Click();
    void N13Click();
    void S1Click();
    void R1Click();
    void F2Click();
    void C2Click();

    // The editing commands (MainWindowEditing.cpp).
    void N5Click();
    void Image1DblClick(visagist::TPortraitImage* sender);
    void tSaveClick();
    void D1Click();
    void C3Click();
    // Exchanges the two rows' entries in the container and their icons; false (reported) when
    // an image set could not be exchanged.
    bool SwapRowEntries(int row, int otherRow);
    void T1Click();
    void Rebuild1Click();
    void Build1Click();
    void N10Click();
    void BITMAP1Click(int tag);
    void Make1Click();
    void E1Click();
    void F1Click();
    void mXuHuaClick();
    void lD1Click();
    void U1Click();
    void V1Click();

    // Drag and drop (MainWindowDragDrop.cpp). Positions are in the list's viewport pixels.
    bool ListView1DragOver(const QPoint& position); // true: a drop there is accepted
    void ListView1DragDrop(const QPoint& position);
    // Picture files dropped on a display image: one file as if chosen after a double-click,
    // several each placed by the sibling rule's type digit.
    void Image1DragDrop(visagist::TPortraitImage* sender, const QStringList& paths);

signals:
    // Each progress text the rebuild shows in panel 0.
    void RebuildProgressShown(const QString& text);

public:
    // The text colour of a row: blue for an extended entry, red when an image lies at or beyond
    // 2 GiB, invalid (the list's own) otherwise. Read afresh at every redraw.
    QColor ListView1CustomDrawSubItem(int row) const;
    // Closing: saves the name display option and, on request, the edited owner names.
    void FormCloseQuery();
    // The name style's view mode: Alpha1 checked.
    bool BlendedView() const;
    // "文件：%s ( %d 字节 )" for the resource file as it is now.
    void UpdateFileHint();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void CreateMenus();
    void CreateControls();
    void EnableLoadedMenus();
    void ShowListContextMenu(const QPoint& position);
    QAction* MakeAction(const QString& caption, const QString& hint);
    // Editing helpers (MainWindowReplace.cpp, MainWindowDragDrop.cpp).
    bool PlacePictureFiles(const std::array<std::string, 4>& files); // by type 1 to 4
    void SetUpDragAndDrop();
    QObject* listDragDrop_ = nullptr; // the list viewport's drag-and-drop filter

    std::array<QLabel*, 3> statusPanels_{};
    QWidget* client_ = nullptr;
};

} // namespace visagist
