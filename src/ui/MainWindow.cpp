#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "common/Settings.h"
#include "game/OwnerNames.h"
#include "game/ProgramPaths.h"
#include "imaging/ImageFiles.h"
#include "text/NameOverlay.h"
#include "ui/PortraitImage.h"
#include "ui/PortraitListModel.h"
#include "text/QtBitmap.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTreeView>

#include <filesystem>
#include <system_error>

namespace visagist {

namespace {

constexpr int kClientWidth = 670, kClientHeight = 536;

QFont PixelFont(const char* family, int pixels) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TMainFrm::TMainFrm(DialogService& dialogs, const QString& homeOverride, QWidget* parent)
    : QMainWindow(parent), Dialogs(dialogs) {
    InstallFontSubstitutions();
    setWindowTitle(QStringLiteral("Visagist"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ProgramDir = ResolveProgramDir(homeOverride.toStdString());
    IniPath = ProgramDir + "visagist.Ini";

    CreateMenus();
    CreateControls();
    SetUpDragAndDrop();
    SetColor(ToQColor(SystemColorRgb(SysColorBtnFace)));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    FormCreate();
}

TMainFrm::~TMainFrm() = default;

QAction* TMainFrm::MakeAction(const QString& caption, const QString& hint) {
    // Parented to the window, so their hints reach the status bar wherever the menu is shown.
    auto* action = new QAction(caption, this);
    action->setStatusTip(hint);
    return action;
}

void TMainFrm::CreateMenus() {
    QMenuBar* bar = menuBar();
    auto addMenu = [&](QMenu* owner, const QString& caption, const QString& hint) {
        QMenu* menu = owner ? owner->addMenu(caption) : bar->addMenu(caption);
        menu->menuAction()->setStatusTip(hint);
        return menu;
    };
    auto add = [&](QMenu* menu, const QString& caption, const QString& hint) {
        QAction* action = MakeAction(caption, hint);
        menu->addAction(action);
        return action;
    };
    auto check = [](QAction* action, bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };

    nFile = addMenu(nullptr, QStringLiteral("文件(&F)"), QStringLiteral("文件操作"));
    N2 = add(nFile, QStringLiteral("读取游戏文件(&O)"),
             QStringLiteral("打开游戏根目录下的 resfile_01.bin 文件。"));
    nFile->addSeparator();
    Build1 = add(nFile, QStringLiteral("批量导出(&S)..."), QStringLiteral("批量导出图像。"));
    N10 = add(nFile, QStringLiteral("批量导入(&N)"), QStringLiteral("批量导入图像。"));
    nFile->addSeparator();
    Rebuild1 = add(nFile, QStringLiteral("重建资源(&R)"), QStringLiteral("重建资源文件。"));
    nFile->addSeparator();
    X1 = add(nFile, QStringLiteral("退出(&X)"), QStringLiteral("退出程序"));

    N3 = addMenu(nullptr, QStringLiteral("编辑(&E)"), QStringLiteral("图像编辑和查找"));
    Make1 = add(N3, QStringLiteral("制作图像(&M)..."), QStringLiteral("制作符合要求的图像"));
    F1 = add(N3, QStringLiteral("修改图像(&F)..."), QString());
    F1->setVisible(false);
    N3->addSeparator();
    N5 = add(N3, QStringLiteral("替换图像(&I)"), QStringLiteral("替换当前图像"));
    N5->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    tSave = add(N3, QStringLiteral("还原图像(&S)"), QStringLiteral("还原当前图像"));
    tSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    N3->addSeparator();
    S1 = add(N3, QStringLiteral("查找(&S)"), QStringLiteral("根据编号或所有者姓名查找图像。"));
    S1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    R1 = add(N3, QStringLiteral("查找下一个(&R)"), QStringLiteral("查找下一幅图像。"));
    R1->setShortcut(QKeySequence(Qt::Key_F3));

    View1 = addMenu(nullptr, QStringLiteral("查看(&V)"), QStringLiteral("图像查看方式"));
    auto* viewModes = new QActionGroup(this);
    Normal1 = check(add(View1, QStringLiteral("正常(&N)"), QStringLiteral("正常显示模式。")), true);
    Alpha1 =
        check(add(View1, QStringLiteral("混合(&B)"), QStringLiteral("背景混合显示模式")), false);
    viewModes->addAction(Normal1);
    viewModes->addAction(Alpha1);
    View1->addSeparator();
    N7 = check(add(View1, QStringLiteral("显示全部图像(&A)"),
                   QStringLiteral("显示所有图像（包含空白图像）。")),
               false);

    O1 = addMenu(nullptr, QStringLiteral("选项(&O)"), QStringLiteral("相关选项"));
    C1 = check(add(O1, QStringLiteral("保持右侧图像(&C)"),
                   QStringLiteral("使右侧图像不因点击左侧列表项而改变。")),
               false);
    T1 = check(add(O1, QStringLiteral("允许拖放交换图像(&T)"),
                   QStringLiteral("可以使用鼠标拖放操作来交换图像。")),
               false);
    AlphaA1 = check(add(O1, QStringLiteral("只保留半身像Alpha通道(&A)"),
                        QStringLiteral("只导入半身像的Alpha通道。")),
                    true);
    U3 = check(add(O1, QStringLiteral("自动开启(&U)"),
                   QStringLiteral("在载入资源文件时自动开启有效图像。")),
               false);
    M1 = addMenu(O1, QStringLiteral("蒙板设置(&M)"), QStringLiteral("替换图像蒙板设置"));
    mXuHua = check(
        add(M1, QStringLiteral("替换时套用蒙板(&P)"), QStringLiteral("替换图像时半身像应用蒙板。")),
        false);
    M1->addSeparator();
    lD1 = check(
        add(M1, QStringLiteral("使用默认蒙板(&D)"), QStringLiteral("是否使用程序自动生成的蒙板。")),
        true);
    U1 = add(M1, QStringLiteral("选择自设蒙板(&U)..."), QStringLiteral("选择自定义的蒙板图像。"));
    M1->addSeparator();
    V1 = add(M1, QStringLiteral("查看当前蒙板(&V)"), QStringLiteral("查看当前设定的蒙板"));
    S2 = addMenu(O1, QStringLiteral("姓名显示设置(&S)"), QStringLiteral("半身像上姓名显示设置"));
    W1 = check(add(S2, QStringLiteral("在图像上显示姓名(&W)"),
                   QStringLiteral("在半身像上显示所有者姓名。")),
               true);
    S2->addSeparator();
    F2 = add(S2, QStringLiteral("字体设置(&F)..."), QStringLiteral("字体设置。"));
    C2 = add(S2, QStringLiteral("字体颜色(&C)..."), QStringLiteral("字体颜色设置。"));
    O1->addSeparator();
    R2 = add(O1, QStringLiteral("还原程序初始数据(&R)"), QString());
    C4 = add(O1, QStringLiteral("更改游戏位置(&P)..."), QStringLiteral("改变游戏文件夹位置。"));

    H1 = addMenu(nullptr, QStringLiteral("帮助(&H)"), QStringLiteral("关于和帮助"));
    A1 = add(H1, QStringLiteral("关于本程序(&A)..."), QStringLiteral("关于本程序。"));
    A1->setShortcut(QKeySequence(Qt::Key_F1));

    // The list's pop-up menu.
    PopupMenu1 = new QMenu(this);
    E1 = add(PopupMenu1, QStringLiteral("修改图像(&E)..."), QString());
    O2 = PopupMenu1->addMenu(QStringLiteral("导出图像(&O)"));
    for (int kind = 0; kind < 4; ++kind) {
        QAction* item = MakeAction(QString::fromUtf8(ImageKindCaptions[std::size_t(kind)]), {});
        item->setObjectName(QStringLiteral("img%1").arg(kind));
        item->setData(kind + 1); // the Tag
        O2->addAction(item);
        connect(item, &QAction::triggered, this, [this, kind] { BITMAP1Click(kind + 1); });
        ExportItems[std::size_t(kind)] = item;
    }
    D1 = add(PopupMenu1, QStringLiteral("删除图像(&D)"), QString());
    C3 = add(PopupMenu1, QStringLiteral("交换到(&C)..."), QString());
    N13 = add(PopupMenu1, QStringLiteral("修改姓名(&N)..."), QString());
    U2 = add(PopupMenu1, QStringLiteral("开启(&U)"), QString());
    U2->setData(1);

    // Disabled until a game folder has been loaded.
    for (QAction* action : {Build1, N10, Rebuild1, N5, tSave, R1})
        action->setEnabled(false);
    for (QMenu* menu : {N3, View1, O1})
        menu->menuAction()->setEnabled(false);

    connect(N2, &QAction::triggered, this, &TMainFrm::N2Click);
    connect(Build1, &QAction::triggered, this, &TMainFrm::Build1Click);
    connect(N10, &QAction::triggered, this, &TMainFrm::N10Click);
    connect(Rebuild1, &QAction::triggered, this, &TMainFrm::Rebuild1Click);
    connect(X1, &QAction::triggered, this, &TMainFrm::X1Click);
    connect(N3, &QMenu::aboutToShow, this, &TMainFrm::N3Click);
    connect(Make1, &QAction::triggered, this, &TMainFrm::Make1Click);
    connect(F1, &QAction::triggered, this, &TMainFrm::F1Click);
    connect(N5, &QAction::triggered, this, &TMainFrm::N5Click);
    connect(tSave, &QAction::triggered, this, &TMainFrm::tSaveClick);
    connect(S1, &QAction::triggered, this, &TMainFrm::S1Click);
    connect(R1, &QAction::triggered, this, &TMainFrm::R1Click);
    connect(Normal1, &QAction::triggered, this, &TMainFrm::Normal1Click);
    connect(Alpha1, &QAction::triggered, this, &TMainFrm::Alpha1Click);
    connect(N7, &QAction::triggered, this, &TMainFrm::N7Click);
    connect(O1, &QMenu::aboutToShow, this, &TMainFrm::O1Click);
    connect(C1, &QAction::triggered, this, &TMainFrm::C1Click);
    connect(T1, &QAction::triggered, this, &TMainFrm::T1Click);
    connect(mXuHua, &QAction::triggered, this, &TMainFrm::mXuHuaClick);
    connect(lD1, &QAction::triggered, this, &TMainFrm::lD1Click);
    connect(U1, &QAction::triggered, this, &TMainFrm::U1Click);
    connect(V1, &QAction::triggered, this, &TMainFrm::V1Click);
    connect(W1, &QAction::triggered, this, &TMainFrm::W1Click);
    connect(F2, &QAction::triggered, this, &TMainFrm::F2Click);
    connect(C2, &QAction::triggered, this, &TMainFrm::C2Click);
    connect(R2, &QAction::triggered, this, &TMainFrm::R2Click);
    connect(C4, &QAction::triggered, this, &TMainFrm::C4Click);
    connect(A1, &QAction::triggered, this, &TMainFrm::A1Click);
    connect(E1, &QAction::triggered, this, &TMainFrm::E1Click);
    connect(D1, &QAction::triggered, this, &TMainFrm::D1Click);
    connect(C3, &QAction::triggered, this, &TMainFrm::C3Click);
    connect(N13, &QAction::triggered, this, &TMainFrm::N13Click);
    connect(U2, &QAction::triggered, this, &TMainFrm::U2Click);
}

void TMainFrm::CreateControls() {
    client_ = new QWidget(this);
    client_->setFixedSize(kClientWidth, kClientHeight);
    client_->setFont(PixelFont("新宋体", 12));
    client_->installEventFilter(this);
    setCentralWidget(client_);

    ListModel = new PortraitListModel(this);
    ListModel->TextColor = [this](int row) { return ListView1CustomDrawSubItem(row); };
    ListView1 = new QTreeView(client_);
    ListView1->setGeometry(0, 1, 201, 516);
    ListView1->setFont(PixelFont("微软雅黑", 12));
    ListView1->setModel(ListModel);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setStretchLastSection(false);
    // The selection stays visible when the list loses the focus.
    QPalette palette = ListView1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ListView1->setPalette(palette);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, &TMainFrm::ShowListContextMenu);
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.indexes().isEmpty())
                    ListView1SelectItem(selected.indexes().first().row(), true);
            });

