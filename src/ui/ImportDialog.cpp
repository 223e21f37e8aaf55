/*
 * Lists the picture files FindImportFiles finds in a folder, lets the user tick rows and change
 * their targets, previews the highlighted one and imports the ticked ones. searchFiles fills rows_
 * and makes one list item per row; the item stores the row's index, and rowOf leads back to it.
 * startImport copies the rows with their ticks into an ImportRequest, runImport hands it to
 * ImportFiles off the window's thread, and lastResult_ then feeds the status column, the tooltips
 * and the closing message. Items and results are matched by position, so the list must keep its
 * order from search to report.
 */
#include "ui/ImportDialog.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/Container.h"
#include "game/History.h"
#include "game/PictureSettings.h"
#include "imaging/ImageFiles.h"
#include "text/NameOverlay.h"
#include "text/QtBitmap.h"
#include "ui/ErrorText.h"
#include "ui/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace visagist {

namespace {

constexpr int ClientWidth = 764, ClientHeight = 559;
// The left edge, 8, also serves as the right and bottom margin of the window's layout.
constexpr QRect TabArea(8, 8, 370, 537);
constexpr int SysColorBtnHighlight = 20;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// A whole decimal number within [low, high]; nothing else.
bool ParseWholeNumber(const QString& text, int low, int high, int& value) {
    // toInt in base 10 refuses "12a", "0x10", an empty text and a number too large for an int,
    // while " 42 " passes because the blanks are trimmed. On failure value keeps what the caller
    // had in it.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok || number < low || number > high) return false;
    value = number;
    return true;
}

// A picture that says something instead of showing one: the button-highlight colour with the
// text centred in the default font ("无图像" when the resource file has no image), wrapped when
// it is wider than the picture.
Bitmap TextPicture(int width, int height, const QString& text) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(ToQColor(SystemColorRgb(SysColorBtnHighlight)));
    QPainter painter(&image);
    const QFont font;
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    // A single line is placed by hand: 60 pixels of text in a width of 360 start at x = 150.
    // drawText takes the baseline, hence the ascent added to y.
    if (metrics.horizontalAdvance(text) <= width) {
        const int x = (width - metrics.horizontalAdvance(text)) / 2;
        const int y = (height - metrics.height()) / 2;
        painter.drawText(x, y + metrics.ascent(), text);
    } else {
        painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter | Qt::TextWrapAnywhere, text);
    }
    // The painter has to let go of the image before the image is converted.
    painter.end();
    return FromImage(image);
}

} // namespace

