/*
 * Builds the maker's window around the model in maker_, turns menu choices, slider moves and keys
 * into calls on that model, and shows what the model then holds. A change that only moves frames
 * goes through the canvas's framesMoved() and refreshStatus(); a change of the picture goes
 * through pictureChanged(), which also brings the menus into step. The constructor works in a
 * fixed order: menus, controls, stored settings, and last the event filter on the controls that
 * exist by then. The stored size is an outer size, so it is corrected once the window frame is
 * known and written back on closing.
 */
#include "ui/MakerWindow.h"

#include "common/ProgramSettings.h"
#include "game/LoadedGame.h"
#include "ui/ErrorText.h"
#include "ui/MainWindow.h"
#include "ui/MakerCanvas.h"
#include "ui/MenuTable.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace visagist {

using maker::ArrowKey;
using maker::FrameKind;
using maker::LayerView;

namespace {

// An empty result stands for a key that is no arrow. eventFilter() hands it to the model all the
// same, and uses it again to decide whether the key is consumed or goes on to its control.
std::optional<ArrowKey> ArrowOf(int key) {
    switch (key) {
    case Qt::Key_Up:
        return ArrowKey::Up;
    case Qt::Key_Down:
        return ArrowKey::Down;
    case Qt::Key_Left:
        return ArrowKey::Left;
    case Qt::Key_Right:
        return ArrowKey::Right;
    default:
        return std::nullopt;
    }
}

} // namespace