    struct Place {
        TPortraitImage*& control;
        int tag, left, top, width, height;
        const char* hint;
    };
    const Place places[] = {
        {Image1, 3, 207, 4, 360, 512, "半身像（类型编号：3）  双击直接导入"},
        {Image2, 4, 573, 4, 90, 128, "中头像（类型编号：4）  双击直接导入"},
        {Image3, 1, 594, 194, 48, 60, "小头像（类型编号：1）  双击直接导入"},
        {Image4, 2, 602, 315, 32, 32, "微头像（类型编号：2）  双击直接导入"},
    };
    for (const Place& place : places) {
        place.control = new TPortraitImage(place.tag, client_);
        place.control->setGeometry(place.left, place.top, place.width, place.height);
        place.control->setStatusTip(QString::fromUtf8(place.hint));
        connect(place.control, &TPortraitImage::DoubleClicked, this, &TMainFrm::Image1DblClick);
    }

    CheckBox1 = new QCheckBox(QStringLiteral("保持图像"), client_);
    CheckBox1->hide();

    auto* statusBar = new QWidget(client_);
    statusBar->setGeometry(0, 519, kClientWidth, 17);
    statusBar->setAttribute(Qt::WA_NoMousePropagation); // no colour dialog from the status bar
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(2);
    // The last panel reaches the window's right edge.
    const int widths[3] = {460, 80, kClientWidth - 460 - 80 - 4};
    const Qt::Alignment alignments[3] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                                         Qt::AlignCenter};
    for (int panel = 0; panel < 3; ++panel) {
        auto* label = new QLabel(statusBar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setFixedWidth(widths[panel]);
        label->setAlignment(alignments[panel]);
        label->setTextFormat(Qt::PlainText);
        statusLayout->addWidget(label);
        statusPanels_[std::size_t(panel)] = label;
    }
    statusLayout->addStretch();
}

