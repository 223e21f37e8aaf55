// Placing pictures (double-click, sibling rule, dropped files), the replace command with its
// size guard, backup, cutting, opacity and mask, and the mask options.
#include "EditingFixture.h"
#include "UiFixture.h"
#include "UiTest.h"

#include "common/ProgramSettings.h"
#include "support/PictureBytes.h"
#include "text/QtBitmap.h"
#include "ui/MaskPreview.h"
#include "ui/PortraitListModel.h"
#include "ui/PortraitView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <filesystem>

using namespace visagist;
using namespace visagist::testing;

namespace {

std::int64_t FileSize(const std::string& path) {
    return std::int64_t(std::filesystem::file_size(path));
}

// Drops picture files on a display image as the file manager does; true when the drop was taken.
bool DropFiles(MainWindow& window, PortraitType type, const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    mime.setUrls(urls);
    PortraitView* view = window.displayImage(type);
    const QPoint over = view->mapTo(&window, view->rect().center());
    // The drag enters the window first: the drop goes where the entering drag was taken.
    QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(over), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// The working image of a type after loading the picture file as 32 bits.
Bitmap Loaded(const QImage& picture) {
    return FromImage(picture);
}

} // namespace

class EditingReplaceTest : public QObject {
    Q_OBJECT
private slots:
    // The four pictures of different sizes: the small head and medium head are cut, the micro
    // head and the half-body padded; a full entry is overwritten in place, a blank one appended.
    void replaceWritesTheFourTextures_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("opaqueHeads");
        QTest::newRow("full entry, opaque heads") << 0 << 7 << true;
        QTest::newRow("full entry, alpha kept") << 0 << 7 << false;
        QTest::newRow("blank entry, transparent picture") << 1 << 0 << true;
    }
    void replaceWritesTheFourTextures() {
        QFETCH(int, row);
        QFETCH(int, alpha);
        QFETCH(bool, opaqueHeads);
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const UiGame& game = loaded.fixture.game;
        const int entry = window.game().Row(row).Entry;
        game.SetEnableTable([](int e) { return e != 1; });
        window.selectRow(row);
        const std::int64_t sizeBefore = FileSize(game.containerPath);

        const std::array<QImage, 4> pictures{
            PatternPicture(100, 100, 1, std::uint8_t(alpha)), // small head: cut to 48 × 60
            PatternPicture(20, 20, 2, std::uint8_t(alpha)),   // micro head: padded to 32 × 32
            PatternPicture(360, 512, 3, std::uint8_t(alpha)), // half-body: padded to 512
            PatternPicture(200, 200, 4, std::uint8_t(alpha)), // medium head: cut to 90 × 128
        };
        for (int type = 1; type <= 4; ++type)
            SavePicture(loaded.faces, "face_" + std::to_string(type) + ".png",
                        pictures[std::size_t(type - 1)]);
        loaded.Place(window.displayImage(PortraitType::SmallHead), loaded.faces + "face_1.png");
        QVERIFY(window.game().ImagePending);
        QVERIFY(Act(window, "replaceAction")->isEnabled());

        Act(window, "halfBodyAlphaOnlyAction")->setChecked(opaqueHeads);
        Act(window, "keepImagesAction")->trigger(); // keep right images: the replace turns it off
        Act(window, "replaceAction")->trigger();

        for (int slot = 0; slot < 4; ++slot)
            QVERIFY2(TextureOnDisk(game, slot, entry) ==
                         ExpectedSlotTexture(slot, pictures[std::size_t(slot)], opaqueHeads),
                     qPrintable(QStringLiteral("slot %1").arg(slot)));
        QVERIFY2(loaded.dialogs.Messages.empty(), "no question, no failure");
        QVERIFY(!window.game().ImagePending);
        QVERIFY(!Act(window, "replaceAction")->isEnabled());
        QVERIFY(!Act(window, "keepImagesAction")->isChecked() &&
                !Act(window, "keepImagesAction")->isChecked());
        QVERIFY2(window.game().WorkingImage(PortraitType::HalfBody) ==
                     TextureOnDisk(game, 2, entry),
                 "the preview shows the file");
        QCOMPARE(window.fileHint(), QStringLiteral("文件：%1 ( %2 字节 )")
                                        .arg(QString::fromStdString(game.containerPath))
                                        .arg(FileSize(game.containerPath)));

        const QImage icon = ListIcon(window, RowIcon(window, row));
        if (row == 0) {
            // One of the game's own: backed up once; written in place; the icon is the micro
            // head as shown, its frame included.
            QCOMPARE(FileSize(game.containerPath), sizeBefore);
            for (int type = 1; type <= 4; ++type)
                QVERIFY(std::filesystem::exists(BackupPath(game.homeDir, entry, type)));
            QVERIFY(icon == ToOpaqueImage(window.displayImage(PortraitType::MicroHead)->picture()));
            QCOMPARE(icon.pixel(0, 0), qRgb(127, 127, 127));
        } else {
            // Extended and blank: no backup, three new textures appended, the entry switched on,
            // a new icon from the stored micro head.
            QVERIFY(!std::filesystem::exists(BackupPath(game.homeDir, entry, 1)));
            QCOMPARE(FileSize(game.containerPath),
                     sizeBefore + 3 * 44 + 4 * (32 * 32 + 512 * 512 + 128 * 128));
            QVERIFY(game.EnableBit(entry));
            QCOMPARE(RowIcon(window, row), window.game().IconCount() - 1);
            QVERIFY(icon == ToOpaqueImage(window.game().WorkingImage(PortraitType::MicroHead)));
        }
    }

