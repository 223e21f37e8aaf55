// The editing commands of the main window: replacing, restoring, deleting and swapping images,
// the mask options, the rebuild, the batch windows and the maker. Each handler is wired to its
// menu item or control; the bodies are filled in by the editing commands.
#include "ui/MainWindow.h"

#include "ui/PortraitImage.h"

namespace visagist {

void TMainFrm::N5Click() {}                       // "替换图像(&I)": write the pending pictures
void TMainFrm::Image1DblClick(TPortraitImage*) {} // place a picture from files
void TMainFrm::tSaveClick() {}                    // "还原图像(&S)"
void TMainFrm::D1Click() {}                       // "删除图像(&D)"
void TMainFrm::C3Click() {}                       // "交换到(&C)..."
void TMainFrm::T1Click() {}                       // "允许拖放交换图像(&T)"
void TMainFrm::Rebuild1Click() {}                 // "重建资源(&R)"
void TMainFrm::Build1Click() {}                   // "批量导出(&S)..."
void TMainFrm::N10Click() {}                      // "批量导入(&N)"
void TMainFrm::BITMAP1Click(int) {}               // export one entry, Tag 1 to 4 = file kind
void TMainFrm::Make1Click() {}                    // "制作图像(&M)..."
void TMainFrm::E1Click() {}                       // send the selected entry to the maker
void TMainFrm::F1Click() {}                       // the same from the Edit menu
void TMainFrm::mXuHuaClick() {}                   // "替换时套用蒙板(&P)"
void TMainFrm::lD1Click() {}                      // "使用默认蒙板(&D)"
void TMainFrm::U1Click() {}                       // "选择自设蒙板(&U)..."
void TMainFrm::V1Click() {}                       // "查看当前蒙板(&V)"

} // namespace visagist
