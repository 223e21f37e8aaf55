#include "ui/MakerWindow.h"

#include "game/LoadedGame.h"

namespace visagist {

MakerWindow::MakerWindow(LoadedGame& game) : QWidget(nullptr, Qt::Window), game_(game) {
    setWindowTitle(QStringLiteral("图像编辑器"));
    resize(800, 600);
    setAttribute(Qt::WA_QuitOnClose, false); // closing the main window ends the program
}

} // namespace visagist
