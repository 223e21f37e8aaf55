#include "ui/FolderPicker.h"

#include "common/FileUtil.h"
#include "game/ProgramPaths.h"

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

QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

QString RunPicker(QWidget* owner, const QString& title, const QString& initialFolder,
                  FolderTest test) {
    FolderPicker picker(owner, title, initialFolder, std::move(test));
    if (picker.exec() != QDialog::Accepted) return {};
    return picker.SelectedFolder();
}

} // namespace

bool GameFolderAccepts(const QString& folder) {
    return HoldsContainer(ToNativeSeparators(folder.toStdString()));
}

bool ExistingFolderAccepts(const QString& folder) {
    return !folder.isEmpty() && DirectoryExists(ToNativeSeparators(folder.toStdString()));
}

FolderPicker::FolderPicker(QWidget* owner, const QString& title, const QString& initialFolder,
                           FolderTest test)
    : QDialog(owner), test_(std::move(test)) {
    setWindowTitle(QStringLiteral("浏览文件夹"));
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

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    connect(path_, &QLineEdit::textEdited, this, &FolderPicker::PathEdited);
    resize(420, 460);

    UpdateOk({});
    if (!initialFolder.isEmpty()) {
        SelectFolder(initialFolder);
    } else {
        // Nothing selected, but the tree opens where the user's files are.
        const QModelIndex home = model_->index(QDir::homePath());
        tree_->expand(home);
        tree_->scrollTo(home);
    }
}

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
        const QSignalBlocker block(tree_->selectionModel());
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
    UpdateOk(path);
}

void FolderPicker::UpdateOk(const QString& folder) {
    ok_->setEnabled(!folder.isEmpty() && test_ && test_(folder));
}

QString FolderPicker::SelectedFolder() const {
    return WithoutTrailingSeparator(path_->text());
}

bool FolderPicker::OkEnabled() const {
    return ok_->isEnabled();
}

QString BrowseForGameFolder(QWidget* owner, const QString& title, const QString& initialFolder) {
    return RunPicker(owner, title, initialFolder, GameFolderAccepts);
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder) {
    return RunPicker(owner, title, initialFolder, ExistingFolderAccepts);
}

} // namespace visagist