// The controls must exist before the layout is activated and before the start folder goes into
// folderField_. Nothing is searched here, so the list stays empty and the start button disabled
// until the user searches.
ImportDialog::ImportDialog(const LoadedGame& game, DialogService& dialogs, QWidget* parent)
    : BatchDialog(parent), game_(game), dialogs_(dialogs) {
    setWindowTitle(tr("批量导入图像"));
    setFont(PixelFont("新宋体", 12));
    setFixedSize(ClientWidth, ClientHeight);
    createControls();
    createListMenu();
    layout()->activate(); // the controls have their places before the window is shown

    // The stored folder when it exists, else the program's Faces folder.
    QString start = Text(ReadSetting(game_.IniPath, settings::ImportFolder));
    start.replace('\\', '/');
    if (start.isEmpty() || !DirectoryExists(Utf8(start)))
        start = Text(game_.ProgramDir) + QStringLiteral("Faces/");
    // File paths are made by plain joining, "D:/in/" + "0005_a_3.BMP", so the folder needs its
    // separator at the end.
    if (!start.endsWith('/')) start += '/';
    folderField_->setText(start);

    if (parent) move(parent->geometry().center() - rect().center());
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::createControls() {
    // The preview keeps the tab area's own coordinates: a picture is centred in it.
    auto* tabArea = new QWidget(this);
    tabArea->setFixedSize(TabArea.size());
    previewTabs_ = new QTabBar(tabArea);
    previewTabs_->setObjectName(QStringLiteral("previewTabs"));
    previewTabs_->addTab(tr("目标图像"));
    previewTabs_->addTab(tr("原有图像"));
    // The height comes from sizeHint, which depends on the tabs, so they are added first.
    previewTabs_->setGeometry(0, 0, TabArea.width(), previewTabs_->sizeHint().height());
    auto* frame = new QLabel(tabArea);
    frame->setFrameShape(QFrame::StyledPanel);
    // The frame starts one pixel up, over the tab bar's lower edge, and is one pixel taller in
    // return, so it still ends at the bottom of the tab area.
    frame->setGeometry(0, previewTabs_->height() - 1, TabArea.width(),
                       TabArea.height() - previewTabs_->height() + 1);
    preview_ = new QLabel(tabArea);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->hide();
    // Connected after the tabs are added: the first tab becomes current as it is added and emits
    // currentChanged, and fileList_ is still null at that point.
    connect(previewTabs_, &QTabBar::currentChanged, this, [this] {
        if (fileList_->topLevelItemCount() > 0 && fileList_->selectedItems().size() == 1)
            showPreview();
    });

    // The pattern text wraps within the list's width; the list takes the height left.
    patternLabel_ = new QLabel(
        tr("批量导入文件名格式：DDDD_*_T.EEE\n\nDDDD:0-1999的整数；*:任意字符串；T:1-4的整数；EEE:"
           "文件扩展名"),
        this);
    patternLabel_->setObjectName(QStringLiteral("patternLabel"));
    patternLabel_->setWordWrap(true);

    fileList_ = new QTreeWidget(this);
    fileList_->setObjectName(QStringLiteral("fileList"));
    fileList_->setColumnCount(4);
    fileList_->setHeaderLabels({tr("源文件名"), tr("目标编号"), tr("类型"), QString()});
    for (auto [column, width] : {std::pair{0, 180}, {1, 60}, {2, 40}, {3, 80}})
        fileList_->setColumnWidth(column, width);
    fileList_->setRootIsDecorated(false);
    // Highlighting and ticking are separate: several rows can be highlighted to be ticked
    // together, but the check marks alone decide what is imported.
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fileList_, &QTreeWidget::itemSelectionChanged, this, &ImportDialog::showPreview);
    connect(fileList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { listMenu_->popup(fileList_->viewport()->mapToGlobal(at)); });

    auto* search = new QGroupBox(tr("搜索选项"), this);
    auto* searchGrid = new QGridLayout(search);
    folderField_ = new QLineEdit(search);
    folderField_->setObjectName(QStringLiteral("folderField"));
    folderField_->setReadOnly(true);
    folderButton_ = new QPushButton(tr("更改"), search);
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    connect(folderButton_, &QPushButton::clicked, this, &ImportDialog::chooseFolder);
    kindChoice_ = new QComboBox(search);
    kindChoice_->setObjectName(QStringLiteral("kindChoice"));
    // The index in this box is passed to FindImportFiles as the picture kind, so the entries must
    // keep the order of ImageKindExtensions.
    for (const char* extension : ImageKindExtensions)
        kindChoice_->addItem(QStringLiteral("*") + QString::fromLatin1(extension));
    kindChoice_->setCurrentIndex(0);
    searchButton_ = new QPushButton(tr("搜索文件"), search);
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    connect(searchButton_, &QPushButton::clicked, this, &ImportDialog::searchFiles);
    searchGrid->addWidget(new QLabel(tr("文件位置："), search), 0, 0);
    searchGrid->addWidget(folderField_, 0, 1);
    searchGrid->addWidget(folderButton_, 0, 2);
    searchGrid->addWidget(new QLabel(tr("文件类型："), search), 1, 0);
    searchGrid->addWidget(kindChoice_, 1, 1);
    searchGrid->addWidget(searchButton_, 1, 2);
    searchGrid->setColumnStretch(1, 1);

    backupBox_ = new QCheckBox(tr("替换时备份游戏原有图像"), this);
    backupBox_->setObjectName(QStringLiteral("backupBox"));

    auto* progress = new QGroupBox(tr("进度"), this);
    auto* progressLayout = new QVBoxLayout(progress);
    progressBar_ = new QProgressBar(progress);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setTextVisible(false);
    progressBar_->setValue(0);
    progressLayout->addWidget(progressBar_);

    startButton_ = new QPushButton(tr("开始替换"), this);
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setEnabled(false);
    connect(startButton_, &QPushButton::clicked, this, &ImportDialog::startImport);
    closeButton_ = new QPushButton(tr("退出"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton_);
    buttons->addStretch(1);
    buttons->addWidget(closeButton_);

    auto* side = new QVBoxLayout;
    side->addWidget(patternLabel_);
    side->addWidget(fileList_, 1);
    side->addWidget(search);
    side->addWidget(backupBox_);
    side->addWidget(progress);
    side->addLayout(buttons);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(TabArea.left(), TabArea.top(), TabArea.left(), TabArea.left());
    columns->addWidget(tabArea, 0, Qt::AlignTop);
    columns->addLayout(side, 1);
}

// The items for ticking come ready from createCheckMenu. The two added here change one row, the
// topmost highlighted one, however many are highlighted.
void ImportDialog::createListMenu() {
    listMenu_ = createCheckMenu();
    listMenu_->addSeparator();
    QMenu* change = listMenu_->addMenu(tr("更改(&H)"));
    QAction* changeEntry = change->addAction(tr("目标编号(&I)"), this, &ImportDialog::changeEntry);
    changeEntry->setObjectName(QStringLiteral("changeEntryAction"));
    QAction* changeType = change->addAction(tr("目标类型(&T)"), this, &ImportDialog::changeType);
    changeType->setObjectName(QStringLiteral("changeTypeAction"));
}

QString ImportDialog::folder() const {
    return folderField_->text();
}

// An empty answer means that no folder was chosen and leaves everything as it is. The list is not
// searched again: its rows still belong to searchedFolder_ until the next search.
void ImportDialog::chooseFolder() {
    QString chosen = dialogs_.BrowseForFolder(this, tr("请选择一个文件夹"), folder());
    if (chosen.isEmpty()) return;
    if (!chosen.endsWith('/')) chosen += '/';
    // The field changes before the setting is written, so the new folder counts for this window
    // even when storing it fails.
    folderField_->setText(chosen);
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::ImportFolder, Utf8(chosen));
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));
}

