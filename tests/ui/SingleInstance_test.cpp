// One program per user: a second start hands over to the first.
#include "UiTest.h"

#include "ui/SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace visagist;

// Plays two starts of the program inside one process: two SingleInstance objects get the same
// name, the first Claim() succeeds, and the second returns false and reaches the first as signals.
// Socket names lie in a temporary folder of each test, away from the names a real start would use.
// The default names are only computed and compared, not claimed.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsOverToTheFirst() {
        // Declared first and so destroyed last, after the objects whose socket lies in it.
        QTemporaryDir folder;
        const QString name = folder.path() + "/visagist-test";
        SingleInstance first(name);
        QVERIFY(first.Claim());
        QSignalSpy activations(&first, &SingleInstance::ActivationRequested);

        SingleInstance second(name);
        QVERIFY2(!second.Claim(), "a second start ends");
        // The signal arrives through the event loop, which wait() runs until it comes or the time
        // is up.
        QVERIFY(activations.wait());
        QCOMPARE(activations.count(), 1);
    }

    // "Open with": the picture a later start was given reaches the first, path intact.
    void aSecondStartHandsOverItsPicture() {
        QTemporaryDir folder;
        const QString name = folder.path() + "/visagist-test";
        SingleInstance first(name);
        QVERIFY(first.Claim());
        QSignalSpy activations(&first, &SingleInstance::ActivationRequested);
        QSignalSpy opened(&first, &SingleInstance::OpenRequested);
        // The space, the Chinese characters and the upper-case ending would show a path that was
        // split, wrongly encoded or changed in case on the way.
        const QStringList pictures = {QStringLiteral("/home/u/照片 1.png"),
                                      QStringLiteral("/tmp/b.TGA")};
        SingleInstance second(name);
        QVERIFY(!second.Claim(pictures));
        QTRY_COMPARE(opened.count(), 2);
        QCOMPARE(opened.at(0).at(0).toString(), pictures[0]);
        QCOMPARE(opened.at(1).at(0).toString(), pictures[1]);
        // Two pictures give two OpenRequested signals, in their order, but the start as a whole
        // activates the window just once.
        QCOMPARE(activations.count(), 1);
    }

    void socketLeftBehindIsTakenOver() {
        QTemporaryDir folder;
        const QString name = folder.path() + "/visagist-test";
        // A socket file whose program has ended: bound, never listened on, closed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed as a whole, so the path copied below without its terminator still ends in a null.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = name.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);

        SingleInstance first(name);
        QVERIFY(first.Claim());
        // The second claim must fail, which shows that the first really listens on the name it
        // took over.
        SingleInstance second(name);
        QVERIFY(!second.Claim());
    }

    void defaultNameIsTheUsers() {
        QVERIFY(SingleInstance::DefaultServerName().contains(QStringLiteral("/visagist-")));
    }

    void eachDisplayHasItsOwnInstance() {
        // The environment belongs to the whole process. It is put back before the checks, because
        // a failing check returns at once.
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY"), x11 = qgetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", ":0");
        const QString first = SingleInstance::DefaultServerName();
        qputenv("DISPLAY", "remote/host:10.0");
        const QString second = SingleInstance::DefaultServerName();
        // DISPLAY keeps its last value, so third differs from second only if the Wayland display
        // counts.
        qputenv("WAYLAND_DISPLAY", "wayland-1");
        const QString third = SingleInstance::DefaultServerName();
        qputenv("WAYLAND_DISPLAY", wayland);
        qputenv("DISPLAY", x11);
        // qgetenv gives an empty array for an unset variable, so an empty one is unset again.
        if (wayland.isEmpty()) qunsetenv("WAYLAND_DISPLAY");
        if (x11.isEmpty()) qunsetenv("DISPLAY");

        QVERIFY(first != second && second != third && first != third);
        for (const QString& name : {first, second, third}) {
            // Takes what follows the last slash. If the slash of "remote/host:10.0" were kept in
            // the name, this part would begin with "host" and the check below would fail.
            const QString file = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
            QVERIFY2(file.startsWith(QStringLiteral("visagist-")), qPrintable(name));
            QVERIFY2(!file.contains(QLatin1Char(':')), qPrintable(name));
        }
    }
};

VISAGIST_UI_TEST(SingleInstanceTest)
#include "SingleInstance_test.moc"
