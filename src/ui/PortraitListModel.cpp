/*
 * Serves the loaded game's rows to a Qt view as a table of three columns. The rows are not copied:
 * data reads the game on each call, so code that changes the game must report it through reload,
 * rowChanged or iconChanged. Only the icons are cached, filled by rowIcon when first shown.
 */
#include "ui/PortraitListModel.h"

#include "game/LoadedGame.h"
#include "text/QtBitmap.h"

#include <QBrush>

namespace visagist {

PortraitListModel::PortraitListModel(const LoadedGame& game, QObject* parent)
    : QAbstractTableModel(parent), game_(game) {}

int PortraitListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : game_.RowCount();
}

int PortraitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant PortraitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= game_.RowCount()) return {};
    const GameRow& row = game_.Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 1) return QString::number(row.Entry);
        if (index.column() == 2) return QString::fromStdString(row.Name);
        return {};
    case Qt::DecorationRole:
        // rowIcon indexes its cache unchecked and relies on this range test; a row with an index
        // outside it shows no icon.
        if (index.column() == 0 && row.IconIndex >= 0 && row.IconIndex < game_.IconCount())
            return rowIcon(row.IconIndex);
        return {};
    case Qt::ForegroundRole:
        if (index.column() > 0 && textColor) {
            const QColor color = textColor(index.row());
            if (color.isValid()) return QBrush(color);
        }
        return {};
    default:
        return {};
    }
}

QVariant PortraitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 1) return tr("编号");
    if (section == 2) return tr("所有者");
    return QString();
}

Qt::ItemFlags PortraitListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void PortraitListModel::reload() {
    beginResetModel();
    // Cleared inside the reset, since the icon indexes may mean other pictures in the new rows.
    icons_.clear();
    endResetModel();
}

void PortraitListModel::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, 2));
}

void PortraitListModel::iconChanged(int iconIndex) {
    // The cache may still be shorter than the index when no icon has been shown yet; then there is
    // nothing to drop. A null icon makes rowIcon build it again.
    if (std::size_t(iconIndex) < icons_.size()) icons_[std::size_t(iconIndex)] = QIcon();
    for (int row = 0; row < game_.RowCount(); ++row)
        if (game_.Row(row).IconIndex == iconIndex) rowChanged(row);
}

const QIcon& PortraitListModel::rowIcon(int index) const {
    if (icons_.size() < std::size_t(game_.IconCount()))
        icons_.resize(std::size_t(game_.IconCount()));
    QIcon& icon = icons_[std::size_t(index)];
    if (icon.isNull()) {
        const QPixmap picture = QPixmap::fromImage(ToOpaqueImage(game_.Icon(index)));
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(picture, QIcon::Selected);
    }
    return icon;
}

} // namespace visagist