void ImportDialog::searchFiles() {
    if (folder().isEmpty()) return;
    // The items hold indexes into rows_, so the old items go before rows_ is replaced.
    fileList_->clear();
    needsReload_ = false;
    // The folder is kept apart from the field because the user may change the field while these
    // rows are still listed; preview and import join the file names with this copy.
    searchedFolder_ = folder();
    rows_ = FindImportFiles(Utf8(searchedFolder_), kindChoice_->currentIndex());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ImportRow& row = rows_[i];
        auto* item = new QTreeWidgetItem(fileList_);
        // rowOf reads this index back to find the item's row.
        item->setData(FileColumn, Qt::UserRole, qulonglong(i));
        item->setText(FileColumn, Text(row.FileName));
        item->setText(EntryColumn, QString::number(row.Entry));
        item->setText(TypeColumn, QString::number(row.Type));
        item->setCheckState(FileColumn, Qt::Unchecked);
    }
    if (rows_.empty()) {
        startButton_->setEnabled(false);
        dialogs_.Inform(this, tr("没有找到符合条件的文件。"));
        return;
    }
    // Making the first item current also highlights it, which calls showPreview through the
    // selection signal; rows_ and the items must be complete by then.
    fileList_->setCurrentItem(fileList_->topLevelItem(0));
    startButton_->setEnabled(true);
}

