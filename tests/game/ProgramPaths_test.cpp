/*
 * Checks how the program settles on its folders and files: the game folder, the documents folder,
 * the data template and the files shipped with it. The tests build small folder trees under a
 * temporary folder and pass those paths in, so a result follows from what was put on disk. Calls
 * of LocateGameFolder within one test are linked through the settings file and the container
 * files, which makes the order of the steps matter.
 */
#include "game/ProgramPaths.h"

#include "GameFolder.h"
#include "common/ProgramSettings.h"
#include "game/OwnerNames.h"
#include "support/SettingsCheck.h"

#include <cstdlib>
#include <filesystem>

using namespace visagist;
using namespace visagist::testing;
namespace fx = visagist::fixtures;

namespace {

// Plays the user in the folder dialog. An empty answer means cancel, and calls keeps adding up
// over a whole test. The returned function points back to this object, so the Picker must outlive
// it.
struct Picker {
    std::string answer;
    int calls = 0;
    std::string title;
    GameFolderPicker Function() {
        return [this](const std::string& t, const std::string&) {
            ++calls;
            title = t;
            return answer;
        };
    }
};

} // namespace

TEST(LocateGameFolder, ProgramFolderThenStoredPathThenPicker) {
    TempFolder root;
    const std::string program = root.Path() + "program/", game = root.Path() + "game/";
    const std::string ini = program + "visagist.Ini";
    fx::WriteFileBytes(game + "RESFILES_01.BIN", Bytes(16, 0));
    // Needed before the first call: the settings file goes into this folder, and writing it fails
    // when the folder is missing. It holds no container yet, so the search moves on past it.
    std::filesystem::create_directories(program);

    Picker picker;
    picker.answer = game.substr(0, game.size() - 1); // the picker gives no trailing separator
    GameFolderChoice choice = LocateGameFolder(program, ini, picker.Function());
    EXPECT_TRUE(choice.Stored.Ok()) << DescribeSettingsFailure(choice.Stored);
    EXPECT_EQ(choice.Folder, game);
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(picker.title, "请选择游戏所在目录:");
    // The path is stored with the separator added: a picked ".../game" is returned and saved as
    // ".../game/".
    EXPECT_EQ(ReadSetting(ini, settings::GameFolder), game);

    EXPECT_EQ(LocateGameFolder(program, ini, picker.Function()).Folder, game) << "the stored path";
    // Still one call, so the second search was answered from the settings without asking.
    EXPECT_EQ(picker.calls, 1);

    // A program placed in a game folder uses that folder, whatever is stored.
    fx::WriteFileBytes(program + "resfiles_01.bin", Bytes(16, 0));
    // The settings still name the other folder here, which is what proves the order.
    EXPECT_EQ(LocateGameFolder(program, ini, picker.Function()).Folder, program);
    EXPECT_EQ(picker.calls, 1);
}

TEST(LocateGameFolder, AStoredSeparatorCountsAsEmptyAndCancelGivesNothing) {
    TempFolder program;
    const std::string ini = program.Path() + "visagist.Ini";
    // A lone separator is not empty text, yet it must lead to the picker just as a missing path
    // does.
    ASSERT_TRUE(Stored(WriteSetting(ini, settings::GameFolder, "\\")));
    Picker picker; // answers "": the user cancels
    const GameFolderChoice choice = LocateGameFolder(program.Path(), ini, picker.Function());
    EXPECT_EQ(choice.Folder, "");
    // Cancelling is no failure. An empty Folder with Stored in order means the user gave up; an
    // empty Folder with an error means the choice could not be saved.
    EXPECT_TRUE(choice.Stored.Ok());
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(ReadSetting(ini, settings::GameFolder), "\\") << "nothing stored on cancel";
}

// A picked folder that cannot be stored is not used: the next start would ask again.
TEST(LocateGameFolder, APickedFolderThatCannotBeStoredIsNotUsed) {
    TempFolder root;
    const std::string game = root.Path() + "game/";
    fx::WriteFileBytes(game + "resfiles_01.bin", Bytes(16, 0));
    // The folder "missing" is never created, so storing fails although the picked folder does hold
    // a container.
    const std::string ini = root.Path() + "missing/visagist.Ini";
    Picker picker;
    picker.answer = game;
    const GameFolderChoice choice = LocateGameFolder(root.Path(), ini, picker.Function());
    EXPECT_EQ(choice.Folder, "");
    EXPECT_EQ(choice.Stored.Error, SettingsError::WriteFailed);
    EXPECT_NE(DescribeSettingsFailure(choice.Stored).find(ini), std::string::npos);
}

