// The main window's portrait list shown from the loaded game's rows: icon, number "编号" and
// owner "所有者". The text colour of a row is asked for at every redraw.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>
#include <vector>

namespace visagist {

class LoadedGame;

class PortraitListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PortraitListModel(const LoadedGame& game, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // After the game's rows were replaced.
    void reload();
    // After a row's name or icon changed.
    void rowChanged(int row);
    // After an icon's picture changed: every row showing it is redrawn.
    void iconChanged(int index);

    // The text colour of a row's cells; an invalid colour keeps the list's own.
    std::function<QColor(int row)> textColor;

private:
    // The row icon, the same picture when the row is selected (not tinted by the selection).
    const QIcon& rowIcon(int index) const;

    const LoadedGame& game_;
    mutable std::vector<QIcon> icons_; // by icon index, made when first shown
};

} // namespace visagist
