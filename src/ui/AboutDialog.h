// The about box: the program's icon and name, and on two tabs the version details of the
// program and of the game's executable.
#pragma once

#include "game/VersionInfo.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace visagist {

class DialogService;

// The names of 52 code pages; "" for any other number.
QString CodePageName(int codePage);
// A Windows language identifier (2052, 1028, 1041 …) named in the display locale ("zh_CN",
// "en_US" …) from the locale database; an unknown identifier is named as an undetermined
// language.
QString LanguageDisplayName(int languageId, const QString& displayLocale);
// A locale ("zh_CN") named in the display locale.
QString LocaleDisplayName(const QString& locale, const QString& displayLocale);
// The user's locale ("zh_CN"); "en_US" for the C locale.
QString UserLocaleName();

// Our own executable carries no Windows version record: its details come from the build.
VersionInfo ProgramVersionInfo();
// The eight lines of the memo for an executable's details; path is the executable's path.
QStringList VersionLines(const VersionInfo& info, const QString& path,
                         const QString& displayLocale);

// The program's icon (data/visagist.png, built into the program).
QImage ProgramIcon();

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // gameExePath: GameDir + GameExeName, or "" before a game was loaded.
    AboutDialog(QWidget* owner, DialogService& dialogs, std::string gameExePath,
                std::string programDir);

    QLabel* iconLabel;
    QLabel* nameLabel;
    QTabBar* tabs;
    QPlainTextEdit* details;
    QPushButton* helpButton; // "帮助(&H)"
    QPushButton* okButton;   // "确定(&O)"

    void showTabDetails();
    // Grows the details and the box so that every line shows whole.
    void fitDetails(const QStringList& lines);
    void showHelp();
    // The help text of the windows' language (visagist.Txt, visagist-en.Txt) in the program's
    // folder, else beside the executable, else installed in share/visagist/.
    QString helpPath() const;

private:
    DialogService& dialogs_;
    std::string gameExePath_;
    std::string programDir_;
};

} // namespace visagist
