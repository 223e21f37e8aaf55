// Qt's own Chinese texts for the standard dialogs and buttons ("取消", "打开", …), from the
// translations the system ships (Debian: qt6-translations-l10n).
#pragma once

class QCoreApplication;

namespace visagist {

// Loads qtbase_zh_CN from Qt's translations folder into the application; false when the system
// has none (the dialogs then stay in English).
bool InstallQtTranslations(QCoreApplication& application);

} // namespace visagist
