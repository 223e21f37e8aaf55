// The registry of the window test classes: main.cpp runs the class named on its command line
// (all of them without one).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace visagist::testing {

using UiTestFactory = std::function<std::unique_ptr<QObject>()>;
std::map<QString, UiTestFactory>& UiTests();
bool RegisterUiTest(const QString& name, UiTestFactory factory);

} // namespace visagist::testing

#define VISAGIST_UI_TEST(Class)                                                                    \
    static const bool registered##Class = visagist::testing::RegisterUiTest(                       \
        QStringLiteral(#Class), [] { return std::unique_ptr<QObject>(new Class); });
