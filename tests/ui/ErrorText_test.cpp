// The windows' Chinese texts of failure reasons: the system's reasons said in Chinese, the path
// kept, no English system text inside.
#include "UiTest.h"

#include "ui/ErrorText.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace visagist;

// Holds the failure-text functions to exact Chinese strings, with result values filled in by hand
// so that no real disk error is needed. Most tests come in pairs: the function ending in _data
// builds a table, and Qt Test runs its partner once for each row, fetching the columns by name.
// Enum values travel through the tables as int and are cast back in the test. A changed wording
// therefore has to be changed here too, down to the full-width brackets.
class ErrorTextTest : public QObject {
    Q_OBJECT
private slots:
    void systemReasons_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        const QString file = QStringLiteral("无法写入文件 /游戏/data.bin");
        QTest::newRow("read-only") << EROFS << file + "（磁盘是只读的）";
        QTest::newRow("no space") << ENOSPC << file + "（磁盘空间不足）";
        QTest::newRow("quota") << EDQUOT << file + "（磁盘空间不足）";
        QTest::newRow("permission") << EACCES << file + "（没有访问权限）";
        QTest::newRow("missing") << ENOENT << file + "（文件或文件夹不存在）";
        // An error without a wording of its own shows its number. The number is taken from EIO
        // because errno values differ between platforms.
        QTest::newRow("other") << EIO << file + "（系统错误，错误号 " + QString::number(EIO) + "）";
    }
    void systemReasons() {
        QFETCH(int, error);
        QFETCH(QString, text);
        const IoResult failure = IoResult::FromErrno(error, "/游戏/data.bin");
        QCOMPARE(IoFailureText(failure, QStringLiteral("无法写入文件")), text);
        // This looks at the expected text, which stands for the real one only because the
        // comparison above returns from the test on a mismatch.
        QVERIFY(!text.contains(QString::fromLocal8Bit(std::strerror(error))));
        // Success gives an empty text even though a lead sentence is passed in.
        QCOMPARE(IoFailureText(IoResult::Success(), QStringLiteral("无法写入文件")), QString());
    }

    // Each family takes a different result type, so the text functions already run here, while the
    // table is built; the test itself only compares two finished strings.
    void familiesKeepThePathAndTheReason_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        SettingsResult settings;
        settings.Error = SettingsError::WriteFailed;
        settings.Io = IoResult::FromErrno(EROFS, "/home/v/Visagist.ini");
        QTest::newRow("settings") << SettingsFailureText(settings)
                                  << "无法保存设置：/home/v/Visagist.ini（磁盘是只读的）";

        ChangeResult change{ChangeError::WriteFailed, ENOSPC, "/g/resfiles_01.bin"};
        QTest::newRow("change") << ChangeFailureText(change)
                                << "无法写入 /g/resfiles_01.bin（磁盘空间不足）。修改已撤销。";
        // Here there is no system reason: the errno is 0, and the expected sentence leaves out the
        // path as well.
        ChangeResult busy{ChangeError::Busy, 0, "/g/"};
        QTest::newRow("busy") << ChangeFailureText(busy)
                              << "另一个 Visagist 正在修改这个游戏的文件。";

        // Slots count from 0 but the text counts types from 1, so slot 2 reads as 第 3 类; the entry
        // number 41 is shown unchanged.
        EntryChangeResult notOwn;
        notOwn.Error = EntryError::NotOwnBytes;
        notOwn.Slot = 2;
        QTest::newRow("entry")
            << EntryFailureText(notOwn, 41)
            << "第 41 号头像的第 3 类图像与资源文件的表格或其他图像共用数据，没有写入。";

        ExportProblem problem;
        problem.File.Path = "/out/0001_1.png";
        problem.Io = IoResult::FromErrno(EACCES, "/out/0001_1.png");
        QTest::newRow("export file")
            << ExportFailureText(problem) << "/out/0001_1.png（没有访问权限）";

        // The row's error only says that the picture failed; the reason comes from the Picture
        // field, behind the file name.
        ImportRowResult row;
        row.Error = ImportRowError::PictureUnreadable;
        row.Picture = PictureError::Truncated;
        QTest::newRow("import row") << ImportRowFailureText(row, ImportRow{"0005_1.png", 5, 1})
                                    << "0005_1.png：图像文件不完整";
    }
    void familiesKeepThePathAndTheReason() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void pictureReasons_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("not found") << int(PictureError::NotFound) << "文件不存在";
        QTest::newRow("not a picture")
            << int(PictureError::NotAPicture) << "不是图像文件，或图像数据已损坏";
        QTest::newRow("unsupported") << int(PictureError::UnsupportedKind) << "不支持这种图像格式";
        QTest::newRow("truncated") << int(PictureError::Truncated) << "图像文件不完整";
    }
    void pictureReasons() {
        QFETCH(int, error);
        QFETCH(QString, text);
        PictureResult result = PictureResult::Failure(PictureError(error), "libpng: IDAT error");
        QCOMPARE(PictureFailureText(result), text); // the decoder's English words stay out
    }

    // 9000 × 9000 is 81,000,000 pixels, above the 67,108,864 passed as the limit. Without that
    // argument the clause about the limit is dropped and the size stays.
    void tooLargePictureSaysItsSize() {
        const PictureResult result = PictureResult::TooLargeFailure(9000, 9000);
        QCOMPARE(PictureFailureText(result, 67108864),
                 QStringLiteral("图像太大（9000 × 9000 像素，超过 67108864 像素的上限）"));
        QCOMPARE(PictureFailureText(result), QStringLiteral("图像太大（9000 × 9000 像素）"));
    }

    void rebuildMessages_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("text");
        QTest::newRow("no space") << int(RebuildError::NoSpace) << 0
                                  << "驱动器空间不足。重建资源失败。";
        QTest::newRow("held by the game") << int(RebuildError::ReplaceFailed) << 0
                                          << "处理失败。如果游戏正在运行，请关闭游戏后再试一下。";
        QTest::newRow("damaged")
            << int(RebuildError::Damaged) << 0
            << "处理失败。资源文件未被改动。\n\n资源文件 /g/resfiles_01.bin 已损坏";
        // The same full disk reads differently from the NoSpace row: WriteFailed keeps its general
        // sentence and adds the system's reason in brackets after the path.
        QTest::newRow("a full disk while writing")
            << int(RebuildError::WriteFailed) << ENOSPC
            << "处理失败。资源文件未被改动。\n\n无法写入重建的资源文件 /g/resfiles_01.bin"
               "（磁盘空间不足）";
        QTest::newRow("a read-only folder")
            << int(RebuildError::TempFile) << EROFS
            << "处理失败。资源文件未被改动。\n\n无法在 /g/resfiles_01.bin 旁创建临时文件"
               "（磁盘是只读的）";
    }
    void rebuildMessages() {
        QFETCH(int, error);
        QFETCH(int, systemError);
        QFETCH(QString, text);
        RebuildResult result;
        result.Error = RebuildError(error);
        // A systemError of 0 leaves Io as constructed, and no bracketed reason is expected. The
        // path given here ends in .New, while the expected texts name the resource file passed to
        // RebuildFailureText, so the temporary name must not show.
        if (systemError) result.Io = IoResult::FromErrno(systemError, "/g/resfiles_01.bin.New");
        QCOMPARE(RebuildFailureText(result, "/g/resfiles_01.bin"), text);
    }
};

VISAGIST_UI_TEST(ErrorTextTest)
#include "ErrorText_test.moc"
