/*
 * Drives a batch export of portrait pictures from a game container, and the export of a single
 * entry. In the window the entry list's check marks are the working state: a change to them ends
 * in countCheckedLines, whose count feeds the title and the length of the progress bar.
 * startExport validates the choices, exportOptions turns the controls into plain data, and
 * runExport hands that data to the export engine off the window thread. The outcome comes back in
 * lastResult_, and SummaryText words it. Folder, types and file kind are kept in the ini file
 * between runs; the size and names choices are not.
 */
#include "ui/ExportDialog.h"

#include "common/FileUtil.h"
#include "common/ProgramSettings.h"
#include "game/Container.h"
#include "game/PictureSettings.h"
#include "imaging/ImageFiles.h"
#include "text/NameOverlay.h"
#include "text/QtBitmap.h"
#include "ui/ErrorText.h"
#include "ui/ImageFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace visagist {

namespace {

constexpr int EntryRole = Qt::UserRole;     // the line's entry number
constexpr int OwnerRole = Qt::UserRole + 1; // its owner name

// A type's check box caption: its name and the size it is exported at, "小头像（48×60）".
QString TypeSizeCaption(PortraitType type, ExportSize size) {
    // Indexed by SlotOf(type), so the order of the names must follow the slots. The strings are
    // just marked for translation here; the lookup below runs on each call and must use the same
    // context string, or no translation is found.
    static constexpr std::array<const char*, 4> Names{
        QT_TRANSLATE_NOOP("visagist::ExportDialog", "小头像"),
        QT_TRANSLATE_NOOP("visagist::ExportDialog", "微头像"),
        QT_TRANSLATE_NOOP("visagist::ExportDialog", "半身像"),
        QT_TRANSLATE_NOOP("visagist::ExportDialog", "中头像")};
    const PictureSize picture = ExportPictureSize(int(type), size);
    return QCoreApplication::translate("visagist::ExportDialog", "%1（%2×%3）")
        .arg(
            QCoreApplication::translate("visagist::ExportDialog", Names[std::size_t(SlotOf(type))]))
        .arg(picture.Width)
        .arg(picture.Height);
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The closing message: the files written, then what was left out and why, each image or file
// on a line of its own.
QString SummaryText(const ExportResult& result, const std::string& containerPath) {
    // Each part after the first puts a blank line in front of itself. When nothing precedes it,
    // the trim at the end drops that gap, and a run with nothing to report gives an empty string,
    // which both callers test before appending it.
    QString text;
    if (result.Cancelled)
        text += QCoreApplication::translate("visagist::ExportDialog", "导出已取消。");
    if (!result.Skipped.empty())
        text +=
            QStringLiteral("\n\n") +
            QCoreApplication::translate("visagist::ExportDialog", "%n 幅空白图像没有内容，未导出。",
                                        nullptr, int(result.Skipped.size()));
    if (!result.Unreadable.empty()) {
        text += QStringLiteral("\n\n") +
                QCoreApplication::translate("visagist::ExportDialog",
                                            "%n 幅图像无法从资源文件读取，已跳过：", nullptr,
                                            int(result.Unreadable.size()));
        for (const ExportProblem& problem : result.Unreadable)
            text += QLatin1Char('\n') + ExportFailureText(problem);
    }
    if (result.Error != ExportRunError::None)
        text += QStringLiteral("\n\n") + ExportFailureText(result, containerPath);
    if (!result.Failed.empty()) {
        text += QStringLiteral("\n\n") +
                QCoreApplication::translate("visagist::ExportDialog", "其中 %n 个文件未能写入：",
                                            nullptr, int(result.Failed.size()));
        for (const ExportProblem& problem : result.Failed)
            text += QLatin1Char('\n') + ExportFailureText(problem);
    }
    return text.trimmed();
}

} // namespace

// The controls must exist before the stored settings are put into them, and the list is filled
// last but one because filling it already draws the preview and the title. Both references are
// kept, so the game and the dialog service must outlive the window.
ExportDialog::ExportDialog(const LoadedGame& game, DialogService& dialogs, QWidget* parent)
    : BatchDialog(parent), game_(game), dialogs_(dialogs) {
    setWindowTitle(tr("批量导出图像"));
    createControls();

    // The folder name is appended directly, so ProgramDir has to end in a separator.
    const std::string defaultFolder = game_.ProgramDir + "Faces/";
    showFolder(Text(
        ToNativeSeparators(ReadSetting(game_.IniPath, settings::ExportFolder, defaultFolder))));
    // A mask with a bit for each type, the same form in which startExport stores it.
    const std::int32_t types = ReadSetting(game_.IniPath, settings::ExportTypes);
    for (PortraitType type : PortraitTypes)
        typeBox(type)->setChecked(types & ExportTypeBit(int(type)));
    // The stored value is an index into the kind list. One outside it, such as -1 or the list's
    // own size, becomes 0; otherwise the combo box would have no current line and exportOptions
    // would cast -1 to an ExportKind.
    int kind = ReadSetting(game_.IniPath, settings::ExportFormat);
    kindChoice_->setCurrentIndex(kind < 0 || kind >= int(ImageKindCaptions.size()) ? 0 : kind);

    fillEntryList();
    // createControls connects the size box after adding its lines, so no signal has set the
    // captions yet and the type boxes are still without text.
    applySizeCaptions();
}

ExportDialog::~ExportDialog() = default;

// Creates the widgets, connects them and lays them out; their values come from the constructor
// afterwards. The widgets belong to their Qt parents, so the member pointers own nothing.
void ExportDialog::createControls() {
    entryList_ = new QListWidget(this);
    entryList_->setObjectName(QStringLiteral("entryList"));
    entryList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every line as tall as the first, whatever script its name is in.
    entryList_->setUniformItemSizes(true);
    entryList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view receives its mouse events on the viewport, not on the list widget itself, so
    // the drag handling in eventFilter has to watch the viewport.
    entryList_->viewport()->installEventFilter(this);
    connect(entryList_, &QListWidget::currentRowChanged, this, &ExportDialog::showPreview);
    connect(entryList_, &QListWidget::itemChanged, this, &ExportDialog::countCheckedLines);
    connect(entryList_, &QListWidget::itemDoubleClicked, this, &ExportDialog::flipCurrentLine);
    // The position arrives in viewport coordinates and is mapped from there. listMenu_ is read
    // when the menu is asked for, so it may be assigned after this connection is made.
    connect(entryList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        listMenu_->popup(entryList_->viewport()->mapToGlobal(position));
    });