TEST(HoldsContainer, WantsARegularFile) {
    TempFolder folder;
    // A folder bearing the container's name: existence alone must not count.
    std::filesystem::create_directories(folder.Path() + "resfiles_01.bin");
    EXPECT_FALSE(HoldsContainer(folder.Path()));
    EXPECT_FALSE(HoldsContainer(""));
}

TEST(Documents, OverrideWinePrefixAndNothing) {
    TempFolder root;
    const std::string prefix = root.Path() + "pfx/drive_c/";
    const std::string game = prefix + "Games/San12/";
    std::filesystem::create_directories(game);
    const char* user = std::getenv("USER");
    // With USER unset or empty the expected user folder is "player".
    const std::string documents =
        prefix + "users/" + (user && *user ? user : "player") + "/My Documents/";
    std::filesystem::create_directories(documents);
    ::unsetenv("VISAGIST_DOCUMENTS");
    EXPECT_EQ(GetDocumentsFolder(game), documents);
    EXPECT_EQ(GetDocumentsFolder(game, root.Path()), root.Path()) << "the override wins";
    // A missing override gives nothing; it does not fall back to the prefix's folder, which still
    // exists here.
    EXPECT_EQ(GetDocumentsFolder(game, root.Path() + "missing"), "");
}

TEST(WriteDataBinTemplate, WritesTheTemplate) {
    TempFolder program;
    const std::string path = DataBinPath(program.Path());
    ASSERT_TRUE(WriteDataBinTemplate(path).Ok());
    const Bytes bytes = ReadBytes(path);
    // Has to stop the test on a wrong size, because the checks below step 16000 bytes in. The file
    // is 16000 zero bytes and then 250 of 0xFF.
    ASSERT_EQ(bytes.size(), 16250u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 16000, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(bytes.begin() + 16000, bytes.end(), [](auto b) { return b == 0xFF; }));
}

TEST(FindShippedFile, ProgramFolderThenBesideTheExecutableThenTheInstalledShareFolder) {
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> present; // shipped files that exist, relative to the root
        // Also filled in when no file exists: the result is then a path in the program folder that
        // cannot be opened.
        std::string expected;             // relative to the root
    };
    const std::string qm = "translations/visagist_en.qm";
    const std::vector<Case> cases = {
        {"nothing anywhere: the program folder's path", "visagist.Txt", {}, "home/visagist.Txt"},
        {"installed under a prefix",
         "visagist.Txt",
         {"usr/share/visagist/visagist.Txt"},
         "usr/share/visagist/visagist.Txt"},
        {"beside the executable before the share folder",
         "visagist.Txt",
         {"usr/bin/visagist.Txt", "usr/share/visagist/visagist.Txt"},
         "usr/bin/visagist.Txt"},
        {"the program folder first",
         "visagist.Txt",
         {"home/visagist.Txt", "usr/bin/visagist.Txt", "usr/share/visagist/visagist.Txt"},
         "home/visagist.Txt"},
        {"the English help is looked for by its own name",
         "visagist-en.Txt",
         {"home/visagist.Txt", "usr/share/visagist/visagist-en.Txt"},
         "usr/share/visagist/visagist-en.Txt"},
        {"a translation in the build tree's subfolder", qm, {"usr/bin/" + qm}, "usr/bin/" + qm},
        {"a translation installed under a prefix",
         qm,
         {"usr/share/visagist/" + qm},
         "usr/share/visagist/" + qm},
    };
    for (const Case& c : cases) {
        // A new root for each case, so that files of an earlier case cannot satisfy a later one.
        TempFolder root;
        std::filesystem::create_directories(root.Path() + "home");
        // The folders exist in every case, even without files, so only the file itself can decide
        // the choice.
        std::filesystem::create_directories(root.Path() + "usr/bin/translations");
        std::filesystem::create_directories(root.Path() + "usr/share/visagist/translations");
        for (const std::string& file : c.present)
            fx::WriteFileBytes(root.Path() + file, Bytes(4, 'h'));
        EXPECT_EQ(FindShippedFile(root.Path() + "home/", root.Path() + "usr/bin/", c.name),
                  root.Path() + c.expected)
            << c.what;
    }
}
