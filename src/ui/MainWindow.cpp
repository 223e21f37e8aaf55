/*
 * Builds the main window and the services its commands share: menus made from one table, the
 * portrait list, four preview images, a status line of its own and the program's folder. Selecting
 * a list row leads to showRow, and changes in the list model lead to updateHistoryActions. Pointer
 * hints pass through showPointerHint, which holds them back while an outcome from
 * holdStatusOutcome is on show. The event filter starts work postponed until a paint or the first
 * frame, and handles the background colour. Construction order matters: menus, then controls, then
 * the program's folder.
 */
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/History.h"
#include "game/OwnerNames.h"
#include "game/ProgramPaths.h"
#include "imaging/ImageFiles.h"
#include "text/NameOverlay.h"
#include "text/QtBitmap.h"
#include "ui/ErrorText.h"
#include "ui/Fonts.h"
#include "ui/ImageFilter.h"
#include "ui/MenuTable.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <filesystem>
#include <system_error>
#include <utility>

namespace visagist {

namespace {

// The status line in createControls ends exactly at this height: 519 + 17 = 536.
constexpr int ClientWidth = 670, ClientHeight = 536;

} // namespace

MainWindow::MainWindow(DialogService& dialogs, const QString& homeOverride, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
    // The order below is needed: the font substitutions are in place before controls ask for fonts
    // by Windows names, and the program's folder is known before prepareProgramFolder builds paths
    // from it.
    watchPaintTimes();
    InstallFontSubstitutions();
    setWindowTitle(QStringLiteral("Visagist"));
    // With CustomizeWindowHint the title bar has just the parts listed, so there is no maximize
    // button; the window has a fixed size anyway.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    game_.SetProgramDir(ResolveProgramDir(homeOverride.toStdString()));

    // The menus come first because a reset of the list model calls updateHistoryActions, which
    // deals with the undo and redo actions. The background colour comes after the controls because
    // it repaints client_.
    createMenus();
    createControls();
    setUpDragAndDrop();
    setBackgroundColour(ToQColor(SystemColorRgb(SysColorBtnFace)));
    // Ties the window to its layout's size hint, which the fixed size of client_ determines, so
    // the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    // Moves by the distance between the two centres, with the frame included, so the window sits
    // in the middle of the screen area left free by the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    prepareProgramFolder();
}

MainWindow::~MainWindow() = default;

// Puts work off until the list has been painted, so the user sees the rows before something slow
// begins. When the list is not on screen no paint can be counted on, and the work runs at once,
// before this method returns.
void MainWindow::runAfterListPainted(std::function<void()> work) {
    QWidget* viewport = listView_->viewport();
    const QWindow* window = windowHandle();
    if (!viewport->isVisible() || !window || !window->isExposed()) {
        work();
        return;
    }
    // A load before the last one's paint hands its own work over: the last load's is what counts.
    afterListPainted_ = std::move(work);
    // Installing the same filter again does not double it. eventFilter takes the work at the next
    // paint of the viewport, so the caller is expected to have changed the list.
    viewport->installEventFilter(this);
}

// Unlike runAfterListPainted, this never runs the work inside the call: a window that is hidden or
// already exposed gets it through a zero timer. Otherwise it waits for the first Expose event, and
// a second call made before that replaces the waiting work.
void MainWindow::runAfterFirstFrame(std::function<void()> work) {
    QWindow* window = windowHandle();
    if (!isVisible() || !window || window->isExposed()) {
        QTimer::singleShot(0, this, std::move(work));
        return;
    }
    afterFirstFrame_ = std::move(work);
    window->installEventFilter(this);
}

void MainWindow::createMenus() {
    using W = MainWindow;
    using Use = MenuUse;
    using Check = MenuCheck;
    const QKeyCombination none{};
    // This menu has no row of its own in the table, yet rows below name it as their parent, so it
    // must exist before BuildMenus runs.
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("listMenu"));
    // Prepared each time it opens, since what its items offer depends on the selected row.
    connect(listMenu_, &QMenu::aboutToShow, this, &MainWindow::prepareListMenu);
    connect(listMenu_, &QMenu::aboutToHide, this, [this] { showPointerHint(hintUnderPointer()); });
    // A row gives its parent menu, the members that receive the new menu or action, the object
    // name, caption, hint, shortcut, check state, when it is enabled, its handler and sometimes a
    // number for the handler. Parents are named through members, so keep a menu's row above the
    // rows of its items. QT_TR_NOOP only marks a text for translation. The export handlers'
    // numbers run from 1 to 4, the language ones from 0 to 2.
    const MenuRow<MainWindow> rows[] = {
        // clang-format off
        {nullptr, &W::fileMenu_, nullptr, "fileMenu", QT_TR_NOOP("文件(&F)"), QT_TR_NOOP("文件操作"), none, Check::None, Use::Always, nullptr},
        {&W::fileMenu_, nullptr, &W::loadAction_, "loadAction", QT_TR_NOOP("读取游戏文件(&O)"), QT_TR_NOOP("打开游戏根目录下的 resfiles_01.bin 文件。"), none, Check::None, Use::Always, &W::loadGame},
        {&W::fileMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::fileMenu_, nullptr, &W::exportAllAction_, "exportAllAction", QT_TR_NOOP("批量导出(&S)..."), QT_TR_NOOP("批量导出图像。"), none, Check::None, Use::AfterLoad, &W::exportAll},
        {&W::fileMenu_, nullptr, &W::importAllAction_, "importAllAction", QT_TR_NOOP("批量导入(&N)"), QT_TR_NOOP("批量导入图像。"), none, Check::None, Use::AfterLoad, &W::importAll},
        {&W::fileMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::fileMenu_, nullptr, &W::rebuildAction_, "rebuildAction", QT_TR_NOOP("重建资源(&R)"), QT_TR_NOOP("重建资源文件。"), none, Check::None, Use::AfterLoad, &W::rebuildContainer},
        {&W::fileMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::fileMenu_, nullptr, &W::exitAction_, "exitAction", QT_TR_NOOP("退出(&X)"), QT_TR_NOOP("退出程序"), none, Check::None, Use::Always, &W::exitProgram},

        {nullptr, &W::editMenu_, nullptr, "editMenu", QT_TR_NOOP("编辑(&E)"), QT_TR_NOOP("图像编辑和查找"), none, Check::None, Use::AfterLoad, &W::prepareEditMenu},
        {&W::editMenu_, nullptr, &W::undoAction_, "undoAction", QT_TR_NOOP("撤销(&U)"), QT_TR_NOOP("撤销上一次修改。"), Qt::CTRL | Qt::Key_Z, Check::None, Use::OnDemand, &W::undoChange},
        {&W::editMenu_, nullptr, &W::redoAction_, "redoAction", QT_TR_NOOP("重做(&Y)"), QT_TR_NOOP("重做撤销了的修改。"), Qt::CTRL | Qt::Key_Y, Check::None, Use::OnDemand, &W::redoChange},
        {&W::editMenu_, nullptr, &W::historyAction_, "historyAction", QT_TR_NOOP("修改记录(&H)..."), QT_TR_NOOP("查看修改记录，回到任一次修改。"), none, Check::None, Use::AfterLoad, &W::showHistory},
        {&W::editMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::editMenu_, nullptr, &W::makeAction_, "makeAction", QT_TR_NOOP("制作图像(&M)..."), QT_TR_NOOP("制作符合要求的图像"), none, Check::None, Use::Always, &W::openMaker},
        {&W::editMenu_, nullptr, &W::editPictureAction_, "editPictureAction", QT_TR_NOOP("修改图像(&F)..."), "", none, Check::None, Use::Hidden, &W::editInMaker},
        {&W::editMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::editMenu_, nullptr, &W::replaceAction_, "replaceAction", QT_TR_NOOP("替换图像(&I)"), QT_TR_NOOP("替换当前图像"), Qt::CTRL | Qt::Key_D, Check::None, Use::OnDemand, &W::replaceImages},
        {&W::editMenu_, nullptr, &W::restoreAction_, "restoreAction", QT_TR_NOOP("还原图像(&S)"), QT_TR_NOOP("还原当前图像"), Qt::CTRL | Qt::Key_R, Check::None, Use::AfterLoad, &W::restoreImages},
        {&W::editMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::editMenu_, nullptr, &W::findAction_, "findAction", QT_TR_NOOP("查找(&S)"), QT_TR_NOOP("根据编号或所有者姓名查找图像。"), Qt::CTRL | Qt::Key_F3, Check::None, Use::Always, &W::find},
        {&W::editMenu_, nullptr, &W::findNextAction_, "findNextAction", QT_TR_NOOP("查找下一个(&R)"), QT_TR_NOOP("查找下一幅图像。"), QKeyCombination(Qt::Key_F3), Check::None, Use::OnDemand, &W::findNext},

        {nullptr, &W::viewMenu_, nullptr, "viewMenu", QT_TR_NOOP("查看(&V)"), QT_TR_NOOP("图像查看方式"), none, Check::None, Use::AfterLoad, nullptr},
        {&W::viewMenu_, nullptr, &W::normalViewAction_, "normalViewAction", QT_TR_NOOP("正常(&N)"), QT_TR_NOOP("正常显示模式。"), none, Check::RadioOn, Use::Always, &W::setNormalView},
        {&W::viewMenu_, nullptr, &W::blendedViewAction_, "blendedViewAction", QT_TR_NOOP("混合(&B)"), QT_TR_NOOP("背景混合显示模式"), none, Check::RadioOff, Use::Always, &W::setBlendedView},
        {&W::viewMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::viewMenu_, nullptr, &W::showAllAction_, "showAllAction", QT_TR_NOOP("显示全部图像(&A)"), QT_TR_NOOP("显示所有图像（包含空白图像）。"), none, Check::Off, Use::Always, &W::showAllToggled},

        {nullptr, &W::optionsMenu_, nullptr, "optionsMenu", QT_TR_NOOP("选项(&O)"), QT_TR_NOOP("相关选项"), none, Check::None, Use::AfterLoad, &W::prepareOptionsMenu},
        {&W::optionsMenu_, nullptr, &W::keepImagesAction_, "keepImagesAction", QT_TR_NOOP("保持右侧图像(&C)"), QT_TR_NOOP("使右侧图像不因点击左侧列表项而改变。"), none, Check::Off, Use::Always, nullptr},
        {&W::optionsMenu_, nullptr, &W::dragSwapAction_, "dragSwapAction", QT_TR_NOOP("允许拖放交换图像(&T)"), QT_TR_NOOP("可以使用鼠标拖放操作来交换图像。"), none, Check::Off, Use::Always, nullptr},
        {&W::optionsMenu_, nullptr, &W::halfBodyAlphaOnlyAction_, "halfBodyAlphaOnlyAction", QT_TR_NOOP("只保留半身像Alpha通道(&A)"), QT_TR_NOOP("只导入半身像的Alpha通道。"), none, Check::On, Use::Always, nullptr},
        {&W::optionsMenu_, nullptr, &W::autoEnableAction_, "autoEnableAction", QT_TR_NOOP("自动开启(&U)"), QT_TR_NOOP("在载入资源文件时自动开启有效图像。"), none, Check::Off, Use::Always, nullptr},
        {&W::optionsMenu_, &W::maskMenu_, nullptr, "maskMenu", QT_TR_NOOP("蒙板设置(&M)"), QT_TR_NOOP("替换图像蒙板设置"), none, Check::None, Use::Always, nullptr},
        {&W::maskMenu_, nullptr, &W::applyMaskAction_, "applyMaskAction", QT_TR_NOOP("替换时套用蒙板(&P)"), QT_TR_NOOP("替换图像时半身像应用蒙板。"), none, Check::Off, Use::Always, &W::storeApplyMask},
        {&W::maskMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::maskMenu_, nullptr, &W::defaultMaskAction_, "defaultMaskAction", QT_TR_NOOP("使用默认蒙板(&D)"), QT_TR_NOOP("是否使用程序自动生成的蒙板。"), none, Check::On, Use::Always, &W::storeDefaultMask},
        {&W::maskMenu_, nullptr, &W::chooseMaskAction_, "chooseMaskAction", QT_TR_NOOP("选择自设蒙板(&U)..."), QT_TR_NOOP("选择自定义的蒙板图像。"), none, Check::None, Use::Always, &W::chooseMask},
        {&W::maskMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::maskMenu_, nullptr, &W::viewMaskAction_, "viewMaskAction", QT_TR_NOOP("查看当前蒙板(&V)"), QT_TR_NOOP("查看当前设定的蒙板"), none, Check::None, Use::Always, &W::viewMask},
        {&W::optionsMenu_, &W::nameMenu_, nullptr, "nameMenu", QT_TR_NOOP("姓名显示设置(&S)"), QT_TR_NOOP("半身像上姓名显示设置"), none, Check::None, Use::Always, nullptr},
        {&W::nameMenu_, nullptr, &W::showNameAction_, "showNameAction", QT_TR_NOOP("在图像上显示姓名(&W)"), QT_TR_NOOP("在半身像上显示所有者姓名。"), none, Check::On, Use::Always, &W::redrawDisplayImages},
        {&W::nameMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::nameMenu_, nullptr, &W::nameFontAction_, "nameFontAction", QT_TR_NOOP("字体设置(&F)..."), QT_TR_NOOP("字体设置。"), none, Check::None, Use::Always, &W::chooseNameFont},
        {&W::nameMenu_, nullptr, &W::nameColourAction_, "nameColourAction", QT_TR_NOOP("字体颜色(&C)..."), QT_TR_NOOP("字体颜色设置。"), none, Check::None, Use::Always, &W::chooseNameColour},
        {&W::optionsMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::optionsMenu_, nullptr, &W::resetDataAction_, "resetDataAction", QT_TR_NOOP("还原程序初始数据(&R)"), "", none, Check::None, Use::Always, &W::resetProgramData},
        {&W::optionsMenu_, nullptr, &W::changeGameFolderAction_, "changeGameFolderAction", QT_TR_NOOP("更改游戏位置(&P)..."), QT_TR_NOOP("改变游戏文件夹位置。"), none, Check::None, Use::Always, &W::changeGameFolder},
        {&W::optionsMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        // The language's captions stay as they are in every language, so that they are found.
        {&W::optionsMenu_, &W::languageMenu_, nullptr, "languageMenu", "语言 / Language", QT_TR_NOOP("界面语言，下次启动时生效。"), none, Check::None, Use::Always, nullptr},
        {&W::languageMenu_, nullptr, &W::systemLanguageAction_, "systemLanguageAction", QT_TR_NOOP("跟随系统(&S)"), QT_TR_NOOP("使用系统的语言：中文系统用中文，其他用英文。下次启动时生效。"), none, Check::Off, Use::Always, &W::chooseLanguage, 0},
        {&W::languageMenu_, nullptr, &W::chineseLanguageAction_, "chineseLanguageAction", "中文(&C)", QT_TR_NOOP("界面使用中文。下次启动时生效。"), none, Check::Off, Use::Always, &W::chooseLanguage, 1},
        {&W::languageMenu_, nullptr, &W::englishLanguageAction_, "englishLanguageAction", "English(&E)", QT_TR_NOOP("界面使用英文。下次启动时生效。"), none, Check::Off, Use::Always, &W::chooseLanguage, 2},

        {nullptr, &W::helpMenu_, nullptr, "helpMenu", QT_TR_NOOP("帮助(&H)"), QT_TR_NOOP("关于和帮助"), none, Check::None, Use::Always, nullptr},
        {&W::helpMenu_, nullptr, &W::aboutAction_, "aboutAction", QT_TR_NOOP("关于本程序(&A)..."), QT_TR_NOOP("关于本程序。"), QKeyCombination(Qt::Key_F1), Check::None, Use::Always, &W::showAbout},

        // The list's pop-up menu.
        {&W::listMenu_, nullptr, &W::listEditAction_, "listEditAction", QT_TR_NOOP("修改图像(&E)..."), "", none, Check::None, Use::Always, &W::editInMaker},
        {&W::listMenu_, &W::exportMenu_, nullptr, "exportMenu", QT_TR_NOOP("导出图像(&O)"), "", none, Check::None, Use::Always, nullptr},
        {&W::exportMenu_, nullptr, nullptr, "exportBmpAction", ImageKindCaptions[0], "", none, Check::None, Use::Always, &W::exportImage, 1},
        {&W::exportMenu_, nullptr, nullptr, "exportPngAction", ImageKindCaptions[1], "", none, Check::None, Use::Always, &W::exportImage, 2},
        {&W::exportMenu_, nullptr, nullptr, "exportJpegAction", ImageKindCaptions[2], "", none, Check::None, Use::Always, &W::exportImage, 3},
        {&W::exportMenu_, nullptr, nullptr, "exportTgaAction", ImageKindCaptions[3], "", none, Check::None, Use::Always, &W::exportImage, 4},
        {&W::listMenu_, nullptr, &W::deleteAction_, "deleteAction", QT_TR_NOOP("删除图像(&D)"), "", none, Check::None, Use::Always, &W::deleteImages},
        {&W::listMenu_, nullptr, &W::swapToAction_, "swapToAction", QT_TR_NOOP("交换到(&C)..."), "", none, Check::None, Use::Always, &W::swapWithEntry},
        {&W::listMenu_, nullptr, &W::renameAction_, "renameAction", QT_TR_NOOP("修改姓名(&N)..."), "", none, Check::None, Use::Always, &W::renameOwner},
        {&W::listMenu_, nullptr, &W::switchOnOffAction_, "switchOnOffAction", QT_TR_NOOP("开启(&U)"), "", none, Check::None, Use::Always, &W::switchOnOff, 1},
        // clang-format on
    };

    // A menu closed with Esc leaves the hint of what the pointer is on, not its own.
    BuildMenus(*this, menuBar(), rows, new QActionGroup(this), [this](QMenu* menu) {
        connect(menu, &QMenu::aboutToHide, this, [this] { showPointerHint(hintUnderPointer()); });
    });
    // Taken by position: the first four items of the export menu must be the picture kinds in
    // table order, because the index here is used as the kind for ImageKindCaption below. An item
    // or separator put ahead of them would shift the captions.
    exportImageActions_ = {exportMenu_->actions().at(0), exportMenu_->actions().at(1),
                           exportMenu_->actions().at(2), exportMenu_->actions().at(3)};
    // An action group is exclusive by default, so checking one language unchecks the others.
    auto* languages = new QActionGroup(this);
    for (QAction* action : languageMenu_->actions())
        languages->addAction(action);
    // The kinds' captions come translated from the file dialogs' filter.
    for (std::size_t kind = 0; kind < exportImageActions_.size(); ++kind)
        exportImageActions_[kind]->setText(ImageKindCaption(kind));
}

// Places the list, the previews and the status line at fixed pixel positions inside client_, which
// is possible because the window cannot be resized. The model and its selection are connected
// here, so from now on a change in the list reaches the other controls.
void MainWindow::createControls() {
    client_ = new QWidget(this);
    client_->setFixedSize(ClientWidth, ClientHeight);
    client_->setFont(PixelFont("新宋体", 12));
    // Through the filter the window sees double clicks, the pointer's entry and paint events of
    // client_ without a widget class of its own.
    client_->installEventFilter(this);
    setCentralWidget(client_);

    listModel_ = new PortraitListModel(game_, this);
    // The model asks the window for a row's text colour when it needs one, so the rule stays in
    // rowColour.
    listModel_->textColor = [this](int row) { return rowColour(row); };
    // Every change shows in the list: the captions of undo and redo follow it.
    connect(listModel_, &QAbstractItemModel::dataChanged, this, &MainWindow::updateHistoryActions);
    connect(listModel_, &QAbstractItemModel::modelReset, this, &MainWindow::updateHistoryActions);
    listView_ = new QTreeView(client_);
    listView_->setGeometry(0, 1, 201, 516);
    listView_->setFont(PixelFont("微软雅黑", 12));
    // setModel gives the view a new selection model, so the selection signal further down must be
    // connected after this line.
    listView_->setModel(listModel_);
    listView_->setRootIsDecorated(false);
    listView_->setItemsExpandable(false);
    // Lets the view measure one row for all of them, which holds as long as every row has the same
    // height.
    listView_->setUniformRowHeights(true);
    listView_->setIconSize(QSize(32, 32));
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setAllColumnsShowFocus(true);
    // scrollRowNearTop adds pixels to the scroll bar's value, which is right only while the bar
    // counts pixels and not rows.
    listView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listView_->header()->setSectionsClickable(false);
    listView_->header()->setSectionsMovable(false);
    listView_->header()->setStretchLastSection(false);
    // The selection stays visible when the list loses the focus.
    QPalette palette = listView_->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    listView_->setPalette(palette);
    listView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listView_, &QWidget::customContextMenuRequested, this, &MainWindow::showListMenu);
    // Reacts to a newly selected row. When the selection is merely cleared, as by a reset of the
    // model, nothing is called from here and the previews stay.
    connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.indexes().isEmpty()) showRow(selected.indexes().first().row());
            });

    struct Place {
        PortraitType type;
        int left, top; // each view is the visible size of its type
        const char* hint;
    };
    const Place places[] = {
        {PortraitType::HalfBody, 207, 4, QT_TR_NOOP("半身像（类型编号：3）  双击直接导入")},
        {PortraitType::MediumHead, 573, 4, QT_TR_NOOP("中头像（类型编号：4）  双击直接导入")},
        {PortraitType::SmallHead, 594, 194, QT_TR_NOOP("小头像（类型编号：1）  双击直接导入")},
        {PortraitType::MicroHead, 602, 315, QT_TR_NOOP("微头像（类型编号：2）  双击直接导入")},
    };
    for (const Place& place : places) {
        auto* view = new PortraitView(place.type, client_);
        const VisibleSize size = VisibleSizeOf(place.type);
        view->setGeometry(place.left, place.top, size.Width, size.Height);
        // The hints in the table are only marked for translation; tr() translates them here.
        view->setStatusTip(tr(place.hint));
        connect(view, &PortraitView::doubleClicked, this, &MainWindow::openPictureFor);
        // Stored by slot and not by position in the table, so that displayImage finds a view by
        // its type whatever the order above.
        displayImages_[std::size_t(SlotOf(place.type))] = view;
    }

    auto* statusBar = new QWidget(client_);
    statusBar->setGeometry(0, 519, ClientWidth, 17);
    statusBar->setAttribute(Qt::WA_NoMousePropagation); // no colour dialog from the status bar
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    // Three panels have two gaps of 2 pixels, the 4 taken off the last width: 670 − 460 − 80 − 4 =
    // 126.
    statusLayout->setSpacing(2);
    // The last panel reaches the window's right edge.
    const int widths[3] = {460, 80, ClientWidth - 460 - 80 - 4};
    const Qt::Alignment alignments[3] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                                         Qt::AlignCenter};
    for (int panel = 0; panel < 3; ++panel) {
        auto* label = new QLabel(statusBar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setFixedWidth(widths[panel]);
        label->setAlignment(alignments[panel]);
        // Paths and names are shown as they are; a text that looks like markup would otherwise be
        // drawn as rich text.
        label->setTextFormat(Qt::PlainText);
        statusLayout->addWidget(label);
        statusPanels_[std::size_t(panel)] = label;
    }
    statusLayout->addStretch();
}