    listMenu_ = createCheckMenu();

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("preview"));
    constexpr VisibleSize SmallHeadShown = VisibleSizeOf(PortraitType::SmallHead);
    preview_->setFixedSize(SmallHeadShown.Width, SmallHeadShown.Height);

    auto* typeGroup = new QGroupBox(tr("头像类型"), this);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    // In the window's order: half-body, medium head, small head, micro head.
    for (PortraitType type : {PortraitType::HalfBody, PortraitType::MediumHead,
                              PortraitType::SmallHead, PortraitType::MicroHead}) {
        auto* box = new QCheckBox(typeGroup);
        box->setObjectName(QStringLiteral("typeBox%1").arg(int(type)));
        // Stored by slot, not in display order, so typeBox finds the right box whatever order the
        // loop uses.
        typeBoxes_[std::size_t(SlotOf(type))] = box;
        typeLayout->addWidget(box);
    }

    auto* sizeGroup = new QGroupBox(tr("图像大小"), this);
    sizeChoice_ = new QComboBox(sizeGroup);
    sizeChoice_->setObjectName(QStringLiteral("sizeChoice"));
    // The order matters: applySizeCaptions and exportOptions take index 1 as the texture size and
    // anything else as the visible size.
    sizeChoice_->addItems({tr("最适合大小"), tr("原始大小")});
    (new QVBoxLayout(sizeGroup))->addWidget(sizeChoice_);
    connect(sizeChoice_, &QComboBox::currentIndexChanged, this, &ExportDialog::applySizeCaptions);

    auto* kindGroup = new QGroupBox(tr("文件类型"), this);
    kindChoice_ = new QComboBox(kindGroup);
    kindChoice_->setObjectName(QStringLiteral("kindChoice"));
    // The lines are added in the order of ImageKindCaptions, and the index is used directly as the
    // ExportKind and as the stored setting. Reordering the captions would change the meaning of
    // both.
    for (std::size_t kind = 0; kind < ImageKindCaptions.size(); ++kind)
        kindChoice_->addItem(ImageKindCaption(kind));
    (new QVBoxLayout(kindGroup))->addWidget(kindChoice_);

    auto* folderGroup = new QGroupBox(tr("输出位置"), this);
    folderField_ = new QLineEdit(folderGroup);
    folderField_->setObjectName(QStringLiteral("folderField"));
    // Read-only, so a new folder comes through chooseFolder, which also stores it.
    folderField_->setReadOnly(true);
    folderButton_ = new QPushButton(QStringLiteral("..."), folderGroup);
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    connect(folderButton_, &QPushButton::clicked, this, &ExportDialog::chooseFolder);
    auto* folderLayout = new QHBoxLayout(folderGroup);
    folderLayout->addWidget(folderField_);
    folderLayout->addWidget(folderButton_);

    namesBox_ = new QCheckBox(tr("在半身像上显示姓名"), this);
    namesBox_->setObjectName(QStringLiteral("namesBox"));
    startButton_ = new QPushButton(tr("开始"), this);
    startButton_->setObjectName(QStringLiteral("startButton"));
    connect(startButton_, &QPushButton::clicked, this, &ExportDialog::startExport);
    closeButton_ = new QPushButton(tr("返回"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton_, &QPushButton::clicked, this, &ExportDialog::reject);
    stopButton_ = new QPushButton(tr("取消"), this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    stopButton_->hide();
    connect(stopButton_, &QPushButton::clicked, this, &ExportDialog::stopExport);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    // Its room is kept while it is hidden: the window does not change size when a run starts.
    QSizePolicy barPolicy = progressBar_->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    progressBar_->setSizePolicy(barPolicy);
    progressBar_->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(preview_, 0, Qt::AlignHCenter);
    side->addWidget(typeGroup);
    side->addWidget(sizeGroup);
    side->addWidget(kindGroup);
    side->addWidget(folderGroup);
    side->addWidget(namesBox_);
    side->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton_);
    buttons->addWidget(closeButton_);
    side->addLayout(buttons);
    auto* top = new QHBoxLayout;
    top->addWidget(entryList_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* running = new QHBoxLayout;
    running->addWidget(progressBar_, 1);
    running->addWidget(stopButton_);
    // As with the bar, the hidden button keeps its room, so the window keeps its layout when a run
    // starts or ends.
    QSizePolicy stopPolicy = stopButton_->sizePolicy();
    stopPolicy.setRetainSizeWhenHidden(true);
    stopButton_->setSizePolicy(stopPolicy);
    layout->addLayout(running);
}

void ExportDialog::fillEntryList() {
    {
        // Without the blocker each new check state would signal itemChanged and recount the whole
        // list, and the current row could trigger previews while the list is half filled. The
        // inner scope ends the block before the first row is selected.
        const QSignalBlocker blocker(entryList_);
        entryList_->clear();
        for (int row = 0; row < game_.RowCount(); ++row) {
            const GameRow& gameRow = game_.Row(row);
            // The entry number is padded to four digits, so entry 12 starts with "0012_". Passing
            // the list as parent appends the item and gives the list ownership of it.
            auto* item = new QListWidgetItem(QStringLiteral("%1_%2")
                                                 .arg(gameRow.Entry, 4, 10, QChar('0'))
                                                 .arg(Text(gameRow.Name)),
                                             entryList_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(EntryRole, gameRow.Entry);
            // The name given to the export is trimmed, while the line above shows it as it is
            // stored.
            item->setData(OwnerRole, Text(gameRow.Name).trimmed());
        }
    }
    if (entryList_->count() > 0) {
        entryList_->setCurrentRow(0);
        entryList_->item(0)->setSelected(true);
    }
    // Selecting the first row signals a preview by itself; this call also covers an empty list,
    // where no row change is signalled and the preview has to be cleared.
    showPreview();
    startButton_->setEnabled(entryList_->count() > 0);
    checkedCount_ = 0;
    updateCaption();
}

// The picture is cleared first, so each early return (no current line, entry not located, bitmap
// not readable) leaves an empty preview and not the previous entry's head.
void ExportDialog::showPreview() {
    preview_->clear();
    const QListWidgetItem* item = entryList_->currentItem();
    if (!item) return;
    const std::optional<LocatedImage> located =
        LocateSlot(game_.ContainerPath, 0, item->data(EntryRole).toInt());
    if (!located) return;
    const Bitmap smallHead = ReadSlotBitmap(game_.ContainerPath, located->ImageOffset);
    if (smallHead.Empty()) return;
    // As stored, alpha not applied; the visible part shows.
    const VisibleSize shown = VisibleSizeOf(PortraitType::SmallHead);
    preview_->setPixmap(
        QPixmap::fromImage(ToOpaqueImage(smallHead).copy(0, 0, shown.Width, shown.Height)));
}

void ExportDialog::updateCaption() {
    setWindowTitle(tr("导出图像 (%1 / %2)").arg(checkedCount_).arg(entryList_->count()));
}

// Recounts from scratch because itemChanged reports that an item changed, not what its check state
// was before. A running total could drift; a recount cannot.
void ExportDialog::countCheckedLines() {
    int checked = 0;
    for (int line = 0; line < entryList_->count(); ++line)
        if (entryList_->item(line)->checkState() == Qt::Checked) ++checked;
    checkedCount_ = checked;
    updateCaption();
}

// Acts on the current line, not on the item passed by the double-click signal. Changing the state
// signals itemChanged, which brings the count up to date.
void ExportDialog::flipCurrentLine() {
    QListWidgetItem* item = entryList_->currentItem();
    if (!item) return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Sets an inclusive range. The caller must pass lines that exist, with first not above last, since
// item() gives null outside the list. Signals are held back so that a range of 500 lines costs one
// recount at the end, not 500.
void ExportDialog::setLines(int first, int last, bool checked) {
    {
        const QSignalBlocker blocker(entryList_);
        for (int line = first; line <= last; ++line)
            entryList_->item(line)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    entryList_->viewport()->update();
    countCheckedLines();
}

// With highlightedOnly the selected lines are set, otherwise the whole list. An empty list is left
// alone, as it has no valid range to pass to setLines.
void ExportDialog::setChecks(bool highlightedOnly, bool checked) {
    if (!highlightedOnly) {
        if (entryList_->count() > 0) setLines(0, entryList_->count() - 1, checked);
        return;
    }
    // The blocker silences the list's own signals, not this direct call of countCheckedLines, so
    // the title still follows the change.
    const QSignalBlocker blocker(entryList_);
    for (QListWidgetItem* item : entryList_->selectedItems())
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    countCheckedLines();
}

// Notes the pressed line and compares it with the line of the release. The event is passed on
// afterwards in either case, so the list's own selection and check box handling still take place.
// Nothing is noted or changed while an export runs.
bool ExportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entryList_->viewport() && !running()) {
        // A press on one line and a release on another set the lines between them, both
        // included, to the opposite of the pressed line's former state.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QListWidgetItem* item = entryList_->itemAt(mouse->position().toPoint());
                pressedLine_ = item ? entryList_->row(item) : -1;
                // The filter sees the press before the list does, so this is the state before the
                // click had any effect.
                pressedWasChecked_ = item && item->checkState() == Qt::Checked;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QListWidgetItem* item = entryList_->itemAt(mouse->position().toPoint());
                const int released = item ? entryList_->row(item) : -1;
                if (pressedLine_ >= 0 && released >= 0 && released != pressedLine_)
                    setLines(std::min(pressedLine_, released), std::max(pressedLine_, released),
                             !pressedWasChecked_);
                pressedLine_ = -1;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rewrites the captions of the type boxes, since the exported width and height they show depend on
// the size choice.
void ExportDialog::applySizeCaptions() {
    const ExportSize size =
        sizeChoice_->currentIndex() == 1 ? ExportSize::Texture : ExportSize::Visible;
    for (PortraitType type : PortraitTypes)
        typeBox(type)->setText(TypeSizeCaption(type, size));
}

void ExportDialog::chooseFolder() {
    const QString folder =
        dialogs_.BrowseForFolder(this, tr("请选择一个文件夹"), folderField_->text());
    // An empty answer means no folder was chosen, and both the field and the setting stay as they
    // were.
    if (folder.isEmpty()) return;
    showFolder(folder);
    // The folder is already shown at this point, so if storing it fails it still serves for this
    // window and is just not remembered.
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::ExportFolder, folder.toStdString());
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));
}

void ExportDialog::showFolder(const QString& folder) {
    // The start of the path shows; the whole path is the tooltip.
    folderField_->setText(folder);
    folderField_->setCursorPosition(0);
    folderField_->setToolTip(folder);
}

// Copies everything the export needs out of the widgets before the run, because widgets may not be
// touched from other threads. Picture and name settings are read from the ini file here, so a
// change to them counts from the next run on.
ExportOptions ExportDialog::exportOptions(unsigned types) const {
    ExportOptions options;
    options.ContainerPath = game_.ContainerPath;
    for (int line = 0; line < entryList_->count(); ++line) {
        const QListWidgetItem* item = entryList_->item(line);
        if (item->checkState() == Qt::Checked)
            options.Rows.push_back(
                {item->data(EntryRole).toInt(), item->data(OwnerRole).toString().toStdString()});
    }
    options.Types = types;
    options.Size = sizeChoice_->currentIndex() == 1 ? ExportSize::Texture : ExportSize::Visible;
    options.Kind = ExportKind(kindChoice_->currentIndex());
    options.OutputDir = ToNativeSeparators(folderField_->text().toStdString());
    options.Pictures = ReadPictureOptions(game_.IniPath, TgaPreviewWriting::Never);
    if (namesBox_->isChecked()) {
        const NameStyle style = ReadNameStyle(game_.IniPath);
        // The style is captured by value, as the function is called after this method has
        // returned. With the box unchecked DrawName stays unset.
        options.DrawName = [style](Bitmap& halfBody, const std::string& owner) {
            WriteText(halfBody, QString::fromStdString(owner), style);
        };
    }
    return options;
}

// Checks folder, types and rows in that order and stops at the first refusal. The types are stored
// before the rows are checked, so a refused run without checked entries still remembers them. A
// failure to store the types ends the attempt, while a failure to store the file kind, after the
// run, is reported and the summary still follows.
void ExportDialog::startExport() {
    // Refused before anything starts, in the words of a refused export.
    const auto showRefusal = [this](ExportRunError error) {
        ExportResult refused;
        refused.Error = error;
        dialogs_.ShowError(this, ExportFailureText(refused, game_.ContainerPath));
    };
    const QString folder = folderField_->text();
    if (!DirectoryExists(ToNativeSeparators(folder.toStdString()))) {
        showRefusal(ExportRunError::NoOutputFolder);
        return;
    }
    unsigned types = 0;
    int typeCount = 0;
    for (PortraitType type : PortraitTypes) {
        if (!typeBox(type)->isChecked()) continue;
        types |= ExportTypeBit(int(type));
        ++typeCount;
    }
    // No type is no choice worth keeping: the stored types stay as they were.
    if (typeCount == 0) {
        showRefusal(ExportRunError::NoTypes);
        return;
    }
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::ExportTypes, std::int32_t(types));
        !stored.Ok()) {
        dialogs_.ShowError(this, SettingsFailureText(stored));
        return;
    }
    if (checkedCount_ == 0) {
        showRefusal(ExportRunError::NoRows);
        return;
    }

    QElapsedTimer clock;
    clock.start();
    // checkedCount_ serves as the total and has to equal the number of rows exportOptions
    // collects; the recount after each change of check marks keeps the two equal.
    runExport(exportOptions(types), checkedCount_);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (const SettingsResult stored =
            WriteSetting(game_.IniPath, settings::ExportFormat, kindChoice_->currentIndex());
        !stored.Ok())
        dialogs_.ShowError(this, SettingsFailureText(stored));

    QString text =
        tr("已导出 %n 幅图像，总共花费 %1 秒。", nullptr, int(lastResult_.Written.size()))
            .arg(seconds, 0, 'f', 3);
    if (const QString more = SummaryText(lastResult_, game_.ContainerPath); !more.isEmpty())
        text += QStringLiteral("\n\n") + more;
    dialogs_.MessageBox(this, text, tr("提示"), MsgIcon::None, MsgButtons::Ok, MsgResult::Ok);
    // A close requested during the run is carried out here, after the summary has been shown.
    if (closeAfterRun()) close();
}

