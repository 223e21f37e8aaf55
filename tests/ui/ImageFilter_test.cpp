// The file dialogs' filter text for picture files.
#include "UiTest.h"

#include "ui/ImageFilter.h"

#include <QTest>

using namespace visagist;

Q_DECLARE_METATYPE(visagist::FilterUse)

class ImageFilterTest : public QObject {
    Q_OBJECT
private slots:
    void filterTexts_data() {
        QTest::addColumn<FilterUse>("use");
        QTest::addColumn<QString>("filter");
        const QString kinds =
            QStringLiteral("位图文件 (*.BMP)|*.BMP|PNG 文件 (*.PNG)|*.PNG|JPEG 文件 "
                           "(*.JPG)|*.JPG|TGA 文件 (*.TGA)|*.TGA");
        QTest::newRow("open dialogs")
            << FilterUse::Open << QStringLiteral("所有支持的图像|*.BMP;*.PNG;*.JPG;*.TGA|") + kinds;
        // The chosen entry i of a save dialog names kind i − 1.
        QTest::newRow("save dialogs") << FilterUse::Save << kinds;
    }
    void filterTexts() {
        QFETCH(FilterUse, use);
        QFETCH(QString, filter);
        QCOMPARE(BuildImageFilter(use), filter);
    }
};

VISAGIST_UI_TEST(ImageFilterTest)
#include "ImageFilter_test.moc"
