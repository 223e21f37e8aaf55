/*
 * Lets the user choose a folder from a tree or by typing its path, and allows OK only for a folder
 * that passes a test. The test returns the reason for a refusal, or an empty string to accept, and
 * that one string drives both the OK button and the message under the path. Tree and path field
 * mirror each other: SelectionChanged copies the tree's row into the field, PathEdited moves the
 * tree to a typed folder, and both end in UpdateOk. The text in the field is what the caller
 * receives.
 */
#include "ui/FolderPicker.h"

#include "common/FileUtil.h"
#include "game/ProgramPaths.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace visagist {

namespace {

// Stops at one character so that the root "/" survives; "/home/user//" becomes "/home/user".
QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

// Runs the picker modally and gives an empty string when it is cancelled, which callers must treat
// as no choice.
QString RunPicker(QWidget* owner, const QString& title, const QString& initialFolder,
                  FolderTest test) {
    FolderPicker picker(owner, title, initialFolder, std::move(test));
    if (picker.exec() != QDialog::Accepted) return {};
    return picker.SelectedFolder();
}

} // namespace

QString WhyNotExistingFolder(const QString& folder) {
    if (folder.isEmpty())
        return QCoreApplication::translate("visagist::FolderPicker", "请选择一个文件夹。");
    if (!DirectoryExists(ToNativeSeparators(folder.toStdString())))
        return QCoreApplication::translate("visagist::FolderPicker", "文件夹不存在。");
    return {};
}

// Existence is tested first, so a mistyped path is reported as missing and not as a folder without
// the game's container.
QString WhyNotGameFolder(const QString& folder) {
    if (QString why = WhyNotExistingFolder(folder); !why.isEmpty()) return why;
    if (!HoldsContainer(ToNativeSeparators(folder.toStdString())))
        return QCoreApplication::translate("visagist::FolderPicker",
                                           "此文件夹中没有 resfiles_01.bin，不是游戏所在目录。");
    return {};
}

bool GameFolderAccepts(const QString& folder) {
    return WhyNotGameFolder(folder).isEmpty();
}

bool ExistingFolderAccepts(const QString& folder) {
    return WhyNotExistingFolder(folder).isEmpty();
}

// The field, the reason label and the OK button must all exist before SelectFolder is called at
// the end, since it writes to each of them.
FolderPicker::FolderPicker(QWidget* owner, const QString& title, const QString& initialFolder,
                           FolderTest test)
    : QDialog(owner), test_(std::move(test)) {
    setWindowTitle(tr("浏览文件夹"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setWordWrap(true);
    layout->addWidget(label);

    model_ = new QFileSystemModel(this);
    // Hidden folders too: Wine prefixes and Steam libraries live in them.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    model_->setRootPath(QStringLiteral("/"));
    tree_ = new QTreeView(this);
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->header()->hide();
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(tree_, 1);

    path_ = new QLineEdit(this);
    layout->addWidget(path_);
    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("reasonLabel"));
    reason_->setWordWrap(true);
    layout->addWidget(reason_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setModel gives the tree a new selection model, so this connection has to come after it.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    // textEdited fires for the user's typing but not for setText, so a path copied from the tree
    // does not come back through PathEdited.
    connect(path_, &QLineEdit::textEdited, this, &FolderPicker::PathEdited);
    resize(420, 460);

    // The stored folder if it is still there, else where the user's files are; its row is
    // selected, so that the picker always shows where it is.
    const bool stored = ExistingFolderAccepts(WithoutTrailingSeparator(initialFolder));
    const QString start = stored ? initialFolder : QDir::homePath();
    SelectFolder(start);
    tree_->expand(model_->index(WithoutTrailingSeparator(QDir::cleanPath(start))));
}

// cleanPath resolves the dots, so "/home/a/../b/" becomes "/home/b". If the model has no index for
// the path, the tree stays where it is, but the field and the test still take the path.
void FolderPicker::SelectFolder(const QString& folder) {
    const QString path = WithoutTrailingSeparator(QDir::cleanPath(folder));
    const QModelIndex index = model_->index(path);
    if (index.isValid()) {
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
    path_->setText(path);
    UpdateOk(path);
}

void FolderPicker::SelectionChanged() {
    const QModelIndex index = tree_->currentIndex();
    if (!index.isValid()) return;
    const QString path = model_->filePath(index);
    path_->setText(path);
    UpdateOk(path);
}

void FolderPicker::PathEdited(const QString& text) {
    const QString path = WithoutTrailingSeparator(text);
    const QModelIndex index = model_->index(path);
    if (index.isValid() && ExistingFolderAccepts(path)) {
        // Without the blocker the move would run SelectionChanged, which rewrites the field during
        // typing: "/home/" would turn back into "/home", and the user could not go on to a
        // subfolder.
        const QSignalBlocker block(tree_->selectionModel());
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
    UpdateOk(path);
}

// A picker without a test keeps OK disabled and shows the general request to choose a folder.
void FolderPicker::UpdateOk(const QString& folder) {
    const QString why = test_ ? test_(folder) : tr("请选择一个文件夹。");
    ok_->setEnabled(why.isEmpty());
    reason_->setText(why);
}

QString FolderPicker::Reason() const {
    return reason_->text();
}

// Read from the field, not the tree, and stripped in the same way as the path PathEdited gave to
// the test.
QString FolderPicker::SelectedFolder() const {
    return WithoutTrailingSeparator(path_->text());
}

bool FolderPicker::OkEnabled() const {
    return ok_->isEnabled();
}

QString BrowseForGameFolder(QWidget* owner, const QString& title, const QString& initialFolder) {
    return RunPicker(owner, title, initialFolder, WhyNotGameFolder);
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder) {
    return RunPicker(owner, title, initialFolder, WhyNotExistingFolder);
}

} // namespace visagist