void ExportDialog::stopExport() {
    if (running()) requestStop();
}

bool ExportDialog::confirmStopOnClose() {
    return dialogs_.Ask(this, tr("导出尚未完成，是否取消导出？"));
}

// Shows the running state, runs the export and restores the buttons to what they were. The buttons
// are disabled first because the window keeps handling events meanwhile, and a second start would
// overlap the first.
void ExportDialog::runExport(ExportOptions options, int total) {
    const bool startWasEnabled = startButton_->isEnabled();
    const bool closeWasEnabled = closeButton_->isEnabled();
    startButton_->setEnabled(false);
    closeButton_->setEnabled(false);
    // For 5 entries the range is 0 to 4. For a single entry it is 0 to 0, which Qt shows as a busy
    // bar without a value.
    progressBar_->setRange(0, std::max(0, total - 1));
    progressBar_->setValue(0);
    progressBar_->show();
    stopButton_->show();

    options.Progress = [this](int done, int entries) { return stepDone(done, entries); };
    // This relies on the call returning after the work is done: options is captured by reference,
    // and startExport reads lastResult_ straight afterwards.
    runOffWindowThread([this, &options] { lastResult_ = ExportPortraits(options); });

    progressBar_->setValue(progressBar_->maximum());
    startButton_->setEnabled(startWasEnabled);
    closeButton_->setEnabled(closeWasEnabled);
    progressBar_->hide();
    stopButton_->hide();
}

