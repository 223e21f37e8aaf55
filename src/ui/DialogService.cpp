/*
 * Gives the common messages and the yes/no question their title, icon and buttons, and leaves the
 * showing to MessageBox, so these helpers behave alike for any implementation of it.
 */
#include "ui/DialogService.h"

#include <QCoreApplication>

namespace visagist {

void DialogService::Inform(QWidget* owner, const QString& text) {
    MessageBox(owner, text, QCoreApplication::translate("visagist::DialogService", "提示"),
               MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok);
}

void DialogService::Warn(QWidget* owner, const QString& text) {
    MessageBox(owner, text, QCoreApplication::translate("visagist::DialogService", "警告"),
               MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok);
}

void DialogService::ShowError(QWidget* owner, const QString& text) {
    MessageBox(owner, text, QCoreApplication::translate("visagist::DialogService", "错误"),
               MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok);
}

// Only Yes counts as agreement; any other result is false. defaultNo preselects No, so that a
// hasty Enter does not agree.
bool DialogService::Ask(QWidget* owner, const QString& text, bool defaultNo) {
    return MessageBox(owner, text, QCoreApplication::translate("visagist::DialogService", "询问"),
                      MsgIcon::Question, MsgButtons::YesNo,
                      defaultNo ? MsgResult::No : MsgResult::Yes) == MsgResult::Yes;
}

} // namespace visagist
