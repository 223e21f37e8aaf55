#include "ui/PortraitListModel.h"

#include <QBrush>

namespace visagist {

int PortraitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int PortraitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant PortraitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const ListRow& row = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 1) return row.Number;
        if (index.column() == 2) return row.Name;
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0 && row.IconIndex >= 0 && row.IconIndex < int(pixmaps_.size()))
            return pixmaps_[std::size_t(row.IconIndex)];
        return {};
    case Qt::ForegroundRole:
        if (index.column() > 0 && TextColor) {
            const QColor color = TextColor(index.row());
            if (color.isValid()) return QBrush(color);
        }
        return {};
    default:
        return {};
    }
}

QVariant PortraitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 1) return QStringLiteral("编号");
    if (section == 2) return QStringLiteral("所有者");
    return QString();
}

Qt::ItemFlags PortraitListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void PortraitListModel::Clear() {
    beginResetModel();
    rows_.clear();
    icons_.clear();
    pixmaps_.clear();
    endResetModel();
}

void PortraitListModel::SetRows(std::vector<ListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void PortraitListModel::SetName(int row, const QString& name) {
    rows_[std::size_t(row)].Name = name;
    RowChanged(row);
}

void PortraitListModel::SetIconIndex(int row, int iconIndex) {
    rows_[std::size_t(row)].IconIndex = iconIndex;
    RowChanged(row);
}

int PortraitListModel::AddIcon(const QImage& icon) {
    icons_.push_back(icon);
    pixmaps_.push_back(QPixmap::fromImage(icon));
    return int(icons_.size()) - 1;
}

void PortraitListModel::ReplaceIcon(int index, const QImage& icon) {
    if (index < 0 || index >= int(icons_.size())) return;
    icons_[std::size_t(index)] = icon;
    pixmaps_[std::size_t(index)] = QPixmap::fromImage(icon);
    for (int row = 0; row < int(rows_.size()); ++row)
        if (rows_[std::size_t(row)].IconIndex == index) RowChanged(row);
}

void PortraitListModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, 2));
}

} // namespace visagist
