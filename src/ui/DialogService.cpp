#include "ui/DialogService.h"

namespace visagist {

void DialogService::Inform(QWidget* owner, const QString& text) {
    MessageBox(owner, text, QStringLiteral("提示"), MsgIcon::Information, MsgButtons::Ok,
               MsgResult::Ok);
}

void DialogService::Warn(QWidget* owner, const QString& text) {
    MessageBox(owner, text, QStringLiteral("警告"), MsgIcon::Warning, MsgButtons::Ok,
               MsgResult::Ok);
}

void DialogService::ShowError(QWidget* owner, const QString& text) {
    MessageBox(owner, text, QStringLiteral("错误"), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok);
}

bool DialogService::Ask(QWidget* owner, const QString& text, bool defaultNo) {
    return MessageBox(owner, text, QStringLiteral("询问"), MsgIcon::Question, MsgButtons::YesNo,
                      defaultNo ? MsgResult::No : MsgResult::Yes) == MsgResult::Yes;
}

} // namespace visagist
