// The portraits as the main window's messages name them.
#pragma once

#include "game/LoadedGame.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace visagist {

// "半身像（类型编号：3）" and its siblings, as the display images' hints name them.
inline QString TypeCaption(PortraitType type) {
    switch (type) {
    case PortraitType::SmallHead:
        return QCoreApplication::translate("visagist::MainWindow", "小头像（类型编号：1）");
    case PortraitType::MicroHead:
        return QCoreApplication::translate("visagist::MainWindow", "微头像（类型编号：2）");
    case PortraitType::HalfBody:
        return QCoreApplication::translate("visagist::MainWindow", "半身像（类型编号：3）");
    case PortraitType::MediumHead:
        return QCoreApplication::translate("visagist::MainWindow", "中头像（类型编号：4）");
    }
    return QString::number(int(type));
}

} // namespace visagist
