#include "ui/QueryTextDialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace visagist {

QSize AverageCharSize(const QFontMetrics& metrics) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QSize size = metrics.size(Qt::TextSingleLine, letters);
    return {size.width() / 52, size.height()};
}

int DialogUnits(int a, int unit, int b) {
    const long long product = 1LL * a * unit;
    return int(product >= 0 ? (2 * product + b) / (2LL * b) : -((-2 * product + b) / (2LL * b)));
}

QueryTextDialog::QueryTextDialog(QWidget* owner, const QString& caption, const QString& prompt,
                                 const QString& value)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(caption);
    const QSize unit = AverageCharSize(QFontMetrics(font()));
    const int x = unit.width(), y = unit.height();

    prompt_ = new QLabel(prompt, this);
    prompt_->setWordWrap(true);
    const int left = DialogUnits(8, x, 4);
    const int textWidth = DialogUnits(164, x, 4);
    prompt_->setFixedWidth(textWidth);
    const int promptHeight = std::max(prompt_->heightForWidth(textWidth), y);
    prompt_->setGeometry(left, DialogUnits(8, y, 8), textWidth, promptHeight);

    edit_ = new QLineEdit(this);
    edit_->setMaxLength(QueryTextMaxLength);
    edit_->setText(value.left(QueryTextMaxLength));
    edit_->selectAll();
    const int editTop = prompt_->geometry().bottom() + 1 + 5;
    edit_->setGeometry(left, editTop, textWidth, edit_->sizeHint().height());

    const int buttonTop = edit_->geometry().bottom() + 1 + 15;
    const int buttonWidth = DialogUnits(50, x, 4), buttonHeight = DialogUnits(14, y, 8);
    ok_ = new QPushButton(tr("确定(&O)"), this);
    ok_->setGeometry(DialogUnits(38, x, 4), buttonTop, buttonWidth, buttonHeight);
    ok_->setDefault(true);
    cancel_ = new QPushButton(tr("取消(&C)"), this);
    cancel_->setGeometry(DialogUnits(92, x, 4), buttonTop, buttonWidth, buttonHeight);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well

    setFixedSize(DialogUnits(180, x, 4), buttonTop + buttonHeight + 13);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    edit_->setFocus();
}

QString QueryTextDialog::Text() const {
    return edit_->text();
}

bool QueryText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) {
    QueryTextDialog dialog(owner, caption, prompt, value);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.Text();
    return true;
}

} // namespace visagist