// The head side is read and clamped while maker_ is built, before any control exists, so the
// canvas and the slider can take it from the model. The references to the game and the dialogs are
// kept, so both objects must outlive the window.
MakerWindow::MakerWindow(LoadedGame& game, DialogService& dialogs)
    : QWidget(nullptr, Qt::Window), game_(game), dialogs_(dialogs),
      maker_(maker::ClampHeadSide(ReadSetting(game.IniPath, settings::HeadFrameSide))) {
    setObjectName(QStringLiteral("makerWindow"));
    setWindowTitle(tr("图像编辑器"));
    setAttribute(Qt::WA_QuitOnClose, false); // closing the main window ends the program
    // The order matters: createControls() puts menuBar_ into the layout, and enableLoadedMenus()
    // touches menus, canvas, scroll area and hint, which are null until both calls have run.
    createMenus();
    createControls();
    enableLoadedMenus(false);

    // Kept as well as applied: this first resize() takes the outer size for the inner one, and
    // applyStoredOuterSize() needs the stored value again to correct it.
    storedOuterSize_ = QSize(ReadSetting(game.IniPath, settings::MakerWidth),
                             ReadSetting(game.IniPath, settings::MakerHeight));
    resize(storedOuterSize_);
    // Centres by the provisional size. With 1920 x 1040 available at the origin and a window of
    // 800 x 600, the centres are (959, 519) and (399, 299), so the window goes to (560, 220).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    autoFaceAction_->setChecked(ReadSetting(game.IniPath, settings::AutoFace));
    slider_->setValue(maker_.Frames().HeadSide());
    // Set here as well, because setValue() emits valueChanged only on a real change: a stored side
    // equal to the slider's present value never reaches headSideChanged().
    sizeLabel_->setText(QStringLiteral("%1 x %1").arg(maker_.Frames().HeadSide()));
    // The window sees every key before the focused control does, the zoom fields' key releases
    // and the presses on the size label: it watches its own controls, not the application's.
    installEventFilter(this);
    // findChildren() searches the whole tree, so the canvas and the controls inside the panels are
    // included, but only as the tree stands now. A control created later needs its own
    // installEventFilter() call, which is why this comes last.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

// The members are destroyed before the QWidget base deletes the child widgets, so the canvas
// briefly outlives the model it refers to: no child's destructor may use maker_.
MakerWindow::~MakerWindow() = default;

// Describes the menus as a table of member pointers and leaves the building to BuildMenus(), so a
// new command needs a row here, a member for its action and a slot.
void MakerWindow::createMenus() {
    using W = MakerWindow;
    using Use = MenuUse;
    using Check = MenuCheck;
    const QKeyCombination none{};
    // A row gives its parent menu (null for the menu bar), then the member that receives the new
    // menu or the new action, then object name, text, status tip, shortcut, check kind,
    // availability and slot. Parents stand above their children. QT_TR_NOOP only marks a text for
    // translation, so the table holds the untranslated source strings.
    const MenuRow<MakerWindow> rows[] = {
        // clang-format off
        {nullptr, &W::fileMenu_, nullptr, "fileMenu", QT_TR_NOOP("文件(&F)"), QT_TR_NOOP("文件操作"), none, Check::None, Use::Always, &W::hidePanels},
        {&W::fileMenu_, nullptr, &W::openAction_, "openAction", QT_TR_NOOP("打开图像(&O)..."), QT_TR_NOOP("打开一幅图像（BMP、JPG、PNG格式）"), none, Check::None, Use::Always, &W::openPicture},
        {&W::fileMenu_, &W::saveMenu_, nullptr, "saveMenu", QT_TR_NOOP("保存到文件(&S)"), QT_TR_NOOP("将选区内图像保存到文件。"), none, Check::None, Use::AfterLoad, nullptr},
        {&W::saveMenu_, nullptr, &W::saveHalfBodyAction_, "saveHalfBodyAction", QT_TR_NOOP("半身像(&L)..."), QT_TR_NOOP("只保存半身像。"), none, Check::None, Use::Always, &W::saveHalfBody},
        {&W::saveMenu_, nullptr, &W::saveAllAction_, "saveAllAction", QT_TR_NOOP("所有类型(&A)..."), QT_TR_NOOP("保存四种类型的头像。"), none, Check::None, Use::Always, &W::saveAllTypes},
        {&W::fileMenu_, nullptr, &W::restoreAction_, "restoreAction", QT_TR_NOOP("还原图像(&L)"), QT_TR_NOOP("将图像还原为刚打开时状态。"), none, Check::None, Use::AfterLoad, &W::restorePicture},
        {&W::fileMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::fileMenu_, nullptr, &W::generateAction_, "generateAction", QT_TR_NOOP("生成并返回(&M)"), QT_TR_NOOP("生成规格图像返回主界面。"), QKeyCombination(Qt::CTRL, Qt::Key_Q), Check::None, Use::AfterLoad, &W::generateAndReturn},
        {&W::fileMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::fileMenu_, nullptr, &W::fromGameAction_, "fromGameAction", "Game", "", none, Check::Off, Use::Hidden, nullptr},
        {nullptr, &W::editMenu_, nullptr, "editMenu", QT_TR_NOOP("编辑(&E)"), QT_TR_NOOP("图像编辑"), none, Check::None, Use::AfterLoad, &W::prepareEditMenu},
        {&W::editMenu_, nullptr, &W::copyAction_, "copyAction", QT_TR_NOOP("复制(&C)"), QT_TR_NOOP("将当前图像复制到剪贴板"), none, Check::None, Use::Always, &W::copyPicture},
        {&W::editMenu_, nullptr, &W::pasteAction_, "pasteAction", QT_TR_NOOP("粘贴(&V)"), QT_TR_NOOP("将剪贴板上的图像粘贴到当前图像。"), none, Check::None, Use::Always, &W::pastePicture},
        {&W::editMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::editMenu_, nullptr, &W::sizeAction_, "sizeAction", QT_TR_NOOP("调整选区(&M)"), QT_TR_NOOP("调整小选框大小。"), QKeyCombination(Qt::CTRL, Qt::Key_S), Check::None, Use::Always, &W::showSizePanel},
        {&W::editMenu_, nullptr, &W::zoomAction_, "zoomAction", QT_TR_NOOP("缩放图像(&Z)"), QT_TR_NOOP("缩小放大当前图像。"), QKeyCombination(Qt::CTRL, Qt::Key_Z), Check::None, Use::Always, &W::showZoomPanel},
        {&W::editMenu_, nullptr, &W::cropAction_, "cropAction", QT_TR_NOOP("裁切(&T)"), QT_TR_NOOP("裁切图像。"), none, Check::None, Use::Always, &W::cropPicture},
        {&W::editMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::editMenu_, nullptr, &W::locateFaceAction_, "locateFaceAction", QT_TR_NOOP("自动定位(&F)"), QT_TR_NOOP("把选框放到图中最大的脸上；再按一次换到下一张脸。"), QKeyCombination(Qt::CTRL, Qt::Key_F), Check::None, Use::Always, &W::locateFace},
        {&W::editMenu_, nullptr, &W::autoFaceAction_, "autoFaceAction", QT_TR_NOOP("打开时自动定位(&U)"), QT_TR_NOOP("打开或粘贴图像时把选框放到最大的脸上。"), none, Check::On, Use::Always, &W::toggleAutoFace},
        {&W::editMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::editMenu_, nullptr, &W::importAction_, "importAction", QT_TR_NOOP("替换当前图像(&R)..."), QT_TR_NOOP("导入到当前图像。"), none, Check::None, Use::OnDemand, &W::importIntoLayer},
        {nullptr, &W::viewMenu_, nullptr, "viewMenu", QT_TR_NOOP("查看(&V)"), QT_TR_NOOP("查看方式"), none, Check::None, Use::AfterLoad, &W::hidePanels},
        {&W::viewMenu_, nullptr, &W::normalViewAction_, "normalViewAction", QT_TR_NOOP("正常(&H)"), QT_TR_NOOP("合成显示。"), none, Check::RadioOn, Use::Always, &W::showNormalView},
        {&W::viewMenu_, nullptr, nullptr, "", "", "", none, Check::None, Use::Always, nullptr},
        {&W::viewMenu_, nullptr, &W::foregroundViewAction_, "foregroundViewAction", QT_TR_NOOP("前景(&F)"), QT_TR_NOOP("显示图像前景。"), none, Check::RadioOff, Use::Always, &W::showForegroundView},
        {&W::viewMenu_, nullptr, &W::backgroundViewAction_, "backgroundViewAction", QT_TR_NOOP("背景(&B)"), QT_TR_NOOP("显示图像背景。"), none, Check::RadioOff, Use::Always, &W::showBackgroundView},
        {&W::viewMenu_, nullptr, &W::alphaViewAction_, "alphaViewAction", QT_TR_NOOP("Alpha通道(&A)"), QT_TR_NOOP("显示图像的 Alpha 通道。"), none, Check::RadioOff, Use::Always, &W::showAlphaView},
        // clang-format on
    };
    menuBar_ = new QMenuBar(this);
    // A QActionGroup is exclusive by default: checking one of its actions unchecks the previous
    // one, so pictureChanged() only has to check the current view.
    viewGroup_ = new QActionGroup(this);
    BuildMenus(*this, menuBar_, rows, viewGroup_);
}

// Stacks the menu bar, the picture area or its hint, and the status bar without gaps. The canvas
// has to exist before the two panels are created, since it is their parent.
void MakerWindow::createControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("pictureArea"));
    scrollArea_->setBackgroundRole(QPalette::Dark); // the application workspace
    scrollArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without focus the scroll area does not take the arrow keys for scrolling; the keyboard goes
    // to the canvas instead.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    canvas_ = new MakerCanvas(maker_, scrollArea_);
    // The scroll area takes ownership of the canvas. Its widgetResizable property stays off, so
    // the size the canvas gives itself sets the scroll range.
    scrollArea_->setWidget(canvas_);
    layout->addWidget(scrollArea_, 1);
    emptyHint_ = new QLabel(tr("用“文件”菜单的“打开图像”打开一幅图像，"
                               "或在主界面选中一个头像后用“修改图像”。"),
                            this);
    emptyHint_->setObjectName(QStringLiteral("emptyHint"));
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    emptyHint_->setAutoFillBackground(true);
    emptyHint_->setBackgroundRole(QPalette::Dark);
    // Same stretch as the scroll area: enableLoadedMenus() shows one of the two and hides the
    // other, and the visible one fills the space.
    layout->addWidget(emptyHint_, 1);
    // Focus on the canvas takes it away from the slider and the zoom fields, after which
    // eventFilter() gives the arrow keys to the frames again.
    connect(canvas_, &MakerCanvas::focusWanted, this, [this] { canvas_->setFocus(); });
    connect(canvas_, &MakerCanvas::halfBodyPressed, this, &MakerWindow::hidePanels);
    connect(canvas_, &MakerCanvas::frameDragged, this, &MakerWindow::refreshStatus);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // The 0 is a placeholder: panel 0 gets its width in resizeEvent(). The others add up to 240,
    // and resizeEvent() sets aside 280, which leaves 40 pixels for gaps.
    const int widths[] = {0, 100, 60, 60, 20};
    for (int i = 0; i < 5; ++i) {
        statusPanels_[i] = new QLabel(status);
        statusPanels_[i]->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        statusPanels_[i]->setAlignment(i == 0   ? Qt::AlignLeft | Qt::AlignVCenter
                                       : i == 4 ? Qt::AlignLeft | Qt::AlignVCenter
                                                : Qt::AlignCenter);
        if (i > 0) statusPanels_[i]->setFixedWidth(widths[i]);
        status->addWidget(statusPanels_[i], 0);
    }
    statusPanels_[2]->setText(QStringLiteral("0,0"));
    statusPanels_[3]->setText(QStringLiteral("0,0"));
    layout->addWidget(status);

    createSizePanel();
    createZoomPanel();
}