// Draws either the file to import or the image now in the game, as the current tab says, at the
// visible size of the row's target type. With no row or several highlighted, or when the file is
// gone, it returns early and the last preview stays.
void ImportDialog::showPreview() {
    const QList<QTreeWidgetItem*> selected = fileList_->selectedItems();
    if (selected.size() != 1) return;
    const ImportRow& row = rowOf(selected.front());
    const std::string path = Utf8(searchedFolder_) + row.FileName;
    if (!FileExists(path)) return;
    const int type = row.Type, entry = row.Entry;
    if (!IsPortraitTypeNumber(type)) return;
    // What the game shows of an image of the type, and so what the preview shows of a picture.
    const VisibleSize visible = VisibleSizeOf(PortraitType(type));
    const QSize size(visible.Width, visible.Height);

    Bitmap picture;
    if (previewTabs_->currentIndex() == FileTab) {
        // Reading the files to import never writes a preview beside them.
        const PictureOptions options = ReadPictureOptions(game_.IniPath, TgaPreviewWriting::Never);
        // A picture that cannot be read is replaced by the reason as text, so a failure shows in
        // the preview itself and needs no message box.
        const PictureResult read = LoadImageFile(path, ReadFormat::Bgra32, options);
        picture = read.Picture;
        if (!read.Ok())
            picture = TextPicture(size.width(), size.height(),
                                  PictureFailureText(read, options.MaxPixels));
    } else {
        // Row types count from 1 and LocateSlot's from 0, so type 3 is looked up as 2. No
        // container, an unknown slot, a blank image and a failed read all leave picture empty and
        // end in the same text below.
        const std::optional<LocatedImage> located =
            game_.ContainerPath.empty() ? std::nullopt
                                        : LocateSlot(game_.ContainerPath, type - 1, entry);
        if (located && !IsBlank(*located))
            picture = ReadSlotBitmap(game_.ContainerPath, located->ImageOffset);
        if (picture.Empty()) picture = TextPicture(size.width(), size.height(), tr("无图像"));
    }
    // Both tabs meet here, so the label gets one pixel format and one size whatever was read.
    picture.ConvertPixelFormat(PixelFormat::Bgra32);
    picture.SetSize(size.width(), size.height());
    preview_->setPixmap(QPixmap::fromImage(ToOpaqueImage(picture)));
    preview_->resize(size);
    // Centred in the tab control as the window has always placed it: a half-body at 5, 22.
    preview_->move((TabArea.width() - size.width()) / 2,
                   (TabArea.height() - size.height()) / 2 + TabArea.top() + 2);
    preview_->show();
}

