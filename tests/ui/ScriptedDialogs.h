// A dialog service whose answers are scripted by the test, and which records every question.
#pragma once

#include "ui/DialogService.h"

#include <deque>
#include <optional>
#include <vector>

namespace visagist::testing {

// Answers the program's dialogs without showing any, so that a test runs through an action without
// a user. Each call is recorded with what it was asked, and where there is a choice to make, the
// answer comes from the queue for that kind of dialog. Tests fill the queues before they trigger
// an action and read the records afterwards. A test that compares Unscripted with 0 makes sure
// that no question came unexpectedly.
class ScriptedDialogs : public DialogService {
public:
    struct Message {
        QString Text, Caption;
        MsgIcon Icon;
        MsgButtons Buttons;
        MsgResult DefaultButton;
    };
    struct Picker {
        QString Title, InitialFolder;
    };
    struct Query {
        QString Caption, Prompt, Value;
    };
    struct FileRequest {
        QString Title, Filter, InitialFolder;
    };

    // Answers, used front first; an empty queue answers No, Cancel or nothing, and counts the
    // question as unscripted.
    std::deque<MsgResult> Answers;
    // Shared by both folder dialogs, so answers must be queued in the order in which the two are
    // opened.
    std::deque<QString> Folders;
    std::deque<QString> Files; // chosen in open-file dialogs; "" cancels
    struct SaveChoice {
        QString Path; // "" cancels
        int FilterIndex = 1;
    };
    std::deque<SaveChoice> SaveFiles; // chosen in save-file dialogs
    // An empty optional cancels, whereas an optional holding an empty text accepts that empty
    // text.
    std::deque<std::optional<QString>> Texts;
    std::deque<std::optional<QColor>> Colors;
    std::deque<std::optional<FontChoice>> Fonts;

    std::vector<Message> Messages;
    std::vector<Picker> GamePickers, FolderPickers;
    std::vector<FileRequest> FileRequests;
    std::vector<FileRequest> SaveRequests; // InitialFolder: the proposed path
    std::vector<Query> Queries;
    std::vector<QColor> ColorRequests;
    std::vector<FontChoice> FontRequests;
    std::vector<QString> Opened;
    int Unscripted = 0;

    MsgResult MessageBox(QWidget*, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons, MsgResult defaultButton) override {
        Messages.push_back({text, caption, icon, buttons, defaultButton});
        // A box with only an OK button leaves no choice, so it neither uses up an answer meant for
        // a later question nor counts as unscripted.
        if (buttons == MsgButtons::Ok) return MsgResult::Ok;
        return Take(Answers, MsgResult::No);
    }
    QString OpenFile(QWidget*, const QString& title, const QString& filter,
                     const QString& initial) override {
        FileRequests.push_back({title, filter, initial});
        return Take(Files, QString());
    }
    QString SaveFile(QWidget*, const QString& title, const QString& filter, const QString& initial,
                     int& filterIndex) override {
        SaveRequests.push_back({title, filter, initial});
        const SaveChoice choice = Take(SaveFiles, SaveChoice{});
        // A cancelled dialog leaves the caller's filterIndex as it was.
        if (!choice.Path.isEmpty()) filterIndex = choice.FilterIndex;
        return choice.Path;
    }
    QString BrowseForGameFolder(QWidget*, const QString& title, const QString& initial) override {
        GamePickers.push_back({title, initial});
        return Take(Folders, QString());
    }
    QString BrowseForFolder(QWidget*, const QString& title, const QString& initial) override {
        FolderPickers.push_back({title, initial});
        return Take(Folders, QString());
    }
    bool QueryText(QWidget*, const QString& caption, const QString& prompt,
                   QString& value) override {
        // Recorded before value is overwritten, so the record holds the text the program proposed.
        Queries.push_back({caption, prompt, value});
        const std::optional<QString> answer = Take(Texts, std::optional<QString>());
        if (!answer) return false;
        value = *answer;
        return true;
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor& initial) override {
        ColorRequests.push_back(initial);
        return Take(Colors, std::optional<QColor>());
    }
    std::optional<FontChoice> ChooseFont(QWidget*, const FontChoice& initial) override {
        FontRequests.push_back(initial);
        return Take(Fonts, std::optional<FontChoice>());
    }
    bool OpenDocument(const QString& path) override {
        Opened.push_back(path);
        return DocumentsOpen;
    }
    // The path is recorded in Opened in either case.
    bool DocumentsOpen = true; // false: no program opens a document

private:
    // T is deduced from both arguments, so the fallback must have exactly the queue's element
    // type; that is why callers write QString() or an empty optional in full. The front is copied
    // before pop_front destroys it.
    template <typename T> T Take(std::deque<T>& queue, T fallback) {
        if (queue.empty()) {
            ++Unscripted;
            return fallback;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

} // namespace visagist::testing