// As a child of the canvas the panel is placed in picture coordinates and scrolls along with the
// picture.
void MakerWindow::createSizePanel() {
    sizePanel_ = new QFrame(canvas_);
    sizePanel_->setObjectName(QStringLiteral("sizePanel"));
    sizePanel_->setAutoFillBackground(true);
    sizePanel_->setBackgroundRole(QPalette::Light); // the button highlight
    auto* row = new QHBoxLayout(sizePanel_);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    slider_ = new QSlider(Qt::Horizontal, sizePanel_);
    slider_->setObjectName(QStringLiteral("sizeSlider"));
    slider_->setRange(maker::MinHeadSide, maker::MaxHeadSide);
    slider_->setPageStep(5);
    slider_->setValue(maker::DefaultHeadSide);
    slider_->setTickPosition(QSlider::NoTicks);
    sizeLabel_ = new QLabel(QStringLiteral("120 x 120"), sizePanel_);
    sizeLabel_->setObjectName(QStringLiteral("sizeLabel"));
    sizeLabel_->setAlignment(Qt::AlignCenter);
    sizeLabel_->setFixedWidth(73);
    row->addWidget(slider_);
    row->addWidget(sizeLabel_);
    // Connected after setRange() and setValue(). Earlier, either call could run headSideChanged()
    // while sizeLabel_ is still null, and the default side would replace the stored one in the
    // model before the constructor reads it back.
    connect(slider_, &QSlider::valueChanged, this, &MakerWindow::headSideChanged);
    sizePanel_->setFixedWidth(358);
    // Gives the hidden panel its real height now, because showSizePanel() computes the position
    // from height() before the panel is first shown.
    sizePanel_->adjustSize();
    sizePanel_->hide();
}

