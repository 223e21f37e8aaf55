// The first owner's name the window draws after a click, with the name font loaded while the
// window waited (PrepareNameFont) beside without, each in a fresh process (--child prepared or
// --child cold), alternating. Both first draw the window's own font with Chinese text, as the
// window has done by the time the user clicks.
//
//   bench_namefont [ROUNDS]
#include "BenchProcess.h"
#include "text/NameOverlay.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using visagist::Bitmap;

// Prints the milliseconds the first name takes.
int Child(int argc, char** argv, bool prepared) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    visagist::InstallFontSubstitutions();
    {
        QImage menus(240, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&menus);
        painter.setFont(QGuiApplication::font());
        painter.drawText(2, 30, QStringLiteral("文件 编辑 读取游戏文件"));
    }
    const std::string noSettings = "/nonexistent/visagist.Ini";
    if (prepared) visagist::PrepareNameFont(noSettings);
    Bitmap halfBody(512, 512);
    const auto start = bench::Clock::now();
    visagist::WriteText(halfBody, QStringLiteral("刘备"), visagist::ReadNameStyle(noSettings));
    std::printf("%.6f\n", bench::Since(start));
    return 0;
}

double RunChild(const std::string& self, const char* mode) {
    const bench::Child child = bench::Start({self, "--child", mode}, {"", "/dev/null", true});
    char text[64] = {};
    const ssize_t n = ::read(child.Output, text, sizeof text - 1);
    ::close(child.Output);
    if (!bench::Finish(child).Ok() || n <= 0)
        bench::Die(std::string("the ") + mode + " child failed");
    return std::atof(text);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return Child(argc, argv, std::strcmp(argv[2], "prepared") == 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) bench::Die("cannot find this program");
    const std::string program(self, std::size_t(length));

    bench::Pairs first;
    for (int round = 0; round < rounds + 1; ++round) {
        double prepared = 0, cold = 0;
        bench::InTurn(
            round, [&] { prepared = RunChild(program, "prepared"); },
            [&] { cold = RunChild(program, "cold"); });
        if (round > 0) first.Add(prepared, cold); // round 0 warms the page cache
    }
    std::printf("the first name drawn in a process, %d rounds\n", rounds);
    bench::PrintPairs("after PrepareNameFont", "without", first, "ms");
    bench::PrintBuildAndLoad();
    return 0;
}
