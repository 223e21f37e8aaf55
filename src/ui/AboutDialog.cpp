/*
 * Shows version details of the program or of the game's executable and fits the window around
 * them. Both tabs use a VersionInfo record: the program's is built from constants, the game's is
 * read from its file. VersionLines turns the record into text, with ICU naming the languages and a
 * table naming the code pages. Choosing a tab runs showTabDetails, which hands the lines to
 * fitDetails to resize the box and move the buttons. The constructor therefore creates all the
 * widgets before its first call of showTabDetails.
 */
#include "ui/AboutDialog.h"

#include "common/FileUtil.h"
#include "game/ProgramPaths.h"
#include "text/NameOverlay.h"
#include "ui/DialogService.h"
#include "ui/ErrorText.h"
#include "ui/Fonts.h"
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextLayout>

#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

extern const unsigned char ProgramIconPng[];
extern const std::size_t ProgramIconPng_size;

namespace visagist {

namespace {

// A code page number with its name as source text. QT_TRANSLATE_NOOP only marks a name for the
// translators; CodePageName looks the translation up when it is asked.
struct CodePageEntry {
    int codePage;
    const char* name;
};

// Full-width parentheses where the names have always had them.
constexpr std::array<CodePageEntry, 52> CodePageNames{{
    {37, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（美国 - 加拿大）")},
    {437, QT_TRANSLATE_NOOP("visagist::AboutDialog", "OEM 美国")},
    {500, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（国际）")},
    {708, QT_TRANSLATE_NOOP("visagist::AboutDialog", "阿拉伯字符 (ASMO 708)")},
    {720, QT_TRANSLATE_NOOP("visagist::AboutDialog", "阿拉伯字符 (DOS)")},
    {737, QT_TRANSLATE_NOOP("visagist::AboutDialog", "希腊字符 (DOS)")},
    {775, QT_TRANSLATE_NOOP("visagist::AboutDialog", "波罗的海字符 (DOS)")},
    {850, QT_TRANSLATE_NOOP("visagist::AboutDialog", "西欧字符 (DOS)")},
    {852, QT_TRANSLATE_NOOP("visagist::AboutDialog", "中欧字符 (DOS)")},
    {865, QT_TRANSLATE_NOOP("visagist::AboutDialog", "北欧字符 (DOS)")},
    {874, QT_TRANSLATE_NOOP("visagist::AboutDialog", "泰语 (Windows)")},
    {932, QT_TRANSLATE_NOOP("visagist::AboutDialog", "日语 (Shift-JIS)")},
    {936, QT_TRANSLATE_NOOP("visagist::AboutDialog", "简体中文 (GBK)")},
    {949, QT_TRANSLATE_NOOP("visagist::AboutDialog", "朝鲜语")},
    {950, QT_TRANSLATE_NOOP("visagist::AboutDialog", "繁体中文 (Big5)")},
    {1140, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（美国 - 加拿大 - 欧洲）")},
    {1141, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（德国 - 欧洲）")},
    {1200, "Unicode"},
    {1201, "Unicode (Big-Endian)"},
    {1258, QT_TRANSLATE_NOOP("visagist::AboutDialog", "越南字符 (Windows)")},
    {1361, QT_TRANSLATE_NOOP("visagist::AboutDialog", "朝鲜语 (Johab)")},
    {10001, QT_TRANSLATE_NOOP("visagist::AboutDialog", "日语 (Mac)")},
    {20000, QT_TRANSLATE_NOOP("visagist::AboutDialog", "繁体中文 (CNS)")},
    {20001, QT_TRANSLATE_NOOP("visagist::AboutDialog", "TCA 台湾")},
    {20002, QT_TRANSLATE_NOOP("visagist::AboutDialog", "繁体中文 (Eten)")},
    {20003, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM5550 台湾")},
    {20004, QT_TRANSLATE_NOOP("visagist::AboutDialog", "TeleText 台湾")},
    {20005, QT_TRANSLATE_NOOP("visagist::AboutDialog", "Wang 台湾")},
    {20127, "US-ASCII"},
    {20261, "T.61"},
    {20269, "ISO-6937"},
    {20285, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（英国）")},
    {20290, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（日语片假名）")},
    {20833, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（朝鲜语扩展）")},
    {20838, QT_TRANSLATE_NOOP("visagist::AboutDialog", "IBM EBCDIC（泰语）")},
    {20932, QT_TRANSLATE_NOOP("visagist::AboutDialog", "日语（JIS 0208-1990 和 0212-1990）")},
    {20936, QT_TRANSLATE_NOOP("visagist::AboutDialog", "简体中文 (GB2312-80)")},
    {20949, QT_TRANSLATE_NOOP("visagist::AboutDialog", "朝鲜语 Wansung")},
    {50220, QT_TRANSLATE_NOOP("visagist::AboutDialog", "日语 (JIS)")},
    {50221, QT_TRANSLATE_NOOP("visagist::AboutDialog", "日语（JIS- 允许 1 字节假名）")},
    {50222, QT_TRANSLATE_NOOP("visagist::AboutDialog", "日语（JIS- 允许 1 字节假名 - SO/SI）")},
    {50225, QT_TRANSLATE_NOOP("visagist::AboutDialog", "朝鲜语 (ISO)")},
    {50227, QT_TRANSLATE_NOOP("visagist::AboutDialog", "简体中文 (ISO-2022)")},
    {51932, QT_TRANSLATE_NOOP("visagist::AboutDialog", "日语 (EUC)")},
    {51936, QT_TRANSLATE_NOOP("visagist::AboutDialog", "简体中文 (EUC)")},
    {51949, QT_TRANSLATE_NOOP("visagist::AboutDialog", "朝鲜语 (EUC)")},
    {52936, QT_TRANSLATE_NOOP("visagist::AboutDialog", "简体中文 (HZ)")},
    {54936, QT_TRANSLATE_NOOP("visagist::AboutDialog", "简体中文 (GB18030)")},
    {65000, "Unicode (UTF-7)"},
    {65001, "Unicode (UTF-8)"},
    {65005, "Unicode (UTF-32)"},
    {65006, "Unicode (UTF-32 Big-Endian)"},
}};

// The languages our windows speak (Chinese, or English through the translation), and the
// encoding of our texts.
constexpr int ChineseInterface = 2052;
constexpr int EnglishInterface = 1033;
constexpr int InterfaceCodePage = 65001;

// Asks ICU for a locale's name in the display locale. A failure or an empty answer gives an empty
// string.
QString IcuDisplayName(const char* locale, const QString& displayLocale) {
    const QByteArray display = displayLocale.toLatin1();
    UChar name[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayName(locale, display.constData(), name, 256, &status);
    if (U_FAILURE(status) || length <= 0) return {};
    // A name of exactly 256 units fills the buffer without a terminator, which ICU reports as a
    // warning and not as a failure; then 255 units are taken. A longer name is an overflow error
    // and has already returned empty.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), std::min(length, 255));
}

// The folder of a file, ending in one slash: "/games/a.exe" gives "/games/". The test matters for
// a file in the root folder, whose path "/" already ends in one.
QString FolderWithSeparator(const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

} // namespace

// Searches the table from the start and translates the name into the current interface language.
// Names without a translation, such as "US-ASCII", come back as they stand.
QString CodePageName(int codePage) {
    for (const CodePageEntry& entry : CodePageNames)
        if (entry.codePage == codePage)
            return QCoreApplication::translate("visagist::AboutDialog", entry.name);
    return {};
}

// Turns the identifier into an ICU locale, adds the script to a Chinese one that lacks it, and has
// IcuDisplayName name the result. Zero and negative identifiers skip the look-up and keep "und".
QString LanguageDisplayName(int languageId, const QString& displayLocale) {
    char locale[ULOC_FULLNAME_CAPACITY] = "und";
    UErrorCode status = U_ZERO_ERROR;
    if (languageId > 0) {
        const int32_t length =
            uloc_getLocaleForLCID(std::uint32_t(languageId), locale, sizeof locale, &status);
        // Puts "und" back, as the failed look-up may have changed the buffer.
        if (U_FAILURE(status) || length <= 0) std::snprintf(locale, sizeof locale, "und");
    }
    // Chinese is named with its script (简体 or 繁体), as the two games' languages differ by it.
    char script[ULOC_SCRIPT_CAPACITY] = "";
    // ICU functions do nothing when they are handed a failure code, so status is cleared before
    // each call. Otherwise an unknown identifier would make the script look-up fail as well.
    status = U_ZERO_ERROR;
    uloc_getScript(locale, script, sizeof script, &status);
    // An example is "zh_TW", which has no script part: the likely subtags make it "zh_Hant_TW", so
    // its name tells traditional from simplified Chinese. If ICU fails here, the locale is named
    // without the script.
    if (std::strncmp(locale, "zh", 2) == 0 && script[0] == '\0') {
        char withScript[ULOC_FULLNAME_CAPACITY];
        status = U_ZERO_ERROR;
        uloc_addLikelySubtags(locale, withScript, sizeof withScript, &status);
        if (U_SUCCESS(status)) std::snprintf(locale, sizeof locale, "%s", withScript);
    }
    return IcuDisplayName(locale, displayLocale);
}

// The temporary byte array lives until the call returns, so the pointer into it stays valid.
QString LocaleDisplayName(const QString& locale, const QString& displayLocale) {
    return IcuDisplayName(locale.toLatin1().constData(), displayLocale);
}

// QLocale calls the C locale "C", which names no language a user could be shown, so it is replaced
// like an empty name.
QString UserLocaleName() {
    const QString name = QLocale::system().name();
    return (name.isEmpty() || name == QLatin1String("C")) ? QStringLiteral("en_US") : name;
}

// Fills the same record that ReadVersionInfo fills for the game, so that VersionLines can treat
// both alike. The description and the language follow the interface language at the time of the
// call.
VersionInfo ProgramVersionInfo() {
    VersionInfo info;
    info.ProductName = "Visagist";
    info.ProductVersion = VISAGIST_VERSION;
    info.FileVersion = VISAGIST_VERSION;
    info.CompanyName = "Visagist";
    info.FileDescription =
        QCoreApplication::translate("visagist::AboutDialog", "游戏人物头像编辑器").toStdString();
    info.OriginalFilename = "visagist";
    info.InternalName = "visagist";
    info.LocalPort = "66500";
    info.Language = CurrentLanguage() == UiLanguage::English ? EnglishInterface : ChineseInterface;
    info.CodePage = InterfaceCodePage;
    return info;
}

// The language line passes both names to one arg call, which replaces %1 and %2 in a single pass;
// a percent sign inside the first name cannot be taken for a place marker. A code page missing
// from the table leaves nothing after the slash. The last line describes the user's system, not
// the executable.
QStringList VersionLines(const VersionInfo& info, const QString& path,
                         const QString& displayLocale) {
    auto text = [](const std::string& value) { return QString::fromStdString(value); };
    return {
        QCoreApplication::translate("visagist::AboutDialog", "产品名称 : %1")
            .arg(text(info.ProductName)),
        QCoreApplication::translate("visagist::AboutDialog", "文件版本 : %1")
            .arg(text(info.FileVersion)),
        QCoreApplication::translate("visagist::AboutDialog", "公司名称 : %1")
            .arg(text(info.CompanyName)),
        QCoreApplication::translate("visagist::AboutDialog", "文件说明 : %1")
            .arg(text(info.FileDescription)),
        QCoreApplication::translate("visagist::AboutDialog", "语    言 : %1 / %2")
            .arg(LanguageDisplayName(info.Language, displayLocale), CodePageName(info.CodePage)),
        QCoreApplication::translate("visagist::AboutDialog", "原文件名 : %1")
            .arg(text(info.OriginalFilename)),
        QCoreApplication::translate("visagist::AboutDialog", "文件路径 : %1")
            .arg(FolderWithSeparator(path)),
        QCoreApplication::translate("visagist::AboutDialog", "本地语言 : %1")
            .arg(LocaleDisplayName(UserLocaleName(), displayLocale)),
    };
}

// Decodes the PNG at each call. The size is passed along because the data is binary and has no end
// mark.
QImage ProgramIcon() {
    return QImage::fromData(ProgramIconPng, int(ProgramIconPng_size), "PNG");
}

AboutDialog::AboutDialog(QWidget* owner, DialogService& dialogs, std::string gameExePath,
                         std::string programDir)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), dialogs_(dialogs),
      gameExePath_(std::move(gameExePath)), programDir_(std::move(programDir)) {
    // Comes before the first PixelFont, as the fonts below are asked for by their Windows names.
    InstallFontSubstitutions();
    setWindowTitle(tr("关于本程序"));
    setFont(PixelFont("新宋体", 12));
    setFixedSize(471, 241);

    iconLabel = new QLabel(this);
    iconLabel->setGeometry(8, 36, 128, 128);
    iconLabel->setPixmap(QPixmap::fromImage(
        ProgramIcon().scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    nameLabel = new QLabel(QStringLiteral("Visagist"), this);
    nameLabel->setFont(PixelFont("微软雅黑", 16, true));
    nameLabel->move(214, 8);
    nameLabel->adjustSize();

    tabs = new QTabBar(this);
    tabs->setGeometry(142, 36, 321, 28);
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setDocumentMode(true);
    tabs->addTab(tr("程序信息"));
    details = new QPlainTextEdit(this);
    details->setGeometry(142, 36 + 30, 318, 132);
    details->setReadOnly(true);
    details->setFrameShape(QFrame::NoFrame);
    details->setLineWrapMode(QPlainTextEdit::NoWrap);
    details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Gives the text box the window's background colour, so the details look like part of the
    // dialog and not like an input field.
    QPalette palette = details->palette();
    palette.setColor(QPalette::Base, this->palette().color(QPalette::Window));
    details->setPalette(palette);

    helpButton = new QPushButton(tr("帮助(&H)"), this);
    helpButton->setGeometry(8, 207, 81, 25);
    // Without this the help button would become the default while it has the focus, and Enter
    // would open the help instead of closing the box.
    helpButton->setAutoDefault(false);
    okButton = new QPushButton(tr("确定(&O)"), this);
    okButton->setGeometry(379, 207, 81, 25);
    okButton->setDefault(true);
    connect(helpButton, &QPushButton::clicked, this, &AboutDialog::showHelp);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    VersionInfo game;
    // The game's tab appears only if its version record can be read now. The record itself is
    // dropped; showTabDetails reads it again when the tab is chosen.
    if (!gameExePath_.empty() && ReadVersionInfo(gameExePath_, game)) tabs->addTab(tr("游戏信息"));
    // Connected after the tabs are added, because adding the first one already changes the current
    // index. The direct call below then fills the first tab.
    connect(tabs, &QTabBar::currentChanged, this, [this] { showTabDetails(); });
    showTabDetails();
}

// Rebuilds the text from scratch on each change of tab. Index 0 is the program; the only other tab
// is the game.
void AboutDialog::showTabDetails() {
    details->clear();
    VersionInfo info;
    QString path;
    if (tabs->currentIndex() == 0) {
        path = QCoreApplication::applicationFilePath();
        info = ProgramVersionInfo();
    } else {
        path = QString::fromStdString(ResolveCaseInsensitive(gameExePath_));
        // If the file can no longer be read, the details stay cleared and the window keeps its
        // size.
        if (gameExePath_.empty() || !ReadVersionInfo(gameExePath_, info)) return;
    }
    // Languages are named in the user's locale, or in English when the windows speak English.
    const QString displayLocale =
        CurrentLanguage() == UiLanguage::English ? QStringLiteral("en_US") : UserLocaleName();
    const QStringList lines = VersionLines(info, path, displayLocale);
    details->setPlainText(lines.join('\n'));
    fitDetails(lines);
}

namespace {

// The size the lines take in the font, each on a line of its own, as the fonts at hand
// (fallbacks for Chinese included) lay them out.
QSize TextSize(const QStringList& lines, const QFont& font) {
    qreal width = 0;
    qreal height = 0;
    for (const QString& text : lines) {
        // No line width is set, so each text is laid out as one unbroken line. The widest line
        // gives the width and the sum of the heights gives the height, both rounded up so that no
        // part of a pixel is cut off.
        QTextLayout layout(text, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid()) continue;
        width = std::max(width, line.naturalTextWidth());
        height += line.height();
    }
    return {int(std::ceil(width)), int(std::ceil(height))};
}

} // namespace

// Works outwards from the text: first the details, then the tab bar, the buttons and the window.
// Sizes start from the current ones and only grow, so changing to a tab with shorter lines does
// not shrink the box.
void AboutDialog::fitDetails(const QStringList& lines) {
    // The details are never wrapped or scrolled: the box grows to hold them.
    const QSize text = TextSize(lines, details->font());
    // Document margin and frame count on both sides, plus 6 spare pixels. With Qt's usual document
    // margin of 4 and no frame this is 8 + 0 + 6 = 14.
    const int margins =
        2 * int(std::ceil(details->document()->documentMargin())) + 2 * details->frameWidth() + 6;
    const int width = std::max(details->width(), text.width() + margins);
    const int height = std::max(details->height(), text.height() + margins);
    details->resize(width, height);
    tabs->resize(width + 3, tabs->height());
    // When the text fits, this gives the constructor's layout again: 142 + 318 + 11 = 471 wide,
    // buttons at 66 + 132 + 9 = 207, OK at 471 − 11 − 81 = 379, height 207 + 25 + 9 = 241. Details
    // 414 wide make the window 567 wide and put OK at 475.
    const int boxWidth = std::max(this->width(), details->x() + width + 11);
    const int buttonsTop = details->y() + height + 9;
    helpButton->move(helpButton->x(), buttonsTop);
    okButton->move(boxWidth - 11 - okButton->width(), buttonsTop);
    // The size is fixed for the user, so it has to be set anew whenever the contents grow.
    setFixedSize(boxWidth, buttonsTop + okButton->height() + 9);
}

// Looked up at each call, so the file matches the current interface language.
QString AboutDialog::helpPath() const {
    return QString::fromStdString(ResolveCaseInsensitive(
        FindShippedFile(programDir_, ExecutableDir(), HelpFileName(CurrentLanguage()))));
}

void AboutDialog::showHelp() {
    const QString path = helpPath();
    // Checked before opening, so that a missing file and a missing viewer get different messages.
    if (!QFileInfo::exists(path)) {
        dialogs_.ShowError(this, HelpFileMissingText(path));
        return;
    }
    if (!dialogs_.OpenDocument(path)) dialogs_.ShowError(this, NoHelpViewerText(path));
}

} // namespace visagist