void MakerWindow::createZoomPanel() {
    zoomPanel_ = new QFrame(canvas_);
    zoomPanel_->setObjectName(QStringLiteral("zoomPanel"));
    zoomPanel_->setAutoFillBackground(true);
    static_cast<QFrame*>(zoomPanel_)->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(zoomPanel_);
    row->setContentsMargins(4, 4, 4, 4);
    // The pattern also accepts an empty field and any number of digits. Return therefore reaches
    // applyZoom() from an empty field too, and a number may be too large for an int.
    const auto digitsOnly = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    // Adds a label and its field to the row and returns the field. The label arrives as a marked
    // source text and is translated here.
    auto field = [&](const char* name, const char* label) {
        row->addWidget(new QLabel(tr(label), zoomPanel_));
        auto* edit = new QLineEdit(zoomPanel_);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setValidator(digitsOnly);
        edit->setFixedWidth(60);
        connect(edit, &QLineEdit::returnPressed, this, &MakerWindow::applyZoom);
        row->addWidget(edit);
        return edit;
    };
    widthField_ = field("widthField", QT_TR_NOOP("宽度"));
    lockButton_ = new QToolButton(zoomPanel_);
    lockButton_->setObjectName(QStringLiteral("aspectLock"));
    lockButton_->setText(QStringLiteral("×"));
    lockButton_->setToolTip(tr("保持纵横比"));
    lockButton_->setStatusTip(tr("保持纵横比"));
    lockButton_->setCheckable(true);
    // Must agree with the initial value of aspectLocked_, because eventFilter() asks that member
    // and not the button.
    lockButton_->setChecked(true); // shown pressed while the lock is on
    // clicked comes from the user's press and not from setChecked(), so setting the button in code
    // does not run the slot.
    connect(lockButton_, &QToolButton::clicked, this, &MakerWindow::toggleAspectLock);
    row->addWidget(lockButton_);
    heightField_ = field("heightField", QT_TR_NOOP("高度"));
    applyButton_ = new QToolButton(zoomPanel_);
    applyButton_->setObjectName(QStringLiteral("applyZoom"));
    applyButton_->setText(tr("修改"));
    applyButton_->setAutoRaise(true);
    connect(applyButton_, &QToolButton::clicked, this, &MakerWindow::applyZoom);
    row->addWidget(applyButton_);
    zoomPanel_->adjustSize();
    zoomPanel_->hide();
}