void TMainFrm::FormCreate() {
    const std::string dataBin = DataBinPath(ProgramDir);
    if (!FileExists(dataBin)) ExtractSideFile("MyData", "MyFile", dataBin);
    NamesChanged = false;
    for (const char* folder : {"Faces", "Backup"}) {
        std::error_code error;
        const std::string path = ProgramDir + folder;
        std::filesystem::create_directories(path, error);
        if (!std::filesystem::is_directory(path)) {
            Dialogs.ShowError(this, QStringLiteral("无法创建文件夹 %1：%2")
                                        .arg(QString::fromStdString(path),
                                             QString::fromStdString(error.message())));
            return;
        }
    }
    DocumentsDir = GetDocumentsFolder("");
    W1->setChecked(IniReadBool(IniPath, "Option", "ShowWord", true));
    mXuHua->setChecked(IniReadBool(IniPath, "Option", "UseMask", false));

    ListModel->Clear();
    ListView1->setColumnWidth(0, 44);
    ListView1->setColumnWidth(1, 44);
    ListView1->setColumnWidth(2, 88);
    ShowAllImages = false;
}

Bitmap& TMainFrm::WorkingImage(int slot) {
    switch (slot) {
    case 0:
        return Image7;
    case 1:
        return Image8;
    case 2:
        return Image5;
    default:
        return Image6;
    }
}