// Changes the check marks and nothing else; rows_ learns nothing of them, and startImport reads
// them from the items. highlightedOnly limits the change to the highlighted rows.
void ImportDialog::setChecks(bool highlightedOnly, bool checked) {
    for (int i = 0; i < fileList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = fileList_->topLevelItem(i);
        if (!highlightedOnly || item->isSelected())
            item->setCheckState(FileColumn, checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Goes by list order, not by the order of clicking: with rows 7 and 2 highlighted, row 2 is
// returned. Null when nothing is highlighted.
QTreeWidgetItem* ImportDialog::firstSelected() const {
    for (int i = 0; i < fileList_->topLevelItemCount(); ++i)
        if (fileList_->topLevelItem(i)->isSelected()) return fileList_->topLevelItem(i);
    return nullptr;
}

void ImportDialog::changeEntry() {
    QTreeWidgetItem* item = firstSelected();
    if (!item) return;
    QString text;
    if (!dialogs_.QueryText(this, tr("更改"), tr("请输入新的目标编号（0-1999）："), text) ||
        text.isEmpty())
        return;
    int entry = 0;
    // A refused number leaves both the row and its cell as they were; an accepted one must go into
    // both, since the import reads the row and the user reads the cell.
    if (!ParseWholeNumber(text, 0, LargestImportEntry, entry)) {
        dialogs_.Inform(this, tr("无效数据。"));
        return;
    }
    rowOf(item).Entry = entry;
    item->setText(EntryColumn, QString::number(entry));
}

void ImportDialog::changeType() {
    QTreeWidgetItem* item = firstSelected();
    if (!item) return;
    QString text;
    // Unlike in changeEntry, an empty answer goes on to the parser, which refuses it, and the user
    // is told that the data is invalid.
    if (!dialogs_.QueryText(this, tr("更改"), tr("请输入新的类型编号（1-4）："), text)) return;
    int type = 0;
    if (!ParseWholeNumber(text, 1, 4, type)) {
        dialogs_.Inform(this, tr("无效数据。"));
        return;
    }
    rowOf(item).Type = type;
    item->setText(TypeColumn, QString::number(type));
}

// at() throws for an index outside rows_. The reference is good until the next search replaces the
// rows.
ImportRow& ImportDialog::rowOf(const QTreeWidgetItem* item) {
    return rows_.at(std::size_t(item->data(FileColumn, Qt::UserRole).toULongLong()));
}

// Gathers the request, asks about an import too large for the history, runs it and reports.
// Returning before the status column is reset means that nothing was imported and the last run's
// results stay on show.
void ImportDialog::startImport() {
    ImportRequest request;
    int ticked = 0;
    for (int i = 0; i < fileList_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = fileList_->topLevelItem(i);
        // A copy, so that the tick is set in the request and not in rows_.
        ImportRow row = rowOf(item);
        row.Ticked = item->checkState(FileColumn) == Qt::Checked;
        ticked += row.Ticked;
        // Unticked rows go along too: result i then belongs to list item i, which showRowResults
        // and summaryText count on.
        request.Rows.push_back(std::move(row));
    }
    if (ticked == 0) {
        dialogs_.Inform(this, tr("请至少选择一项。"));
        return;
    }
    request.ContainerPath = game_.ContainerPath;
    // A step larger than the history keeps is done without an undo: the user decides first.
    if (const std::int64_t historyBytes = ChangeHistoryBytes(); historyBytes > 0) {
        // With a history of 100 bytes and an import that may need 150, the user is asked; at 100
        // or less the import starts without a question. A history size of 0 skips the question
        // altogether.
        const std::int64_t atMost = ImportUndoBytesAtMost(request);
        if (atMost > historyBytes && !dialogs_.Ask(this, LargeImportQuestion(atMost, historyBytes)))
            return;
    }
    // Started after the question, so the time the user takes to answer is not counted.
    QElapsedTimer clock;
    clock.start();
    // Clears what an earlier run left, so that no old status or reason stands beside a row during
    // this one.
    for (int i = 0; i < fileList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = fileList_->topLevelItem(i);
        item->setText(StatusColumn, ImportStatusText(ImportStatus::NotImported));
        for (int column = 0; column < fileList_->columnCount(); ++column)
            item->setToolTip(column, QString());
    }
    request.Folder = Utf8(searchedFolder_);
    request.ProgramDir = game_.ProgramDir;
    request.Backup = backupBox_->isChecked();
    // Read as a TGA is read everywhere else: TGAView = 1 cuts a half-body TGA and previews it.
    request.Pictures = ReadPictureOptions(game_.IniPath, TgaPreviewWriting::AsSet);
    runImport(request, ticked);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    showRowResults(request);
    dialogs_.MessageBox(this, summaryText(request, seconds), tr("提示"), MsgIcon::Information,
                        MsgButtons::Ok, MsgResult::Ok);
    // Set after every run that gets this far, whether or not rows failed, since some images may
    // have been replaced.
    needsReload_ = true;
}

// Each row's status, and on a row that failed or was imported without its backup, why, as the
// row's tooltip.
void ImportDialog::showRowResults(const ImportRequest& request) {
    // Bounded by the results as well, since a run may return fewer rows than the list has.
    for (int i = 0; i < fileList_->topLevelItemCount() && i < int(lastResult_.Rows.size()); ++i) {
        const ImportRowResult& result = lastResult_.Rows[std::size_t(i)];
        QTreeWidgetItem* item = fileList_->topLevelItem(i);
        item->setText(StatusColumn, ImportStatusText(result.Status));
        QString why;
        if (result.Status == ImportStatus::Failed)
            why = ImportRowFailureText(result, request.Rows[std::size_t(i)],
                                       request.Pictures.MaxPixels);
        else if (result.BackupMissed)
            why = ImportBackupMissedText(request.Rows[std::size_t(i)]);
        // Set on every column so that the reason appears wherever the pointer rests on the row. A
        // row without trouble gets an empty text, which removes its tooltip.
        for (int column = 0; column < fileList_->columnCount(); ++column)
            item->setToolTip(column, why);
    }
}

// Rows whose file was gone count as well: the count is of the ticked rows handled. Every
// failure is named with its reason, and every row imported without the backup asked for.
QString ImportDialog::summaryText(const ImportRequest& request, double seconds) const {
    // %n takes the count and picks the plural form; the seconds have three decimals, so 1.5 reads
    // "1.500".
    QString text =
        tr("已导入 %n 幅图像，总共花费 %1 秒。", nullptr, lastResult_.Done).arg(seconds, 0, 'f', 3);
    if (lastResult_.Failed > 0) {
        text += QStringLiteral("\n\n") + tr("其中 %n 幅导入失败：", nullptr, lastResult_.Failed);
        for (std::size_t i = 0; i < lastResult_.Rows.size(); ++i)
            if (lastResult_.Rows[i].Status == ImportStatus::Failed)
                text +=
                    QLatin1Char('\n') + ImportRowFailureText(lastResult_.Rows[i], request.Rows[i],
                                                             request.Pictures.MaxPixels);
    }
    // Lists rows that were imported but whose original was not backed up, apart from the failures
    // above.
    QStringList unsaved;
    for (std::size_t i = 0; i < lastResult_.Rows.size(); ++i)
        if (lastResult_.Rows[i].BackupMissed) unsaved << ImportBackupMissedText(request.Rows[i]);
    if (!unsaved.isEmpty()) text += QStringLiteral("\n\n") + unsaved.join(QLatin1Char('\n'));
    if (lastResult_.Error != ImportRunError::None)
        text += QStringLiteral("\n\n") + ImportFailureText(lastResult_, game_.ContainerPath);
    if (const QString unkept = UnkeptStepText(lastResult_.History); !unkept.isEmpty())
        text += QStringLiteral("\n\n") + unkept;
    return text;
}

// Locks the buttons, runs the import and unlocks them again. total is the number of ticked rows
// and must be above 0, since a range of 0 to 0 turns the progress bar into a busy indicator.
void ImportDialog::runImport(ImportRequest& request, int total) {
    // The window goes on handling events during the run: a second start would share lastResult_,
    // and a search would replace the items the results are matched to.
    startButton_->setEnabled(false);
    closeButton_->setEnabled(false);
    searchButton_->setEnabled(false);
    progressBar_->setRange(0, total);
    progressBar_->setValue(0);

    // What stepDone answers is passed back to ImportFiles as the callback's result.
    request.Progress = [this](const ImportProgress& step) {
        return stepDone(step.Done, step.Total);
    };
    // request is captured by reference and lastResult_ is read right afterwards, so this relies on
    // runOffWindowThread returning after the work has ended.
    runOffWindowThread([this, &request] { lastResult_ = ImportFiles(request); });

    // Fills the bar also when the run ended before its last row.
    progressBar_->setValue(progressBar_->maximum());
    startButton_->setEnabled(true);
    closeButton_->setEnabled(true);
    searchButton_->setEnabled(true);
}

// QProgressBar ignores a value above its maximum, so a larger one is cut down to keep the bar
// moving. The signal passes both numbers on unchanged.
void ImportDialog::showStep(int done, int total) {
    progressBar_->setValue(std::min(done, progressBar_->maximum()));
    emit importProgressed(done, total);
}

} // namespace visagist