    void largerPicturesAreCutNotScaled() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const QImage big = PatternPicture(700, 600, 5, 255);
        loaded.Place(window.displayImage(PortraitType::HalfBody),
                     SavePicture(loaded.faces, "big.png", big));
        Act(window, "replaceAction")->trigger();
        const Bitmap written = TextureOnDisk(loaded.fixture.game, 2, 0);
        QVERIFY(written == ExpectedSlotTexture(2, big, true));
        QCOMPARE(PixelAt(written, 511, 511), ImagePixel(big, 511, 511));
    }

    // The guard asks only for a blank entry in a file within 1,300,000 bytes of 2 GiB.
    void sizeGuard_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("asks");
        QTest::newRow("one byte over, blank entry") << qint64(2146183649) << 1 << true;
        QTest::newRow("exactly at the limit") << qint64(2146183648) << 1 << false;
        QTest::newRow("entry with images") << qint64(2146183649) << 0 << false;
    }
    void sizeGuard() {
        QFETCH(qint64, size);
        QFETCH(int, row);
        QFETCH(bool, asks);
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const std::string& containerPath = loaded.fixture.game.containerPath;
        std::filesystem::resize_file(containerPath,
                                     std::uintmax_t(size)); // sparse: nothing refers to it
        window.selectRow(row);
        loaded.Place(window.displayImage(PortraitType::SmallHead),
                     SavePicture(loaded.faces, "head.png", PatternPicture(48, 60, 1, 255)));

        loaded.dialogs.Answers.push_back(MsgResult::No);
        Act(window, "replaceAction")->trigger();
        if (asks) {
            QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
            const auto& question = loaded.dialogs.Messages[0];
            QCOMPARE(question.Text, QStringLiteral("图像导入数目已达极限，新增加图像将可能不被"
                                                   "游戏支持，你确定要继续添加吗？"));
            QCOMPARE(question.Caption, QStringLiteral("警告"));
            QCOMPARE(question.Icon, MsgIcon::Warning);
            QCOMPARE(question.DefaultButton, MsgResult::No);
            QCOMPARE(FileSize(containerPath), size);
            QVERIFY2(window.game().ImagePending && Act(window, "replaceAction")->isEnabled(),
                     "the picture stays");
        } else {
            QVERIFY(loaded.dialogs.Messages.empty());
            QVERIFY(!window.game().ImagePending);
        }
    }

    // Only the half-body's alpha is masked, in its left 360 columns, after the question.
    void maskOnTheHalfBody_data() {
        QTest::addColumn<QString>("mask"); // "" built-in, else a custom file
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("answer No") << "" << false;
        QTest::newRow("built-in mask") << "" << true;
        QTest::newRow("custom mask beside the program") << "soft.png" << true;
    }
    void maskOnTheHalfBody() {
        QFETCH(QString, mask);
        QFETCH(bool, answerYes);
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        if (!mask.isEmpty()) {
            // Three bands of grey: 128, 255, 0.
            QImage grey(360, 512, QImage::Format_RGB32);
            for (int x = 0; x < 360; ++x) {
                const int level = x < 120 ? 128 : x < 240 ? 255 : 0;
                for (int y = 0; y < 512; ++y)
                    grey.setPixel(x, y, qRgb(level, level, level));
            }
            SavePicture(loaded.fixture.game.homeDir, mask.toStdString(), grey);
            QVERIFY(
                WriteSetting(window.game().IniPath, settings::MaskFile, mask.toStdString()).Ok());
            Act(window, "defaultMaskAction")->setChecked(false);
        }
        Act(window, "applyMaskAction")->setChecked(true);
        const QImage picture = PatternPicture(512, 512, 2, 200);
        loaded.Place(window.displayImage(PortraitType::HalfBody),
                     SavePicture(loaded.faces, "body.png", picture));
        loaded.dialogs.Answers.push_back(answerYes ? MsgResult::Yes : MsgResult::No);
        Act(window, "replaceAction")->trigger();

        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        QCOMPARE(loaded.dialogs.Messages[0].Text, QStringLiteral("您确定要对此图像套用蒙板吗？"));
        QCOMPARE(loaded.dialogs.Messages[0].Caption, QStringLiteral("警告"));
        const Bitmap written = TextureOnDisk(loaded.fixture.game, 2, 0);
        auto alphaAt = [&](int x, int y) { return PixelAt(written, x, y)[3]; };
        QCOMPARE(alphaAt(400, 0), 200); // beyond 360 columns: never masked
        auto colours = PixelAt(written, 5, 5);
        colours[3] = 200;
        QCOMPARE(colours, ImagePixel(picture, 5, 5)); // colours stay
        if (!answerYes) {
            QCOMPARE(alphaAt(0, 0), 200);
            // The other slots are written all the same: the small head is opaque now.
            QCOMPARE(PixelAt(ExpectedTexture(0, 0), 10, 10)[3], 140);
            QCOMPARE(PixelAt(TextureOnDisk(loaded.fixture.game, 0, 0), 10, 10)[3], 255);
        } else if (mask.isEmpty()) {
            QCOMPARE(alphaAt(0, 0), 0);
            QCOMPARE(alphaAt(180, 256), 200);
            QCOMPARE(alphaAt(180, 511), 0);
            QVERIFY(alphaAt(180, 480) > 0 && alphaAt(180, 480) < 200);
        } else {
            QCOMPARE(alphaAt(10, 10), 100); // 200 × 128 / 255 = 100.39
            QCOMPARE(alphaAt(130, 10), 200);
            QCOMPARE(alphaAt(250, 10), 0);
        }
    }

    // Which working images a chosen file fills: types 1 to 4 as Image7, Image8, Image5, Image6.
    void siblingRule_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QList<int>>("types"); // the types taken from files
        const QStringList four{"face_1.png", "face_2.png", "face_3.png", "face_4.png"};
        QTest::newRow("all four siblings, chosen on the half-body")
            << four << "face_2.png" << 3 << QList<int>{1, 2, 3, 4};
        QTest::newRow("a sibling missing: only the chosen file")
            << QStringList{"face_1.png", "face_2.png", "face_3.png"} << "face_2.png" << 3
            << QList<int>{3};
        QTest::newRow("dash siblings") << QStringList{"a-1.png", "a-2.png", "a-3.png", "a-4.png"}
                                       << "a-4.png" << 1 << QList<int>{1, 2, 3, 4};
        QTest::newRow("two digits")
            << QStringList{"face-12.png", "face-1.png", "face-2.png", "face-3.png", "face-4.png"}
            << "face-12.png" << 4 << QList<int>{4};
        QTest::newRow("digit 5") << four + QStringList{"face_5.png"} << "face_5.png" << 2
                                 << QList<int>{2};
    }
    void siblingRule() {
        QFETCH(QStringList, files);
        QFETCH(QString, chosen);
        QFETCH(int, tag);
        QFETCH(QList<int>, types);
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        // Each file's picture differs: its seed is its place in the list.
        std::map<QString, QImage> pictures;
        for (int i = 0; i < files.size(); ++i)
            pictures[files[i]] = PatternPicture(40 + i, 40, i + 1, 255);
        for (const auto& [name, picture] : pictures)
            SavePicture(loaded.faces, name.toStdString(), picture);
        PortraitView* controls[] = {window.displayImage(PortraitType::SmallHead),
                                    window.displayImage(PortraitType::MicroHead),
                                    window.displayImage(PortraitType::HalfBody),
                                    window.displayImage(PortraitType::MediumHead)};
        loaded.Place(controls[tag - 1], loaded.faces + chosen.toStdString());

        const auto& request = loaded.dialogs.FileRequests.back();
        QVERIFY2(request.Filter.startsWith(QStringLiteral("所有支持的图像|")),
                 "the entry for every kind comes first");
        for (int type = 1; type <= 4; ++type) {
            const Bitmap& working = window.game().WorkingImage(TypeOfSlot(type - 1));
            if (!types.contains(type)) {
                QVERIFY2(working == ExpectedTexture(type - 1, 0), "left as it was");
                continue;
            }
            // The chosen file goes to its own digit's type when all four siblings exist.
            QString name = chosen;
            if (types.size() == 4) name.replace(name.size() - 5, 1, QString::number(type));
            QVERIFY2(working == Loaded(pictures.at(name)), qPrintable(name));
        }
        QVERIFY(window.game().ImagePending);
    }

    // A game folder that cannot be changed is named with the real reason, not the Backup
    // folder; nothing is written. (A folder where the lock file goes stands for a read-only
    // game folder: it binds the superuser too.)
    void aGameFolderThatCannotBeChangedIsNamed() {
        LoadedWindow loaded;
        const std::string lockPath = loaded.fixture.game.gameDir + "visagist.lock";
        std::filesystem::remove(lockPath); // left by the load
        std::filesystem::create_directories(lockPath);
        const Bytes before = ReadBytes(loaded.fixture.game.containerPath);
        ReplaceAll(loaded, PatternPicture(360, 512, 3, 255));
        QCOMPARE(loaded.dialogs.Messages.size(), std::size_t(1));
        const QString text = loaded.dialogs.Messages[0].Text;
        QVERIFY2(text.startsWith(QStringLiteral("无法创建锁文件 ") +
                                 QString::fromStdString(lockPath) + QStringLiteral("（")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Backup")), qPrintable(text));
        QCOMPARE(ReadBytes(loaded.fixture.game.containerPath), before);
    }

    void cancelledOrUnreadableFileChangesNothing() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        loaded.Place(window.displayImage(PortraitType::HalfBody), "");
        QVERIFY(!window.game().ImagePending);
        QVERIFY(loaded.dialogs.Messages.empty());

        const std::string bad = loaded.faces + "bad_3.png";
        fx::WriteFileBytes(bad, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
        loaded.Place(window.displayImage(PortraitType::HalfBody), bad);
        QVERIFY(!window.game().ImagePending);
        QVERIFY(!Act(window, "replaceAction")->isEnabled());
        QVERIFY(window.game().WorkingImage(PortraitType::HalfBody) == ExpectedTexture(2, 0));
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        QCOMPARE(loaded.dialogs.Messages[0].Caption, QStringLiteral("错误"));
        QVERIFY(loaded.dialogs.Messages[0].Text.contains(QString::fromStdString(bad)));
    }

    // The error names each file with the reason it gave no picture; the budget is the
    // settings'.
    void unreadablePictureSaysWhy_data() {
        QTest::addColumn<int>("cut");       // bytes taken off the end of a 40 × 40 TGA
        QTest::addColumn<int>("maxPixels"); // the MaxPixels setting, 0 for none
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << 10 << 0 << QStringLiteral("（图像文件不完整）");
        QTest::newRow("too large")
            << 0 << 1000 << QStringLiteral("（图像太大（40 × 40 像素，超过 1000 像素的上限））");
    }
    void unreadablePictureSaysWhy() {
        QFETCH(int, cut);
        QFETCH(int, maxPixels);
        QFETCH(QString, reason);
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        if (maxPixels > 0)
            QVERIFY(WriteSetting(window.game().IniPath, settings::MaxPixels, maxPixels).Ok());
        Bytes tga = fx::Tga24Bytes(40, 40);
        tga.resize(tga.size() - std::size_t(cut));
        const std::string path = loaded.faces + "face_3.tga";
        fx::WriteFileBytes(path, tga);

        loaded.Place(window.displayImage(PortraitType::HalfBody), path);
        QVERIFY(!window.game().ImagePending);
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        QCOMPARE(loaded.dialogs.Messages[0].Caption, QStringLiteral("错误"));
        QCOMPARE(loaded.dialogs.Messages[0].Text,
                 QStringLiteral("无法读取图像文件：\n") + QString::fromStdString(path) + reason);
    }

    // With TGAView = 1 a placed half-body TGA is cut to 360 wide and leaves its preview beside
    // it; a TGA read as the mask leaves none.
    void tgaPreviewOnlyForPlacedPictures() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        QVERIFY(WriteSetting(window.game().IniPath, settings::TgaPreview, 1).Ok());
        const std::string picture = loaded.faces + "face_3.tga";
        fx::WriteFileBytes(picture, fx::Tga24Bytes(512, 512));
        loaded.Place(window.displayImage(PortraitType::HalfBody), picture);
        QCOMPARE(window.game().WorkingImage(PortraitType::HalfBody).Width(), 360);
        QVERIFY(std::filesystem::exists(loaded.faces + "face_3.TGA.JPG"));

        const std::string mask = window.game().ProgramDir + "mask.tga";
        fx::WriteFileBytes(mask, fx::Tga24Bytes(512, 512));
        QVERIFY(WriteSetting(window.game().IniPath, settings::MaskFile, mask).Ok());
        Act(window, "defaultMaskAction")->setChecked(false);
        bool shown = false;
        QTimer::singleShot(0, &window, [&] {
            auto* view = qobject_cast<MaskPreview*>(QApplication::activeModalWidget());
            shown = view != nullptr;
            if (view) view->close();
        });
        Act(window, "viewMaskAction")->trigger();
        QVERIFY(shown);
        QVERIFY(!std::filesystem::exists(window.game().ProgramDir + "mask.TGA.JPG"));
    }

    // One dropped file acts as the double-click; several go each to their digit's type, a file
    // without a digit to the image it was dropped on.
    void droppedFiles() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        const QImage one = PatternPicture(30, 30, 1, 255), three = PatternPicture(50, 50, 3, 255),
                     plain = PatternPicture(60, 60, 6, 255);
        const std::string onePath = SavePicture(loaded.faces, "x_1.png", one);
        const std::string threePath = SavePicture(loaded.faces, "x_3.png", three);
        const std::string plainPath = SavePicture(loaded.faces, "plain.png", plain);

        window.show();
        QVERIFY(DropFiles(window, PortraitType::MediumHead, {plainPath}));
        QVERIFY(window.game().WorkingImage(PortraitType::MediumHead) == Loaded(plain));
        QVERIFY(window.game().ImagePending);

        QVERIFY(DropFiles(window, PortraitType::MicroHead, {onePath, threePath, plainPath}));
        QVERIFY(window.game().WorkingImage(PortraitType::SmallHead) == Loaded(one));
        QVERIFY(window.game().WorkingImage(PortraitType::HalfBody) == Loaded(three));
        QVERIFY(window.game().WorkingImage(PortraitType::MicroHead) == Loaded(plain));
        QVERIFY(window.game().WorkingImage(PortraitType::MediumHead) == Loaded(plain));

        // A drag entering the window is taken; a drop beside the display images is not.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(threePath))});
        const QPoint over =
            window.displayImage(PortraitType::MediumHead)
                ->mapTo(&window, window.displayImage(PortraitType::MediumHead)->rect().center());
        QDragEnterEvent enter(over, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        const QPoint overList = window.listView()->mapTo(&window, QPoint(50, 50));
        QDropEvent missed(QPointF(overList), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &missed);
        QVERIFY2(!missed.isAccepted(), "only the display images take pictures");
        delete mime;
    }

    void maskOptionsAreStored() {
        LoadedWindow loaded;
        MainWindow& window = *loaded;
        Act(window, "applyMaskAction")->trigger();
        QVERIFY(IniReadBool(window.game().IniPath, "Option", "UseMask", false));
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);
        QCOMPARE(loaded.dialogs.Messages[0].Text,
                 QStringLiteral("注意：请不要对游戏原有图像或已经应用过蒙板的图像使用此选项。"));
        QCOMPARE(loaded.dialogs.Messages[0].Caption, QStringLiteral("警告"));
        Act(window, "applyMaskAction")->trigger();
        QVERIFY(!IniReadBool(window.game().IniPath, "Option", "UseMask", true));
        QCOMPARE(int(loaded.dialogs.Messages.size()), 1);

        Act(window, "defaultMaskAction")->trigger();
        QVERIFY(!IniReadBool(window.game().IniPath, "Option", "DefaultMask", true));

        loaded.dialogs.Files.push_back(QStringLiteral("/masks/soft.png"));
        Act(window, "chooseMaskAction")->trigger();
        QCOMPARE(IniReadString(window.game().IniPath, "Option", "MaskBitmap", ""),
                 std::string("/masks/soft.png"));
        loaded.dialogs.Files.push_back(QString());
        Act(window, "chooseMaskAction")->trigger();
        QCOMPARE(IniReadString(window.game().IniPath, "Option", "MaskBitmap", ""),
                 std::string("/masks/soft.png"));
    }

    // The preview shows the mask as grey levels under the mask's path.
    void maskPreview() {
        const MaskPreview builtIn(nullptr, "", "");
        QCOMPARE(builtIn.windowTitle(), QStringLiteral("程序默认蒙板"));
        QCOMPARE(builtIn.size(), QSize(360, 512));
        QCOMPARE(PixelAt(builtIn.picture(), 0, 0)[0], 0);
        QCOMPARE(PixelAt(builtIn.picture(), 180, 256)[0], 255);
        QCOMPARE(PixelAt(builtIn.picture(), 180, 511)[0], 0);

        // A configured file that does not exist: the built-in mask under the file's name.
        const MaskPreview missing(nullptr, "/nowhere/mask.bmp", "");
        QCOMPARE(missing.windowTitle(), QStringLiteral("/nowhere/mask.bmp"));
        QVERIFY(missing.picture() == builtIn.picture());

        LoadedWindow loaded;
        MainWindow& window = *loaded;
        QImage grey(10, 10, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        SavePicture(window.game().ProgramDir, "mask.png", grey);
        QVERIFY(WriteSetting(window.game().IniPath, settings::MaskFile, "mask.png").Ok());
        Act(window, "defaultMaskAction")->setChecked(false);
        QString caption;
        Bitmap shown;
        QTimer::singleShot(0, &window, [&] {
            auto* view = qobject_cast<MaskPreview*>(QApplication::activeModalWidget());
            QVERIFY(view);
            caption = view->windowTitle();
            shown = view->picture();
            view->close();
        });
        Act(window, "viewMaskAction")->trigger();
        QCOMPARE(caption, QString::fromStdString(window.game().ProgramDir + "mask.png"));
        QCOMPARE(PixelAt(shown, 5, 5)[0], 128);
        QCOMPARE(PixelAt(shown, 100, 100)[0], 255); // padded with white
    }
};

VISAGIST_UI_TEST(EditingReplaceTest)
#include "EditingReplace_test.moc"