// A panel number outside 0 to 4 gives an empty string instead of reading past the array.
QString MakerWindow::statusText(int panel) const {
    return panel >= 0 && panel < 5 ? statusPanels_[std::size_t(panel)]->text() : QString();
}

// Switches between the state before the first picture and the state with one. importAction_ is
// left out because it depends on ImportAvailable(), which pictureChanged() asks.
void MakerWindow::enableLoadedMenus(bool loaded) {
    saveMenu_->setEnabled(loaded);
    restoreAction_->setEnabled(loaded);
    generateAction_->setEnabled(loaded);
    editMenu_->setEnabled(loaded);
    viewMenu_->setEnabled(loaded);
    canvas_->setFramesVisible(loaded);
    scrollArea_->setVisible(loaded);
    emptyHint_->setVisible(!loaded);
}

// Copies the texts the model keeps ready. Panel 0 is left alone, since it belongs to the status
// tips that event() receives.
void MakerWindow::refreshStatus() {
    const maker::MakerStatus& status = maker_.Status();
    statusPanels_[1]->setText(QString::fromStdString(status.pictureSize));
    statusPanels_[2]->setText(QString::fromStdString(status.halfBodyPosition));
    statusPanels_[3]->setText(QString::fromStdString(status.headPosition));
}

// The frames' visibility is set before the canvas takes the new picture, because the canvas size
// depends on both.
void MakerWindow::pictureChanged() {
    enableLoadedMenus(maker_.Loaded());
    canvas_->pictureChanged();
    // The source name is a status tip, so it appears in panel 0 while the mouse is over the
    // picture.
    canvas_->setStatusTip(QString::fromStdString(maker_.SourceName()));
    fromGameAction_->setChecked(maker_.FromGame());
    // Indexed by the number of the LayerView value: 1 foreground, 2 background, 3 alpha, 4 normal.
    // Value 0 has no menu entry and leaves the marks as they are. A change to the enum's order or
    // length must be repeated here.
    QAction* const views[] = {nullptr, foregroundViewAction_, backgroundViewAction_,
                              alphaViewAction_, normalViewAction_};
    if (QAction* checked = views[int(maker_.View())]) checked->setChecked(true);
    importAction_->setEnabled(maker_.ImportAvailable());
    refreshStatus();
}

// The canvas is scrolled in pixels, so the scroll bar values are the picture coordinates of the
// top left corner in sight.
maker::Point MakerWindow::visibleOrigin() const {
    return {scrollArea_->horizontalScrollBar()->value(), scrollArea_->verticalScrollBar()->value()};
}

// show() does nothing for a window that is already visible; raise() and activateWindow() bring it
// in front in that case.
void MakerWindow::showMaker() {
    show();
    raise();
    activateWindow();
}

void MakerWindow::hidePanels() {
    sizePanel_->hide();
    zoomPanel_->hide();
}