void TMainFrm::SetColor(const QColor& color) {
    Color = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

int TMainFrm::RowCount() const {
    return ListModel->rowCount();
}

int TMainFrm::SelectedRow() const {
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TMainFrm::SelectRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    ListView1->selectionModel()->setCurrentIndex(
        ListModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TMainFrm::RowEntry(int row) const {
    return ListModel->Row(row).Number.toInt();
}

QString TMainFrm::RowName(int row) const {
    return ListModel->Row(row).Name;
}

int TMainFrm::RowIconIndex(int row) const {
    return ListModel->Row(row).IconIndex;
}

void TMainFrm::ScrollRowNearTop(int row) {
    const QRect rect = ListView1->visualRect(ListModel->index(row, 0));
    QScrollBar* bar = ListView1->verticalScrollBar();
    bar->setValue(bar->value() + rect.top() - 25);
}

QString TMainFrm::StatusPanel(int panel) const {
    return statusPanels_.at(std::size_t(panel))->text();
}

void TMainFrm::SetStatusPanel(int panel, const QString& text) {
    statusPanels_.at(std::size_t(panel))->setText(text);
}

void TMainFrm::EnableLoadedMenus() {
    for (QMenu* menu : {View1, N3, O1})
        menu->menuAction()->setEnabled(true);
    for (QAction* action : {N10, Build1, tSave, Rebuild1})
        action->setEnabled(true);
    PopupEnabled = true;
}

void TMainFrm::ShowListContextMenu(const QPoint& position) {
    if (!PopupEnabled) return;
    // A right click selects the row under the pointer, as the desktop's lists do.
    const QModelIndex index = ListView1->indexAt(position);
    if (index.isValid()) SelectRow(index.row());
    if (SelectedRow() < 0) return;
    PopupMenu1Popup();
    PopupMenu1->exec(ListView1->viewport()->mapToGlobal(position));
}

bool TMainFrm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Controls and items without a hint of their own show the window's hint.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        SetStatusPanel(0, tip.isEmpty() ? Hint : tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::MouseButtonDblClick) {
        FormDblClick();
        return true;
    }
    if (watched == client_ && event->type() == QEvent::Enter) SetStatusPanel(0, Hint);
    return QMainWindow::eventFilter(watched, event);
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    event->accept();
}

} // namespace visagist