// Turns on the change history, shows the cleared list and makes what the program needs in its
// folder. A failure here is reported but does not stop the program, and the settings below are
// read all the same.
void MainWindow::prepareProgramFolder() {
    // Every change made from here on records its undo step in the program's folder.
    UseChangeHistory(game_.ProgramDir, game_.IniPath);
    // The list is usable whatever the program's folder allows.
    game_.ClearRows();
    listModel_->reload();
    // The three columns take 44 + 44 + 88 = 176 of the list's 201 pixels, which leaves 25 for the
    // frame and the scroll bar.
    listView_->setColumnWidth(0, 44);
    listView_->setColumnWidth(1, 44);
    listView_->setColumnWidth(2, 88);

    // Whatever cannot be made in the program's folder is said in one message.
    QStringList missing;
    // The template is written only when the file is absent, so data from an earlier run is kept.
    const std::string dataBin = DataBinPath(game_.ProgramDir);
    if (!FileExists(dataBin) && !WriteDataBinTemplate(dataBin).Ok())
        missing << QString::fromStdString(dataBin);
    for (const char* folder : {"Faces", "Backup"}) {
        // With the error code the call does not throw when it fails. Its result is not used,
        // because it says "nothing created" for a folder that already exists as well; what counts
        // is whether the folder is there afterwards.
        std::error_code error;
        const std::string path = game_.ProgramDir + folder;
        std::filesystem::create_directories(path, error);
        if (!std::filesystem::is_directory(path))
            missing << QString::fromStdString(path) + QLatin1Char('/');
    }
    if (!missing.isEmpty()) {
        dialogs_.ShowError(this, ProgramFolderFailureText(game_.ProgramDir, missing));
    }
    game_.DocumentsDir = GetDocumentsFolder("");
    showNameAction_->setChecked(ReadSetting(game_.IniPath, settings::ShowOwnerName));
    applyMaskAction_->setChecked(ReadSetting(game_.IniPath, settings::MaskHalfBody));
}