// ---- The size panel ----

void MakerWindow::showSizePanel() {
    zoomPanel_->hide();
    // Inside the bottom edge of the half-body frame.
    const maker::Rect halfBody = maker_.Frames().HalfBody();
    // With the frame at (100, 50), a frame height of 240 and a panel height of 30, the panel goes
    // to (101, 258). It ends 2 pixels above the frame's bottom edge at 290, the width of the
    // outline.
    QPoint at(halfBody.x + 1, halfBody.y + maker::HalfBodyHeight - sizePanel_->height() - 2);
    // Kept inside the part of the picture area in sight, wherever the frame is.
    const maker::Point origin = visibleOrigin();
    const QSize room = scrollArea_->viewport()->size() - sizePanel_->size();
    // The room is negative when the panel is larger than the viewport, and std::clamp needs its
    // upper bound not below the lower, hence max(0, ...). Scrolled to 200 with 242 pixels of room,
    // an x of 500 becomes 442; with no room it becomes 200, so the panel's left edge stays in
    // sight.
    at.setX(std::clamp(at.x(), origin.x, origin.x + std::max(0, room.width())));
    at.setY(std::clamp(at.y(), origin.y, origin.y + std::max(0, room.height())));
    sizePanel_->move(at);
    sizePanel_->show();
    sizePanel_->raise();
}

// Runs for any change of the slider's value, including the one the constructor makes from the
// settings. SetHeadSide() returns the areas before and after, and the canvas repaints both.
void MakerWindow::headSideChanged(int side) {
    canvas_->framesMoved(maker_.SetHeadSide(side));
    sizeLabel_->setText(QStringLiteral("%1 x %1").arg(side));
    refreshStatus();
}

// ---- Keys, hints and the window's life ----

bool MakerWindow::zoomFieldsOrSliderFocused() const {
    // Null while no widget of the program has the focus; the answer is then false.
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widthField_ || focus == heightField_ || focus == slider_);
}

