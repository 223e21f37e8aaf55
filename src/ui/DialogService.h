// Everything a window asks the user goes through this interface: message boxes, the file,
// folder, colour and font dialogs, and the input box. The program uses QtDialogService; tests
// script the answers.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace visagist {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No, Cancel };

// The name font of the half-body overlay as the font dialog edits it.
struct FontChoice {
    QString Family;
    int PointSize = 18;
    QColor Color;
};

class DialogService {
public:
    virtual ~DialogService() = default;

    // A message box; closing it without a button gives Cancel (No for Yes/No boxes).
    virtual MsgResult MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                 MsgIcon icon, MsgButtons buttons, MsgResult defaultButton) = 0;
    // filter: "description|patterns|description|patterns…" as BuildImageFilter (ui/ImageFilter.h)
    // writes it. Returns the chosen existing file, or "" when cancelled.
    virtual QString OpenFile(QWidget* owner, const QString& title, const QString& filter,
                             const QString& initialFolder) = 0;
    // filterIndex (in and out): the 1-based filter entry shown and chosen. Asks nothing about an
    // existing file: the caller knows the name it will write.
    virtual QString SaveFile(QWidget* owner, const QString& title, const QString& filter,
                             const QString& initialPath, int& filterIndex) = 0;
    // The folder pickers: "" when cancelled. The game-folder picker accepts only a folder that
    // holds resfiles_01.bin; the general one any existing folder.
    virtual QString BrowseForGameFolder(QWidget* owner, const QString& title,
                                        const QString& initialFolder) = 0;
    virtual QString BrowseForFolder(QWidget* owner, const QString& title,
                                    const QString& initialFolder) = 0;
    // The input box: true on OK with value holding the text; false leaves value unchanged.
    virtual bool QueryText(QWidget* owner, const QString& caption, const QString& prompt,
                           QString& value) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) = 0;
    virtual std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& initial) = 0;
    // Opens the file with the desktop's default application; the outcome is not reported.
    // False when no program could open it.
    virtual bool OpenDocument(const QString& path) = 0;

    // The program's four kinds of message.
    void Inform(QWidget* owner, const QString& text);    // "提示", OK
    void Warn(QWidget* owner, const QString& text);      // "警告", OK
    void ShowError(QWidget* owner, const QString& text); // "错误", OK
    // "询问", Yes and No; true for Yes. defaultNo before destructive steps.
    bool Ask(QWidget* owner, const QString& text, bool defaultNo = false);
};

} // namespace visagist