PortraitView* MainWindow::displayImage(PortraitType type) const {
    return displayImages_[std::size_t(SlotOf(type))];
}

void MainWindow::setBackgroundColour(const QColor& colour) {
    // Only the client area behind the previews takes the colour; the menu bar, the list and
    // the status bar keep the desktop's own colours.
    background_ = colour;
    // Only asks for a repaint; the colour itself is drawn by the Paint branch of eventFilter.
    client_->update();
}

// −1 stands for no selection, and callers must test for it before using the row.
int MainWindow::selectedRow() const {
    const QModelIndexList rows = listView_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A row outside the list is ignored. Otherwise the selection moves as if clicked, and the
// selection signal calls showRow; selecting the row that is already selected changes nothing and
// so draws nothing.
void MainWindow::selectRow(int row) {
    if (row < 0 || row >= game_.RowCount()) return;
    listView_->selectionModel()->setCurrentIndex(
        listModel_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The icon is stored first and announced second, so that a view that asks for it on the signal
// gets the new one.
void MainWindow::setRowIcon(int row, Bitmap microHead) {
    game_.SetRowIcon(row, std::move(microHead));
    listModel_->iconChanged(rowIcon(row));
}

void MainWindow::scrollRowNearTop(int row) {
    // By the row's top position minus 25 pixels.
    const QRect rect = listView_->visualRect(listModel_->index(row, 0));
    // With the bar at 1000 and the row 300 pixels below the top edge, the new value is 1000 + 300
    // − 25 = 1275, and the row ends up 25 pixels from the top. Near either end the bar stops at
    // its limit.
    QScrollBar* bar = listView_->verticalScrollBar();
    bar->setValue(bar->value() + rect.top() - 25);
}

// Shows a hint unless an outcome is being held. The outcome stays while the pointer is over the
// widget it was over when the outcome appeared; the first hint that arrives with the pointer
// elsewhere ends the hold and is shown.
void MainWindow::showPointerHint(const QString& hint) {
    if (statusOutcomeHeld_) {
        if (QApplication::widgetAt(QCursor::pos()) == statusOutcomeUnder_) return;
        statusOutcomeHeld_ = false;
    }
    setStatusText(0, hint);
}

void MainWindow::holdStatusOutcome(const QString& outcome) {
    setStatusText(0, outcome);
    statusOutcomeHeld_ = true;
    // Kept only to be compared with the widget under the pointer later. It may be null when the
    // pointer is outside the program's windows, and null then compares equal while it stays
    // outside.
    statusOutcomeUnder_ = QApplication::widgetAt(QCursor::pos());
}

// Looks for the nearest status tip from the widget under the pointer up through its parents, so a
// part of a control finds the control's hint. The search ends at this window or at the top of
// another one, and then the file hint is returned.
QString MainWindow::hintUnderPointer() const {
    for (QWidget* widget = QApplication::widgetAt(QCursor::pos()); widget;
         widget = widget->parentWidget()) {
        if (widget == this) break;
        if (!widget->statusTip().isEmpty()) return widget->statusTip();
        if (widget->isWindow()) break;
    }
    return fileHint_;
}

namespace {

// The property of a status panel that holds its whole text while the panel shows it shortened.
constexpr const char* WholeText = "wholeText";

// The text as it fits a panel of the given width. The last keptTail characters stay whole
// and what comes before them loses its middle, so a file's name and size stay readable.
QString FittedText(const QFontMetrics& metrics, const QString& text, int width, int keptTail) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString tail = text.right(keptTail);
    // The tail's width is taken off first and the head gets the rest: with a width of 450 and a
    // tail of 90 pixels, the head is shortened to 360. A tail wider than the panel leaves the head
    // a width of 0, not a negative one.
    const int headWidth = std::max(0, width - metrics.horizontalAdvance(tail));
    return metrics.elidedText(text.left(text.size() - tail.size()), Qt::ElideMiddle, headWidth) +
           tail;
}

} // namespace

// Returns the text as it was set, not the shortened form in the label.
QString MainWindow::statusText(int panel) const {
    return statusPanels_.at(std::size_t(panel))->property(WholeText).toString();
}

void MainWindow::setStatusText(int panel, const QString& text) {
    QLabel* label = statusPanels_.at(std::size_t(panel));
    // The file hint keeps its size, " ( N 字节 )", and shortens the path before it.
    const qsizetype sizeAt = text.lastIndexOf(QStringLiteral(" ( "));
    // In a file hint of 40 characters with the last " ( " at position 28, the last 12 are kept.
    // The last match counts, as a folder name may contain the same characters. Other texts keep no
    // tail and lose their middle wherever it falls.
    const int keptTail = text == fileHint_ && sizeAt >= 0 ? int(text.size() - sizeAt) : 0;
    // The panels have fixed widths, known before the window is first laid out.
    const int width = label->maximumWidth() - 2 * label->frameWidth() - 2 * label->margin() - 4;
    const QString shown = FittedText(label->fontMetrics(), text, width, keptTail);
    label->setProperty(WholeText, text);
    label->setText(shown);
    // The tooltip offers the whole text when the panel had to shorten it, and is removed when it
    // did not.
    label->setToolTip(shown == text ? QString() : text);
}

// Turns on what needs a loaded game. listMenuEnabled_ is the gate showListMenu tests, as the
// pop-up menu has no entry in the menu bar to disable.
void MainWindow::enableLoadedMenus() {
    for (QMenu* menu : {viewMenu_, editMenu_, optionsMenu_})
        menu->menuAction()->setEnabled(true);
    for (QAction* action : {importAllAction_, exportAllAction_, restoreAction_, rebuildAction_})
        action->setEnabled(true);
    listMenuEnabled_ = true;
}

// Switches off replacing, restoring, importing, rebuilding, deleting, swapping and switching on or
// off, while viewing, finding and exporting stay available. enableLoadedMenus turns just some of
// these on again: restoring, importing and rebuilding.
void MainWindow::disableChangeMenus() {
    for (QAction* action : {replaceAction_, restoreAction_, importAllAction_, rebuildAction_,
                            deleteAction_, swapToAction_, switchOnOffAction_})
        action->setEnabled(false);
}

void MainWindow::showListMenu(const QPoint& position) {
    if (!listMenuEnabled_) return;
    // A right click selects the row under the pointer, as the desktop's lists do.
    const QModelIndex index = listView_->indexAt(position);
    if (index.isValid()) selectRow(index.row());
    // A click on the empty part of the list keeps the present selection and opens the menu for
    // that row; with nothing selected there is nothing for the items to act on.
    if (selectedRow() < 0) return;
    // The position is relative to the viewport, not to the whole list with its header, so it is
    // mapped from there.
    listMenu_->exec(listView_->viewport()->mapToGlobal(position));
}

void MainWindow::exitProgram() {
    // Goes the same way as the close button, so closeEvent saves here too.
    close();
}

// Takes over the status tips that widgets and menu items send, since QMainWindow would pass them
// to a QStatusBar and this window shows them in its own first panel.
bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Controls and items without a hint of their own show the window's hint.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        showPointerHint(tip.isEmpty() ? fileHint_ : tip);
        return true;
    }
    return QMainWindow::event(event);
}

