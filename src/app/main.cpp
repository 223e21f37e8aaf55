// visagist: the window program. One instance per user; --home DIR sets the program's folder.
#include "ui/AboutDialog.h"
#include "ui/MainWindow.h"
#include "ui/MakerWindow.h"
#include "ui/QtDialogService.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Visagist"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(visagist::ProgramIcon())));
    QCommandLineParser parser;
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("The program's folder."),
                                  QStringLiteral("DIR"));
    parser.addOption(home);
    parser.addHelpOption();
    parser.process(app);

    visagist::SingleInstance instance(visagist::SingleInstance::DefaultServerName());
    if (!instance.Claim()) return 0;

    visagist::QtDialogService dialogs;
    visagist::MainWindow mainWindow(dialogs, parser.value(home));
    visagist::MakerWindow makerWindow(mainWindow.game(), dialogs);
    visagist::ConnectMaker(mainWindow, makerWindow);
    QObject::connect(&instance, &visagist::SingleInstance::ActivationRequested, &mainWindow, [&] {
        mainWindow.showNormal();
        mainWindow.raise();
        mainWindow.activateWindow();
    });
    mainWindow.show();
    return QApplication::exec();
}
