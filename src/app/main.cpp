// visagist: the window program, one instance per user and display; --home DIR: its own folder.
// Pictures named on the command line ("Open with") open in the maker, of this instance or of the
// one already running.
#include "common/ProgramSettings.h"
#include "game/ProgramPaths.h"
#include "text/NameOverlay.h"
#include "ui/AboutDialog.h"
#include "ui/MainWindow.h"
#include "ui/MakerWindow.h"
#include "ui/QtDialogService.h"
#include "ui/SingleInstance.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Visagist"));
    // The desktop's menu entry (visagist.desktop) and the icon theme's visagist icon, else the
    // icon the program carries.
    QGuiApplication::setDesktopFileName(QStringLiteral("visagist"));
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("visagist"), QIcon(QPixmap::fromImage(visagist::ProgramIcon()))));
    QCommandLineParser parser;
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("The program's folder."),
                                  QStringLiteral("DIR"));
    parser.addOption(home);
    parser.addPositionalArgument(QStringLiteral("picture"),
                                 QStringLiteral("A picture to open in the portrait maker."),
                                 QStringLiteral("[PICTURE...]"));
    parser.addHelpOption();
    parser.process(app);
    // The language: the setting in the program's folder, else the desktop's.
    const std::string programDir = visagist::ResolveProgramDir(parser.value(home).toStdString());
    const std::string iniPath = programDir + "visagist.Ini";
    visagist::InstallTranslations(
        app,
        visagist::ChooseLanguage(
            QString::fromStdString(visagist::ReadSetting(iniPath, visagist::settings::Language)),
            QLocale::system()),
        QString::fromStdString(visagist::FindShippedFile(programDir, visagist::ExecutableDir(),
                                                         visagist::EnglishTranslationFile)));
    QStringList pictures;
    for (const QString& argument : parser.positionalArguments())
        pictures << QFileInfo(argument).absoluteFilePath();

    visagist::SingleInstance instance(visagist::SingleInstance::DefaultServerName());
    if (!instance.Claim(pictures)) return 0;

    visagist::QtDialogService dialogs;
    visagist::MainWindow mainWindow(dialogs, parser.value(home));
    visagist::MakerWindow makerWindow(mainWindow.game(), dialogs);
    visagist::ConnectMaker(mainWindow, makerWindow);
    QObject::connect(&instance, &visagist::SingleInstance::ActivationRequested, &mainWindow, [&] {
        mainWindow.showNormal();
        mainWindow.raise();
        mainWindow.activateWindow();
    });
    QObject::connect(&instance, &visagist::SingleInstance::OpenRequested, &makerWindow,
                     &visagist::MakerWindow::openPictureFile);
    mainWindow.show();
    // Once the window is on the screen: the wait cursor and the name font are made ready, so
    // that the first load and the first preview after a click do not wait for them, and a game
    // whose folder is known is loaded.
    mainWindow.runAfterFirstFrame([&mainWindow] {
        mainWindow.prepareBusyCursor();
        const std::string& iniPath = mainWindow.game().IniPath;
        if (visagist::ReadSetting(iniPath, visagist::settings::ShowOwnerName))
            visagist::PrepareNameFont(iniPath);
        mainWindow.loadKnownGame();
    });
    for (const QString& picture : pictures)
        makerWindow.openPictureFile(picture);
    return QApplication::exec();
}