// Serves three watched objects: the list's viewport, the window handle and client_. Except for the
// double click, the events are passed on, so the normal painting still takes place.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (afterListPainted_ && watched == listView_->viewport() && event->type() == QEvent::Paint) {
        // The paint is part of the frame being drawn; the work runs when the event loop runs
        // again.
        QTimer::singleShot(0, this, std::exchange(afterListPainted_, {}));
    }
    if (afterFirstFrame_ && watched == static_cast<QObject*>(windowHandle()) &&
        event->type() == QEvent::Expose) {
        // The expose draws the frame; the work runs when the event loop runs again.
        QTimer::singleShot(0, this, std::exchange(afterFirstFrame_, {}));
    }
    if (watched == client_ && event->type() == QEvent::MouseButtonDblClick) {
        // Mouse events that a child leaves unhandled travel up to client_ and arrive here as well,
        // which is why the status line is set not to pass them on.
        chooseBackgroundColour();
        return true;
    }
    if (watched == client_ && event->type() == QEvent::Enter) showPointerHint(fileHint_);
    if (watched == client_ && event->type() == QEvent::Paint) {
        // The filter runs before client_ handles the event, so the colour lies beneath the child
        // widgets. The fill stops at the top of the status line, at 519.
        QPainter painter(client_);
        const int statusTop = statusPanels_[0]->parentWidget()->geometry().top();
        painter.fillRect(QRect(0, 0, client_->width(), statusTop), background_);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Saving comes first, and the event is then accepted whatever came of it, so closing cannot be
    // cancelled from here.
    saveOnClose();
    event->accept();
}

} // namespace visagist