// Does three separate jobs: dragging the size panel by its label, keeping the zoom fields in
// proportion, and moving frames by key. Returning true consumes the event; what falls through to
// the end goes on to its control.
bool MakerWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress ||
                            event->type() == QEvent::MouseMove ||
                            event->type() == QEvent::MouseButtonRelease;
    if (watched == sizeLabel_ && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && (mouse->buttons() & Qt::LeftButton)) {
            // Global positions, because the label moves along with the panel: a position relative
            // to it would shift with each step of the drag.
            const QPoint global = mouse->globalPosition().toPoint();
            panelDrag_.Begin({global.x(), global.y()}, {sizePanel_->x(), sizePanel_->y()});
            return true;
        }
        if (event->type() == QEvent::MouseMove && panelDrag_.active) {
            const QPoint global = mouse->globalPosition().toPoint();
            const maker::Point to = panelDrag_.PositionFor({global.x(), global.y()});
            sizePanel_->move(to.x, to.y);
            return true;
        }
        // Ends the drag without returning, so the label still gets the release.
        if (event->type() == QEvent::MouseButtonRelease) panelDrag_.End();
    }
    if ((watched == widthField_ || watched == heightField_) &&
        event->type() == QEvent::KeyRelease && aspectLocked_) {
        // On release the field already holds the typed digit, which it does not yet on the press.
        // setText() on the other field causes no key release, so the two do not answer each other.
        // An empty field leaves its partner as it was.
        QLineEdit* typed = static_cast<QLineEdit*>(watched);
        if (!typed->text().isEmpty()) {
            // toInt() gives 0 for digits that do not fit an int, so the model is then asked with
            // 0.
            const int value = typed->text().toInt();
            if (typed == widthField_)
                heightField_->setText(QString::number(maker_.LockedZoomHeight(value)));
            else
                widthField_->setText(QString::number(maker_.LockedZoomWidth(value)));
        }
    }
    if (event->type() == QEvent::KeyPress && isVisible()) {
        // Seen before the control it goes to. A key no control takes travels up to its parents
        // and passes here again: an arrow is taken at once, any other key only refreshes the
        // status bar, which may happen twice.
        auto* widget = qobject_cast<QWidget*>(watched);
        // A popup menu is a window of its own, so the window() test leaves the arrows to an open
        // menu. The focus is asked besides the watched widget because a key that a zoom field or
        // the slider refuses travels up to the panel and the canvas, and must not move a frame
        // from there.
        if (widget && widget->window() == this && widget != widthField_ && widget != heightField_ &&
            widget != slider_ && !zoomFieldsOrSliderFocused() && maker_.Loaded()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const std::optional<ArrowKey> arrow = ArrowOf(key->key());
            const maker::RepaintArea moved =
                maker_.PressKey(arrow, key->modifiers() & Qt::ControlModifier);
            canvas_->framesMoved(moved);
            refreshStatus();
            if (arrow) return true; // the picture area does not scroll
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Catches the status tips that travel up from controls and menus, because a plain QWidget, unlike
// QMainWindow, has no place for them. An empty tip clears the panel.
bool MakerWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        statusPanels_[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // The platform may report the frame's size only after one of these, so each is a chance to
    // try; the event still goes on to the base class.
    if (event->type() == QEvent::Show || event->type() == QEvent::Move ||
        event->type() == QEvent::Resize)
        applyStoredOuterSize();
    return QWidget::event(event);
}

// Works once per run. With a stored size of 816 x 639 and a frame of 16 x 39, the inner size
// becomes 800 x 600. One positive dimension is enough, so a frame with just a title bar counts as
// known.
void MakerWindow::applyStoredOuterSize() {
    if (outerSizeApplied_ || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return; // not known yet, or no frame
    // Set before resize(), whose resize event comes back here through event().
    outerSizeApplied_ = true;
    resize(storedOuterSize_ - frame);
}

void MakerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Panel 0 takes what the other panels leave: 536 pixels for an outer width of 816. The lower
    // limit of 0 keeps a narrow window from asking for a negative width.
    statusPanels_[0]->setFixedWidth(std::max(0, frameGeometry().width() - 280));
}

// Stores the outer size, as applyStoredOuterSize() expects it. With the inner size stored instead,
// the window would shrink by its frame from one run to the next.
void MakerWindow::closeEvent(QCloseEvent* event) {
    // Only the normal state's size is worth keeping.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        // A settings file that cannot be written is told once; the window still closes.
        SettingsResult stored =
            WriteSetting(game_.IniPath, settings::MakerWidth, frameGeometry().width());
        // Goes on only after a success, so stored keeps the first failure for the message below
        // and the remaining settings are not tried.
        if (stored.Ok())
            stored = WriteSetting(game_.IniPath, settings::MakerHeight, frameGeometry().height());
        if (stored.Ok())
            stored = WriteSetting(game_.IniPath, settings::HeadFrameSide, slider_->value());
        if (!stored.Ok()) dialogs_.ShowError(this, SettingsFailureText(stored));
    }
    event->accept(); // hidden; everything stays for the next showing
}

// Meant to be called once for a pair of windows: a second call would double the connections, and
// one signal would then run its slot twice.
void ConnectMaker(MainWindow& mainWindow, MakerWindow& maker) {
    QObject::connect(&mainWindow, &MainWindow::makerRequested, &maker, &MakerWindow::showMaker);
    QObject::connect(&mainWindow, &MainWindow::entrySentToMaker, &maker, &MakerWindow::editEntry);
    QObject::connect(&maker, &MakerWindow::portraitsGenerated, &mainWindow,
                     &MainWindow::takeGeneratedImages);
    // The row is asked for at the moment of the call, so it is the current selection. The lambda
    // holds a reference to the main window and, unlike the connections above, is not dropped when
    // that window is destroyed, so the maker must not call it afterwards.
    maker.setSelectedRowSource([&mainWindow]() -> std::optional<maker::EntryLabel> {
        const int row = mainWindow.selectedRow();
        // A negative row means no selection, and must be caught before Row() is asked for it.
        if (row < 0) return std::nullopt;
        const GameRow& shown = mainWindow.game().Row(row);
        return maker::EntryLabel{shown.Entry, shown.Name};
    });
}

} // namespace visagist
