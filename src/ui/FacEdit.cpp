#include "ui/FacEdit.h"

#include "ui/MainWindow.h"

namespace visagist {

TMakeFrm::TMakeFrm(TMainFrm& mainFrm) : QWidget(nullptr, Qt::Window), mainFrm_(mainFrm) {
    setWindowTitle(QStringLiteral("图像编辑器"));
    resize(800, 600);
    setAttribute(Qt::WA_QuitOnClose, false); // closing the main window ends the program
}

} // namespace visagist
