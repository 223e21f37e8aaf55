// visagist: the window program, one instance per user and display; --home DIR: its own folder.
#include "ui/AboutDialog.h"
#include "ui/MainWindow.h"
#include "ui/MakerWindow.h"
#include "ui/QtDialogService.h"
#include "ui/QtTranslations.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Visagist"));
    // The desktop's menu entry (visagist.desktop) and the icon theme's visagist icon, else the
    // icon the program carries.
    QGuiApplication::setDesktopFileName(QStringLiteral("visagist"));
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("visagist"), QIcon(QPixmap::fromImage(visagist::ProgramIcon()))));
    visagist::InstallQtTranslations(app);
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
