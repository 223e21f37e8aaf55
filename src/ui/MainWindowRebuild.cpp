// "重建资源(&R)": the container is rewritten on a worker thread while the window goes on
// repainting and shows the progress; the commands that could change the files or the list wait.
#include "ui/MainWindow.h"

#include "common/FileUtil.h"
#include "game/Rebuild.h"
#include "game/VersionInfo.h"
#include "ui/ErrorText.h"
#include "ui/RunOffWindowThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QThreadPool>
#include <QTreeView>

namespace visagist {

namespace {

// Keeps the window open while the copy runs: closing would end the program under the worker.
class CloseBlocker : public QObject {
public:
    explicit CloseBlocker(QObject* window) : window_(window) { window_->installEventFilter(this); }
    ~CloseBlocker() override { window_->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QObject* window_;
};

QString ProgressText(const RebuildProgress& step) {
    // A block that is not an image set shows the fixed numbers 6 and 1.
    const int block = step.ImageSet ? step.Block : 6;
    const qint64 entry = step.ImageSet ? step.Entry : 1;
    return QCoreApplication::translate("visagist::MainWindow", "正在处理资源文件 %1 [ %2 ] . . .")
        .arg(block)
        .arg(entry);
}

} // namespace

void MainWindow::runLockedOut(const std::function<void()>& work) {
    // The Options menu goes too: changing the game's place or resetting the data reloads the list.
    const std::array<QAction*, 4> menus{fileMenu_->menuAction(), editMenu_->menuAction(),
                                        viewMenu_->menuAction(), optionsMenu_->menuAction()};
    std::array<bool, 4> wasEnabled{};
    for (std::size_t i = 0; i < menus.size(); ++i) {
        wasEnabled[i] = menus[i]->isEnabled();
        menus[i]->setEnabled(false);
    }
    listView_->setEnabled(false);
    busy_ = true;
    {
        const CloseBlocker blocker(this);
        RunOffWindowThread(work);
    }
    busy_ = false;
    for (std::size_t i = 0; i < menus.size(); ++i)
        menus[i]->setEnabled(wasEnabled[i]);
    listView_->setEnabled(true);
}

void MainWindow::rebuildContainer() {
    if (busy_ || game_.ContainerPath.empty()) return;
    if (!dialogs_.Ask(this,
                      tr("重建资源文件可重新整理资源中的数据，使之符合正常的读写顺序，"
                         "并去除无效数据。但这可能需要花费几分钟的时间。\n\n"
                         "你确定要执行此项操作吗？"),
                      true))
        return;

    // The rebuild checks the free space itself before it writes anything.
    const std::string path = ResolveCaseInsensitive(game_.ContainerPath);

    RebuildResult result;
    QString failure;
    runLockedOut([&] {
        try {
            result = RebuildContainer(path, [this](const RebuildProgress& step) {
                PostToWindow(this, [this, text = ProgressText(step)] {
                    setStatusText(0, text);
                    emit rebuildProgressShown(text);
                });
                return true;
            });
        } catch (const std::exception& thrown) {
            failure = QString::fromUtf8(thrown.what());
        }
    });

    if (!failure.isEmpty()) {
        holdStatusOutcome(tr("处理失败"));
        dialogs_.ShowError(this, failure);
        return;
    }
    if (!result.Ok()) {
        // The old file is unchanged; the message names the container, not the temporary file.
        holdStatusOutcome(tr("处理失败"));
        dialogs_.ShowError(this, RebuildFailureText(result, game_.ContainerPath));
        return;
    }
    // The outcome stays in panel 0 until the pointer moves on; the hint under it already
    // gives the new size.
    holdStatusOutcome(tr("处理完成。"));
    fileHint_ = tr("文件：%1 ( %2 字节 )")
                    .arg(QString::fromStdString(game_.ContainerPath))
                    .arg(qint64(FileSize(game_.ContainerPath).value_or(0)));
    dialogs_.Inform(this, tr("已重建资源文件。\n\n原文件大小：%1 字节\n"
                             "新文件大小：%2 字节\n共减少 %3 字节。")
                              .arg(qint64(result.OldSize))
                              .arg(qint64(result.NewSize))
                              .arg(qint64(result.Reduction())));
    // The old file's blocks are given up off the window's thread, behind the reload.
    QThreadPool::globalInstance()->start(
        [oldFile = std::move(result.OldFile)]() mutable { oldFile.Release(); });
    loadGame();
}

} // namespace visagist