void ExportDialog::showStep(int done, int total) {
    // QProgressBar ignores a value beyond its maximum, so a count of 5 with a maximum of 4 is cut
    // to 4. The signal carries the uncut count.
    progressBar_->setValue(std::min(done, progressBar_->maximum()));
    emit exportProgressed(done, total);
}

void ExportEntryImages(const LoadedGame& game, int row, ExportKind kind, DialogService& dialogs,
                       QWidget* owner) {
    if (row < 0 || row >= game.RowCount()) return;
    const GameRow& gameRow = game.Row(row);
    const std::optional<LocatedImage> located = LocateSlot(game.ContainerPath, 0, gameRow.Entry);
    // Returns before the folder is created, so an entry with nothing to export leaves no trace on
    // disk.
    if (!located || IsBlank(*located)) return;
    const std::string folder = game.ProgramDir + "Faces/";
    if (const IoResult made = EnsureFolder(folder); !made.Ok()) {
        dialogs.ShowError(owner,
                          IoFailureText(made, QCoreApplication::translate("visagist::ExportDialog",
                                                                          "无法创建文件夹")));
        return;
    }

    ExportOptions options;
    options.ContainerPath = game.ContainerPath;
    options.Rows = {{gameRow.Entry, gameRow.Name}};
    options.Types = 15;
    options.Size = ExportSize::Texture;
    options.Kind = kind;
    options.OutputDir = folder;
    options.Pictures = ReadPictureOptions(game.IniPath, TgaPreviewWriting::Never);
    options.Jobs = 1;
    // Called directly and without a Progress function, so the caller waits here until the export
    // is finished.
    const ExportResult result = ExportPortraits(options);

    QString text =
        QCoreApplication::translate("visagist::ExportDialog", "文件保存为：") + QLatin1Char('\n');
    // The paths are worked out from entry, name and type, not taken from the result; what was left
    // out or failed is told by the summary that follows.
    for (PortraitType type : PortraitTypes)
        text += QStringLiteral("\n    ") +
                Text(folder + ExportFileName(gameRow.Entry, gameRow.Name, int(type), kind));
    if (const QString more = SummaryText(result, game.ContainerPath); !more.isEmpty())
        text += QStringLiteral("\n\n") + more;
    dialogs.MessageBox(owner, text, QCoreApplication::translate("visagist::ExportDialog", "提示"),
                       MsgIcon::None, MsgButtons::Ok, MsgResult::Ok);
}

} // namespace visagist
