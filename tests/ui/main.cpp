// ui_tests [TestClass] [Qt Test options…]: runs one registered class, or every class.
#include "UiTest.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace visagist::testing {

std::map<QString, UiTestFactory>& UiTests() {
    // Being local to the function, the map is built on the first call, so registrations that run
    // during static initialisation never meet an unconstructed map.
    static std::map<QString, UiTestFactory> tests;
    return tests;
}

bool RegisterUiTest(const QString& name, UiTestFactory factory) {
    // A name registered twice keeps the later factory. The constant result lets a static
    // initialiser make the call.
    UiTests()[name] = std::move(factory);
    return true;
}

} // namespace visagist::testing

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform then; a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString only;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (i == 1 && argv[i][0] != '-')
            only = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }
    const auto& tests = visagist::testing::UiTests();
    if (!only.isEmpty() && !tests.count(only)) {
        std::fprintf(stderr, "no test class %s\n", qPrintable(only));
        return 2;
    }
    int failures = 0;
    for (const auto& [name, factory] : tests) {
        if (!only.isEmpty() && name != only) continue;
        const std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    // Returned as 0 or 1 because systems that keep eight bits would read 256 failures as success.
    return failures == 0 ? 0 : 1;
}
