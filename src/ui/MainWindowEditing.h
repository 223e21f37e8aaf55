// Texts shared by the editing commands of the main window.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace visagist {

// The image of a slot as the display images' hints name it: slot 2 is "半身像（类型编号：3）".
inline QString SlotCaption(int slot) {
    static const char* const captions[] = {"小头像（类型编号：1）", "微头像（类型编号：2）",
                                           "半身像（类型编号：3）", "中头像（类型编号：4）"};
    return slot >= 0 && slot < 4 ? QString::fromUtf8(captions[slot]) : QString::number(slot + 1);
}

// One line per slot, for the messages that list what could not be written.
inline QString SlotLines(const std::vector<int>& slotNumbers) {
    QStringList lines;
    for (int slot : slotNumbers)
        lines << SlotCaption(slot);
    return lines.join('\n');
}

} // namespace visagist
