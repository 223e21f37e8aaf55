// The rows of the main window's portrait list (number, owner name, icon index) and its icon
// store ImageList1. The text colour of a row is asked for at every redraw.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

namespace visagist {

struct ListRow {
    QString Number;    // column 1 "编号": the entry number in decimal
    QString Name;      // column 2 "所有者"
    int IconIndex = 0; // into the icon store; 0 is the black square of a blank entry
};

class PortraitListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Empties the rows and the icon store.
    void Clear();
    void SetRows(std::vector<ListRow> rows);
    const ListRow& Row(int row) const { return rows_[std::size_t(row)]; }
    void SetName(int row, const QString& name);
    void SetIconIndex(int row, int iconIndex);

    // The icon store: 32 × 32 pictures shown without alpha.
    int AddIcon(const QImage& icon); // returns its index
    void ReplaceIcon(int index, const QImage& icon);
    int IconCount() const { return int(icons_.size()); }
    const QImage& Icon(int index) const { return icons_[std::size_t(index)]; }

    // The text colour of a row's cells; an invalid colour keeps the list's own.
    std::function<QColor(int row)> TextColor;

private:
    void RowChanged(int row);

    std::vector<ListRow> rows_;
    std::vector<QImage> icons_;
    std::vector<QPixmap> pixmaps_;
};

} // namespace visagist
